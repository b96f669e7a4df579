/*
 * Reads the game's tuning record from JSON, both from the shipped asset and from short texts
 * written in the tests. Loading goes through the static resource root, which the tests that change
 * it set back afterwards; the others pass text and a file name straight to the reader. Together
 * they fix how the reader treats input: missing members keep their defaults, unknown ones are
 * logged and skipped, and wrong ones throw an error that names the file and the member.
 */
#include "core/global_game_data.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"

namespace {

using eng::LogLevel;
using ::testing::HasSubstr;
using vindle::GlobalGameData;
using vindle::ReadGlobalGameData;

// The repository's assets, found from this file so the test runs from any folder.
std::string AssetsFolder() {
    return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "assets")
        .lexically_normal()
        .string();
}

TEST(GlobalGameData, AuthoredFileLoadsWholeAndClean) {
    eng::Paths::SetResourceRoot(AssetsFolder());
    // Has to exist before the load, or warnings raised while reading would be missed.
    eng::LogCapture log;
    GlobalGameData data = vindle::LoadGlobalGameData();
    // The root is shared by the whole process, so it is set back before any check can fail.
    eng::Paths::SetResourceRoot("");

    // Every member has a value; an unknown member (a typo) would have warned.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().message;
    EXPECT_EQ(data.maxPlatformAngle, 25);
    EXPECT_EQ(data.defaultCollectibleRadius, 0.6f);
    EXPECT_EQ(data.magnetCollectibleRadius, 3);
    // The aiming line matches the flight only at gravity scale 1.
    EXPECT_EQ(data.ballData.gravityScale, 1);
    EXPECT_EQ(data.ballData.mass, 1);
    // Values open to tuning are only checked to be above zero, so rebalancing the file does not
    // break the test, while a member left at zero does.
    EXPECT_GT(data.cutterData.exitAnimationData.ballMoveDistance, 0);
    EXPECT_EQ(data.cannonData.easingType, eng::Ease::OutBack);
    EXPECT_GT(data.slingshotData.trajectoryPoints, 2);
    EXPECT_FALSE(data.slingshotData.trajectoryAlphaCurve.Empty());
    EXPECT_FALSE(data.slingshotData.trajectoryWidthReductionCurve.Empty());
    EXPECT_GT(data.missileData.missileSpeed, 0);
    EXPECT_GT(data.jetPackData.defaultDuration, 0);
    EXPECT_GT(data.laserData.activeTime, 0);
    EXPECT_GT(data.fanData.fanSpeed, 0);
}

TEST(GlobalGameData, RecordsAreHandedOutAsCopies) {
    const GlobalGameData data = ReadGlobalGameData(R"({
        "FanData": {"FanSpeed": 6},
        "SlingshotData": {"TrajectoryAlphaCurve": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]}
    })",
                                                   "t.json");
    GlobalGameData whole = data;
    // Both curves are copied before the first is changed. If copies shared their keys, the change
    // below would show up in second and in data.
    vindle::SlingshotData first = data.slingshotData;
    const vindle::SlingshotData second = data.slingshotData;
    whole.fanData.fanSpeed = 99;
    first.trajectoryAlphaCurve = eng::AnimationCurve::Constant(0, 1, 0.5f);

    EXPECT_EQ(whole.fanData.fanSpeed, 99);
    EXPECT_EQ(data.fanData.fanSpeed, 6);
    EXPECT_EQ(first.trajectoryAlphaCurve.Evaluate(0), 0.5f);
    // Still the authored key: value 1 at time 0, not the constant 0.5 given to the other copy.
    EXPECT_EQ(second.trajectoryAlphaCurve.Evaluate(0), 1.0f);
    EXPECT_EQ(data.slingshotData.trajectoryAlphaCurve.Evaluate(0), 1.0f);
}

