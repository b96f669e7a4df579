// Lasers: the cycle of disabled, warning and active phases on scaled time (or on for good), the
// flicker of an active beam, the swing and the spin, the kill only while active and only when
// the ball's flags allow it, and the beam between two nodes at one place. Thorns kill once and
// hide until the level's objects are reset.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/core_game_controller.hpp"
#include "engine/scene/scene_object.hpp"
#include "items/laser.hpp"
#include "items/thorn.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

// Steps a level with one laser or thorn frame by frame and compares what its scene objects show
// with expected sequences, ranges and event counts. The laser tests build through Place; PhaseOf
// reads the phase from which parts of the beam are active, and Phases collects one reading per
// frame. Times in the level data turn into frames through this step, so expected counts are the
// time divided by it, rounded up. Kills are seen through subscriptions to the game controller's
// events, which must be in place before the ball is held on the obstacle.
constexpr float kStep = ItemsScene::kStep;

enum class Phase { Disabled, Warning, Active };

class LaserTest : public ItemsTest {
protected:
    // Some tests call this several times without NewScene and rely on the latest laser being at
    // index 0 after Build. A reference from an earlier call should not be used after the next one.
    Laser& Place(std::string_view parameters) {
        scene().Build("[" + Object("Laser", 0, 5, parameters) + "]");
        return *scene().Objects<Laser>()[0];
    }
    // The collider decides: if its object is active the phase is Active, and the beam's sprite
    // object and isActive must agree with it. The mismatch checks do not stop the test, so a phase
    // is returned in any case.
    static Phase PhaseOf(const Laser& laser) {
        const LaserBeam& beam = *laser.laserBeam;
        if (beam.boxCollider->GetSceneObject().ActiveSelf()) {
            EXPECT_TRUE(beam.beam->ActiveSelf());
            EXPECT_TRUE(laser.isActive);
            return Phase::Active;
        }
        EXPECT_FALSE(laser.isActive);
        return beam.warning->ActiveSelf() ? Phase::Warning : Phase::Disabled;
    }
    /// The phase at each frame from the build on.
    std::vector<Phase> Phases(const Laser& laser, int frames) {
        // The state right after the build is the first entry, so the result has frames + 1
        // entries.
        std::vector<Phase> phases{PhaseOf(laser)};
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            phases.push_back(PhaseOf(laser));
        }
        return phases;
    }
    static int CountOf(const std::vector<Phase>& phases, Phase phase) {
        return static_cast<int>(std::count(phases.begin(), phases.end(), phase));
    }
    int Played(std::string_view clip) { return scene().played().CountOf(clip); }
};

// The times lie half a step off a frame boundary, so rounding in the summed time cannot shift a
// change: 0.21 / 0.02 = 10.5 gives 11 frames, 0.11 gives 6 and 0.31 gives 16.
TEST_F(LaserTest, TheCycleRunsItsPhasesForTheirTimes) {
    const Laser& laser = Place(R"({"FirstObject": "-3,0,0", "SecondObject": "3,0,0",
        "DisableTime": "0.21", "WarningTime": "0.11", "ActiveTime": "0.31"})");
    const std::vector<Phase> phases = Phases(laser, 100);
    // As runs of frames: 11 off, 6 warning, 16 on, round and round.
    std::vector<std::pair<Phase, int>> runs;
    // Folds equal neighbours into (phase, length) pairs; a new pair starts at 0 because the line
    // after the test counts the current entry too.
    for (const Phase p : phases) {
        if (runs.empty() || runs.back().first != p)
            runs.push_back({p, 0});
        ++runs.back().second;
    }
    const std::vector<std::pair<Phase, int>> expected = {
        {Phase::Disabled, 11}, {Phase::Warning, 6}, {Phase::Active, 16},
        {Phase::Disabled, 11}, {Phase::Warning, 6}, {Phase::Active, 16},
        {Phase::Disabled, 11}, {Phase::Warning, 6}, {Phase::Active, 16}};
    // A round is 11 + 6 + 16 = 33 entries, so the 101 readings hold three rounds and 2 entries of
    // a fourth disabled phase, which are dropped here.
    runs.pop_back();  // cut short by the end of the run
    EXPECT_EQ(runs, expected);
    EXPECT_EQ(Played("laserWarning"), 3);
    EXPECT_EQ(Played("laserEnabled"), 3);
}

