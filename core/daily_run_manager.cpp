/*
 * Derives the daily values from one corrected clock: the seed, today's midnight and the day count
 * all go through currentTime, so a new correction shifts them together. StartQuery hands the
 * measurement to a worker, which writes into the shared state, and UpdateRandomSeed polls that
 * state once a frame.
 */
#include "core/daily_run_manager.hpp"

#include <chrono>
#include <exception>

#include "engine/core/log.hpp"
#include "engine/routine/thread_pool.hpp"
#include "engine/routine/waits.hpp"

namespace vindle {

void DailyRunManager::Awake() {
    Singleton<DailyRunManager>::Awake();
    _epoch = eng::UtcTime{std::chrono::sys_days{std::chrono::year{1970} / 1 / 1}};
}

eng::UtcTime DailyRunManager::currentTime() const {
    return deviceClock() + std::chrono::milliseconds(TimeDifference());
}

std::int32_t DailyRunManager::randomSeed() const {
    return static_cast<std::int32_t>(eng::WholeDaysBetween(_epoch, currentTime()));
}

std::int64_t DailyRunManager::currentDayTimestamp() const {
    return std::chrono::duration_cast<std::chrono::seconds>(eng::UtcMidnightOf(currentTime()) -
                                                            _epoch)
        .count();
}

// Counts elapsed 24-hour spans, not midnights crossed: a timestamp taken at 23:00 still gives 0 at
// 05:00 the next day.
std::int64_t DailyRunManager::NumberOfDaysSinceTimestamp(std::int64_t timestamp) const {
    return eng::WholeDaysBetween(_epoch + std::chrono::seconds(timestamp), currentTime());
}

void DailyRunManager::StartQuery() {
    std::shared_ptr<QueryState> state = _state;
    // The exchange tests and claims the flag in one step, so two callers cannot both start a
    // query.
    if (!state->isFinished.exchange(false))
        return;  // one is running
    eng::SntpClient client(timeServer, deviceClock, hostLookup);
    eng::ThreadPool::Submit([state, client] {
        // Stays 0 on both failure paths below, so a failed query also replaces an earlier
        // correction.
        std::int64_t difference = 0;
        try {
            eng::NetworkTime time = client.Query();
            if (time.fromServer)
                difference = time.correction.count();
            else
                eng::Log::Warning("Network time: {}; the device clock is used", time.failure);
        } catch (const std::exception& error) {
            eng::Log::Error("Network time: {}; the device clock is used", error.what());
        }
        // The difference is published before the flag that lets the main thread read it.
        state->timeDifference.store(difference);
        state->isFinished.store(true);
    });
}

eng::Routine DailyRunManager::UpdateRandomSeed() {
    std::shared_ptr<QueryState> state = _state;
    StartQuery();
    // Measured on the steady clock, so a change of the device's date cannot stretch or cut the
    // wait.
    const auto giveUp =
        std::chrono::steady_clock::now() + timeServer.deadline + std::chrono::seconds(1);
    while (!state->isFinished.load()) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            eng::Log::Warning(
                "Network time: no answer in time; the device clock is used meanwhile");
            // The flag is still false here, so StartQuery does nothing until the worker ends.
            co_return;
        }
        co_await eng::NextFrame{};
    }
}

}  // namespace vindle
