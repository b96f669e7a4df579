// How an attempt ends: the arcade reset (with and without a checkpoint, after the death
// animation or not), a trap hole and any death in the endless run, the win with its rings and
// zoom, and a real fall off the board into the camera's kill trigger.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/core_game_controller.hpp"
#include "engine/scene/time.hpp"
#include "levels/hole.hpp"
#include "levels/hole_templates.hpp"
#include "tests/play/camera_fixture.hpp"

namespace vindle::test {
namespace {

/// The hub's outcome events in the order raised, with the frame of each.
struct Outcomes {
    // The two lists run in parallel: an event and its frame share an index, so both are added to
    // only in Note.
    std::vector<std::string> events;
    std::vector<std::uint64_t> frames;
    // Listening starts when the object is made, so it has to be created before the death or win it
    // should record.
    eng::Subscription destroyed =
        CoreGameController::OnBallDestroyed.Add([this] { Note("destroyed"); });
    eng::Subscription failed = CoreGameController::OnLevelFailed.Add([this] { Note("failed"); });
    eng::Subscription complete =
        CoreGameController::OnLevelComplete.Add([this](Level*) { Note("complete"); });

    void Note(const char* what) {
        events.emplace_back(what);
        frames.push_back(eng::Time::FrameCount());
    }
    // Finds the first time only, and gives nothing if the event never came, so callers assert on
    // the result before they read it.
    std::optional<std::uint64_t> FrameOf(const std::string& event) const {
        auto it = std::find(events.begin(), events.end(), event);
        if (it == events.end())
            return std::nullopt;
        return frames[static_cast<std::size_t>(it - events.begin())];
    }
};

/// Degrees turned either way from none.
float Turn(const eng::Transform& t) {
    // A small turn to the negative side reads as nearly 360: 350 becomes -10 and then 10.
    const float z = t.EulerAngles().z;
    return std::fabs(z > 180 ? z - 360 : z);
}

class OutcomeTest : public CameraSceneTest {
protected:
    // Every test begins with play running and the camera following the ball, its upper limit 4
    // above the level's top.
    OutcomeTest() {
        scene().StartPlay();
        camera().maxPosition = levels().MaxPosition() + 4;
        camera().currentTarget = ball().BallCameraTarget();
    }

