/*
 * Puts clip JSON through the loader, the name lookup and the clip's own setters. ClipFiles gives
 * each test a temporary resource root, Put writes files below it, and AnimationClips::Find reads
 * them from there. Clips registered from code share the same name lookup, so their lengths are
 * chosen to tell the sources apart. The BadClips cases skip the files and hand JSON straight to
 * AnimationClip::FromJson, then look for the report in the log that the base fixture captures.
 */
#include "engine/anim/animation_clip.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/paths.hpp"
#include "tests/engine/anim/anim_fixture.hpp"

using namespace eng;
using eng::test::AnimTest;

namespace {

// A resource root of its own for each test.
class ClipFiles : public AnimTest {
protected:
    // The process id keeps test processes that run side by side apart, and the counter does the
    // same for tests within one process.
    ClipFiles() {
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("vindle-clips-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(root_ / "Animations");
        Paths::SetResourceRoot(root_.string());
    }
    // Runs before the AnimTest part is destroyed, so the engine still exists while the root is
    // reset.
    ~ClipFiles() override {
        Paths::SetResourceRoot("");
        // With an error code, remove_all reports failure here instead of throwing; an exception
        // leaving a destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a Find can read it.
    void Put(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "Animations" / (name + ".json")) << text;
    }

private:
    std::filesystem::path root_;
};

}  // namespace

TEST_F(ClipFiles, LoadsOnceFromTheResources) {
    Put("Platform_PopIn", R"({
        "length": 0.35,
        "wrapMode": "ClampForever",
        "curves": [
            {"path": "Body", "property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 0.2, "value": 1}]},
            {"property": "localScale.x", "keys": [{"time": 0, "value": 0}, {"time": 0.35, "value": 1}]}
        ],
        "events": [{"time": 0.1, "function": "AnimationEventPlayMedium", "intParameter": 2}]
    })");
    auto clip = AnimationClips::Find("Platform_PopIn");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "Platform_PopIn");
    EXPECT_EQ(clip->Length(), 0.35f);
    EXPECT_EQ(clip->GetWrapMode(), WrapMode::ClampForever);
    // The file lists the Body curve first, but the curve without a path sorts ahead of it, so the
    // two indexes are swapped against the JSON.
    ASSERT_EQ(clip->Curves().size(), 2u);
    EXPECT_EQ(clip->Curves()[0].path, "");  // sorted by path
    EXPECT_EQ(clip->Curves()[0].property, AnimatedProperty::LocalScaleX);
    EXPECT_EQ(clip->Curves()[1].property, AnimatedProperty::ColorA);
    EXPECT_EQ(clip->Curves()[1].curve.Evaluate(0.2f), 1.0f);
    ASSERT_EQ(clip->Events().size(), 1u);
    EXPECT_EQ(clip->Events()[0].functionName, "AnimationEventPlayMedium");
    EXPECT_EQ(clip->Events()[0].intParameter, 2);

    // With the directory gone, a second read would fail, so the equal pointer below can only come
    // from the clip kept in memory.
    std::filesystem::remove_all(Paths::ResourceRoot() + "/Animations");
    EXPECT_EQ(AnimationClips::Find("Platform_PopIn"), clip);  // read once

    // A failed lookup is remembered as well: two calls leave one error in the log.
    EXPECT_FALSE(AnimationClips::Find("BallHit"));
    EXPECT_FALSE(AnimationClips::Find("BallHit"));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "No animation clip 'BallHit'"), 1);
}

TEST_F(ClipFiles, AFileNestedTooDeepIsNoClip) {
    // 80000 open brackets would exhaust the stack of a reader that recursed without a bound. The
    // load has to stop at the depth limit, log it, and return no clip.
    Put("Deep", R"({"length": 1, "x": )" + std::string(80000, '[') + std::string(80000, ']') + "}");
    EXPECT_FALSE(AnimationClips::Find("Deep"));
    EXPECT_EQ(log.CountContaining(LogLevel::Error,
                                  "Animation clip 'Deep': Animations/Deep: nested deeper than 128"),
              1);
}

TEST_F(ClipFiles, RegisteredClipsComeFirstAndReplaceForLaterLookups) {
    // The file says 1 and the registered clip says 2, so the length shows which source answered.
    Put("Pulse", R"({"length": 1})");
    AnimationClip mine("Pulse");
    mine.SetLength(2);
    auto first = AnimationClips::Register(std::move(mine));
    EXPECT_EQ(AnimationClips::Find("Pulse")->Length(), 2.0f);
    AnimationClip again("Pulse");
    again.SetLength(3);
    AnimationClips::Register(std::move(again));
    EXPECT_EQ(AnimationClips::Find("Pulse")->Length(), 3.0f);
    EXPECT_EQ(first->Length(), 2.0f);  // a holder keeps what it had
}

