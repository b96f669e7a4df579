// What the board itself meets: barriers (placed by angle and length, swinging or spinning,
// holding the board's push while it touches them), pegs (timers, the board holding a lowered
// peg down, fixed pegs) and the cutter (taking the ball, narrowing the board and giving its
// width back on the way out, also with durations of 0).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/core_game_controller.hpp"
#include "engine/scene/scene_object.hpp"
#include "items/barrier.hpp"
#include "items/cutter.hpp"
#include "items/peg.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

// The tests build a small level from a JSON list of objects, fetch the built items by type, and
// then step frames while moving the board by writing its transform directly. Barriers and pegs are
// read through their own state, such as the swing offset or the raised flag. The cutter tests also
// follow the ball's current override and the board's x scale, since a cutter changes both, and
// they wait for its entering and leaving phases to finish before checking the result.
constexpr float kStep = ItemsScene::kStep;

using BoardBlockerTest = ItemsTest;

TEST_F(BoardBlockerTest, ABarrierRunsFromItsFirstNodeAtItsAngle) {
    scene().Build("[" +
                  Object("Barrier", 0, 4,
                         R"({"FirstObject": "-1,0,0", "SecondObject": "9,9,9", "Length": "2",
                             "Angle": "90"})") +
                  "]");
    // The object stands at (0, 4) and its first node 1 to the left, so the bar starts at (-1, 4);
    // length 2 to the left ends it at (-3, 4), with its middle at x = -2.
    Barrier& barrier = *scene().Objects<Barrier>()[0];
    // Up turned a quarter counter-clockwise: to the left; the stored second end is replaced.
    const eng::Vec3 second = barrier.SecondObject().Position();
    EXPECT_NEAR(second.x, -3, 1e-5f);
    EXPECT_NEAR(second.y, 4, 1e-5f);
    const eng::Transform& bar = barrier.barrier->GetTransform();
    EXPECT_NEAR(bar.Position().x, -2, 1e-5f);
    EXPECT_NEAR(bar.LocalScale().y, 1, 1e-5f) << "half the length";
    EXPECT_NEAR(bar.LocalEulerAngles().z, 90, 1e-3f);
}

TEST_F(BoardBlockerTest, ABarrierSwingsBetweenItsBoundsOrSpinsForGood) {
    struct Case {
        const char* parameters;
        float low, high;  // of the swing offset over 4 s
    };
    // 200 frames are 4 s, so a free spin of 60 degrees a second adds up to 240 without wrapping. A
    // frame turns 1.2 degrees, which does not divide 20, so the swing meets its bounds only if the
    // offset is held to them.
    for (const Case c :
         {Case{R"({"Length": "2", "RotationSpeed": "60", "MaxRotationAngle": "20"})", -20, 20},
          Case{R"({"Length": "2", "RotationSpeed": "60"})", 0, 240}}) {
        SCOPED_TRACE(c.parameters);
        scene().Build("[" + Object("Barrier", 0, 4, c.parameters) + "]");
        Barrier& barrier = *scene().Objects<Barrier>()[0];
        // Starting from 0 also shows that the free spin never goes below its start.
        float low = 0, high = 0;
        for (int i = 0; i < 200; ++i) {
            Frames(1);
            low = std::min(low, barrier.currentRotation);
            high = std::max(high, barrier.currentRotation);
            // Pivoting about the first node, at the length.
            const eng::Vec3 a = barrier.FirstObject().Position();
            const eng::Vec3 b = barrier.SecondObject().Position();
            ASSERT_NEAR(eng::Distance(a.xy(), b.xy()), 2, 1e-4f);
        }
        EXPECT_NEAR(low, c.low, 1e-3f);
        EXPECT_NEAR(high, c.high, 1e-3f);
    }
}

