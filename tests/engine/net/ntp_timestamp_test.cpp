/*
 * Checks the conversion from 64-bit NTP timestamps to UTC, their byte layout, and the day
 * arithmetic built on UTC times. A table drives one raw timestamp through the conversion and on
 * into the day number and that day's midnight, so the three results are checked against each
 * other. The remaining tests pin down rounding at day boundaries.
 */
#include "engine/net/ntp_timestamp.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/utc_days.hpp"

namespace {

using namespace std::chrono;
using eng::NtpTimestamp;
using eng::UtcTime;

UtcTime At(year_month_day date, hours h, minutes m, seconds s, milliseconds ms = {}) {
    return UtcTime{sys_days{date} + h + m + s + ms};
}

TEST(NtpTimestamp, TransmitSecondsAndFractionGiveTheExactUtcTimeSeedAndDay) {
    struct Case {
        std::uint32_t seconds, fraction;
        UtcTime utc;
        std::int64_t seed;          // whole days since 1970-01-01
        std::int64_t dayTimestamp;  // seconds to that day's midnight
    };
    // NTP counts seconds from 1900, and 2'208'988'800 of them lead up to 1970: 3'976'214'400 -
    // 2'208'988'800 = 1'767'225'600, which is 20454 * 86'400. One millisecond is 4'294'967.296
    // fraction units, so 0x0041'8937 (4'294'967) still truncates to 0 ms and the next value gives
    // 1 ms. After the wrap 2^32 is added: 0 becomes 2'085'978'496 seconds since 1970.
    const Case cases[] = {
        // 1970-01-01 00:00:00, the first instant of day 0
        {2'208'988'800u, 0, At(1970y / 1 / 1, 0h, 0min, 0s), 0, 0},
        // the fraction truncates to the millisecond: 0.5 s and just under 1 s
        {3'976'214'400u, 0x8000'0000u, At(2026y / 1 / 1, 0h, 0min, 0s, 500ms), 20454,
         1'767'225'600},
        {3'976'214'400u + 86'399u, 0xFFFF'FFFFu, At(2026y / 1 / 1, 23h, 59min, 59s, 999ms), 20454,
         1'767'225'600},
        {3'976'214'400u + 86'400u, 0x0041'8937u, At(2026y / 1 / 2, 0h, 0min, 0s), 20455,
         1'767'312'000},
        {3'976'214'400u + 86'400u, 0x0041'8938u, At(2026y / 1 / 2, 0h, 0min, 0s, 1ms), 20455,
         1'767'312'000},
        // the last second of the first era, then the wrap: seconds 0 is 2036, not 1900
        {0xFFFF'FFFFu, 0, At(2036y / 2 / 7, 6h, 28min, 15s), 24143, 2'085'955'200},
        {0, 0, At(2036y / 2 / 7, 6h, 28min, 16s), 24143, 2'085'955'200},
        {0x0100'0000u, 0x4000'0000u, At(2036y / 8 / 19, 10h, 48min, 32s, 250ms), 24337,
         2'102'716'800},
        // the last second of the second era's covered half
        {0x7FFF'FFFFu, 0, At(2104y / 2 / 26, 9h, 42min, 23s), 48998, 4'233'427'200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << "." << c.fraction);
        UtcTime utc = eng::NtpToUtc({c.seconds, c.fraction});
        EXPECT_EQ(utc, c.utc);
        EXPECT_EQ(eng::WholeDaysSinceEpoch(utc), c.seed);
        EXPECT_EQ(eng::UtcMidnightSeconds(utc), c.dayTimestamp);
    }
}

TEST(NtpTimestamp, BytesAreBigEndian) {
    std::uint8_t bytes[8] = {};
    eng::WriteNtpTimestamp({0x01020304u, 0xA0B0C0D0u}, bytes);
    const std::uint8_t expected[8] = {1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0};
    // Compared byte by byte, because a round trip alone would also pass if writing and reading
    // shared the same wrong order.
    EXPECT_EQ(0, std::memcmp(bytes, expected, 8));
    EXPECT_EQ(eng::ReadNtpTimestamp(bytes), (NtpTimestamp{0x01020304u, 0xA0B0C0D0u}));
    EXPECT_EQ(NtpTimestamp::FromPacked(0x01020304A0B0C0D0ull).Packed(), 0x01020304A0B0C0D0ull);
}

TEST(UtcDays, WholeDaysAreTruncatedTowardZero) {
    UtcTime now = At(2027y / 3 / 1, 10h, 0min, 0s);
    EXPECT_EQ(eng::WholeDaysBetween(now - 36h, now), 1);
    EXPECT_EQ(eng::WholeDaysBetween(now - 24h, now), 1);
    EXPECT_EQ(eng::WholeDaysBetween(now - 24h + 1ms, now), 0);
    // a timestamp half a day in the future is 0 days ago, not -1
    EXPECT_EQ(eng::WholeDaysBetween(now + 12h, now), 0);
    // 36 hours ahead is -1.5 days, which truncates to -1; rounding down would give -2.
    EXPECT_EQ(eng::WholeDaysBetween(now + 36h, now), -1);
}

TEST(UtcDays, TheSeedChangesAtUtcMidnight) {
    UtcTime midnight = At(2027y / 3 / 1, 0h, 0min, 0s);
    EXPECT_EQ(eng::WholeDaysSinceEpoch(midnight - 1ms) + 1, eng::WholeDaysSinceEpoch(midnight));
    // One millisecond before midnight still belongs to the day before, whose own midnight lies 24
    // hours earlier.
    EXPECT_EQ(eng::UtcMidnightOf(midnight - 1ms), midnight - 24h);
    EXPECT_EQ(eng::UtcMidnightOf(midnight + 23h + 59min), midnight);
}

}  // namespace
