// The daily clock: the day seed, today's midnight and day counts from the corrected clock, the
// network query behind the correction, and the countdown to the next UTC midnight.

#include "core/daily_run_manager.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "core/daily_run_timer.hpp"
#include "engine/routine/thread_pool.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "tests/core/hub_fixture.hpp"
#include "tests/engine/net/ntp_test_support.hpp"

namespace vindle::test {
namespace {

using namespace std::chrono;

// A day boundary: one millisecond less belongs to day 20877.
const eng::UtcTime kMidnight{sys_days{2027y / 3 / 1}};  // day 20878

// Gives each test a clock component whose device time is the member now_, so a test moves time by
// assigning to it.
class DailyRunManagerTest : public HubTest {
protected:
    DailyRunManagerTest() {
        clock_ = &eng::CreateObject("DailyRunManager").AddComponent<DailyRunManager>();
        // Reads now_ at each call, so a later assignment takes effect without setting the clock
        // again.
        clock_->deviceClock = [this] { return now_; };
        // The loopback address keeps the query on this machine, and the short timeout bounds the
        // wait for a reply that never comes.
        clock_->timeServer.host = "127.0.0.1";
        clock_->timeServer.receiveTimeout = 2s;
    }

    /// Runs the query to its end.
    void Update() {
        clock_->StartRoutine(clock_->UpdateRandomSeed(), "UpdateRandomSeed");
        // The query works on another thread, so each frame is followed by a short sleep. 10000
        // passes of at least 1 ms allow about 10 seconds, well beyond the 2 second receive
        // timeout, and a stuck query still ends the loop.
        for (int frame = 0; frame < 10000 && !clock_->IsFinished(); ++frame) {
            Engine().RunFrames(1);
            std::this_thread::sleep_for(1ms);
        }
        // An ASSERT in a helper leaves only the helper; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(clock_->IsFinished());
    }

    DailyRunManager* clock_ = nullptr;
    eng::UtcTime now_ = kMidnight + 10h;
};

TEST_F(DailyRunManagerTest, TheDayCountsFollowTheDeviceClockWithoutANetwork) {
    // The look-up fails at once, so the query finishes without a correction and the difference
    // stays 0.
    clock_->hostLookup = [](const std::string& host, std::uint16_t) {
        return eng::IoResult<eng::Ipv4Endpoint>(eng::IoError{"no network for " + host});
    };
    Update();
    EXPECT_EQ(clock_->TimeDifference(), 0);
    EXPECT_EQ(clock_->currentTime(), now_);
    EXPECT_EQ(clock_->randomSeed(), 20878);
    EXPECT_EQ(clock_->currentDayTimestamp(), 20878LL * 86400);
    const std::int64_t nowSeconds = duration_cast<seconds>(now_.time_since_epoch()).count();
    // 36 hours before 10:00 on 1 March is 22:00 on 27 February. The result is 1 although two
    // midnights lie between, and a moment 12 hours ahead gives 0, not a negative count.
    EXPECT_EQ(clock_->NumberOfDaysSinceTimestamp(nowSeconds - 36 * 3600), 1);
    EXPECT_EQ(clock_->NumberOfDaysSinceTimestamp(nowSeconds + 12 * 3600), 0);
    // The seed is worked out from the clock when asked for, so it moves back a day without a new
    // query.
    now_ = kMidnight - 1ms;
    EXPECT_EQ(clock_->randomSeed(), 20877);
}

TEST_F(DailyRunManagerTest, AReachableServerCorrectsADeviceClockTwoHoursFast) {
    // The server says 23:30 on 28 February while the device, two hours ahead, says 01:30 on 1
    // March. The uncorrected seed would be 20878.
    const eng::UtcTime serverNow = kMidnight - 30min;  // the real time: still the day before
    ntptest::ScriptedNtpServer server([&](const std::vector<std::uint8_t>& request) {
        std::vector<std::uint8_t> reply(48, 0);
        // The first byte holds NTP version 4 and mode 4, a server's reply; the second is stratum
        // 1.
        reply[0] = (4 << 3) | 4;
        reply[1] = 1;
        // NTP has the server echo the request's transmit time, bytes 40 to 47, as the originate
        // time at byte 24, which ties the reply to its request.
        std::copy(request.begin() + 40, request.begin() + 48, reply.begin() + 24);
        const auto unix = duration_cast<seconds>(serverNow.time_since_epoch()).count();
        // NTP counts seconds from 1900 and Unix from 1970; 2,208,988,800 seconds lie between them.
        eng::WriteNtpTimestamp({static_cast<std::uint32_t>(unix + 2'208'988'800), 0},
                               reply.data() + 40);
        return std::vector<ntptest::ScriptedAnswer>{{reply}};
    });
    clock_->timeServer.port = server.Port();
    now_ = serverNow + 2h;
    Update();
    // The device clock stands still during the query, so the result is exact: -7,200,000 ms.
    EXPECT_EQ(clock_->TimeDifference(), -duration_cast<milliseconds>(2h).count());
    EXPECT_EQ(clock_->currentTime(), serverNow);
    EXPECT_EQ(clock_->randomSeed(), 20877);
}

TEST_F(DailyRunManagerTest, OnlyOneQueryRunsAtATime) {
    // The worker's lookup waits until the test lets it go.
    auto gate = std::make_shared<std::atomic<bool>>(false);
    // Gate and counter are shared with the lookup, so they stay alive for the worker even if the
    // test body ends first.
    auto calls = std::make_shared<std::atomic<int>>(0);
    clock_->hostLookup = [gate, calls](const std::string&, std::uint16_t) {
        ++*calls;
        while (!gate->load())
            std::this_thread::sleep_for(1ms);
        return eng::IoResult<eng::Ipv4Endpoint>(eng::IoError{"offline"});
    };
    // Three starts, one of them through the routine. The first blocks in the lookup, so the other
    // two meet a query that is still running.
    clock_->StartQuery();
    clock_->StartRoutine(clock_->UpdateRandomSeed(), "UpdateRandomSeed");
    clock_->StartQuery();
    Engine().RunFrames(2);
    EXPECT_FALSE(clock_->IsFinished());
    gate->store(true);
    for (int frame = 0; frame < 10000 && !clock_->IsFinished(); ++frame) {
        Engine().RunFrames(1);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(clock_->IsFinished());
    EXPECT_EQ(calls->load(), 1);
}

TEST_F(DailyRunManagerTest, TheCountdownShowsTheTimeToTheNextUtcMidnight) {
    clock_->hostLookup = [](const std::string&, std::uint16_t) {
        return eng::IoResult<eng::Ipv4Endpoint>(eng::IoError{"offline"});
    };
    auto& text = eng::CreateObject("Countdown").AddComponent<eng::TextRenderer>();
    auto& timer = eng::CreateObject("Timer").AddComponent<DailyRunTimer>();
    timer.countdownText = &text;
    // Parts of a second are dropped, not rounded: half a second left shows 00:00:00, and
    // 13:59:58.001 shows 13:59:58. Exactly at midnight a whole day is left, shown as 24:00:00.
    const std::pair<eng::UtcTime, const char*> cases[] = {
        {kMidnight - 500ms, "00:00:00"},
        {kMidnight + 1min, "23:59:00"},
        {kMidnight + 10h + 1s + 999ms, "13:59:58"},
        {kMidnight, "24:00:00"},
    };
    for (const auto& [time, shown] : cases) {
        SCOPED_TRACE(shown);
        now_ = time;
        Engine().RunFrames(1);
        EXPECT_EQ(text.text, shown);
    }
}

}  // namespace
}  // namespace vindle::test