// A DisableTime of 5 would keep the beam off for 250 frames, so the first two cases fail at once
// if it is honoured. In the third, a time of 0 does not skip its phase: each still shows for one
// frame.
TEST_F(LaserTest, SpecialTimesOfTheCycle) {
    struct Case {
        const char* what;
        const char* parameters;
        std::vector<Phase> firstFrames;
    };
    const Case cases[] = {
        {"always active: on from the reset",
         R"({"AlwaysActive": "True", "DisableTime": "5"})",
         {Phase::Active, Phase::Active, Phase::Active, Phase::Active}},
        {"negative active time: on for good at the cycle's start",
         R"({"ActiveTime": "-1", "DisableTime": "5"})",
         {Phase::Active, Phase::Active, Phase::Active, Phase::Active}},
        {"all times 0: a phase a frame",
         R"({})",
         {Phase::Disabled, Phase::Warning, Phase::Active, Phase::Disabled, Phase::Warning}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Laser& laser = Place(c.parameters);
        // The cases share one scene, so sounds of earlier cases are still in the count and only
        // the difference says anything.
        const int before = Played("laserWarning") + Played("laserEnabled");
        // One frame fewer than the expected entries, since Phases adds the state at the build.
        const std::vector<Phase> phases = Phases(laser, static_cast<int>(c.firstFrames.size()) - 1);
        EXPECT_EQ(phases, c.firstFrames);
        // Picks the cases that are on throughout; the one with zero times starts disabled and does
        // go through a warning.
        if (c.firstFrames.back() == Phase::Active && c.firstFrames.front() == Phase::Active) {
            EXPECT_EQ(Played("laserWarning") + Played("laserEnabled"), before) << "nothing heard";
        }
    }
}

TEST_F(LaserTest, AnActiveBeamFlickersEveryThreeToSevenSeconds) {
    Laser& laser = Place(R"({"AlwaysActive": "True", "FirstObject": "-2,0,0",
                             "SecondObject": "2,0,0"})");
    // A reference, so the last check reads the colour as it is then, while settled below is a copy
    // from after the first 0.6 s.
    const eng::SpriteRenderer& strip = *laser.laserBeam->flashRenderer;
    Frames(30);
    const eng::Color settled = strip.color;
    std::vector<float> flickers;
    float last = -1;
    // 1500 frames, or 30 s at a step of 0.02.
    for (int i = 0; i < 30 * 50; ++i) {
        const float before = laser.flashTimer;
        Frames(1);
        // The timer has dropped since the last frame only if it was started over, and that restart
        // is taken as the flicker.
        if (laser.flashTimer < before) {
            // Counted from the first flicker seen: the beam was on before the count began.
            const float t = static_cast<float>(i + 1) * kStep;
            if (last >= 0)
                flickers.push_back(t - last);
            last = t;
        }
    }
    // Four gaps need five flickers, because the first one only sets the starting point.
    ASSERT_GE(flickers.size(), 4u);
    for (float gap : flickers) {
        EXPECT_GE(gap, 3 - 1e-3f);
        EXPECT_LE(gap, 7 + 1e-3f);
    }
    EXPECT_EQ(strip.color, settled) << "each flicker settles back on the beam's colour";
}

// An angle of 0 means turning without a limit, not standing still. Rotation is measured from the
// reset orientation, hence the start of low and high at 0.
TEST_F(LaserTest, ItSwingsAboutItsResetOrientationOrSpins) {
    struct Case {
        const char* parameters;
        bool spins;
    };
    for (const Case c : {Case{R"({"RotationSpeed": "90", "RotationAngle": "30"})", false},
                         Case{R"({"RotationSpeed": "90", "RotationAngle": "0"})", true}}) {
        SCOPED_TRACE(c.parameters);
        Laser& laser = Place(c.parameters);
        float low = 0, high = 0;
        for (int i = 0; i < 200; ++i) {
            Frames(1);
            low = std::min(low, laser.currentRotation);
            high = std::max(high, laser.currentRotation);
        }
        if (c.spins) {
            // 200 steps of 0.02 s at 90 degrees a second make 360: the angle keeps adding up and
            // is not wrapped. A low of 0 shows that it never turned back.
            EXPECT_NEAR(high, 200 * kStep * 90, 1e-2f);
            EXPECT_EQ(low, 0);
        } else {
            // One step at this speed is 1.8 degrees, so a tolerance of 2 covers a turning point
            // that falls between two frames.
            EXPECT_NEAR(high, 30, 2);
            EXPECT_NEAR(low, -30, 2);
        }
    }
}