TEST_F(BoardBlockerTest, TheBoardPassesThroughABarrierButItsPushIsHeldWhileTouching) {
    // A bar across the board's way up; the ball would stop on it, the board must not.
    scene().Build(
        "[" +
        Object("Barrier", 0, -6, R"({"FirstObject": "-5,0,0", "Length": "3", "Angle": "-90"})") +
        "]");
    scene().StartPlay();
    EXPECT_FALSE(scene().platform().OverrideMovementConstraint());
    const eng::Vec3 start = scene().platform().platformTransform->Position();
    scene().platform().platformTransform->SetPosition({start.x, -6, start.z});
    // Drops whatever was felt since play began, so that the count below belongs to the barrier
    // alone.
    scene().felt().Clear();
    Frames(2);
    EXPECT_TRUE(scene().platform().OverrideMovementConstraint());
    // One impact over two frames of touching: it is felt on contact, not on each frame.
    EXPECT_EQ(scene().felt().Count(eng::HapticImpact::Medium), 1);
    scene().platform().platformTransform->SetPosition({start.x, -3, start.z});
    Frames(2);
    EXPECT_FALSE(scene().platform().OverrideMovementConstraint());
}

TEST_F(BoardBlockerTest, APegRisesAndSinksOnItsTimersUnlessTheBoardHoldsItDown) {
    // Both times lie half a step between two frames (0.19 / 0.02 = 9.5), so rounding in the summed
    // timer cannot move a flip to a neighbouring frame.
    scene().Build("[" + Object("Peg", 2, 0, R"({"EnabledTime": "0.39", "DisabledTime": "0.19"})") +
                  "," + Object("FixedPeg", -2, 0) + "]");
    auto pegs = scene().Objects<Peg>();
    Peg& peg = *pegs[0];
    Peg& fixed = *pegs[1];
    // Far above both pegs, so that the board holds neither of them down; the reset that follows
    // starts the timers anew.
    scene().platform().platformTransform->SetPosition({0, 8, 0});
    scene().levels().ResetLevel(false);
    std::string ups;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        ups += peg.isEnabled ? '^' : '_';
        EXPECT_EQ(peg.pegCollider->IsEnabled(), peg.isEnabled);
        EXPECT_TRUE(fixed.isEnabled);
    }
    // Down until 0.19 s is reached (10 frames), up until 0.39 s (20 frames).
    EXPECT_EQ(ups.substr(0, 31), std::string(9, '_') + std::string(20, '^') + std::string(2, '_'));
    // Only a raised peg is asked for its shadow; the check passes for a lowered one.
    EXPECT_TRUE(peg.CastsShadows() || !peg.isEnabled);

    // The board over a lowered peg keeps it down.
    scene().levels().ResetLevel(false);
    Frames(1);
    scene().platform().platformTransform->SetPosition({0, 0, 0});
    // 60 frames are 1.2 s, over six times the time after which a free peg would rise.
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        ASSERT_FALSE(peg.isEnabled) << i;
    }
    EXPECT_FALSE(peg.canMove);
    // The timer is kept at 0 rather than paused, so once released the peg waits its full 0.19 s,
    // about 10 frames, which fits the limit of 20 below.
    EXPECT_EQ(peg.timer, 0);
    scene().platform().platformTransform->SetPosition({0, 8, 0});
    Frames(2);
    EXPECT_TRUE(peg.canMove);
    ASSERT_TRUE(scene().FramesUntil([&] { return peg.isEnabled; }, 20));
}

TEST_F(BoardBlockerTest, APegWithBothTimesZeroFlipsEveryFrame) {
    scene().Build("[" + Object("Peg", 2, 0) + "]");
    Peg& peg = *scene().Objects<Peg>()[0];
    scene().platform().platformTransform->SetPosition({0, 8, 0});
    std::string ups;
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        ups += peg.isEnabled ? '^' : '_';
    }
    // The peg starts lowered and a time of 0 has always run out, so the first frame already raises
    // it.
    EXPECT_EQ(ups, "^_^_^_");
}

// Builds a level with one cutter and moves the board in and out of its zone by hand. The board's
// width is read as its x scale, which the cutter changes.
class CutterTest : public ItemsTest {
protected:
    Cutter& Zone(std::string_view parameters = R"({"CutterHeight": "4"})") {
        scene().Build("[" + Object("Cutter", 0, 2, parameters) + "]");
        return *scene().Objects<Cutter>()[0];
    }
    float Width() const { return scene_().platform().platformTransform->LocalScale().x; }
    // The const_cast lets Width stay const although the fixture's scene() is not.
    ItemsScene& scene_() const { return const_cast<CutterTest*>(this)->scene(); }
    // Places the board at once, centred on x = 0, with its tilt in degrees; the cutter notices it
    // on a following frame.
    void MoveBoard(float y, float angle = 0) {
        eng::Transform& board = *scene().platform().platformTransform;
        board.SetPosition({0, y, 0});
        board.SetEulerAngles({0, 0, angle});
    }
};

