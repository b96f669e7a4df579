#pragma once
// DateTimeOffset: a moment with the UTC offset it was written in, as saved records stamp it.
// Two values compare as instants: 10:00+01:00 equals 09:00Z. Text is ISO 8601 with the offset,
// "2025-01-02T03:04:05.1234567+01:00", trailing zeros of the fraction left out.
//
// SaveClock is where the save layer reads "now" and the daily clock's day number; tests and the
// daily clock replace them.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vindle::tallow {

class DateTimeOffset {
public:
    /// 100-nanosecond ticks per second, as the stored fractions count them.
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    /// Offsets reach at most 14 hours either way.
    static constexpr int kMaxOffsetMinutes = 14 * 60;

    /// 0001-01-01T00:00:00+00:00, the earliest moment: a record that never had a time.
    constexpr DateTimeOffset() = default;

    /// `utcTicks` counts from 0001-01-01T00:00:00Z. Nullopt outside years 1 to 9999 (in UTC
    /// and in local time) or for an offset beyond 14 hours.
    static std::optional<DateTimeOffset> FromUtcTicks(std::int64_t utcTicks, int offsetMinutes);
    /// From Unix time; nullopt on the same terms.
    static std::optional<DateTimeOffset> FromUnixTime(std::int64_t seconds,
                                                      std::int32_t nanoseconds, int offsetMinutes);

    /// The system clock in local time with its offset.
    static DateTimeOffset SystemNow();

    /// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)". Without an offset the time is
    /// taken as UTC. Fractions past 7 digits are cut. Nullopt for anything else.
    static std::optional<DateTimeOffset> Parse(std::string_view text);
    std::string ToString() const;

    std::int64_t UtcTicks() const { return utcTicks_; }
    int OffsetMinutes() const { return offsetMinutes_; }
    /// Whole seconds since 1970-01-01T00:00:00Z, rounded down.
    std::int64_t ToUnixSeconds() const;

    friend bool operator==(const DateTimeOffset& a, const DateTimeOffset& b) {
        return a.utcTicks_ == b.utcTicks_;
    }
    friend std::strong_ordering operator<=>(const DateTimeOffset& a, const DateTimeOffset& b) {
        return a.utcTicks_ <=> b.utcTicks_;
    }

private:
    constexpr DateTimeOffset(std::int64_t utcTicks, int offsetMinutes)
        : utcTicks_(utcTicks), offsetMinutes_(offsetMinutes) {}

    std::int64_t utcTicks_ = 0;
    int offsetMinutes_ = 0;
};

/// "Now" and "today" for the save layer. Main thread only.
namespace SaveClock {

/// SystemNow() unless replaced.
DateTimeOffset Now();
/// The daily clock's day number (whole days since 1970-01-01 UTC); by default taken from
/// Now(). The game points it at the daily run's seed, which follows the network time.
float Today();

/// An empty function goes back to the default.
void SetNow(std::function<DateTimeOffset()> now);
void SetToday(std::function<float()> today);

}  // namespace SaveClock

}  // namespace vindle::tallow
