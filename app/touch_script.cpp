/*
 * Plays presses of interface elements alongside the engine's scripted touches. Each Poll is one
 * frame: the scripted source hands out its events, then due presses are taken in sorted order
 * until one becomes a finger-down, its finger-up queued in the scripted source for the next frame.
 * The first failure is kept as the error, and RunEnded adds the case of a press still waiting.
 */
#include "app/touch_script.hpp"

#include <algorithm>
#include <tuple>

#include "engine/input/screen.hpp"
#include "engine/ui/ui_query.hpp"
#include "engine/ui/ui_system.hpp"

namespace vindle::app {

TouchScript::TouchScript(std::vector<InterfacePress> presses) : presses_(std::move(presses)) {
    made_.reserve(presses_.size());
    std::sort(presses_.begin(), presses_.end(), [](const auto& a, const auto& b) {
        return std::tie(a.frame, a.line) < std::tie(b.frame, b.line);
    });
}

void TouchScript::Poll(std::vector<eng::InputEvent>& out) {
    ++frame_;
    scripted_.Poll(out);
    const auto fail = [this](const InterfacePress& press, const std::string& why) {
        if (error_.empty())
            error_ = "touch script line " + std::to_string(press.line) + ", frame " +
                     std::to_string(frame_) + ": " + why;
    };
    // One press a frame, in the script's order.
    while (next_ < presses_.size() && presses_[next_].frame <= frame_ && pressedAt_ != frame_) {
        const InterfacePress& press = presses_[next_];
        // With two presses set for frame 5, the first is made at 5 and the second comes up at 6,
        // which is too late unless it waits.
        if (!press.waits && press.frame < frame_) {
            fail(press, "its frame " + std::to_string(press.frame) + " went by behind line " +
                            std::to_string(presses_[next_ - 1].line) + "'s press of " +
                            presses_[next_ - 1].path);
            ++next_;
            continue;
        }
        eng::UiSystem* ui = eng::UiSystem::Current();
        const eng::UiPressPoint at = ui ? eng::FindPressPoint(*ui, press.path)
                                        : eng::UiPressPoint{false, {}, "there is no interface"};
        if (!at.ok) {
            // next_ stays put, which holds back the presses after this one; the reason is kept for
            // RunEnded.
            if (press.waits) {
                waitingFor_ = at.error;
                return;
            }
            fail(press, at.error);
            ++next_;
            continue;
        }
        eng::Vec2 point = at.point;
        // On a real screen of 1080x1920 with a script screen of 540x960, an x of 540 becomes 270.
        // An unset script screen leaves the point as it is.
        if (scriptScreen_.x > 0 && scriptScreen_.y > 0) {
            point.x *= scriptScreen_.x / static_cast<float>(eng::Screen::Width());
            point.y *= scriptScreen_.y / static_cast<float>(eng::Screen::Height());
        }
        out.push_back(eng::InputEvent::FingerDown(kInterfaceFinger, point));
        scripted_.Add(frame_ + 1, eng::InputEvent::FingerUp(kInterfaceFinger));
        pressedAt_ = frame_;
        made_.push_back({press.line, frame_});
        waitingFor_.clear();
        ++next_;
    }
}

void TouchScript::RunEnded(int frames) {
    if (!error_.empty() || next_ >= presses_.size())
        return;
    const InterfacePress& press = presses_[next_];
    // A press set for a frame after the run's end was never due, so it is no error.
    if (!press.waits || press.frame > frames)
        return;
    error_ = "touch script line " + std::to_string(press.line) + ": " + press.path +
             " could not be pressed from frame " + std::to_string(press.frame) +
             " to the run's end at frame " + std::to_string(frames) + ": " + waitingFor_;
}

}  // namespace vindle::app