TEST_F(CutterTest, TheBoardIsNarrowedInsideAndGetsItsWholeWidthBackWhenItLeaves) {
    Cutter& cutter = Zone();
    scene().StartPlay();
    const float whole = Width();
    // The tilt matters: a board that enters level is not narrowed.
    MoveBoard(1, 10);
    Frames(1);
    EXPECT_TRUE(cutter.IsEntering);
    EXPECT_EQ(scene().ball().CurrentOverride(), &cutter);
    // The cutter logs its start at error level; a count of one also shows that it started only
    // once.
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "Starting cutter"), 1);
    ASSERT_TRUE(scene().FramesUntil([&] { return !cutter.IsEntering; }, 200));
    // The ball needs a moment after the animation to let go of the finished override.
    Frames(2);
    EXPECT_EQ(scene().ball().CurrentOverride(), nullptr) << "finished and handed back";
    EXPECT_TRUE(scene().player().CanControl());
    EXPECT_LT(Width(), whole);
    // However far the tilt narrows it, the board keeps at least half its width, give or take
    // rounding.
    EXPECT_GT(Width(), whole / 2 - 1e-3f);
    // The board leaves the zone level: its width must still come back.
    MoveBoard(6.5f, 0);
    Frames(1);
    EXPECT_TRUE(cutter.IsExiting);
    ASSERT_TRUE(scene().FramesUntil([&] { return !cutter.IsExiting; }, 200));
    EXPECT_FLOAT_EQ(Width(), whole);
    // A w of 1 is the identity rotation: the board is level.
    EXPECT_EQ(scene().platform().platformTransform->Rotation().w, 1);
}

TEST_F(CutterTest, ADeathInsideTheZoneGivesTheBoardItsWidthAndTheZoneWorksAgain) {
    Cutter& cutter = Zone();
    scene().StartPlay();
    const float whole = Width();
    MoveBoard(1, 10);
    Frames(3);
    // The death has to fall inside the animation, or the rest would not test an interrupted one.
    ASSERT_TRUE(cutter.IsEntering);
    // Killed half-way through the narrowing (the routine must not narrow the respawned board).
    int deaths = 0;
    const eng::Subscription died = CoreGameController::OnBallDestroyed.Add([&] { ++deaths; });
    scene().player().OnLevelFailed(BallDeathSource::Obstacle);
    // Waits for control to go before waiting for its return; the second wait alone could succeed
    // before the death had taken effect.
    ASSERT_TRUE(scene().FramesUntil([&] { return !scene().player().CanControl(); }, 10));
    ASSERT_TRUE(scene().FramesUntil([&] { return scene().player().CanControl(); }, 400));
    EXPECT_EQ(deaths, 1);
    // Another 1.2 s, in which a leftover routine would show itself by narrowing the board.
    Frames(60);
    EXPECT_FLOAT_EQ(Width(), whole);
    EXPECT_EQ(scene().ball().CurrentOverride(), nullptr);
    EXPECT_FALSE(cutter.IsEntering);
    EXPECT_FALSE(cutter.IsExiting);
    // Cleared again, so that the zone can take the ball on the next attempt.
    EXPECT_FALSE(cutter.IsFinished());
    // The next attempt meets the zone as the first did.
    MoveBoard(1, 10);
    Frames(1);
    EXPECT_EQ(scene().ball().CurrentOverride(), &cutter);
    ASSERT_TRUE(scene().FramesUntil([&] { return !cutter.IsEntering; }, 200));
    EXPECT_LT(Width(), whole);
}

