#include "app/touch_script.hpp"

#include <algorithm>
#include <tuple>

#include "engine/input/screen.hpp"
#include "engine/ui/ui_query.hpp"
#include "engine/ui/ui_system.hpp"

namespace vindle::app {

TouchScript::TouchScript(std::vector<InterfacePress> presses) : presses_(std::move(presses)) {
    std::sort(presses_.begin(), presses_.end(), [](const auto& a, const auto& b) {
        return std::tie(a.frame, a.line) < std::tie(b.frame, b.line);
    });
}

void TouchScript::Poll(std::vector<eng::InputEvent>& out) {
    ++frame_;
    scripted_.Poll(out);
    for (; next_ < presses_.size() && presses_[next_].frame <= frame_; ++next_) {
        const InterfacePress& press = presses_[next_];
        eng::UiSystem* ui = eng::UiSystem::Current();
        const eng::UiPressPoint at = ui ? eng::FindPressPoint(*ui, press.path)
                                        : eng::UiPressPoint{false, {}, "there is no interface"};
        if (!at.ok) {
            if (error_.empty())
                error_ = "touch script line " + std::to_string(press.line) + ", frame " +
                         std::to_string(frame_) + ": " + at.error;
            continue;
        }
        eng::Vec2 point = at.point;
        if (scriptScreen_.x > 0 && scriptScreen_.y > 0) {
            point.x *= scriptScreen_.x / static_cast<float>(eng::Screen::Width());
            point.y *= scriptScreen_.y / static_cast<float>(eng::Screen::Height());
        }
        out.push_back(eng::InputEvent::FingerDown(kInterfaceFinger, point));
        scripted_.Add(frame_ + 1, eng::InputEvent::FingerUp(kInterfaceFinger));
    }
}

}  // namespace vindle::app
