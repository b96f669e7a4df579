// The SDK's launch: which root it installs, what it logs, and the per-frame ticker.

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "sdk/core/android_sdk.hpp"
#include "sdk/core/velmora_games_sdk_ticker.hpp"
#include "tests/sdk/device_fixture.hpp"

namespace vindle::sdk {
namespace {

// Info lines in the order written, without the platform's own diagnostics in between.
std::vector<std::string> InfoLines(const eng::LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
        if (line.level == eng::LogLevel::Info)
            lines.push_back(line.message);
    }
    return lines;
}

// `expected` appears in `lines` in this order (other lines may come between).
::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& expected) {
    // One forward scan serves the whole of `expected`. With lines {a, x, b} and expected {a, b},
    // `at` stops at 0, moves to 1, then stops at 2.
    std::size_t at = 0;
    for (const auto& want : expected) {
        while (at < lines.size() && lines[at] != want)
            ++at;
        if (at == lines.size())
            return ::testing::AssertionFailure() << "missing, or out of order: \"" << want << "\"";
        // Stepping past the match makes a line that is listed twice in `expected` need two
        // occurrences in the log.
        ++at;
    }
    return ::testing::AssertionSuccess();
}

class InitializationTest : public test::DevicePathTest {};

TEST_F(InitializationTest, TheDeviceRootOverTheStandInPlatform) {
    // The capture has to exist before Launch, because the lines checked below are written while
    // the launch runs.
    eng::LogCapture log;
    Launch();
    ASSERT_NE(dynamic_cast<AndroidSdk*>(VelmoraGamesSdk::Instance()), nullptr);
    EXPECT_EQ(AndroidSdk::Instance(), VelmoraGamesSdk::Instance());
    const std::vector<std::string> expected = {
        "AndroidSdk StaticInit",
        "VelmoraGamesSdk initializing before the first scene loads",
        "VelmoraGamesSdk loading with Android APIs.",
        "AndroidSdk constructor",
        "AndroidSdk SetupCrashReporter",
        "SdkBridge calling init",
        "SdkBridge init called",
        "Constructing AndroidCrashReporter",
        "AndroidCrashReporter Setup",
        "CrashReporter setup",
        "AndroidCrashReporter GetCrashReporterConfig",
        "VelmoraGamesSdk initialized, version: orvane-stand-in-1.0",
    };
    EXPECT_TRUE(InOrder(InfoLines(log), expected));
}

TEST_F(InitializationTest, TheStandAloneRootWhenThePlatformIsOff) {
    auto settings = Settings();
    settings.enabled = false;
    eng::LogCapture log;
    Launch(settings);
    // With the platform disabled the launch hands back no platform, yet it still installs a root.
    EXPECT_EQ(platform, nullptr);
    auto* installed = VelmoraGamesSdk::Instance();
    // This check comes first because dynamic_cast of a null pointer also yields null, so the next
    // check would pass with no root installed.
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(dynamic_cast<AndroidSdk*>(installed), nullptr);
    EXPECT_TRUE(InOrder(InfoLines(log), {"VelmoraGamesSdk loading with no-op APIs.",
                                         "VelmoraGamesSdk initialized, version: unversioned"}));
    // InOrder tolerates extra lines, so it cannot show that something was not logged; that needs a
    // count of its own.
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "AndroidSdk constructor"), 0);
    // The stand-alone root keeps an unconfigured crash reporter.
    ASSERT_NE(root->GetCrashReporter(), nullptr);
    EXPECT_EQ(root->GetCrashReporter()->Client(), nullptr);
}

TEST_F(InitializationTest, ThePersistentTickerDrivesTheRootEveryFrame) {
    Launch();
    auto* ticker = eng::FindObjectOfType<VelmoraGamesSdkTicker>();
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(ticker->Name(), "VelmoraGamesSdk");
    // Scenes are compared by address: the ticker has to live in the persistent scene itself.
    EXPECT_EQ(&ticker->GetSceneObject().GetScene(), &eng::SceneManager::PersistentScene());

    int updates = 0;
    // The listener holds a reference to this local, so no frame may run once the test body has
    // ended.
    root->OnUpdate().Add([&] { ++updates; });
    // The exact count catches both a skipped frame and a root that is updated twice in one frame.
    engine->RunFrames(3);
    EXPECT_EQ(updates, 3);
}

}  // namespace
}  // namespace vindle::sdk
