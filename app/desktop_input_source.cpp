/*
 * Merges SDL's events, fingers made from held keys and an optional script into the one list the
 * game polls. Poll takes SDL's events first, then a pending focus loss, then the script. Each SDL
 * or script event goes through Translate, which passes it on and adds a finger event when a key
 * changes whether its side is held. Real and scripted keys share that state, so together they
 * still make one finger a side.
 */
#include "app/desktop_input_source.hpp"

#include "engine/input/screen.hpp"

namespace vindle::app {

namespace {

using eng::InputEvent;
using eng::InputEventType;
using eng::KeyCode;

// Which side a key holds, and its bit among that side's keys.
struct SideKey {
    KeyCode key;
    std::uint8_t side;
    std::uint8_t bit;
};
// The bits must differ within a side, or letting go of one key would clear the other. The side
// numbers match kLeft and kRight and index sideKeys_.
constexpr SideKey kSideKeys[] = {
    {KeyCode::LeftArrow, 0, 1},
    {KeyCode::A, 0, 2},
    {KeyCode::RightArrow, 1, 1},
    {KeyCode::D, 1, 2},
};

// Uses the screen's size at the moment of the press: on 1080 x 1920 the left point is (270, 960)
// and the right one (810, 960).
eng::Vec2 SidePoint(int side) {
    const float w = static_cast<float>(eng::Screen::Width());
    const float h = static_cast<float>(eng::Screen::Height());
    return {side == 0 ? w * 0.25f : w * 0.75f, h * 0.5f};
}

}  // namespace

DesktopInputSource::DesktopInputSource(std::unique_ptr<eng::InputSource> script)
    : script_(std::move(script)) {
    // The handler keeps a pointer to this object, which must therefore stay in place. It only
    // notes a focus loss, as it has no event list to write to; Poll does the rest.
    sdl_.SetOtherEventHandler([this](const SDL_Event& event) {
        if (event.type != SDL_WINDOWEVENT)
            return;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            focusLost_ = true;
        if (windowEvents_)
            windowEvents_(event);
    });
}

void DesktopInputSource::SetScript(std::unique_ptr<eng::InputSource> script) {
    script_ = std::move(script);
}

void DesktopInputSource::SetWindowEventHandler(std::function<void(const SDL_Event&)> handler) {
    windowEvents_ = std::move(handler);
}

void DesktopInputSource::Poll(std::vector<InputEvent>& out) {
    raw_.clear();
    sdl_.Poll(raw_);
    for (const InputEvent& e : raw_)
        Translate(e, out);
    // Handled after the whole SDL batch, so a key pressed in the same poll as the focus loss is
    // let go too.
    if (focusLost_) {
        // The key-ups may never come while another window has the keyboard.
        focusLost_ = false;
        LetGoOfKeys(out);
    }
    if (script_) {
        // The buffer still holds SDL's events, which would otherwise be passed on twice.
        raw_.clear();
        script_->Poll(raw_);
        for (const InputEvent& e : raw_)
            Translate(FromScript(e), out);
    }
}

void DesktopInputSource::Translate(const InputEvent& event, std::vector<InputEvent>& out) {
    out.push_back(event);
    if (event.type != InputEventType::KeyDown && event.type != InputEventType::KeyUp)
        return;
    const bool down = event.type == InputEventType::KeyDown;
    const auto key = static_cast<KeyCode>(event.code);
    if (key == KeyCode::Q && down)
        quit_ = true;
    for (const SideKey& k : kSideKeys)
        if (k.key == key)
            PressSide(static_cast<Side>(k.side), k.bit, down, out);
}

void DesktopInputSource::PressSide(Side side, std::uint8_t key, bool down,
                                   std::vector<InputEvent>& out) {
    // The finger goes down with the first key of a side and up with the last. Left arrow then A
    // takes the bits 0, 1, 3 with one FingerDown; releasing them in that order takes 3, 2, 0 with
    // one FingerUp. A repeated key-down sets a bit that is already set and adds nothing.
    std::uint8_t& held = sideKeys_[side];
    const bool wasHeld = held != 0;
    held = static_cast<std::uint8_t>(down ? held | key : held & ~key);
    const int finger = side == kLeft ? kLeftKeysFinger : kRightKeysFinger;
    if (!wasHeld && held != 0)
        out.push_back(InputEvent::FingerDown(finger, SidePoint(side)));
    else if (wasHeld && held == 0)
        out.push_back(InputEvent::FingerUp(finger));
}

void DesktopInputSource::LetGoOfKeys(std::vector<InputEvent>& out) {
    for (int side : {kLeft, kRight}) {
        if (sideKeys_[side] == 0)
            continue;
        // With the bits cleared, a late key-up finds the side not held and sends no second
        // release.
        sideKeys_[side] = 0;
        out.push_back(InputEvent::FingerCancel(side == kLeft ? kLeftKeysFinger : kRightKeysFinger));
    }
}

InputEvent DesktopInputSource::FromScript(InputEvent event) const {
    // Finger 0 of the script becomes 200, clear of the key fingers 100 and 101.
    if (event.IsFinger())
        event.code += kScriptFingerBase;
    if (event.hasPosition) {
        // A script x of 270 lands at 135 on a screen 540 wide, the same quarter of the width.
        event.position.x *= static_cast<float>(eng::Screen::Width()) /
                            static_cast<float>(eng::Screen::kDefaultWidth);
        event.position.y *= static_cast<float>(eng::Screen::Height()) /
                            static_cast<float>(eng::Screen::kDefaultHeight);
    }
    return event;
}

}  // namespace vindle::app
