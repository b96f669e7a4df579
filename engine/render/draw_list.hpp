#pragma once
// DrawList: one frame's picture as the render system builds it, before any backend sees it.
// Every backend (headless, software, window) is fed the same list, and headless tests read it.
//
// Geometry is triangles in camera space (world units, x right, y up, origin at the camera), so
// a backend only scales it to its pixels; the output's size only decides how finely curves are
// cut. Texts are kept as runs of one size and laid out by the backend that has the fonts.
//
// Commands are sorted back to front: sorting layer, order in layer, render queue, then depth
// (farther first), then creation order of the renderer. The interface's commands come after all
// of those, in the order the interface layer numbered them.
//
// A command may be clipped to an upright rectangle of camera space (an interface mask); backends
// draw nothing of it outside.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/texture.hpp"

namespace eng {

class Transform;

enum class BlendMode : std::uint8_t { Alpha, Additive };
enum class TextAlignment : std::uint8_t { Left, Center, Right };
enum class TextVerticalAlignment : std::uint8_t { Top, Middle, Bottom };

struct DrawVertex {
    Vec2 position;  // camera space
    Color color;
    Vec2 uv;  // (0, 0) is the texture's top-left corner
};

/// Where a command goes in the draw order.
struct DrawKey {
    /// 0 for the world; interface commands count up from 1 in their drawing order, so they draw
    /// after every world command whatever their other keys.
    std::uint32_t interfaceOrder = 0;
    int sortingLayer = 0;
    int sortingOrder = 0;
    int renderQueue = 0;
    float depth = 0;          // camera-space z; larger is farther
    std::uint64_t owner = 0;  // the renderer's creation id
    std::uint8_t pass = 0;    // a renderer's second layer (a mask) after its first
};

bool DrawsBefore(const DrawKey& a, const DrawKey& b);

struct DrawCommand {
    DrawKey key;
    BlendMode blend = BlendMode::Alpha;
    TextureRef texture;  // none: flat colour
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    int text = -1;  // index into DrawList::texts for a text command, which has no triangles
    int clip = -1;  // index into DrawList::clips, or none
};

/// An upright rectangle of camera space.
struct ClipRect {
    Vec2 min, max;
};

struct TextRun {
    std::uint32_t offset = 0;  // into DrawList::chars
    std::uint32_t length = 0;
    float size = 0;  // em height in the text's local units
};

struct TextDraw {
    std::uint32_t firstRun = 0;
    std::uint32_t runCount = 0;
    /// Local (x right, y up) to camera space: origin + axisX * x + axisY * y.
    Vec2 origin;
    Vec2 axisX{1, 0};
    Vec2 axisY{0, 1};
    Color color;
    TextAlignment alignment = TextAlignment::Center;
    TextVerticalAlignment verticalAlignment = TextVerticalAlignment::Middle;
};

struct DrawList {
    bool hasCamera = false;
    Color background = Color::Black();
    float orthographicSize = Camera::kDefaultSize;

    std::vector<DrawVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<DrawCommand> commands;
    std::vector<TextDraw> texts;
    std::vector<TextRun> runs;
    std::string chars;
    std::vector<ClipRect> clips;

    /// Empties the list, keeping its memory.
    void Clear();
    void Sort();

    std::string_view RunText(const TextRun& run) const {
        return std::string_view(chars).substr(run.offset, run.length);
    }
    std::span<const TextRun> RunsOf(const TextDraw& text) const {
        return std::span(runs).subspan(text.firstRun, text.runCount);
    }
    /// The commands drawn for one renderer (by its creation id), in draw order.
    std::vector<const DrawCommand*> CommandsOf(std::uint64_t owner) const;
};

/// A local-to-camera affine map: local (x, y, z) goes to origin + ax x + ay y + az z.
struct LocalToView {
    Vec3 origin;
    Vec3 ax{1, 0, 0};
    Vec3 ay{0, 1, 0};
    Vec3 az{0, 0, 1};

    Vec3 Apply(Vec3 p) const { return origin + ax * p.x + ay * p.y + az * p.z; }
    Vec2 Apply(Vec2 p) const {
        return {origin.x + ax.x * p.x + ay.x * p.y, origin.y + ax.y * p.x + ay.y * p.y};
    }
};

/// Appends renderers' geometry to a list, one command at a time.
class DrawBuilder {
public:
    /// `scratch` is kept by the caller from frame to frame, so shapes allocate nothing.
    /// `pixelsPerUnit` (output pixels per camera-space unit) only sets how finely curves are cut.
    DrawBuilder(DrawList& list, const ViewTransform& view, float pixelsPerUnit,
                std::vector<Vec2>& scratch)
        : list_(list), view_(view), pixelsPerUnit_(pixelsPerUnit), scratch_(scratch) {}

    const ViewTransform& View() const { return view_; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    /// The camera's half height in world units (camera-space units per half screen height).
    float OrthographicSize() const { return list_.orthographicSize; }
    /// The list being built.
    const DrawList& List() const { return list_; }
    /// A transform's full pose (position, rotation, scale) seen from the camera.
    LocalToView MappingFor(const Transform& transform) const;

    /// Starts a command: the triangles added until the next Begin or End belong to it.
    void Begin(const DrawKey& key, BlendMode blend, TextureRef texture);
    std::uint32_t Vertex(Vec2 position, Color color, Vec2 uv = {});
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    /// Closes the command; one without triangles is dropped.
    void End();
    /// Adds a text command; `runs` index into `chars`, which the list copies.
    void Text(const DrawKey& key, const TextDraw& layout, std::span<const TextRun> runs,
              std::string_view chars);

    /// Adds a clip rectangle and hands back its index.
    int AddClip(const ClipRect& clip);
    /// The clip (an index from AddClip, or -1) of the commands begun from now on.
    void SetClip(int clip) { clip_ = clip; }

    /// Room for one outline at a time.
    std::vector<Vec2>& Scratch() { return scratch_; }

private:
    DrawList& list_;
    ViewTransform view_;
    float pixelsPerUnit_;
    bool open_ = false;
    int clip_ = -1;
    std::vector<Vec2>& scratch_;
};

}  // namespace eng
