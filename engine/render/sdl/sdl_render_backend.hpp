#pragma once
// SdlRenderBackend: draws the render system's lists with SDL_Renderer, shapes as triangles
// through SDL_RenderGeometry with per-vertex colours, and text through SDL2_ttf. Upright
// rectangles of one colour are filled, and upright quads showing an unrotated part of a texture
// are copied, which the software renderer does far faster; both snap their edges to whole pixels
// so that tiles meeting edge to edge leave no seam.
//
// Two ways to make one, fed the same list:
// - software: SDL's software renderer into a surface of its own. Needs no display, so CI takes
//   screenshots with it;
// - window: an accelerated renderer for the caller's window (vsync), software if the machine
//   has none. The window's pixel size is read every frame (high-DPI, resizes).
// The camera's height fills the output's height, centred; the width shows what the output's
// shape allows. A command's clip rectangle becomes SDL's clip rectangle. Main thread only.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_backend.hpp"
#include "engine/render/sdl/bitmap.hpp"
#include "engine/render/sdl/font_library.hpp"
#include "engine/render/sdl/script_runs.hpp"
#include "engine/render/sdl/text_raster_cache.hpp"

namespace eng {

namespace detail {
/// Along one axis of a copy: pixels [to, to + toLength) show texels [from, from + fromLength).
struct TexelSpan {
    int to = 0, toLength = 0, from = 0, fromLength = 0;
};
}  // namespace detail

class SdlRenderBackend final : public RenderBackend {
public:
    /// Nullptr and an error line when SDL cannot make the surface or renderer.
    static std::unique_ptr<SdlRenderBackend> CreateSoftware(int width, int height);
    static std::unique_ptr<SdlRenderBackend> CreateForWindow(SDL_Window* window, bool vsync = true);
    ~SdlRenderBackend() override;
    SdlRenderBackend(const SdlRenderBackend&) = delete;
    SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

    int OutputHeight() const override { return Height(); }
    void Draw(const DrawList& list) override;
    bool CapturePng(const std::string& path, int scale) override;
    void Present() override;

    /// The frame just drawn (before Present, for a window).
    Bitmap ReadPixels() const;
    int Width() const;
    int Height() const;
    /// The SDL renderer's name ("software", "opengl"...).
    std::string RendererName() const;
    FontLibrary& Fonts() { return fonts_; }
    SDL_Renderer* Renderer() const { return renderer_; }

    std::size_t CachedTextures() const { return textures_.size(); }
    std::size_t CachedTexts() const { return text_.Size(); }
    /// Text pieces rasterised so far.
    std::uint64_t TextRenders() const { return text_.Renders(); }

private:
    SdlRenderBackend(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Window* window);

