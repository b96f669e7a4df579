/*
 * Keeps lists of live render systems and draw contributors, and turns the scene into a sorted draw
 * list on each Render. Constructors register an object and note the current engine; destructors
 * remove it, so the lists keep no pointer to a destroyed one. Within BuildDrawList the enabled
 * renderers go first and the contributors second, through one shared builder, and sorting comes
 * last. With a backend, Render then draws, runs the queued captures and presents, in that order.
 */
#include "engine/render/render_system.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"

namespace eng {

namespace {

std::vector<RenderSystem*>& Live() {
    static std::vector<RenderSystem*> live;
    return live;
}

std::vector<DrawContributor*>& Contributors() {
    static std::vector<DrawContributor*> contributors;
    return contributors;
}

constexpr int kMaxCaptureScale = 8;

}  // namespace

DrawContributor::DrawContributor() : engine_(Engine::Current()) {
    Contributors().push_back(this);
}

DrawContributor::~DrawContributor() {
    std::erase(Contributors(), this);
}

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : backend_(std::move(backend)), engine_(Engine::Current()) {
    Live().push_back(this);
}

RenderSystem::~RenderSystem() {
    std::erase(Live(), this);
}

// Searches from the newest, so the latest system made for the running engine wins.
RenderSystem* RenderSystem::Current() {
    const Engine* engine = Engine::Current();
    for (auto it = Live().rbegin(); it != Live().rend(); ++it)
        if ((*it)->engine_ == engine)
            return *it;
    return nullptr;
}

void RenderSystem::BuildDrawList(DrawList& out) {
    out.Clear();
    const Camera* camera = Camera::Main();
    if (!camera)
        return;
    out.hasCamera = true;
    out.background = camera->BackgroundColor();
    out.orthographicSize = camera->OrthographicSize();

    const int height =
        backend_ && backend_->OutputHeight() > 0 ? backend_->OutputHeight() : Screen::Height();
    // The orthographic size is half the visible height: 1080 pixels and size 5 give 108 pixels per
    // unit.
    const float pixelsPerUnit = static_cast<float>(height) / (2.0f * camera->OrthographicSize());
    DrawBuilder builder(out, camera->View(), pixelsPerUnit, scratch_);
    detail::EnabledRenderers(engine_, renderers_);
    for (Renderer* r : renderers_) {
        if (!r->GetSceneObject().ActiveInHierarchy())
            continue;
        InvokeHook(*r, "Draw", [&] { r->Draw(builder); });
        builder.End();  // closes a command a failed Draw left open
    }
    for (DrawContributor* c : Contributors()) {
        if (c->engine_ != engine_)
            continue;
        try {
            c->AddCommands(builder);
        } catch (const std::exception& e) {
            Log::Error("Drawing the interface failed: {}", e.what());
        }
        builder.End();
        // Resets the clip, so one contributor's setting does not carry over to the next one's
        // commands.
        builder.SetClip(-1);
    }
    out.Sort();
}

void RenderSystem::CaptureScreenshot(std::string path, int scale) {
    if (path.empty()) {
        Log::Error("Screenshot refused: no file name");
        return;
    }
    if (scale < 1 || scale > kMaxCaptureScale) {
        Log::Error("Screenshot '{}' refused: scale {} is outside 1 to {}", path, scale,
                   kMaxCaptureScale);
        return;
    }
    // The arguments are checked first, so a bad request is an error even headless.
    if (!backend_) {
        Log::Warning("Screenshot '{}' not taken: nothing is drawn headless", path);
        return;
    }
    captures_.push_back({std::move(path), scale});
}

void RenderSystem::Render() {
    BuildDrawList(list_);
    ++frames_;
    if (!backend_)
        return;
    backend_->Draw(list_);
    for (const Capture& c : captures_)
        backend_->CapturePng(c.path, c.scale);
    // A request is served by one frame only; a failed capture is not tried again.
    captures_.clear();
    backend_->Present();
}

}  // namespace eng