namespace {

// One malformed clip: the gtest case name, the JSON, and the text that must directly follow the
// clip's name in the error.
struct BadClip {
    const char* name;
    const char* json;
    const char* says;
};

class BadClips : public AnimTest, public ::testing::WithParamInterface<BadClip> {};

}  // namespace

TEST_P(BadClips, AreRefusedWithTheMemberNamed) {
    EXPECT_FALSE(AnimationClip::FromJson(Json::parse(GetParam().json), "Broken"));
    // The prefix and the member path are matched as one piece, so the path has to open the
    // message. On failure the last log line is printed; the check for an empty log is needed
    // because back() on an empty vector is undefined.
    EXPECT_EQ(log.CountContaining(LogLevel::Error,
                                  std::string("Animation clip 'Broken': ") + GetParam().says),
              1)
        << (log.Lines().empty() ? "" : log.Lines().back().message);
}

// The names become gtest parameter names, so they must be unique and use only letters, digits and
// underscores. An event past the end (time 2 in a clip of length 1) is reported against the whole
// list, without an index.
INSTANTIATE_TEST_SUITE_P(
    Json, BadClips,
    ::testing::Values(
        BadClip{"NotAnObject", "[]", ""}, BadClip{"NegativeLength", R"({"length": -1})", "length"},
        BadClip{"UnknownWrap", R"({"wrapMode": "Sometimes"})", "wrapMode"},
        BadClip{"UnknownProperty",
                R"({"curves": [{"property": "size", "keys": [{"time": 0, "value": 1}]}]})",
                "curves[0].property"},
        BadClip{"PropertyNumberOutOfRange",
                R"({"curves": [{"property": 99, "keys": [{"time": 0, "value": 1}]}]})",
                "curves[0].property"},
        BadClip{"WrapNumberOutOfRange", R"({"wrapMode": 7})", "wrapMode"},
        BadClip{"NoKeys", R"({"curves": [{"property": "localScale.x"}]})", "curves[0].keys"},
        BadClip{"EmptyKeys", R"({"curves": [{"property": "active", "keys": []}]})",
                "curves[0].keys"},
        BadClip{"EventWithoutName", R"({"events": [{"time": 0.1}]})", "events[0].function"},
        BadClip{"EventPastTheEnd", R"({"length": 1, "events": [{"time": 2, "function": "X"}]})",
                "events"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(AnimationClip, LengthFollowsTheLastKeyOrEventUnlessSet) {
    AnimationClip clip("Walk");
    EXPECT_EQ(clip.Length(), 0.0f);
    clip.SetCurve("Legs", AnimatedProperty::LocalEulerZ, AnimationCurve::Linear(0, 0, 0.8f, 30));
    clip.SetCurve("", AnimatedProperty::LocalPositionX, AnimationCurve::Linear(0, 0, 0.5f, 1));
    // The longest curve decides: the last keys are at 0.8 and 0.5.
    EXPECT_EQ(clip.Length(), 0.8f);
    AnimationEvent step;
    step.time = 1.25f;
    step.functionName = "Step";
    clip.AddEvent(step);
    EXPECT_EQ(clip.Length(), 1.25f);
    // A set length wins over the derived one, even though a curve runs to 0.8 and an event sits at
    // 1.25. The negative length after it is ignored.
    clip.SetLength(0.5f);
    EXPECT_EQ(clip.Length(), 0.5f);
    clip.SetLength(-1);
    EXPECT_EQ(clip.Length(), 0.5f);

    // Same path and property: replaced; an empty curve removes it.
    clip.SetCurve("Legs", AnimatedProperty::LocalEulerZ, AnimationCurve::Constant(0, 1, 5));
    ASSERT_EQ(clip.Curves().size(), 2u);
    // The old line from 0 to 30 over 0.8 s would give 18.75 here, so 5 proves the replacement.
    // Legs was set first but sorts second.
    EXPECT_EQ(clip.Curves()[1].curve.Evaluate(0.5f), 5.0f);
    clip.SetCurve("Legs", AnimatedProperty::LocalEulerZ, AnimationCurve());
    EXPECT_EQ(clip.Curves().size(), 1u);
}
