/*
 * Shows the countdown by asking the manager for the corrected time each frame and rewriting the
 * text when the whole second differs.
 */
#include "core/daily_run_timer.hpp"

#include <cstdio>

#include "core/daily_run_manager.hpp"

namespace vindle {

void DailyRunTimer::FormatCountdown(std::chrono::milliseconds remaining, char (&out)[9]) {
    using namespace std::chrono;
    const auto total = duration_cast<seconds>(remaining).count();
    const auto clamped = total < 0 ? 0 : total;
    // For example 3,725,900 ms is 3725 s and gives "01:02:05"; hours wrap at 100 so that the text
    // fits its eight characters.
    std::snprintf(out, sizeof out, "%02d:%02d:%02d", static_cast<int>(clamped / 3600 % 100),
                  static_cast<int>(clamped / 60 % 60), static_cast<int>(clamped % 60));
}

void DailyRunTimer::Update() {
    const DailyRunManager* clock = DailyRunManager::Instance();
    eng::TextRenderer* text = countdownText.Get();
    if (!clock || !text)
        return;
    const eng::UtcTime now = clock->currentTime();
    const eng::UtcTime nextMidnight = eng::UtcMidnightOf(now) + std::chrono::days(1);
    const std::chrono::milliseconds remaining = nextMidnight - now;
    // The text changes once a second; rewriting it every frame would allocate.
    const std::int64_t second = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    // The time left is above zero, up to "24:00:00" at midnight itself, so the initial -1 never
    // matches and the first update writes.
    if (second == shownSecond_)
        return;
    shownSecond_ = second;
    char shown[9];
    FormatCountdown(remaining, shown);
    text->text.assign(shown);
}

}  // namespace vindle
