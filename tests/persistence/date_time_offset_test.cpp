/*
 * Checks how date texts with an offset are parsed, written back and compared, and how the save
 * clock derives its day number. The parsing tests run tables of texts through Parse, which answers
 * an empty optional for a text it refuses. The clock test replaces functions held in shared static
 * state, so it has to put them back before it ends.
 */
#include "persistence/date_time_offset.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vindle::tallow {
namespace {

TEST(DateTimeOffset, ReadsAndWritesIsoTextWithItsOffset) {
    struct Case {
        const char* text;
        const char* written;  // what it is written back as
        std::int64_t unixSeconds;
    };
    // The offset is subtracted to reach the instant: 03:04:05 at +01:00 is 3600 seconds before the
    // same time in UTC, 1735787045 - 3600 = 1735783445. Fractions are cut to seven digits, and
    // seconds round down, so 0.1 s before 1970 gives -1.
    const Case cases[] = {
        {"2025-01-02T03:04:05.1234567+01:00", "2025-01-02T03:04:05.1234567+01:00", 1735783445},
        {"2025-01-02T03:04:05Z", "2025-01-02T03:04:05+00:00", 1735787045},
        {"2025-01-02T03:04:05.5-05:30", "2025-01-02T03:04:05.5-05:30", 1735806845},
        {"2025-01-02T03:04:05.123456789+00:00", "2025-01-02T03:04:05.1234567+00:00", 1735787045},
        // No offset reads as UTC.
        {"2025-01-02T03:04:05", "2025-01-02T03:04:05+00:00", 1735787045},
        {"0001-01-01T00:00:00+00:00", "0001-01-01T00:00:00+00:00", -62135596800},
        {"2024-02-29T23:59:59+14:00", "2024-02-29T23:59:59+14:00", 1709200799},
        {"1969-12-31T23:59:59.9Z", "1969-12-31T23:59:59.9+00:00", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = DateTimeOffset::Parse(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->ToString(), c.written);
        EXPECT_EQ(parsed->ToUnixSeconds(), c.unixSeconds);
        EXPECT_EQ(DateTimeOffset::Parse(parsed->ToString()), parsed);
    }
}

TEST(DateTimeOffset, RefusesTextThatIsNotADateTime) {
    // The limits are tight: +14:00 is read above but +15:00 is not, and the offset may not push
    // the instant before year 1 or past year 9999.
    for (const char* text :
         {"", "2025-01-02", "2025-13-02T00:00:00Z", "2025-02-29T00:00:00Z", "2025-01-02T24:00:00Z",
          "2025-01-02T03:04:05+15:00", "2025-01-02T03:04:05+01", "2025-01-02T03:04:05.Z",
          "2025-01-02T03:04:05Z trailing", "0000-12-31T00:00:00Z", "0001-01-01T00:00:00+01:00",
          "9999-12-31T23:59:59-01:00", "２０２５-01-02T03:04:05Z"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DateTimeOffset::Parse(text).has_value());
    }
}

TEST(DateTimeOffset, ComparesAsInstants) {
    const auto paris = *DateTimeOffset::Parse("2025-06-01T10:00:00+01:00");
    const auto utc = *DateTimeOffset::Parse("2025-06-01T09:00:00Z");
    const auto later = *DateTimeOffset::Parse("2025-06-01T09:30:00+00:00");
    EXPECT_EQ(paris, utc);
    EXPECT_NE(paris.ToString(), utc.ToString());
    EXPECT_LT(paris, later);
    // A default-constructed value sorts before real save times.
    EXPECT_LT(DateTimeOffset{}, utc);
}

TEST(SaveClock, TodayFollowsNowUntilReplaced) {
    SaveClock::SetNow([] { return *DateTimeOffset::Parse("2025-03-04T01:00:00+02:00"); });
    // 23:00 UTC of the day before.
    EXPECT_EQ(SaveClock::Today(), 20150.0f);
    // A replaced Today wins over the replaced Now, which is still set here.
    SaveClock::SetToday([] { return 7.0f; });
    EXPECT_EQ(SaveClock::Today(), 7.0f);
    // Empty functions restore the built-in clock; without this the fixed times would leak into
    // later tests of the same process.
    SaveClock::SetToday({});
    SaveClock::SetNow({});
    const auto now = SaveClock::Now();
    EXPECT_GT(now, *DateTimeOffset::Parse("2024-01-01T00:00:00Z"));
}

}  // namespace
}  // namespace vindle::tallow
