#pragma once
// FrameCapture: a picture of one frame of a run without a window. On the chosen frame, in the
// engine's render phase, it draws the scene through SDL's software renderer into a surface the
// size of the screen (no display or video driver needed) and writes it as a PNG. No other frame
// is drawn, so the rest of the run costs what it did.
//
// The file is written beside its target and renamed over it, so a failed write leaves an older
// picture as it was and is told apart from a success.

#include <memory>
#include <string>

#include "engine/scene/engine_system.hpp"

namespace eng {
class RenderSystem;
class SdlRenderBackend;
}  // namespace eng

namespace vindle::app {

class FrameCapture final : public eng::EngineSystem {
public:
    /// For the running engine; `frame` counts its frames from 1. Throws std::runtime_error when
    /// the frame is below 1, the path is empty or no software renderer can be made.
    FrameCapture(int frame, std::string path);
    ~FrameCapture() override;
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    /// The chosen frame has not been drawn yet.
    bool Pending() const { return framesSeen_ < frame_; }
    /// The picture is in its file.
    bool Written() const { return written_; }
    /// Why there is no picture (yet), in plain words; empty once written.
    std::string Error() const;

    void Render() override;

private:
    int frame_;
    std::string path_;
    int framesSeen_ = 0;
    bool written_ = false;
    std::string failure_;
    std::unique_ptr<eng::RenderSystem> render_;
    eng::SdlRenderBackend* backend_ = nullptr;
};

}  // namespace vindle::app
