#pragma once
// WindowRunner: the game on a desktop. It opens SDL's video and a portrait, resizable, high-DPI
// window, makes the engine with the desktop's systems (input from the window, keys and an
// optional script; physics; sound through SDL2_mixer, or recorded when there is no audio
// device; drawing into the window) and runs the frame loop at 60 frames a second until the
// player quits or a frame count is reached. The engine's fixed steps do the physics.
//
// The runner owns the engine so that the engine, whose backends draw into the window and play
// on the mixer, always goes before the window and SDL do. Whatever scene the caller builds on
// Engine() is what runs.
//
// The screen (eng::Screen) follows the window's size in pixels, so touches, the camera and
// the drawing agree; it goes back to the virtual screen when the runner goes.

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop_input_source.hpp"
#include "engine/render/sdl/sdl_render_backend.hpp"
#include "engine/scene/engine.hpp"

namespace vindle::app {

struct WindowSettings {
    std::string title = "Vindle";
    /// Screen coordinates; shrunk, keeping the shape, when the display is smaller.
    int width = 540;
    int height = 960;
    bool vsync = true;
};

struct RunLimits {
    /// Unset: until the player quits.
    std::optional<int> frames;
    /// Frame (from 1) to capture, and the PNG to write it to.
    std::optional<int> screenshotFrame;
    std::string screenshot;
    /// Step every frame by exactly 1/60 s, whatever the clock says, so a script plays as it
    /// does headless.
    bool fixedFrameTime = false;
    /// Called just before each frame runs.
    std::function<void()> beforeFrame;
    /// Told each frame's number (from 1) once it has run; false ends the run.
    std::function<bool(int frame)> afterFrame;
};

struct RunResult {
    int frames = 0;
    /// Ended by Q or by closing the window, not by the frame count.
    bool quit = false;
    /// Asked for a screenshot and none was written.
    bool screenshotFailed = false;
};

class WindowRunner {
public:
    static constexpr double kTargetFrameTime = 1.0 / 60.0;

    /// Nullptr, with the reason in `error`, when there is no display or no window can be made.
    /// SDL's display-less drivers ("offscreen", "dummy") count as a display only when
    /// SDL_VIDEODRIVER names them.
    static std::unique_ptr<WindowRunner> Open(const WindowSettings& settings, std::string& error);
    /// Shuts down in order: the engine (objects, then systems and their backends), the window,
    /// SDL.
    ~WindowRunner();
    WindowRunner(const WindowRunner&) = delete;
    WindowRunner& operator=(const WindowRunner&) = delete;

    eng::Engine& Engine() { return *engine_; }
    DesktopInputSource& Input() { return *input_; }
    eng::SdlRenderBackend& Renderer() { return *renderer_; }
    SDL_Window* Window() const { return window_; }
    /// False when sound is only recorded (no audio device).
    bool HasSound() const { return hasSound_; }

    /// Called with the new screen size in pixels after the window changes size.
    void SetScreenResizedHandler(std::function<void(int width, int height)> handler);

    RunResult Run(const RunLimits& limits);

private:
    WindowRunner() = default;
    /// Brings the screen and the mouse's scale up to the window's size.
    void SyncSizes();

    SDL_Window* window_ = nullptr;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    bool ownsVideo_ = false;
    std::unique_ptr<eng::Engine> engine_;
    DesktopInputSource* input_ = nullptr;
    eng::SdlRenderBackend* renderer_ = nullptr;
    bool hasSound_ = false;
    std::function<void(int, int)> onResized_;
};

}  // namespace vindle::app
