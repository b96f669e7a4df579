/*
 * Opens a window with an engine behind it and drives that engine frame by frame. Open looks for a
 * display, starts SDL's video, makes the window and its renderer, then adds the engine's systems.
 * Run repeats one cycle: test for quitting, match the sizes, step the engine, finish a capture,
 * wait out the rest of the frame. The raw input and renderer pointers refer to objects handed over
 * to the engine's systems, so they are to be used only while the engine lives.
 */
#include "app/window_runner.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/sdl/sdl_audio_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/screen.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_system.hpp"

namespace vindle::app {

namespace {

// Shrinks (w, h) to fit inside the display's usable area, keeping its shape.
void FitToDisplay(int& w, int& h) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return;
    // Leave room for the window's frame.
    const double scale = std::min({1.0, 0.9 * usable.w / w, 0.9 * usable.h / h});
    // The cap of 1.0 means a window is never enlarged. With a usable area of 1280x800, a 540x960
    // window gets the scale 0.9 * 800 / 960 = 0.75 and becomes 405x720.
    w = std::max(1, static_cast<int>(std::floor(w * scale)));
    h = std::max(1, static_cast<int>(std::floor(h * scale)));
}

double Seconds(Uint64 ticks) {
    return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

std::unique_ptr<WindowRunner> WindowRunner::Open(const WindowSettings& settings,
                                                 std::string& error) {
    if (settings.width <= 0 || settings.height <= 0) {
        error = "a window of " + std::to_string(settings.width) + "x" +
                std::to_string(settings.height) + " cannot be made";
        return nullptr;
    }
    // A named driver skips the test of the display variables, as SDL's offscreen and dummy drivers
    // need neither.
    const bool driverNamed = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    if (!driverNamed && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
        error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<WindowRunner> runner(new WindowRunner);
    // Set before the next step that can fail, so that on each early return below the destructor
    // quits SDL. The error text is copied before that happens.
    runner->ownsVideo_ = true;
    // Without a display SDL settles for a driver that shows nothing; only take one when asked.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !driverNamed) {
        error = "no display (SDL found only its '" + driver + "' driver)";
        return nullptr;
    }

    int w = settings.width, h = settings.height;
    FitToDisplay(w, h);
    runner->window_ =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                         h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!runner->window_) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    auto renderer = eng::SdlRenderBackend::CreateForWindow(runner->window_, settings.vsync);
    if (!renderer) {
        error = std::string("no renderer for the window: ") + SDL_GetError();
        return nullptr;
    }
    // Taken now, because ownership moves to the RenderSystem below.
    runner->renderer_ = renderer.get();

    runner->engine_ = std::make_unique<eng::Engine>();
    eng::Engine& engine = *runner->engine_;
    auto input = std::make_unique<DesktopInputSource>();
    runner->input_ = input.get();
    engine.AddSystem<eng::InputSystem>(std::move(input));
    engine.AddSystem<eng::UiSystem>();
    engine.AddSystem<eng::PhysicsWorld>();
    std::unique_ptr<eng::AudioBackend> audio = eng::SdlAudioBackend::Open();
    // Must be read before the move below, which leaves audio empty.
    runner->hasSound_ = audio != nullptr;
    if (!audio)
        eng::Log::Warning("Playing without sound: no audio device");
    engine.AddSystem<eng::AudioSystem>(std::move(audio));
    engine.AddSystem<eng::RenderSystem>(std::move(renderer));
    // No resize handler can be set yet, so a caller learns the first size from eng::Screen and not
    // from the handler.
    runner->SyncSizes();
    return runner;
}

WindowRunner::~WindowRunner() {
    engine_.reset();
    eng::Screen::ResetSize();
    if (window_)
        SDL_DestroyWindow(window_);
    // All of SDL, not only video: SDL_Quit also lets go of its desktop-bus connection.
    if (ownsVideo_)
        SDL_Quit();
}

void WindowRunner::SetScreenResizedHandler(std::function<void(int, int)> handler) {
    onResized_ = std::move(handler);
}

void WindowRunner::SyncSizes() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // The window's size is in screen coordinates and the renderer's is in pixels. They can differ
    // on a high-DPI display, so each is compared and updated on its own.
    if (ww > 0 && wh > 0 && (ww != windowWidth_ || wh != windowHeight_)) {
        windowWidth_ = ww;
        windowHeight_ = wh;
        input_->Sdl().SetWindowSize(ww, wh);
    }
    // A minimised window has no pixels: the screen keeps its last size.
    const int pw = renderer_->Width(), ph = renderer_->Height();
    if (pw <= 0 || ph <= 0 || (pw == eng::Screen::Width() && ph == eng::Screen::Height()))
        return;
    // Set before the handler runs, so that a handler reading eng::Screen sees the new size.
    eng::Screen::SetSize(pw, ph);
    if (onResized_)
        onResized_(pw, ph);
}