    struct Uploaded {
        std::weak_ptr<const Texture> source;
        SDL_Texture* texture = nullptr;  // none when it could not be decoded
        bool opaque = false;             // no pixel lets anything through
        int width = 0, height = 0;       // in texels
        SDL_Surface* pixels = nullptr;   // software: its texels in the output's format
    };
    const Uploaded* TextureFor(const TextureRef& texture);
    struct BatchKey {
        SDL_Texture* texture = nullptr;
        BlendMode blend = BlendMode::Alpha;
        bool opaque = false;  // nothing shows through: no blending needed
        bool operator==(const BatchKey&) const = default;
    };
    void Flush(const BatchKey& key);
    /// Pixel bounds, left/top edges first.
    struct Box {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    /// Whether the two triangles from `first` in the list's indices make one upright rectangle
    /// of one colour (its pixel bounds and colour).
    bool IsUprightRect(const DrawList& list, std::uint32_t first, Box& box, SDL_Color& color) const;
    /// How an upright quad is copied: the output pixels it shows, in up to 3 x 3 parts each of
    /// whole texels.
    struct QuadPlan {
        SDL_Color color{};
        bool shows = false;
        SDL_Rect shown{};
        detail::TexelSpan xs[3], ys[3];
        int nx = 0, ny = 0;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
    };
    /// Whether the two triangles from `first` can be drawn as a copy: an upright rectangle
    /// whose texture coordinates follow its axes; `plan` says how.
    bool PlanUprightQuad(const DrawList& list, std::uint32_t first, const Uploaded& up,
                         QuadPlan& plan) const;
    /// Draws the two triangles from `first` as one copy of part of the texture when they are an
    /// upright rectangle whose texture coordinates follow its axes; false, drawing nothing, when
    /// they must go through the batch. `batch` (this texture's) is flushed first to keep order.
    bool CopyUprightQuad(const DrawList& list, std::uint32_t first, const Uploaded& up,
                         std::uint64_t id, const BatchKey& batch);
    /// Draws texels `from` of an opaque texture scaled to `to`, unclipped and untinted, from a
    /// scaled copy kept while the same part comes back at the same size frame after frame (a
    /// background's tiles); false, drawing nothing, when there is none to draw from yet.
    bool CopyScaled(const Uploaded& up, std::uint64_t id, const SDL_Rect& from, const SDL_Rect& to);
    void DropScaled(bool all);
    /// Whether nothing of the command's triangles lies on the output.
    bool OffOutput(const DrawList& list, const DrawCommand& command) const;
    /// Whether the list's opaque copies and fills (unclipped) set every pixel of the output.
    bool OpaqueCopiesCover(const DrawList& list);
    /// The part of a box the output shows, in whole pixels; false when that is empty.
    bool ToOutputPixels(const Box& box, SDL_Rect& pixels) const;
    void DrawText(const DrawList& list, const TextDraw& text);
    /// Clips what follows to the list's clip rectangle `clip` (none for -1).
    void SetClip(const DrawList& list, int clip);
    SDL_FPoint ToPixels(Vec2 view) const {
        return {centreX_ + view.x * pixelsPerUnit_, centreY_ - view.y * pixelsPerUnit_};
    }
    void DropExpiredTextures();

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;  // owned, software only
    SDL_Window* window_;    // not owned
    FontLibrary fonts_;
    TextRasterCache text_;
    std::map<std::uint64_t, Uploaded> textures_;  // by Texture::Id()
    std::uint64_t frame_ = 0;
    bool clipped_ = false;  // a clip rectangle is set

    // Scaled parts of textures as SDL scales them, in a small table of fixed size so that
    // looking one up never allocates; one is made for a part seen two frames running.
    struct ScaledKey {
        std::uint64_t texture = 0;  // Texture::Id(); 0: an empty slot
        int x = 0, y = 0, w = 0, h = 0, width = 0, height = 0;
        bool operator==(const ScaledKey&) const = default;
    };
    struct Scaled {
        ScaledKey key;
        SDL_Texture* texture = nullptr;
        std::uint64_t lastFrame = 0;
        int streak = 0;  // frames running it was drawn
    };
    static constexpr std::size_t kScaledSlots = 128;
    std::array<Scaled, kScaledSlots> scaled_{};
    long scaledPixels_ = 0;

    int outputWidth_ = 0;
    int outputHeight_ = 0;
    float pixelsPerUnit_ = 1;
    float centreX_ = 0;
    float centreY_ = 0;
    std::vector<SDL_Vertex> vertices_;  // the list's vertices in pixels
    std::vector<int> batch_;            // indices of the triangles waiting to be drawn
    std::vector<SDL_Rect> cover_;       // what the opaque copies of a list set
    std::vector<int> bands_;
    std::vector<std::pair<int, int>> spans_;

    // Text layout, reused every frame.
    struct Piece {
        const TextRasterCache::Entry* entry;
        float scale;  // local units per raster pixel
    };
    struct Line {
        std::size_t first = 0, count = 0;
        float width = 0, ascent = 0, height = 0;
        int direction = -1;
    };
    std::vector<Piece> pieces_;
    std::vector<Line> lines_;
    std::vector<ScriptRun> scripts_;
};

}  // namespace eng
