/*
 * Checks how the ball passes control between overrides: which one runs when another arrives, which
 * wait on the stack, and what the ball gives up and takes back. The tests hand scripted overrides
 * to OverrideControl, set their finished flag by hand and step frames so that the ball's watcher
 * can act on it. Results are read from a journal shared by the overrides, from their tick counts
 * and from the state of the ball, board and player. Setting the flag calls nothing by itself, so
 * the number of frames between steps matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_game_controller.hpp"
#include "engine/scene/world.hpp"
#include "menus/pause.hpp"
#include "tests/play/play_scene_fixture.hpp"

namespace vindle::test {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// Play starts in the constructor, so each test begins with a running scene and a ball that no
// override holds.
class BallOverrideTest : public PlaySceneTest {
protected:
    BallOverrideTest() { scene().StartPlay(); }

    Ball& ball() { return scene().ball(); }
    // All overrides made here write to one journal, which is what lets a test check the order of
    // calls across several of them.
    FakeOverride& Make(std::string name, int priority = 0) {
        FakeOverride& o = MakeOverride(std::move(name), priority);
        o.journal = &journal;
        return o;
    }

    Lines journal;
};

// On equal priority the newer override wins, and the earlier one is paused and kept, not finished.
// It gets Resumed a second time once the newer one has ended.
TEST_F(BallOverrideTest, EqualPriorityNewcomerRunsAndTheEarlierResumesAfterIt) {
    FakeOverride& earlier = Make("earlier");
    FakeOverride& later = Make("later");
    ball().OverrideControl(earlier);
    ball().OverrideControl(later);
    EXPECT_EQ(ball().CurrentOverride(), &later);
    EXPECT_EQ(ball().StackedOverrideCount(), 1);
    Frames(3);
    EXPECT_GT(later.ticks, 0);
    EXPECT_EQ(earlier.ticks, 0) << "paused on the stack";

    later.finished = true;
    // The watcher needs frames to notice the flag, finish the override and resume the one below
    // it.
    Frames(2);
    EXPECT_EQ(ball().CurrentOverride(), &earlier);
    earlier.finished = true;
    Frames(2);
    EXPECT_THAT(journal, ElementsAre("earlier Resumed", "earlier Paused", "later Resumed",
                                     "later Finish", "earlier Resumed", "earlier Finish"));
    EXPECT_EQ(ball().CurrentOverride(), nullptr);
    // The watcher must end with the last override and not idle on.
    EXPECT_FALSE(ball().IsOverrideWatcherRunning());
}

// Everything here is decided inside OverrideControl, with no frame in between. A newcomer runs if
// its priority is at least that of the running one: 1 against 1 takes over, 1 against 2 waits. A
// newcomer that has to wait is told Paused although it never ran, and if it is already finished it
// is not stacked.
TEST_F(BallOverrideTest, NewcomerMeetsTheRunningOverride) {
    struct Case {
        const char* name;
        int runningPriority, newcomerPriority;
        bool runningFinished, newcomerFinished;
        bool newcomerRuns;
        int stacked;
        Lines journal;
    };
    const Case cases[] = {
        {"lower newcomer waits",
         2,
         1,
         false,
         false,
         false,
         1,
         {"running Resumed", "newcomer Paused"}},
        {"lower finished newcomer is dropped",
         2,
         1,
         false,
         true,
         false,
         0,
         {"running Resumed", "newcomer Paused"}},
        {"equal newcomer takes over",
         1,
         1,
         false,
         false,
         true,
         1,
         {"running Resumed", "running Paused", "newcomer Resumed"}},
        {"finished running override is finished at once",
         1,
         2,
         true,
         false,
         true,
         0,
         {"running Resumed", "running Paused", "running Finish", "newcomer Resumed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        FakeOverride& running = Make("running", c.runningPriority);
        FakeOverride& newcomer = Make("newcomer", c.newcomerPriority);
        ball().OverrideControl(running);
        // Set only after the first override has taken control and before the newcomer comes, so it
        // is the arrival that must finish it and keep it off the stack.
        running.finished = c.runningFinished;
        newcomer.finished = c.newcomerFinished;
        ball().OverrideControl(newcomer);
        EXPECT_EQ(ball().CurrentOverride(),
                  c.newcomerRuns ? static_cast<IBallControlOverride*>(&newcomer) : &running);
        EXPECT_EQ(ball().StackedOverrideCount(), c.stacked);
        EXPECT_EQ(journal, c.journal);
        // Stopping adds lines to the journal, which is why each case clears it first. The frame
        // after the destroys lets the teardown finish before the next case.
        ball().StopAllOverrides();
        eng::Destroy(running.GetSceneObject());
        eng::Destroy(newcomer.GetSceneObject());
        Frames(1);
    }
}

// An override states what the ball gives up while it runs, and all of it must be back once it has
// finished, since each case starts on the same ball as the one before.
TEST_F(BallOverrideTest, ControlOptionsDecideWhatTheBallGivesUp) {
    using O = BallControlOptions;
    struct Case {
        const char* name;
        O options;
        eng::RigidbodyType2D body;
        bool simulated;
        bool collects;
    };
    // DisableCollisions only counts together with DisablePhysics: the body stops being simulated
    // when both are set, and stays dynamic and simulated when it is set alone.
    const Case cases[] = {
        {"nothing", O::None, eng::RigidbodyType2D::Dynamic, true, true},
        {"collectibles", O::DisableCollectible, eng::RigidbodyType2D::Dynamic, true, false},
        {"physics", O::DisablePhysics, eng::RigidbodyType2D::Kinematic, true, true},
        {"physics and collisions", O::DisablePhysics | O::DisableCollisions,
         eng::RigidbodyType2D::Kinematic, false, true},
        {"collisions alone change nothing", O::DisableCollisions, eng::RigidbodyType2D::Dynamic,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOverride& o = Make(c.name);
        o.options = c.options;
        o.flags = BallCollisionFlags::CanFallIntoHoles;
        ball().OverrideControl(o);
        EXPECT_EQ(ball().ballRigidbody->BodyType(), c.body);
        EXPECT_EQ(ball().ballRigidbody->IsSimulated(), c.simulated);
        // The collider of the collecting aid and the ball's own flag have to change together, or
        // the ball would collect by one way and not the other.
        EXPECT_EQ(ball().ballCollectibleAssist->collider->IsEnabled(), c.collects);
        EXPECT_EQ(ball().canCollectItems, c.collects);
        EXPECT_EQ(ball().CollisionFlags(), BallCollisionFlags::CanFallIntoHoles);
        // Taking over the ball does not by itself take control from the player.
        EXPECT_TRUE(scene().player().CanControl());
        o.finished = true;
        Frames(2);
        EXPECT_EQ(ball().CollisionFlags(), BallCollisionFlags::Default) << "given back";
        EXPECT_EQ(ball().ballRigidbody->BodyType(), eng::RigidbodyType2D::Dynamic);
    }
}

// Both runs end the same way for the player, who gets control back. Only movePlatform decides
// whether the board is made active again and placed below the ball.
TEST_F(BallOverrideTest, LastOverrideToFinishCanBringTheBoardBackUnderTheBall) {
    for (bool movePlatform : {false, true}) {
        SCOPED_TRACE(movePlatform ? "board comes back" : "board stays away");
        Platform& board = scene().platform();
        // Puts the board out of play and far down, so that bringing it back and leaving it alone
        // give different results.
        board.isActive = false;
        board.platformTransform->SetPosition({0, -40, 0});
        FakeOverride& o = Make("flight");
        o.options = BallControlOptions::DisablePhysics;
        o.movePlatform = movePlatform;
        ball().OverrideControl(o);
        // The override takes control away while it runs.
        scene().player().SetCanControl(false);
        Frames(3);
        EXPECT_FALSE(scene().player().CanControl());

        o.finished = true;
        // A single frame must be enough to finish the override, return control and move the board.
        Frames(1);
        EXPECT_TRUE(scene().player().CanControl());
        EXPECT_EQ(board.isActive, movePlatform);
        const float boardY = board.platformTransform->Position().y;
        if (movePlatform)
            EXPECT_EQ(boardY, ball().ballTransform->Position().y - ball().platformOffset);
        else
            EXPECT_EQ(boardY, -40);
        // Bringing the board back keeps the watcher alive for a pop-in. These frames let it run
        // out, and Finish must still have been called only once.
        Frames(2);
        EXPECT_FALSE(ball().IsOverrideWatcherRunning());
        EXPECT_EQ(o.Count("Finish"), 1);
    }
}

// After the finish of an override that moves the board, the watcher still waits for the pop-in. A
// newcomer in that gap meets a finished override, so it must run even at priority -1 against 0,
// where it would otherwise wait.
TEST_F(BallOverrideTest, OverrideArrivingDuringThePopInIsNeitherLostNorFinishedTwice) {
    for (int newcomerPriority : {0, -1}) {
        SCOPED_TRACE(newcomerPriority == 0 ? "equal priority" : "lower priority");
        FakeOverride& first = Make("first");
        first.movePlatform = true;
        ball().OverrideControl(first);
        first.finished = true;
        Frames(1);
        // An assertion and not an expectation, because without the open wait the rest of the test
        // would not reach the case it is for.
        ASSERT_TRUE(ball().IsOverrideWatcherRunning()) << "waiting out the pop-in";

        FakeOverride& newcomer = Make("newcomer", newcomerPriority);
        newcomer.options = BallControlOptions::DisablePhysics;
        ball().OverrideControl(newcomer);
        Frames(3);
        // The arrival of a newcomer also finishes a finished override, so this is where a second
        // Finish could slip in.
        EXPECT_EQ(first.Count("Finish"), 1);
        EXPECT_EQ(ball().CurrentOverride(), &newcomer);
        EXPECT_EQ(ball().StackedOverrideCount(), 0);
        EXPECT_GT(newcomer.ticks, 0);
        // The end of the first override's wait must not give physics back while the newcomer has
        // it disabled.
        EXPECT_EQ(ball().ballRigidbody->BodyType(), eng::RigidbodyType2D::Kinematic);

        newcomer.finished = true;
        Frames(2);
        EXPECT_EQ(newcomer.Count("Finish"), 1);
        EXPECT_EQ(ball().CurrentOverride(), nullptr);
        EXPECT_EQ(ball().ballRigidbody->BodyType(), eng::RigidbodyType2D::Dynamic);
        EXPECT_FALSE(ball().IsOverrideWatcherRunning());
    }
}

// Two separate signals are at work: the pause event drops the input once, and the isPaused flag
// holds back the ticks. An override ticks once a frame, so 2 frames give 2, the 5 paused ones add
// none and the next makes 3.
TEST_F(BallOverrideTest, PausingTheGameCancelsInputOnceAndHoldsTheTicks) {
    auto& pause = eng::CreateObject("Pause").AddComponent<Pause>();
    FakeOverride& o = Make("aim");
    ball().OverrideControl(o);
    Frames(2);
    EXPECT_EQ(o.ticks, 2);

    CoreGameController::FireEvent(CoreGameController::OnGamePaused);
    pause.isPaused = true;
    Frames(5);
    EXPECT_EQ(o.Count("CancelInput"), 1);
    EXPECT_EQ(o.ticks, 2);
    pause.isPaused = false;
    Frames(1);
    EXPECT_EQ(o.ticks, 3);

    // No frame follows, so the ball has not yet dropped this override when the event comes. The
    // flag alone must keep CancelInput from being called.
    o.finished = true;
    CoreGameController::FireEvent(CoreGameController::OnGamePaused);
    EXPECT_EQ(o.Count("CancelInput"), 1) << "a finished override has no input to drop";
}

// A forced stop differs from a normal end: each override held gets Stop and no Finish, and the
// player's control is left as it was.
TEST_F(BallOverrideTest, StopAllOverridesStopsEachWithoutFinishingOrGivingControlBack) {
    FakeOverride& bottom = Make("bottom", 5);
    FakeOverride& top = Make("top", 5);
    FakeOverride& running = Make("running", 9);
    // Priority 9 keeps running while the two with 5 go onto the stack in the order they arrive, so
    // "top" lies above "bottom".
    ball().OverrideControl(running);
    ball().OverrideControl(bottom);
    ball().OverrideControl(top);
    scene().player().SetCanControl(false);
    // Drops the Resumed and Paused lines of the set-up, so only what the stop itself causes is
    // compared.
    journal.clear();

    ball().StopAllOverrides();
    // The running override is told first, then the stack from the top down.
    EXPECT_THAT(journal, ElementsAre("running Stop", "top Stop", "bottom Stop"));
    EXPECT_EQ(ball().CurrentOverride(), nullptr);
    EXPECT_EQ(ball().StackedOverrideCount(), 0);
    EXPECT_FALSE(ball().IsOverrideWatcherRunning());
    // Finishing afterwards must have no effect, because the ball no longer holds any of them.
    running.finished = top.finished = bottom.finished = true;
    Frames(3);
    EXPECT_THAT(journal, ElementsAre("running Stop", "top Stop", "bottom Stop"));
    EXPECT_FALSE(scene().player().CanControl());

    ball().StopAllOverrides();
    EXPECT_EQ(journal.size(), 3u) << "with none held, nothing to tell";
}

// The queries read the finished flag at the moment of the call. No frame is stepped in this test,
// so each answer changes as soon as a flag does.
TEST_F(BallOverrideTest, QueriesSeeTheStackTheRunningOneAndItsDeathLook) {
    FakeOverride& running = Make("running", 2);
    running.death = BallDeathOptions::Explosion;
    FakeOverride& waiting = Make("waiting", 1);
    ball().OverrideControl(running);
    EXPECT_FALSE(ball().AreAnyOverridesActive()) << "the running one does not count";
    EXPECT_TRUE(ball().AreAnyOverridesActiveIncludingCurrent(nullptr));
    // The argument names an override to leave out of the count. With only the running one held,
    // leaving it out leaves nothing.
    EXPECT_FALSE(ball().AreAnyOverridesActiveIncludingCurrent(&running));
    EXPECT_TRUE(ball().CheckCurrentOverrideDeathOptions(BallDeathOptions::Explosion));
    EXPECT_FALSE(ball().CheckCurrentOverrideDeathOptions(BallDeathOptions::Zap));

    ball().OverrideControl(waiting);
    EXPECT_TRUE(ball().AreAnyOverridesActive());
    // The waiting override still counts when the running one is left out.
    EXPECT_TRUE(ball().AreAnyOverridesActiveIncludingCurrent(&running));
    // A finished override on the stack stops counting even though it has not been removed yet.
    waiting.finished = true;
    EXPECT_FALSE(ball().AreAnyOverridesActive());

    // A finished override no longer decides the death look, and with both finished even the query
    // that leaves nobody out says no.
    running.finished = true;
    EXPECT_FALSE(ball().CheckCurrentOverrideDeathOptions(BallDeathOptions::Explosion));
    EXPECT_FALSE(ball().AreAnyOverridesActiveIncludingCurrent(nullptr));
}

// An override can be destroyed while the ball holds it. The watcher must notice, drop it without
// calling it, and go on with the next on the stack.
TEST_F(BallOverrideTest, DestroyedOverrideIsDroppedAndTheNextRuns) {
    FakeOverride& waiting = Make("waiting", 1);
    FakeOverride& running = Make("running", 2);
    ball().OverrideControl(waiting);
    ball().OverrideControl(running);
    eng::Destroy(running.GetSceneObject());
    Frames(2);
    EXPECT_EQ(ball().CurrentOverride(), &waiting);
    eng::Destroy(waiting.GetSceneObject());
    // Taken away so that its return shows: losing the last override by destruction gives control
    // back, as finishing does and StopAllOverrides does not.
    scene().player().SetCanControl(false);
    Frames(2);
    EXPECT_EQ(ball().CurrentOverride(), nullptr);
    EXPECT_TRUE(scene().player().CanControl());
    EXPECT_THAT(journal, ElementsAre("waiting Resumed", "waiting Paused", "running Resumed",
                                     "waiting Resumed"))
        << "neither is finished";
}

}  // namespace
}  // namespace vindle::test
