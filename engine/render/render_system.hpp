#pragma once
// RenderSystem: builds the frame's draw list in the engine's render phase, from the main
// camera (Camera::Main) and every enabled renderer on an active object, then what the draw
// contributors of its engine add (the interface layer), sorted back to front, and hands it to
// its backend. Headless (no backend) it only keeps the list for tests to read.
//
// One per engine; renderers need none to keep their state. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/draw_list.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/scene/engine_system.hpp"

namespace eng {

class Engine;
class Renderer;

/// Something that adds commands to every frame's list after the world's renderers: the
/// interface layer. It belongs to the engine current when it is made, and is asked in the order
/// contributors were made; an exception escaping it is logged and the frame goes on.
class DrawContributor {
public:
    virtual ~DrawContributor();
    DrawContributor(const DrawContributor&) = delete;
    DrawContributor& operator=(const DrawContributor&) = delete;

    virtual void AddCommands(DrawBuilder& out) = 0;

protected:
    DrawContributor();

private:
    friend class RenderSystem;
    Engine* engine_;
};

class RenderSystem final : public EngineSystem {
public:
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend = nullptr);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    /// The running engine's render system, or nullptr.
    static RenderSystem* Current();

    RenderBackend* Backend() const { return backend_.get(); }
    template <class B>
    B* BackendAs() const {
        return dynamic_cast<B*>(backend_.get());
    }

    /// The list the last render phase built.
    const DrawList& LastDrawList() const { return list_; }
    /// Frames handed to the backend (or built, headless).
    std::uint64_t FramesRendered() const { return frames_; }
    /// Builds the list for the running engine's current state into `out`, as the render phase
    /// does.
    void BuildDrawList(DrawList& out);

    /// Writes the next frame drawn to `path` as a PNG, `scale` times its size (1 to 8). Headless
    /// there is nothing to write and the request is dropped with a warning.
    void CaptureScreenshot(std::string path, int scale = 1);

    void Render() override;

private:
    struct Capture {
        std::string path;
        int scale;
    };

    std::unique_ptr<RenderBackend> backend_;
    Engine* engine_;
    DrawList list_;
    std::vector<Renderer*> renderers_;  // reused every frame
    std::vector<Vec2> scratch_;
    std::vector<Capture> captures_;
    std::uint64_t frames_ = 0;
};

}  // namespace eng
