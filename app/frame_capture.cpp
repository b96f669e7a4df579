/*
 * Counts the engine's render calls and, on the chosen one, draws the scene off screen and saves it
 * as a PNG. The constructor refuses bad requests and makes the renderer up front, Render makes the
 * one attempt, and Error tells afterwards how it went. A failed attempt is not repeated on a later
 * frame.
 */
#include "app/frame_capture.hpp"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/input/screen.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl/sdl_render_backend.hpp"

namespace vindle::app {

FrameCapture::FrameCapture(int frame, std::string path) : frame_(frame), path_(std::move(path)) {
    if (frame_ < 1)
        throw std::runtime_error("cannot take a picture of frame " + std::to_string(frame_) +
                                 ": frames count from 1");
    if (path_.empty())
        throw std::runtime_error("no file named for the picture");
    auto backend =
        eng::SdlRenderBackend::CreateSoftware(eng::Screen::Width(), eng::Screen::Height());
    if (!backend)
        throw std::runtime_error("cannot draw without a window: no software renderer");
    // Kept as a plain pointer because ownership moves to render_ below; it is good as long as
    // render_ lives.
    backend_ = backend.get();
    // Not one of the engine's systems: it draws only when this one says.
    render_ = std::make_unique<eng::RenderSystem>(std::move(backend));
}

// Defined here because the header only declares RenderSystem, and the unique_ptr needs the whole
// type to delete it.
FrameCapture::~FrameCapture() = default;

std::string FrameCapture::Error() const {
    if (written_)
        return {};
    if (!failure_.empty())
        return failure_;
    return "no picture was written to '" + path_ + "': the run ended at frame " +
           std::to_string(framesSeen_) + ", before frame " + std::to_string(frame_);
}

void FrameCapture::Render() {
    if (++framesSeen_ != frame_)
        return;
    render_->Render();
    const std::string partial = path_ + ".part";
    std::error_code ec;
    if (!backend_->CapturePng(partial, 1)) {
        std::filesystem::remove(partial, ec);
        failure_ = "the picture of frame " + std::to_string(frame_) + " could not be written to '" +
                   path_ + "'";
        return;
    }
    std::filesystem::rename(partial, path_, ec);
    if (ec) {
        // The message is built before the removal, which overwrites ec.
        failure_ = "the picture of frame " + std::to_string(frame_) + " could not be saved as '" +
                   path_ + "': " + ec.message();
        std::filesystem::remove(partial, ec);
        return;
    }
    written_ = true;
}

}  // namespace vindle::app