TEST(GlobalGameData, MembersByNameInAnyOrderMissingKeepDefaults) {
    // The members come in mixed order and most are left out. EasingType is given as the number 27,
    // which must read as the same value as the name OutBack.
    GlobalGameData data = ReadGlobalGameData(R"({
        "BallData": {"GravityScale": 2},
        "CannonData": {"EasingType": 27, "RotationStep": 15},
        "MaxPlatformAngle": 20
    })",
                                             "t.json");
    EXPECT_EQ(data.maxPlatformAngle, 20);
    EXPECT_EQ(data.ballData.gravityScale, 2);
    EXPECT_EQ(data.ballData.mass, 1);  // a massless ball would divide by zero
    EXPECT_EQ(data.cannonData.easingType, eng::Ease::OutBack);
    EXPECT_EQ(data.cannonData.rotationStep, 15);
    // CutterData is absent from the text altogether, so its whole record comes from the defaults.
    EXPECT_EQ(data.cutterData.scaleDownFactor, 1);
    EXPECT_TRUE(data.slingshotData.trajectoryAlphaCurve.Empty());
}

TEST(GlobalGameData, UnknownMembersAreReportedWithTheirPlace) {
    eng::LogCapture log;
    // One unknown member is nested and one is at the top. Only the nested one carries its record's
    // name in the warning, and neither stops the read.
    ReadGlobalGameData(R"({"FanData": {"FanSped": 6}, "Extra": 1})", "t.json");
    EXPECT_EQ(
        log.Count(LogLevel::Warning, "t.json: FanData: unknown member \"FanSped\" is ignored"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "t.json: unknown member \"Extra\" is ignored"), 1);
}

TEST(GlobalGameData, BadFilesNameTheFileAndTheMember) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each message starts with the file, then the dotted path to the member, then what was
    // expected. A text that does not parse or is no object has no path to give.
    const Case cases[] = {
        {R"({"MaxPlatformAngle": 25,)", "GlobalGameData.json: parse error"},
        {R"([1, 2])", "GlobalGameData.json: expected an object, got array"},
        {R"({"JetPackData": {"DefaultSpeed": "fast"}})",
         "GlobalGameData.json: JetPackData.DefaultSpeed: expected a number, got string \"fast\""},
        {R"({"CutterData": {"EnterAnimationData": {"BallMoveDistance": true}}})",
         "GlobalGameData.json: CutterData.EnterAnimationData.BallMoveDistance: expected a number"},
        {R"({"SlingshotData": {"TrajectoryPoints": 20.5}})",
         "GlobalGameData.json: SlingshotData.TrajectoryPoints: expected a whole number"},
        {R"({"SlingshotData": {"TrajectoryAlphaCurve": 3}})",
         "GlobalGameData.json: SlingshotData.TrajectoryAlphaCurve: expected a list of curve keys"},
        {R"({"CannonData": {"EasingType": "Wobbly"}})",
         "GlobalGameData.json: CannonData.EasingType: \"Wobbly\" is not a"},
    };
    for (const auto& c : cases) {
        try {
            ReadGlobalGameData(c.text, "GlobalGameData.json");
            // Reached only when the reader accepted the bad text; without it a missing exception
            // would pass unnoticed.
            ADD_FAILURE() << c.text << " was read";
        } catch (const eng::JsonError& e) {
            // Only the start is compared, since the JSON library adds its own details after a
            // parse error.
            EXPECT_THAT(e.what(), ::testing::StartsWith(c.message));
        }
    }
}

TEST(GlobalGameData, MissingAssetIsAnErrorNamingIt) {
    // A folder that should not exist, so the load fails on the file itself and not on its content.
    eng::Paths::SetResourceRoot("/tmp/vindle-no-such-folder");
    try {
        vindle::LoadGlobalGameData();
        ADD_FAILURE() << "loaded from nowhere";
    } catch (const eng::JsonError& e) {
        // The error must name the asset's path below the root, which tells a maintainer which file
        // to restore.
        EXPECT_THAT(e.what(), HasSubstr("Data/GlobalGameData.json"));
    }
    eng::Paths::SetResourceRoot("");
}

}  // namespace
