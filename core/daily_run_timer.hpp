#pragma once
// DailyRunTimer: the time left until the next UTC midnight of the daily clock, when the day's
// run changes, as "hh:mm:ss".

#include <chrono>
#include <cstdint>

#include "engine/render/text_renderer.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

namespace vindle {

class DailyRunTimer final : public eng::Component {
public:
    eng::Ref<eng::TextRenderer> countdownText;

    /// Two digits each of the whole hours, minutes and seconds of `remaining` (no days).
    static void FormatCountdown(std::chrono::milliseconds remaining, char (&out)[9]);

protected:
    void Update() override;

private:
    std::int64_t shownSecond_ = -1;
};

}  // namespace vindle
