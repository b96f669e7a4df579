#pragma once
// Calendar days in UTC, counted from 1970-01-01 00:00:00 (Gregorian calendar). The daily run's
// seed and the reward calendar count whole days with these.

#include <chrono>
#include <cstdint>

namespace eng {

/// A UTC instant to the millisecond.
using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;

/// The device's UTC clock now.
inline UtcTime SystemUtcNow() {
    return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

/// Whole days from `from` to `to`, truncated toward zero (-0.5 days counts as 0).
inline std::int64_t WholeDaysBetween(UtcTime from, UtcTime to) {
    return std::chrono::duration_cast<std::chrono::days>(to - from).count();
}

/// Whole days from 1970-01-01 00:00:00 UTC to `time`.
inline std::int64_t WholeDaysSinceEpoch(UtcTime time) {
    return WholeDaysBetween(UtcTime{}, time);
}

/// 00:00:00 UTC of the date `time` falls on.
inline UtcTime UtcMidnightOf(UtcTime time) {
    return std::chrono::floor<std::chrono::days>(time);
}

/// Seconds from 1970-01-01 00:00:00 UTC to the midnight that starts `time`'s date.
inline std::int64_t UtcMidnightSeconds(UtcTime time) {
    return std::chrono::duration_cast<std::chrono::seconds>(UtcMidnightOf(time).time_since_epoch())
        .count();
}

}  // namespace eng
