// Whole classic levels played headless from touch scripts (tests/classic/classic_level_*.txt,
// found with tools/classic_script_search; run it again when a change to the physics or the
// timings breaks them).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "classic/ball_behaviour.hpp"
#include "classic/classic_scene.hpp"
#include "classic/control.hpp"
#include "classic/platform_behaviour.hpp"
#include "engine/core/log.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/transform.hpp"

using namespace vindle::classic;

namespace {

std::string Script(const std::string& name) {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / name);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

class ClassicPlayTest : public ::testing::Test {
protected:
    ClassicPlayTest() { eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>("")); }
    ~ClassicPlayTest() override { eng::Prefs::SetCurrent(nullptr); }

    static ClassicRunSettings Settings(int level, const std::string& script) {
        ClassicRunSettings settings;
        settings.level = level;
        settings.touches = std::make_unique<eng::ScriptedInputSource>(Script(script));
        settings.maxFrames = 2400;
        return settings;
    }
    eng::LogCapture log;
};

/// The bar's height above its limit's reference, and the ball's height, in the run's frame.
struct Heights {
    float bar = 0;
    float ball = 0;
};

Heights Read(const Control& control) {
    Heights h;
    h.bar = control.platform->GetTransform().Position().y - control.maxY;
    if (!control.playerBalls.empty() && control.playerBalls[0])
        h.ball = control.playerBalls[0]->GetComponent<BallBehaviour>()->body->Position().y;
    return h;
}

/// Steps until the first game over; what the bar and ball looked like just before it.
Heights UntilGameOver(ClassicRun& run) {
    Heights before;
    while (run.Frame() < 2400 && run.GameOvers() == 0) {
        before = Read(run.GetControl());
        run.Step();
    }
    return before;
}

}  // namespace

TEST_F(ClassicPlayTest, EveryShippedLevelIsWonFromItsScript) {
    for (int level = 0; level < 12; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ClassicRunSettings settings =
            Settings(level, "classic_level_" + std::to_string(level) + "_win.txt");
        settings.stopAfterLevels = 1;
        ClassicRun run(std::move(settings));
        run.Play();
        // Some scripts lose an attempt or two first: a respawned level is won all the same.
        EXPECT_EQ(run.LevelsCompleted(), 1);
        EXPECT_FALSE(run.GetControl().canControl);
    }
}

TEST_F(ClassicPlayTest, AWonLevelLeadsToTheNextOne) {
    ClassicRun run(Settings(0, "classic_level_0_win.txt"));
    while (run.LevelsCompleted() == 0 && run.Frame() < 2400)
        run.Step();
    ASSERT_EQ(run.LevelsCompleted(), 1);
    const int wonAt = run.Frame();
    // 1.5 s to the next level's step, 0.5 s to hide this one, its out-run, then level 1 begins.
    while (!(run.GetControl().stage() == Stages::Level && run.GetControl().canControl) &&
           run.Frame() < wonAt + 600)
        run.Step();
    EXPECT_TRUE(run.GetControl().canControl);
    EXPECT_EQ(run.GetControl().level, 1);
    EXPECT_EQ(run.GetControl().deathCounter, 0);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "IsNextLevel True"), 1);
    EXPECT_GT(run.Frame() - wonAt, 120);
    const eng::Json report = run.Report();
    EXPECT_EQ(report["levelsCompleted"][0]["level"], 0);
    EXPECT_EQ(report["levelsCompleted"][0]["frame"], wonAt);
}

TEST_F(ClassicPlayTest, ALevelIsLostByTheKillZone) {
    ClassicRun run(Settings(0, "classic_level_0_kill_zone.txt"));
    const Heights before = UntilGameOver(run);
    ASSERT_EQ(run.GameOvers(), 1);
    EXPECT_LT(before.ball, -9.0f);  // fell out of the view
    EXPECT_LT(before.bar, 0.0f);    // not the height limit
    EXPECT_EQ(run.GetControl().level, 0);
    // The same level comes back and can be played again.
    const int overAt = run.Frame();
    while (!run.GetControl().canControl && run.Frame() < overAt + 600)
        run.Step();
    EXPECT_TRUE(run.GetControl().canControl);
    EXPECT_NEAR((run.Frame() - overAt) / 60.0f, 0.8f + 1.5f, 0.05f);
    EXPECT_EQ(run.Report()["gameOvers"].size(), 1u);
}

TEST_F(ClassicPlayTest, ALevelIsLostByLiftingTheBarTooHigh) {
    ClassicRun run(Settings(1, "classic_level_1_too_high.txt"));
    const Heights before = UntilGameOver(run);
    ASSERT_EQ(run.GameOvers(), 1);
    EXPECT_GT(before.bar, 2.70f);            // at the limit ...
    EXPECT_GT(before.ball, before.bar + 9);  // ... with the ball still on the bar
    EXPECT_EQ(run.GetControl().deathCounter, 1);
}

TEST_F(ClassicPlayTest, AScriptPlaysTheSameEveryTime) {
    eng::Json first;
    for (int i = 0; i < 2; ++i) {
        ClassicRun run(Settings(10, "classic_level_10_win.txt"));
        run.Play();
        const eng::Json report = run.Report();
        if (i == 0)
            first = report;
        else
            EXPECT_EQ(report, first);
    }
}