TEST_F(LaserTest, TheBeamKillsOnlyWhileActiveAndOnlyABallThatCanDie) {
    struct Case {
        const char* what;
        const char* parameters;
        BallCollisionFlags flags;
        int hits;
        int deaths;
    };
    const Case cases[] = {
        {"active", R"({"AlwaysActive": "True"})", BallCollisionFlags::Default, 1, 1},
        {"active, flags without obstacle deaths", R"({"AlwaysActive": "True"})",
         BallCollisionFlags::CanFallIntoHoles, 1, 0},
        {"disabled", R"({"DisableTime": "10"})", BallCollisionFlags::Default, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewScene();
        // Adding 1 skips the case's opening brace, so its members continue the object begun here.
        // Each case therefore needs at least one member, or a trailing comma would be left.
        Place(std::string(R"({"FirstObject": "-3,0,0", "SecondObject": "3,0,0", )") +
              (c.parameters + 1));
        Frames(1);
        // Declared before the subscriptions whose handlers hold references to them, so they are
        // destroyed after those.
        int hits = 0, deaths = 0;
        const eng::Subscription hit =
            CoreGameController::OnBallHitObstacle.Add([&](Ball&) { ++hits; });
        const eng::Subscription died = CoreGameController::OnBallDestroyed.Add([&] { ++deaths; });
        scene().HoldBall(0, 5);
        // Must be set before the next frame, in which the beam can already meet the ball at its
        // middle, (0, 5).
        scene().ball().SetCollisionFlags(c.flags);
        Frames(2);
        // A hit is reported even when the flags prevent the death, and once only although the ball
        // stays in the beam for two frames.
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(deaths, c.deaths);
        if (c.deaths) {
            EXPECT_EQ(scene().player().LastDeathSource(), BallDeathSource::Laser);
        }
    }
}

// Nodes at one place give no direction to take an angle from; the expected result is angle 0 and a
// length of 0 plus the overhang.
TEST_F(LaserTest, NodesAtOnePlaceMakeAnUprightBeamOfTheOverhangsLength) {
    Laser& laser = Place(R"({"FirstObject": "1,1,0", "SecondObject": "1,1,0"})");
    EXPECT_EQ(laser.laserBeam->BeamAngle(), 0);
    EXPECT_FLOAT_EQ(laser.laserBeam->BeamLength(), LaserBeam::kOverhang);
    Laser& across = Place(R"({"FirstObject": "-2,0,0", "SecondObject": "2,0,0"})");
    // Angle 0 is upright, so a beam towards positive x is turned by -90.
    EXPECT_FLOAT_EQ(across.laserBeam->BeamAngle(), -90);
    EXPECT_FLOAT_EQ(across.laserBeam->BeamLength(), 4 + LaserBeam::kOverhang);
    // The collider spans just the 4 units between the nodes; the overhang belongs to the visible
    // length and does not kill.
    EXPECT_NEAR(across.laserBeam->boxCollider->Size().x, 4, 1e-5f);
}

TEST_F(LaserTest, AThornKillsOnceAndHidesUntilTheReset) {
    scene().Build("[" + Object("Thorn", 0, 4) + "]");
    Thorn& thorn = *scene().Objects<Thorn>()[0];
    int deaths = 0;
    const eng::Subscription died = CoreGameController::OnBallDestroyed.Add([&] { ++deaths; });
    scene().HoldBall(0, 4);
    Frames(3);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(scene().player().LastDeathSource(), BallDeathSource::Obstacle);
    EXPECT_FALSE(thorn.thornRenderer->IsEnabled());
    EXPECT_FALSE(thorn.thornCollider->IsEnabled());
    // Held on the same spot again, so only the disabled collider can keep the death count at 1.
    scene().HoldBall(0, 4);
    Frames(3);
    EXPECT_EQ(deaths, 1) << "hidden, it is harmless";
    // No frame runs between the reset and the checks, so a ball touching the thorn cannot hide it
    // again first.
    scene().levels().ResetLevel(true);
    EXPECT_TRUE(thorn.thornRenderer->IsEnabled());
    EXPECT_TRUE(thorn.thornCollider->IsEnabled());
}

}  // namespace
}  // namespace vindle::test