    /// Frames until `done`, at most `limit`; the frames it took.
    template <class F>
    int FramesUntil(F done, int limit = 500) {
        // The condition is tested before the first frame, so one that already holds costs 0
        // frames. Reaching the limit does not fail by itself, so callers check the condition again
        // afterwards.
        int n = 0;
        while (!done() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
    int Deaths() { return levels().LevelProgress.Deaths; }
};

TEST_F(OutcomeTest, ArcadeDeathPutsEverythingBackAtTheStartOrTheCheckPoint) {
    struct Case {
        const char* name;
        std::optional<eng::Vec2> checkPoint;
    };
    for (const Case& c : {Case{"no checkpoint", {}}, Case{"checkpoint", eng::Vec2{1.5f, 20}}}) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind; the death count has to start at 0, since each
        // case expects exactly 1.
        CoreGameController::FireEvent(CoreGameController::OnLevelRestart);
        levels().LevelProgress.ResetProgress();
        if (c.checkPoint)
            ReachCheckPoint(c.checkPoint->x, c.checkPoint->y);
        // Somewhere up the level, the board turned, the camera following.
        board().platformTransform->SetPosition({2, 5, 0});
        board().platformTransform->SetEulerAngles({0, 0, 20});
        ball().ballTransform->SetPosition({2, 6, -1});
        PlaceCamera({0, 7, -15});
        Outcomes outcomes;

        player().OnLevelFailed(BallDeathSource::Fall);
        // These checks come before any frame has run: the death is counted and control, menu and
        // camera are locked within the call itself.
        EXPECT_EQ(Deaths(), 1);
        EXPECT_FALSE(levels().LevelReady());
        EXPECT_FALSE(gameMenu().interactable);
        EXPECT_TRUE(camera().IsManuallyControlled());
        const std::uint64_t died = eng::Time::FrameCount();

        const int frames = FramesUntil([&] { return player().CanControl(); });
        ASSERT_TRUE(player().CanControl()) << "control never came back";
        EXPECT_LT(frames, 100);
        ASSERT_TRUE(outcomes.FrameOf("failed"));
        // At 0.02 s a frame, half a second is 25 frames, with one frame of leeway either way.
        EXPECT_NEAR(static_cast<double>(*outcomes.FrameOf("failed") - died), 25, 1)
            << "the level resets half a second after the death";
        EXPECT_EQ(outcomes.events, (std::vector<std::string>{"destroyed", "failed"}));

        const eng::Vec3 start = player().platformStartPosition;
        // A checkpoint replaces only x and y; the board's depth is that of its start in both
        // cases.
        const eng::Vec3 boardAt =
            c.checkPoint ? eng::Vec3{c.checkPoint->x, c.checkPoint->y, start.z} : start;
        EXPECT_EQ(board().platformTransform->Position(), boardAt);
        EXPECT_LT(Turn(*board().platformTransform), 1e-3f);
        // 0.7 above the checkpoint at the ball's depth; the camera the ball's offset (3) + 0.7
        // above it, where it stood sideways.
        const eng::Vec3 ballAt = c.checkPoint
                                     ? eng::Vec3{c.checkPoint->x, c.checkPoint->y + 0.7f, -1}
                                     : player().ballStartPosition;
        // For the checkpoint at height 20 this gives a ball at 20.7 and a camera at 23.7, while
        // the camera's x stays 0 and does not move to the checkpoint's 1.5.
        const eng::Vec3 cameraAt =
            c.checkPoint ? eng::Vec3{0, c.checkPoint->y + 3.7f, -15} : player().camStartPosition;
        EXPECT_EQ(ball().ballTransform->Position(), ballAt);
        EXPECT_EQ(CameraPosition(), cameraAt);
        EXPECT_TRUE(ball().ballRenderer->IsEnabled());
        EXPECT_TRUE(ball().IsInteractable());
        EXPECT_TRUE(levels().LevelReady());
        EXPECT_TRUE(gameMenu().interactable);
        EXPECT_FALSE(camera().IsManuallyControlled());
        EXPECT_EQ(camera().currentTarget, ball().BallCameraTarget());
        EXPECT_EQ(ball().BallCameraTarget()->followSpeed, 0.5f);
        EXPECT_EQ(ball().ballRigidbody->BodyType(), eng::RigidbodyType2D::Dynamic);
        // Still 1 after the reset, so the failed event that came later did not count the same
        // death again.
        EXPECT_EQ(Deaths(), 1);
    }
}

// The source alone does not decide the wait. An obstacle plays the hit clip, while a laser follows
// the look of the running override: Explosion plays it, Zap does not.
TEST_F(OutcomeTest, ResetWaitsForTheDeathAnimationWhenThereIsOne) {
    struct Case {
        const char* name;
        BallDeathSource source;
        BallDeathOptions overrideLook;  // Default: no override running
        bool animated;
    };
    const Case cases[] = {
        {"fall", BallDeathSource::Fall, BallDeathOptions::Default, false},
        {"obstacle", BallDeathSource::Obstacle, BallDeathOptions::Default, true},
        {"laser while exploding", BallDeathSource::Laser, BallDeathOptions::Explosion, true},
        {"laser", BallDeathSource::Laser, BallDeathOptions::Zap, false},
    };
    // Read from the clip itself, so the expected wait follows if the clip is made longer or
    // shorter.
    const float hit = ball().ballAnim->GetClip("BallHit")->Length();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.overrideLook != BallDeathOptions::Default) {
            FakeOverride& o = MakeOverride(c.name);
            o.death = c.overrideLook;
            ball().OverrideControl(o);
        }
        Outcomes outcomes;
        const std::uint64_t died = eng::Time::FrameCount();
        player().OnLevelFailed(c.source);
        // The ball stays visible exactly when it has an animation to show; otherwise it vanishes
        // in the same call as the death.
        EXPECT_EQ(ball().ballRenderer->IsEnabled(), c.animated);
        FramesUntil([&] { return player().CanControl(); });
        ASSERT_TRUE(outcomes.FrameOf("failed"));
        // Frames turned into seconds, so they can be compared with the clip's length.
        const double waited = static_cast<double>(*outcomes.FrameOf("failed") - died) * kStep;
        // After the clip and 0.2 s more (each seen on a frame, so a few frames late), or a
        // plain 0.5 s.
        if (c.animated) {
            EXPECT_GE(waited, hit + 0.2f);
            // Four frames are 0.08 s, the slack for the clip's end and the pause after it both
            // being noticed only on a frame.
            EXPECT_LE(waited, hit + 0.2f + 4 * kStep);
        } else {
            EXPECT_NEAR(waited, 0.5f, 1.5 * kStep);
        }
    }
}

// The same death has two outcomes. In arcade it is counted and the attempt fails, so play comes
// back; in endless the run completes with no death counted and waits for a new start.
TEST_F(OutcomeTest, TrapHoleCountsADeathInArcadeAndAnyDeathEndsAnEndlessRun) {
    struct Case {
        const char* name;
        GameMode mode;
        bool trapHole;  // else a fall
        std::vector<std::string> events;
        int deaths;
    };
    const Case cases[] = {
        {"trap hole in arcade", GameMode::Arcade, true, {"destroyed", "failed"}, 1},
        {"trap hole in endless", GameMode::Endless, true, {"destroyed", "complete"}, 0},
        {"fall in endless", GameMode::Endless, false, {"destroyed", "complete"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An endless case leaves the level not ready and the game menu off, so mode, progress,
        // level and menus are set again before each case.
        CoreGameController::SetGameMode(c.mode, false);
        levels().LevelProgress.ResetProgress();
        levels().SetLevelReady(true);
        menus().EnableMenu(MenuState::Game);
        // Emptied so that the wipe checked below can only have been chosen by this case's death.
        menus().SetTransitionButton(nullptr);
        player().calculateDistance = c.mode == GameMode::Endless;
        Outcomes outcomes;
        if (c.trapHole)
            player().OnHoleEntered(false);
        else
            player().OnLevelFailed(BallDeathSource::Fall);
        EXPECT_FALSE(player().CanControl());
        EXPECT_FALSE(player().calculateDistance) << "the distance stops where the ball died";
        // 100 frames are 2 s, enough for the half-second arcade reset and for the endless run to
        // be cleared behind its wipe.
        Frames(100);
        EXPECT_EQ(outcomes.events, c.events);
        EXPECT_EQ(Deaths(), c.deaths);
        if (c.mode == GameMode::Endless) {
            EXPECT_EQ(menus().currentTransitionButton.Get(), player().endlessTransition.Get())
                << "the run ends behind the endless wipe";
            EXPECT_FALSE(gameMenu().GetSceneObject().ActiveSelf());
            EXPECT_FALSE(levels().LevelReady()) << "the run is cleared";
            EXPECT_FALSE(player().CanControl()) << "until the next start";
        } else {
            EXPECT_TRUE(player().CanControl());
        }
        // After an endless case the player has no control, so it is reset and started again before
        // the next case.
        player().ResetPlayer();
        scene().StartPlay();
    }
}

TEST_F(OutcomeTest, WinCelebratesAtTheHoleZoomsInAndClearsTheLevel) {
    // The template must be registered before it can be instantiated by its key on the next line.
    HoleTemplates::Register();
    Hole& hole = *eng::Instantiate(HoleTemplates::kTargetHole)->GetComponent<Hole>();
    hole.GetTransform().SetPosition({2.5f, 8, 0});
    // A copy, because the celebration shuffles the player's list in place and the old order is
    // needed to compare with.
    const std::vector<eng::Color> before = player().ringColours;
    ASSERT_GE(before.size(), 2u);
    Outcomes outcomes;
    // Earlier sounds are dropped, so the count of 1 below covers this win alone.
    scene().played().Clear();

    ball().HitTargetHole(*hole.holeTrigger->targetPoint);
    // No frame has run yet: the win is raised, its sound played and the menu hidden directly by
    // the hit.
    EXPECT_EQ(outcomes.events, (std::vector<std::string>{"complete"}));
    ASSERT_EQ(scene().played().CountOf("holeCelebration"), 1);
    EXPECT_FLOAT_EQ(scene().played().Last("holeCelebration")->volume, 0.8f);
    EXPECT_EQ(gameMenu().alpha, 0);
    EXPECT_FALSE(gameMenu().interactable);
    EXPECT_FALSE(player().CanControl());

    // The rings start a little under the hole after 0.1 s, 0.11 s apart.
    const std::vector<eng::Ref<eng::SpriteRenderer>>& rings = player().levelCompleteRings;
    // 0.1 s is 5 frames; the limit of 20 leaves room without letting a missing start go on for
    // long.
    FramesUntil([&] { return player().ringsSpriteMask->GetSceneObject().ActiveSelf(); }, 20);
    // 0.04 below the hole's 8 gives 7.96, and the depth of -0.4 differs from the hole's own 0.
    EXPECT_EQ(player().ringsSpriteMask->Position(), (eng::Vec3{2.5f, 7.96f, -0.4f}));
    EXPECT_TRUE(rings[0]->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(rings[1]->GetSceneObject().ActiveSelf());
    // Six frames are 0.12 s, just past the gap of 0.11 s, so the second ring has to be on by now.
    Frames(6);
    EXPECT_TRUE(rings[1]->GetSceneObject().ActiveSelf());

    // An exact comparison works because the zoom has to end on the target size itself, not merely
    // near it.
    FramesUntil([&] { return CameraSize() == CameraController::kHoleSize; }, 100);
    EXPECT_EQ(CameraPosition(), (eng::Vec3{2.5f, 8, -15}));
    // Colours are looked up by ring index, so this loop needs at least as many colours as there
    // are rings.
    for (std::size_t i = 0; i < rings.size(); ++i) {
        EXPECT_TRUE(rings[i]->GetSceneObject().ActiveSelf());
        EXPECT_EQ(rings[i]->color, player().ringColours[i]);
        EXPECT_NE(player().ringColours[i], before[i]) << "ring " << i << " kept its colour";
    }
    FramesUntil([&] { return !levels().LevelReady(); }, 100);
    EXPECT_FALSE(levels().LevelReady()) << "cleared once the screen is covered";
    EXPECT_FALSE(gameMenu().GetSceneObject().ActiveSelf());
    for (const auto& ring : rings)
        EXPECT_FALSE(ring->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(ball().ballRenderer->IsEnabled());
    // One more second, to show that no failure and no second win follows once the level has been
    // cleared.
    Frames(50);
    EXPECT_EQ(outcomes.events, (std::vector<std::string>{"complete"})) << "nothing else follows";
    EXPECT_EQ(Deaths(), 0);
}

TEST_F(OutcomeTest, EveryShuffleMovesEveryColourAndTheRingsSpreadOverFourSeconds) {
    const eng::Color red{1, 0, 0, 1};
    // The five colours all differ, so comparing a place before and after does tell whether its
    // colour moved; with two equal ones a moved colour could look unmoved.
    player().ringColours = {
        red, {0, 1, 0, 1}, {0, 0, 1, 1}, eng::Color::White(), eng::Color::Black()};
    std::vector<std::vector<eng::Color>> seen;
    for (int run = 0; run < 12; ++run) {
        const std::vector<eng::Color> before = player().ringColours;
        // The shuffle happens as the routine starts, before its first wait, so the new order can
        // be checked without running a frame.
        player().StartRoutine(player().LevelCompleteRingsSequence({0, 0, -0.4f}));
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_NE(player().ringColours[i], before[i]) << "run " << run << ", place " << i;
        if (std::find(seen.begin(), seen.end(), player().ringColours) == seen.end())
            seen.push_back(player().ringColours);
        // Stops the sequence just started, so that twelve of them don't run over each other on the
        // same rings.
        player().StopAllRoutines();
    }
    EXPECT_GT(seen.size(), 1u) << "the shuffle is drawn, not fixed";

    // Fewer colours than rings: the rings past the colours keep theirs.
    player().ringColours = {red};
    const eng::Color last = player().levelCompleteRings.back()->color;
    const eng::RoutineHandle rings =
        player().StartRoutine(player().LevelCompleteRingsSequence({1, 2, -0.4f}));
    // Waits for the sequence itself to end; how far the rings have grown by then is checked apart
    // from it.
    FramesUntil([&] { return !rings.IsRunning(); }, 100);
    EXPECT_EQ(player().levelCompleteRings.front()->color, red);
    EXPECT_EQ(player().levelCompleteRings.back()->color, last);
    eng::Transform& first = player().levelCompleteRings.front()->GetTransform();
    EXPECT_GT(first.LocalScale().x, 0.4f);
    // 200 frames at 0.02 s are the four seconds of the spread. Before them any scale past 0.4 will
    // do; after them the ring has to be at its end scale.
    Frames(200);
    EXPECT_FLOAT_EQ(first.LocalScale().x, 10.3923f);
}

TEST_F(OutcomeTest, BallRollingOffTheBoardDiesBelowTheViewAndComesBackToTheStart) {
    // Both limits are raised together, with the camera's kept 4 above the level's as in the
    // fixture.
    levels().SetMaxPosition(20);
    camera().maxPosition = 24;
    // Past the board's right end, so it drops.
    ball().ballTransform->SetPosition({7, -7, -1});
    scene().played().Clear();
    const int frames = FramesUntil([&] { return Deaths() > 0; }, 300);
    ASSERT_EQ(Deaths(), 1) << "the ball fell past the kill trigger";
    // The ball has to fall for a while first; a death within the first 10 frames would not come
    // from dropping below the view.
    EXPECT_GT(frames, 10);
    EXPECT_EQ(scene().played().CountOf("fail"), 1) << "a death by Fall";
    EXPECT_FALSE(ball().ballRenderer->IsEnabled());
    FramesUntil([&] { return player().CanControl(); });
    EXPECT_TRUE(player().CanControl());
    EXPECT_EQ(ball().ballTransform->Position(), player().ballStartPosition);
    // Another second of play, in which a second report of the same fall would show up as a second
    // death.
    Frames(50);
    EXPECT_EQ(Deaths(), 1) << "one fall, one death";
}

}  // namespace
}  // namespace vindle::test
