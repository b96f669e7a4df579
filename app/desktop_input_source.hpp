#pragma once
// DesktopInputSource: what a player at a desktop does, as the touches the game reads on a
// phone.
//
// - SDL's events: the held left mouse button is one finger, real touches are fingers too.
// - The left arrow or A holds a finger on the middle of the screen's left half, the right arrow
//   or D one on the right half; two keys of one side make one finger. The keys themselves still
//   reach the game.
// - Q asks to quit (as closing the window does). Escape is left to the game.
// - An optional script (a touch script for the virtual 1080 x 1920 screen) plays on top: its
//   positions are scaled to the real screen and its fingers get ids of their own, so they never
//   meet the mouse's or a key's. Its keys count like real ones.
// Focus loss lets go of the keys' fingers, as it does of the mouse's.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/input/input_source.hpp"
#include "engine/input/sdl/sdl_input_source.hpp"

namespace vindle::app {

class DesktopInputSource final : public eng::InputSource {
public:
    static constexpr int kLeftKeysFinger = 100;
    static constexpr int kRightKeysFinger = 101;
    static constexpr int kScriptFingerBase = 200;

    explicit DesktopInputSource(std::unique_ptr<eng::InputSource> script = nullptr);

    void SetScript(std::unique_ptr<eng::InputSource> script);
    /// Told about every window event (resizes, focus) after this source has handled it.
    void SetWindowEventHandler(std::function<void(const SDL_Event&)> handler);

    void Poll(std::vector<eng::InputEvent>& out) override;

    /// The SDL side, for the window's size and for feeding recorded events.
    eng::SdlInputSource& Sdl() { return sdl_; }
    /// Q was pressed or the window was closed.
    bool QuitRequested() const { return quit_ || sdl_.QuitRequested(); }

private:
    enum Side : std::uint8_t { kLeft, kRight };

    void Translate(const eng::InputEvent& event, std::vector<eng::InputEvent>& out);
    void PressSide(Side side, std::uint8_t key, bool down, std::vector<eng::InputEvent>& out);
    void LetGoOfKeys(std::vector<eng::InputEvent>& out);
    eng::InputEvent FromScript(eng::InputEvent event) const;

    eng::SdlInputSource sdl_;
    std::unique_ptr<eng::InputSource> script_;
    std::function<void(const SDL_Event&)> windowEvents_;
    std::vector<eng::InputEvent> raw_;   // reused every poll
    std::uint8_t sideKeys_[2] = {0, 0};  // bit per key held on that side
    bool focusLost_ = false;
    bool quit_ = false;
};

}  // namespace vindle::app