TEST_F(CutterTest, ALevelBoardEnteringKeepsItsWidthAndTheBallIsStillLifted) {
    Cutter& cutter = Zone();
    scene().StartPlay();
    const float whole = Width();
    MoveBoard(1, 0);
    Frames(1);
    const float before = scene().ball().ballTransform->Position().y;
    ASSERT_TRUE(scene().FramesUntil([&] { return !cutter.IsEntering; }, 200));
    EXPECT_FLOAT_EQ(Width(), whole);
    EXPECT_GT(scene().ball().ballTransform->Position().y, before);
}

TEST_F(CutterTest, AnotherOverrideHoldingTheBallLeavesItAloneButTheBoardIsStillAnimated) {
    Cutter& cutter = Zone();
    scene().StartPlay();
    // The cutter itself is the only override in play here, so a second cutter stands in.
    scene().Build("[" + Object("Cutter", 0, 2, R"({"CutterHeight": "4"})") + "," +
                  Object("Cutter", 0, 30) + "]");
    auto cutters = scene().Objects<Cutter>();
    // The far cutter takes the ball before the board reaches the near one.
    scene().ball().OverrideControl(*cutters[1]);
    const eng::Vec3 ball = scene().ball().ballTransform->Position();
    MoveBoard(1, 10);
    Frames(1);
    ASSERT_TRUE(scene().FramesUntil([&] { return !cutters[0]->IsEntering; }, 200));
    EXPECT_EQ(scene().ball().CurrentOverride(), cutters[1]);
    EXPECT_EQ(scene().ball().ballTransform->Position().y, ball.y) << "not lifted";
    // The board came in at 10 degrees and has still been levelled.
    EXPECT_LT(std::fabs(scene().platform().platformTransform->EulerAngles().z), 1e-3f);
    (void)cutter;
}

TEST_F(CutterTest, DurationsOfZeroJumpToTheEndInsteadOfBreakingTheBall) {
    // The tuning data with every cutter duration at 0.
    auto data = std::make_shared<GlobalGameData>(*CoreGameController::GetGameData());
    data->cutterData.enterAnimationData = {0, 1, 0};
    data->cutterData.exitAnimationData = {0, 1.5f, 0};
    CoreGameController::Instance()->SetGameData(data);
    Cutter& cutter = Zone();
    scene().StartPlay();
    const float whole = Width();
    MoveBoard(1, 10);
    // IsFinished is part of the wait because IsEntering is also false before the cutter has
    // started.
    ASSERT_TRUE(scene().FramesUntil([&] { return !cutter.IsEntering && cutter.IsFinished(); }, 10));
    const eng::Vec3 ball = scene().ball().ballTransform->Position();
    // Dividing by a duration of 0 would leave infinity or NaN here.
    EXPECT_TRUE(std::isfinite(ball.x) && std::isfinite(ball.y));
    EXPECT_NEAR(ball.y, cutter.zoneStartPoint.y + 1, 1e-4f);
    // A tilt of 10 degrees narrows the board to the full half.
    EXPECT_NEAR(Width(), whole / 2, 1e-4f);
    EXPECT_EQ(scene().platform().platformTransform->Rotation().w, 1);
    Frames(2);
    MoveBoard(7, 5);
    Frames(1);
    ASSERT_TRUE(scene().FramesUntil([&] { return cutter.IsFinished() && !cutter.IsExiting; }, 10));
    EXPECT_FLOAT_EQ(Width(), whole);
    EXPECT_TRUE(std::isfinite(scene().ball().ballTransform->Position().y));
}

TEST_F(CutterTest, AZoneWithoutAStoredHeightIsOneUnitTallAndItsHeightIsWrittenBack) {
    Cutter& cutter = Zone("{}");
    // With no CutterHeight among the parameters the height falls back to 1.
    EXPECT_EQ(cutter.cutterZoneCollider->Size().y, 1);
    EXPECT_EQ(cutter.cutterRenderer->size, cutter.cutterZoneCollider->Size());
    // Resized directly on the collider, so the 2.5 written below must come from there and not from
    // the parameters.
    cutter.cutterZoneCollider->SetSize({11.1f, 2.5f});
    ParameterTable written = ParameterTable::object();
    cutter.WriteCustomParameter(written);
    EXPECT_EQ(written["CutterHeight"], "2.5");
}

}  // namespace
}  // namespace vindle::test
