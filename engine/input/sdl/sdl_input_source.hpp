#pragma once
// SdlInputSource: input from SDL's event queue. The left mouse button drives finger 0, so the
// desktop plays like a phone; real touch fingers take the lowest free finger ids. SDL's own
// touch-to-mouse and mouse-to-touch copies are turned off, so nothing arrives twice.
//
// It also forwards window focus and app background changes to the running Engine, cancels held
// fingers and buttons when focus goes (their release would never arrive), and notes a quit
// request. Other events go to an optional handler (the window layer's).

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/input/input_source.hpp"

namespace eng {

class SdlInputSource final : public InputSource {
public:
    SdlInputSource();

    /// Drains SDL's queue through Handle, then hands out what was gathered.
    void Poll(std::vector<InputEvent>& out) override;
    /// Translates one event. Recorded events can be fed here without a window or SDL_Init.
    void Handle(const SDL_Event& event);

    /// The window's size in pixels, to scale mouse positions onto Screen's pixels. Until set
    /// (or a resize arrives) the window is taken to be the screen's size.
    void SetWindowSize(int width, int height);
    bool QuitRequested() const { return quitRequested_; }
    void SetOtherEventHandler(std::function<void(const SDL_Event&)> handler);

    static KeyCode TranslateKey(SDL_Keycode key);

private:
    struct ActiveFinger {
        SDL_FingerID sdlId;
        int id;
    };
    Vec2 FromWindow(int x, int y) const;
    Vec2 FromNormalised(float x, float y) const;
    int AssignFinger(SDL_FingerID sdlId);
    int FindFinger(SDL_FingerID sdlId) const;
    void ReleaseFinger(SDL_FingerID sdlId);
    void CancelEverything();

    std::vector<InputEvent> pending_;
    std::vector<ActiveFinger> fingers_;
    bool leftHeld_ = false;
    std::uint8_t buttonsHeld_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    bool quitRequested_ = false;
    std::function<void(const SDL_Event&)> other_;
};

}  // namespace eng
