/*
 * Turns SDL events into engine input in two stages: Handle translates each event into entries in
 * pending_, and Poll drains SDL's queue through Handle, then passes the batch on. Between polls it
 * remembers the finger ids in use, whether the left button is acting as finger 0, and the held
 * buttons as a bit mask, which CancelEverything needs to end whatever is still held. Focus and
 * pause calls reach the Engine from inside Handle, so before the caller sees the batch.
 */
#include "engine/input/sdl/sdl_input_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/input/screen.hpp"
#include "engine/scene/engine.hpp"

namespace eng {

namespace {

// Handle uses the result as a shift count into buttonsHeld_, so it drops the -1 that side buttons
// give before shifting.
int ButtonIndex(std::uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

SdlInputSource::SdlInputSource() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

void SdlInputSource::Poll(std::vector<InputEvent>& out) {
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1)
        Handle(event);
    // Appends, so events already in out stay in front. Clearing pending_ afterwards keeps an event
    // from being delivered twice.
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

void SdlInputSource::SetWindowSize(int width, int height) {
    // FromWindow divides by these values and takes zero as not set, so a bad size must leave the
    // previous one in place.
    if (width <= 0 || height <= 0) {
        Log::Error("SdlInputSource::SetWindowSize({}, {}) refused", width, height);
        return;
    }
    windowWidth_ = width;
    windowHeight_ = height;
}

void SdlInputSource::SetOtherEventHandler(std::function<void(const SDL_Event&)> handler) {
    other_ = std::move(handler);
}

// With an 800x600 window on a 1600x1200 screen both scales are 2: window point (100, 599), on the
// bottom row, becomes (200, 0), and row 0 becomes 599 * 2 = 1198.
Vec2 SdlInputSource::FromWindow(int x, int y) const {
    const int w = windowWidth_ > 0 ? windowWidth_ : Screen::Width();
    const int h = windowHeight_ > 0 ? windowHeight_ : Screen::Height();
    // SDL counts rows from the top; our pixels count from the bottom.
    const float sx = static_cast<float>(Screen::Width()) / static_cast<float>(w);
    const float sy = static_cast<float>(Screen::Height()) / static_cast<float>(h);
    return {static_cast<float>(x) * sx, static_cast<float>(h - 1 - y) * sy};
}

// SDL gives touch positions as fractions of the window with y growing downwards, so no window size
// is needed: (0.25, 0.25) on a 1000x800 screen becomes (250, 600).
Vec2 SdlInputSource::FromNormalised(float x, float y) const {
    return {x * static_cast<float>(Screen::Width()),
            (1.0f - y) * static_cast<float>(Screen::Height())};
}

int SdlInputSource::FindFinger(SDL_FingerID sdlId) const {
    for (const ActiveFinger& f : fingers_)
        if (f.sdlId == sdlId)
            return f.id;
    return -1;
}

// A finger already listed keeps its id. Otherwise ids are tried from 0 upwards, so with 0 and 2
// taken the new finger gets 1. Id 0 also counts as taken while the left button is held, since the
// mouse is then using it.
int SdlInputSource::AssignFinger(SDL_FingerID sdlId) {
    if (const int known = FindFinger(sdlId); known >= 0)
        return known;
    for (int id = 0;; ++id) {
        const bool taken = (id == 0 && leftHeld_) ||
                           std::any_of(fingers_.begin(), fingers_.end(),
                                       [id](const ActiveFinger& f) { return f.id == id; });
        if (!taken) {
            fingers_.push_back({sdlId, id});
            return id;
        }
    }
}

void SdlInputSource::ReleaseFinger(SDL_FingerID sdlId) {
    std::erase_if(fingers_, [sdlId](const ActiveFinger& f) { return f.sdlId == sdlId; });
}

// Each record is emptied once its cancels or releases are queued, so a second call in a row queues
// nothing.
void SdlInputSource::CancelEverything() {
    for (const ActiveFinger& f : fingers_)
        pending_.push_back(InputEvent::FingerCancel(f.id));
    fingers_.clear();
    if (leftHeld_) {
        pending_.push_back(InputEvent::FingerCancel(0));
        leftHeld_ = false;
    }
    for (int b = 0; b < kMouseButtonCount; ++b) {
        // Bit b stands for button b: left and right held give a mask of 3 and queue releases for 0
        // and 1.
        if (buttonsHeld_ & (1u << b)) {
            InputEvent up = InputEvent::MouseUp(b, {});
            // The {} above only fills the parameter; clearing the flag marks the release as having
            // no known position.
            up.hasPosition = false;
            pending_.push_back(up);
        }
    }
    buttonsHeld_ = 0;
}

void SdlInputSource::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Drops mouse events that SDL made from touches, which recorded input may still
            // contain whatever the hints say.
            if (event.button.which == SDL_TOUCH_MOUSEID)
                return;
            const int button = ButtonIndex(event.button.button);
            if (button < 0)
                return;
            const Vec2 p = FromWindow(event.button.x, event.button.y);
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (down)
                buttonsHeld_ = static_cast<std::uint8_t>(buttonsHeld_ | (1u << button));
            else
                buttonsHeld_ = static_cast<std::uint8_t>(buttonsHeld_ & ~(1u << button));
            pending_.push_back(down ? InputEvent::MouseDown(button, p)
                                    : InputEvent::MouseUp(button, p));
            // Finger 0 follows changes of the button only. After CancelEverything has cleared
            // leftHeld_, a late release still queues MouseUp but no FingerUp, so the cancelled
            // finger does not end twice.
            if (button == 0 && down != leftHeld_) {
                leftHeld_ = down;
                pending_.push_back(down ? InputEvent::FingerDown(0, p)
                                        : InputEvent::FingerUp(0, p));
            }
            return;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID)
                return;
            const Vec2 p = FromWindow(event.motion.x, event.motion.y);
            pending_.push_back(InputEvent::MouseMove(p));
            if (leftHeld_)
                pending_.push_back(InputEvent::FingerMove(0, p));
            return;
        }
        case SDL_FINGERDOWN: {
            const int id = AssignFinger(event.tfinger.fingerId);
            pending_.push_back(
                InputEvent::FingerDown(id, FromNormalised(event.tfinger.x, event.tfinger.y)));
            return;
        }
        case SDL_FINGERMOTION: {
            // A finger that CancelEverything dropped may still be on the glass; its later motion
            // and lift find no id and are ignored.
            const int id = FindFinger(event.tfinger.fingerId);
            if (id >= 0)
                pending_.push_back(
                    InputEvent::FingerMove(id, FromNormalised(event.tfinger.x, event.tfinger.y)));
            return;
        }
        case SDL_FINGERUP: {
            const int id = FindFinger(event.tfinger.fingerId);
            if (id < 0)
                return;
            pending_.push_back(
                InputEvent::FingerUp(id, FromNormalised(event.tfinger.x, event.tfinger.y)));
            ReleaseFinger(event.tfinger.fingerId);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // SDL repeats the key-down while a key is held; dropping repeats leaves one KeyDown
            // per press.
            if (event.key.repeat != 0)
                return;
            const KeyCode key = TranslateKey(event.key.keysym.sym);
            if (key == KeyCode::None)
                return;
            pending_.push_back(event.type == SDL_KEYDOWN ? InputEvent::KeyDown(key)
                                                         : InputEvent::KeyUp(key));
            return;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    SetWindowSize(event.window.data1, event.window.data2);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (Engine* e = Engine::Current())
                        e->SetApplicationFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    CancelEverything();
                    if (Engine* e = Engine::Current())
                        e->SetApplicationFocus(false);
                    break;
                default:
                    break;
            }
            // Window events reach the handler even when they were used above, unlike the two app
            // background events below.
            if (other_)
                other_(event);
            return;
        case SDL_APP_WILLENTERBACKGROUND:
            CancelEverything();
            if (Engine* e = Engine::Current())
                e->SetApplicationPause(true);
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            if (Engine* e = Engine::Current())
                e->SetApplicationPause(false);
            return;
        case SDL_QUIT:
            quitRequested_ = true;
            if (other_)
                other_(event);
            return;
        default:
            if (other_)
                other_(event);
            return;
    }
}

// Letters, digits and function keys are mapped by offset, so KeyCode must list A to Z, Alpha0 to
// Alpha9 and F1 to F12 in unbroken runs: SDLK_c is 2 past SDLK_a and gives A + 2. A key outside
// these runs and the table gives None, which Handle drops.
KeyCode SdlInputSource::TranslateKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        default:
            return KeyCode::None;
    }
}

}  // namespace eng
