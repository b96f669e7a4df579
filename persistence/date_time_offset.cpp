/*
 * Converts a moment between text, Unix time and its stored form, a count of 100-nanosecond ticks
 * in UTC from 0001-01-01 plus an offset in minutes. Unix time and parsed text both end in
 * FromUtcTicks, which holds the range checks. Local date and time are not stored; ToString works
 * them out by adding the offset. SaveClock sits on top and answers from replaceable functions kept
 * in one shared place, or from the system clock when none is set.
 */
#include "persistence/date_time_offset.hpp"

#include <time.h>

#include <utility>

namespace vindle::tallow {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kTicksPerMinute = 60 * DateTimeOffset::kTicksPerSecond;
constexpr std::int64_t kTicksPerDay = kSecondsPerDay * DateTimeOffset::kTicksPerSecond;
// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochDays = 719'162;
constexpr std::int64_t kUnixEpochTicks = kUnixEpochDays * kTicksPerDay;
// 9999-12-31T23:59:59.9999999 is the last tick.
constexpr std::int64_t kMaxTicks = 3'652'059 * kTicksPerDay - 1;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // belong to the year before.
    y -= m <= 2;
    // An era is 400 years, or 146,097 days. Subtracting 399 first makes the truncating division
    // round down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March as 0; 1 January gives 306. The -3 turns into a huge
    // unsigned value, and the sum wraps round to m - 3 as intended.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The last number is the distance from 0000-03-01 to 1970-01-01. For 1970-01-01 the era is 4
    // and doe is 135,080, so 584,388 + 135,080 - 719,468 gives 0.
    return era * 146'097 + static_cast<std::int64_t>(doe) - 719'468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

constexpr Civil CivilFromDays(std::int64_t z) {
    z += 719'468;
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const auto doe = static_cast<unsigned>(z - era * 146'097);
    // Takes the leap days out before dividing by 365. On an era's last day, 146,096 - 100 + 4 - 1
    // = 145,999, which gives year 399 and not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0. Day 306 gives 10, which the lines below turn into 1 January;
    // the returned year then goes up by one for January and February.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

constexpr bool IsLeap(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month indexes the table, so it must already be known to lie in 1 to 12.
constexpr unsigned DaysInMonth(std::int64_t y, unsigned m) {
    constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Plain division rounds towards zero, which would put moments just before a boundary on the wrong
// side: -1 / 86,400 is 0, but the floor is -1.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Reads exactly `count` digits at `pos`.
bool ReadDigits(std::string_view text, std::size_t& pos, std::size_t count, int& out) {
    if (pos + count > text.size())
        return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    // Position and result change only once all the digits have been read; a failed read leaves
    // both untouched.
    pos += count;
    out = value;
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// Pads but does not cut: a number longer than the width is written whole.
void AppendPadded(std::string& out, std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

struct ClockSources {
    std::function<DateTimeOffset()> now;
    std::function<float()> today;
};

ClockSources& Sources() {
    static ClockSources sources;
    return sources;
}

}  // namespace

// The UTC moment and the local one must both fall within years 1 to 9999. Tick 0 with an offset of
// -60 minutes is refused, because its local time would lie before year 1.
std::optional<DateTimeOffset> DateTimeOffset::FromUtcTicks(std::int64_t utcTicks,
                                                           int offsetMinutes) {
    if (offsetMinutes < -kMaxOffsetMinutes || offsetMinutes > kMaxOffsetMinutes)
        return std::nullopt;
    if (utcTicks < 0 || utcTicks > kMaxTicks)
        return std::nullopt;
    const std::int64_t local = utcTicks + offsetMinutes * kTicksPerMinute;
    if (local < 0 || local > kMaxTicks)
        return std::nullopt;
    return DateTimeOffset(utcTicks, offsetMinutes);
}

std::optional<DateTimeOffset> DateTimeOffset::FromUnixTime(std::int64_t seconds,
                                                           std::int32_t nanoseconds,
                                                           int offsetMinutes) {
    constexpr std::int64_t kMaxSeconds = kMaxTicks / kTicksPerSecond;
    if (nanoseconds < 0 || nanoseconds >= 1'000'000'000)
        return std::nullopt;
    const std::int64_t sinceStart = seconds + kUnixEpochTicks / kTicksPerSecond;
    if (sinceStart < 0 || sinceStart > kMaxSeconds)
        return std::nullopt;
    // Nanoseconds are cut to whole ticks, not rounded: 199 becomes 1.
    return FromUtcTicks(sinceStart * kTicksPerSecond + nanoseconds / 100, offsetMinutes);
}

DateTimeOffset DateTimeOffset::SystemNow() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    const time_t seconds = ts.tv_sec;
    int offsetMinutes = 0;
    if (::localtime_r(&seconds, &local))
        offsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    // An offset that pushes the local time or itself out of range is given up first, keeping the
    // moment in UTC; only if that fails too is the default value returned.
    if (auto now = FromUnixTime(ts.tv_sec, static_cast<std::int32_t>(ts.tv_nsec), offsetMinutes))
        return *now;
    if (auto now = FromUnixTime(ts.tv_sec, static_cast<std::int32_t>(ts.tv_nsec), 0))
        return *now;
    return {};
}

// The whole text must match: a date, then T, t or a space, a time with seconds, an optional
// fraction and an optional offset. Text without an offset is read as UTC.
std::optional<DateTimeOffset> DateTimeOffset::Parse(std::string_view text) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, pos, 4, year) || !Expect(text, pos, '-') ||
        !ReadDigits(text, pos, 2, month) || !Expect(text, pos, '-') ||
        !ReadDigits(text, pos, 2, day))
        return std::nullopt;
    if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' '))
        return std::nullopt;
    ++pos;
    if (!ReadDigits(text, pos, 2, hour) || !Expect(text, pos, ':') ||
        !ReadDigits(text, pos, 2, minute) || !Expect(text, pos, ':') ||
        !ReadDigits(text, pos, 2, second))
        return std::nullopt;
    // The month is tested before the day, since DaysInMonth may only be called with a valid month.
    // A leap second written as 60 is refused.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > static_cast<int>(DaysInMonth(year, static_cast<unsigned>(month))) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;

    std::int64_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Seven digits make whole ticks. Further digits are skipped without rounding, and
            // shorter fractions are scaled up below: ".5" becomes 5,000,000 ticks.
            if (digits < 7)
                fraction = fraction * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0)
            return std::nullopt;
        for (std::size_t d = digits; d < 7; ++d)
            fraction *= 10;
    }

    int offsetMinutes = 0;
    if (pos < text.size()) {
        const char sign = text[pos];
        if (sign == 'Z' || sign == 'z') {
            ++pos;
        } else if (sign == '+' || sign == '-') {
            ++pos;
            int oh = 0, om = 0;
            if (!ReadDigits(text, pos, 2, oh) || !Expect(text, pos, ':') ||
                !ReadDigits(text, pos, 2, om) || om > 59)
                return std::nullopt;
            // "-05:30" becomes -330. The limit on the offset's size is left to FromUtcTicks.
            offsetMinutes = (oh * 60 + om) * (sign == '-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    if (pos != text.size())
        return std::nullopt;

    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        kUnixEpochDays;
    const std::int64_t localTicks =
        days * kTicksPerDay + ((hour * 60LL + minute) * 60 + second) * kTicksPerSecond + fraction;
    // The text holds local time, so the offset is taken away: 12:00 at +02:00 is 10:00 UTC.
    return FromUtcTicks(localTicks - offsetMinutes * kTicksPerMinute, offsetMinutes);
}

std::string DateTimeOffset::ToString() const {
    const std::int64_t local = utcTicks_ + offsetMinutes_ * kTicksPerMinute;
    const std::int64_t days = FloorDiv(local, kTicksPerDay);
    std::int64_t rest = local - days * kTicksPerDay;
    const Civil date = CivilFromDays(days - kUnixEpochDays);
    const std::int64_t fraction = rest % kTicksPerSecond;
    rest /= kTicksPerSecond;

    std::string out;
    // The longest form for a four-digit year: 19 characters of date and time, 8 of fraction and 6
    // of offset.
    out.reserve(33);
    AppendPadded(out, date.year, 4);
    out += '-';
    AppendPadded(out, date.month, 2);
    out += '-';
    AppendPadded(out, date.day, 2);
    out += 'T';
    AppendPadded(out, rest / 3600, 2);
    out += ':';
    AppendPadded(out, rest / 60 % 60, 2);
    out += ':';
    AppendPadded(out, rest % 60, 2);
    // A whole second gets no fraction at all. Otherwise at least one digit is not zero, so the
    // trimming loop stops before the string is empty; 5,000,000 ticks become ".5".
    if (fraction != 0) {
        std::string digits;
        AppendPadded(digits, fraction, 7);
        while (digits.back() == '0')
            digits.pop_back();
        out += '.';
        out += digits;
    }
    // The sign is written apart from the digits, so -330 gives "-05:30" and an offset of -30 still
    // shows its minus.
    const int magnitude = offsetMinutes_ < 0 ? -offsetMinutes_ : offsetMinutes_;
    out += offsetMinutes_ < 0 ? '-' : '+';
    AppendPadded(out, magnitude / 60, 2);
    out += ':';
    AppendPadded(out, magnitude % 60, 2);
    return out;
}

// Rounds down, so half a second before 1970 is -1 and not 0.
std::int64_t DateTimeOffset::ToUnixSeconds() const {
    return FloorDiv(utcTicks_ - kUnixEpochTicks, kTicksPerSecond);
}

DateTimeOffset SaveClock::Now() {
    const auto& now = Sources().now;
    return now ? now() : DateTimeOffset::SystemNow();
}

// Unless replaced, this is the number of whole UTC days since 1970. The offset plays no part, so
// the day changes at UTC midnight, and a clock set through SetNow moves it too.
float SaveClock::Today() {
    if (const auto& today = Sources().today)
        return today();
    return static_cast<float>(FloorDiv(Now().ToUnixSeconds(), kSecondsPerDay));
}

// An empty function brings the system clock back.
void SaveClock::SetNow(std::function<DateTimeOffset()> now) {
    Sources().now = std::move(now);
}

void SaveClock::SetToday(std::function<float()> today) {
    Sources().today = std::move(today);
}

}  // namespace vindle::tallow
