// Against a real time server: chronyd on loopback, serving this machine's clock.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "engine/core/utc_days.hpp"
#include "engine/net/sntp_client.hpp"
#include "tests/engine/net/ntp_test_support.hpp"

namespace {

using namespace std::chrono;

class AgainstChrony : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        server_ = ntptest::ChronyServer::Start(&why);
        if (!server_)
            GTEST_SKIP() << "No real time server for this test: " << why;
    }

    eng::SntpSettings Settings() const {
        eng::SntpSettings settings;
        settings.host = "127.0.0.1";
        settings.port = server_->Port();
        return settings;
    }

    // The day seeds of the real clock before and after the query: the one the query saw is
    // one of them (two only when it ran across midnight).
    static bool IsRealSeed(std::int64_t seed, eng::UtcTime before, eng::UtcTime after) {
        return seed == eng::WholeDaysSinceEpoch(before) || seed == eng::WholeDaysSinceEpoch(after);
    }

    std::unique_ptr<ntptest::ChronyServer> server_;
};

TEST_F(AgainstChrony, TheCorrectionBringsAWrongDeviceClockToTheServersTime) {
    for (milliseconds deviceError : {milliseconds(0), milliseconds(2h), -milliseconds(2h),
                                     milliseconds(days(3)), -milliseconds(days(400))}) {
        SCOPED_TRACE(testing::Message() << "device clock off by " << deviceError.count() << " ms");
        eng::DeviceClock device = [deviceError] { return eng::SystemUtcNow() + deviceError; };
        eng::UtcTime before = eng::SystemUtcNow();
        eng::NetworkTime time = eng::SntpClient(Settings(), device).Query();
        eng::UtcTime after = eng::SystemUtcNow();

        ASSERT_TRUE(time.fromServer) << time.failure;
        // chronyd serves this machine's clock, so the server's time lies within the query.
        EXPECT_GE(time.serverTime, before - 1s);
        EXPECT_LE(time.serverTime, after + 1s);
        EXPECT_LE(abs(time.correction + deviceError), 2s);
        eng::UtcTime corrected = device() + time.correction;
        EXPECT_TRUE(IsRealSeed(eng::WholeDaysSinceEpoch(corrected), before, eng::SystemUtcNow()));
    }
}

// faketime moves the clock of the game's process alone; chronyd keeps the real one.
TEST_F(AgainstChrony, ADeviceClockShiftedByDaysStillGivesTheDaysSeed) {
    std::string faketime = ntptest::FindProgram("faketime");
    ASSERT_FALSE(faketime.empty()) << "faketime is not installed (scripts/setup installs it)";
    ntptest::TempDir dir;
    // faketime's own library races with itself at exit (seen under ThreadSanitizer); not ours.
    std::string suppressions = dir.Path() + "/tsan.supp";
    std::ofstream(suppressions) << "race:libfaketime.so.1\n";
    for (const char* shift : {"+3d", "-2d"}) {
        SCOPED_TRACE(shift);
        ntptest::ChildProcess::Options options;
        options.argv = {faketime, "-f", shift, VINDLE_SNTP_PROBE, std::to_string(server_->Port())};
        options.outputPath = dir.Path() + "/probe.txt";
        // Timeouts run on the monotonic clock, which must not move. A sanitizer runtime is
        // not first in the library list once faketime's library is preloaded.
        options.setEnv = {{"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
                          {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                          {"TSAN_OPTIONS", "suppressions=" + suppressions}};
        std::string error;
        eng::UtcTime before = eng::SystemUtcNow();
        auto probe = ntptest::ChildProcess::Start(options, &error);
        ASSERT_TRUE(probe) << error;
        std::optional<int> status = probe->Wait(30s);
        eng::UtcTime after = eng::SystemUtcNow();
        std::string output = ntptest::ReadFile(options.outputPath);
        ASSERT_EQ(status, 0) << output;

        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            output, m,
            std::regex(R"(device_ms=(-?\d+) correction_ms=(-?\d+) from_server=1 seed=(\d+))")))
            << output;
        milliseconds device{std::stoll(m[1])};
        milliseconds correction{std::stoll(m[2])};
        std::int64_t seed = std::stoll(m[3]);
        milliseconds shifted = shift[0] == '+' ? milliseconds(days(3)) : -milliseconds(days(2));
        // The probe's own clock was moved...
        EXPECT_LE(abs(device - before.time_since_epoch() - shifted), 60s) << output;
        // ...and the correction undoes it.
        EXPECT_LE(abs(correction + shifted), 2s) << output;
        EXPECT_TRUE(IsRealSeed(seed, before, after)) << output;
    }
}

}  // namespace