RunResult WindowRunner::Run(const RunLimits& limits) {
    RunResult result;
    const bool wantShot = limits.screenshotFrame.has_value() && !limits.screenshot.empty();
    // Written beside the target and renamed over it, so a failed capture leaves an older
    // picture as it was and is told apart from a success.
    const std::string partial = limits.screenshot + ".part";
    bool shotTaken = false;

    auto* render = eng::RenderSystem::Current();
    Uint64 last = SDL_GetPerformanceCounter();
    bool first = true;
    // Reaching the frame count ends the loop before the quit test, so result.quit stays false
    // then.
    while (!limits.frames || result.frames < *limits.frames) {
        if (input_->QuitRequested()) {
            result.quit = true;
            break;
        }
        SyncSizes();
        const int frame = result.frames + 1;
        // The number this pass will have once it has run, counted from 1, is what the limit names.
        // Without a render system no capture is requested, and the check after the loop reports
        // the failure.
        const bool shotNow = wantShot && render && frame == *limits.screenshotFrame;
        if (shotNow) {
            // A leftover from an earlier run must not pass for this frame.
            std::error_code ec;
            if (std::filesystem::is_regular_file(partial, ec))
                std::filesystem::remove(partial, ec);
            render->CaptureScreenshot(partial);
        }

        const Uint64 start = SDL_GetPerformanceCounter();
        // Later frames get the time from start to start, waits included; the first has no earlier
        // start to measure from and gets 1/60 s.
        const double elapsed = first ? kTargetFrameTime : Seconds(start - last);
        first = false;
        last = start;
        if (limits.beforeFrame)
            limits.beforeFrame();
        engine_->Frame(static_cast<float>(limits.fixedFrameTime ? kTargetFrameTime : elapsed));
        ++result.frames;
        // Called while a capture still has its .part name. A false ends the run only after the
        // capture has been renamed and the frame waited out.
        const bool goOn = !limits.afterFrame || limits.afterFrame(result.frames);

        if (shotNow) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(partial, ec)) {
                std::filesystem::rename(partial, limits.screenshot, ec);
                if (ec)
                    eng::Log::Error("Screenshot not saved as '{}': {}", limits.screenshot,
                                    ec.message());
                else
                    shotTaken = true;
            }
        }

        // Vsync may already have waited; this keeps to the target when it did not.
        const double spent = Seconds(SDL_GetPerformanceCounter() - start);
        // If the frame took 6 ms, about 10.67 ms remain, and the cast cuts that to a delay of 10
        // ms.
        if (spent < kTargetFrameTime)
            SDL_Delay(static_cast<Uint32>((kTargetFrameTime - spent) * 1000.0));
        if (!goOn)
            break;
    }
    // Covers each way to miss the picture: the run ended before its frame, no file was written, or
    // the rename failed.
    if (wantShot && !shotTaken) {
        result.screenshotFailed = true;
        eng::Log::Error("No screenshot was written to '{}' (frame {}, the run ended at frame {})",
                        limits.screenshot, *limits.screenshotFrame, result.frames);
    }
    return result;
}

}  // namespace vindle::app
