/*
 * Classifies the engine's touches for the input manager in two ways. Update takes a per-frame
 * summary (count, tapped side, held side) that the tap and hold queries read, so it must run
 * before them; the drag queries bypass it and look at the engine's touch list through SingleTouch.
 * The null source throws from its tap, release and touch queries.
 */
#include "play/input_source.hpp"

#include <stdexcept>

#include "engine/input/input.hpp"
#include "engine/input/screen.hpp"

namespace vindle {

namespace {
// [[noreturn]] lets the bool queries below end without a return value.
[[noreturn]] void NotImplemented() {
    throw std::logic_error("NullInputSource: not implemented");
}
}  // namespace

bool NullInputSource::DidTapLeft() {
    NotImplemented();
}
bool NullInputSource::DidTapRight() {
    NotImplemented();
}
bool NullInputSource::DidTapRelease() {
    NotImplemented();
}
bool NullInputSource::IsTouchDown() {
    NotImplemented();
}
bool NullInputSource::IsTouchUp() {
    NotImplemented();
}
bool NullInputSource::IsTouching() {
    NotImplemented();
}

// A screen 1080 pixels wide gives 540: x = 539 is Left, x = 540 is Right.
TouchInputSource::TouchInputSource()
    : screenThreshold(static_cast<float>(eng::Screen::Width()) * 0.5f) {}

bool TouchInputSource::DidTapRelease() {
    return counter == 0 || (counter > 0 && touch.phase == eng::TouchPhase::Ended);
}

const eng::Touch* TouchInputSource::SingleTouch() const {
    const auto touches = eng::Input::Touches();
    if (touches.empty())
        throw std::logic_error("TouchInputSource: no finger touches the screen");
    return touches.size() == 1 ? &touches[0] : nullptr;
}

bool TouchInputSource::IsTouchDown() {
    const eng::Touch* t = SingleTouch();
    return t && t->phase == eng::TouchPhase::Began;
}

bool TouchInputSource::IsTouchUp() {
    const eng::Touch* t = SingleTouch();
    return t && (t->phase == eng::TouchPhase::Ended || t->phase == eng::TouchPhase::Canceled);
}

bool TouchInputSource::IsTouching() {
    const eng::Touch* t = SingleTouch();
    return t && (t->phase == eng::TouchPhase::Moved || t->phase == eng::TouchPhase::Stationary);
}

eng::Vec2 TouchInputSource::GetCurrentPosition() {
    const eng::Touch* t = SingleTouch();
    return t ? t->position : eng::Vec2{};
}

void TouchInputSource::Update() {
    const auto touches = eng::Input::Touches();
    counter = static_cast<int>(touches.size());
    // Cleared first so a tap lasts one update: once its touch leaves the began phase the side is
    // Null again.
    holdingTapSide = TapSides::Null;
    currentTapside = TapSides::Null;
    for (const eng::Touch& t : touches) {
        switch (t.phase) {
            case eng::TouchPhase::Began:
                touch = t;
                currentTapside = SideOf(t);
                break;
            case eng::TouchPhase::Moved:
            case eng::TouchPhase::Stationary:
                holdingTapSide = SideOf(t);
                break;
            case eng::TouchPhase::Ended:
            // A lifting finger sets no side but is still in counter, so the release is reported
            // only once the list is empty.
            case eng::TouchPhase::Canceled:
                break;
        }
    }
}

}  // namespace vindle
