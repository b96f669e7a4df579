// Holes: the fall test, the enter and stay paths with a real ball and real contacts, closing and
// reopening, and the authored templates the level files name.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "levels/hole.hpp"
#include "levels/hole_templates.hpp"
#include "levels/hole_trigger.hpp"
#include "tests/levels/hole_fixture.hpp"

namespace vindle::test {
namespace {

/// Every OnBallEnteredHole raise, by trigger.
struct EnteredHoles {
    std::vector<HoleTrigger*> triggers;
    // The callback captures this, so the object must stay where it was built. Declared after
    // triggers, the subscription is destroyed before the vector its callback writes to.
    eng::Subscription subscription = CoreGameController::OnBallEnteredHole.Add(
        [this](Ball&, HoleTrigger& trigger) { triggers.push_back(&trigger); });
};

// Asks CanFallIntoHole directly and runs no frame inside the loop, so no contact can change inHole
// or the flags between setting up a case and checking it.
TEST_F(HoleTest, FallTestNeedsTheCentreStrictlyWithinTheThresholdAndTrapsNeedTheFlag) {
    struct Case {
        const char* name;
        std::string_view path;
        // The ball's offset from the centre, in fall radii.
        float dx, dy;
        BallCollisionFlags flags;
        bool alreadyInHole;
        bool falls;
    };
    constexpr auto kDefault = BallCollisionFlags::Default;
    constexpr auto kNone = BallCollisionFlags::None;
    // Offsets are in fall radii and the limit itself is outside. (0.75, 0.75) is about 1.06 radii
    // from the centre and must fail although neither axis alone reaches 1, while (0.3, 0.4) is 0.5
    // radii and passes. The last two rows sit dead centre, so only inHole can refuse the ball.
    const Case cases[] = {
        {"trap, just inside", HoleTemplates::kTrapHoleSmall, 0.99f, 0, kDefault, false, true},
        {"trap, on the edge", HoleTemplates::kTrapHoleSmall, 0, -1, kDefault, false, false},
        {"trap, x and y both count", HoleTemplates::kTrapHoleLarge, 0.75f, 0.75f, kDefault, false,
         false},
        {"trap, override without the flag", HoleTemplates::kTrapHoleMedium, 0, 0, kNone, false,
         false},
        {"target ignores the flags", HoleTemplates::kTargetHole, 0.3f, 0.4f, kNone, false, true},
        {"target, on the edge", HoleTemplates::kTargetHole, 1, 0, kDefault, false, false},
        {"trap, ball already in a hole", HoleTemplates::kTrapHoleVeryLarge, 0, 0, kDefault, true,
         false},
        {"target, ball already in a hole", HoleTemplates::kTargetHole, 0, 0, kDefault, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At the origin, so an offset of one fall radius is exactly that far.
        Hole& hole = MakeHole(c.path);
        const HoleTrigger& trigger = *hole.holeTrigger;
        // Scaling by the template's own threshold keeps the rows valid when a hole's fall radius
        // is tuned.
        PlaceBall(c.dx * trigger.magnitudeThreshold, c.dy * trigger.magnitudeThreshold);
        ball().SetCollisionFlags(c.flags);
        // Flags and inHole are written in every pass because all rows share the fixture's one
        // ball.
        ball().inHole = c.alreadyInHole;
        EXPECT_EQ(trigger.CanFallIntoHole(ball()), c.falls);
        eng::Destroy(hole.GetSceneObject());
    }
}

// Runs the whole path through real contacts: enter without falling, stay until close enough, fall,
// then ignore a second hole. The order matters, since each stage starts from the contact the
// previous one left.
TEST_F(HoleTest, BallTouchingTheAreaFallsInOnlyOnceCloseEnoughThenNoHoleTakesItAgain) {
    for (std::string_view path : {HoleTemplates::kTrapHoleSmall, HoleTemplates::kTargetHole}) {
        SCOPED_TRACE(std::string(path));
        // Built anew in each pass, so the count of raises starts at zero for each template.
        EnteredHoles entered;
        Hole& hole = MakeHole(path, 0, 10);
        HoleTrigger& trigger = *hole.holeTrigger;
        const float radius = trigger.holeCollider->Radius();
        // In the circle (the ball's own radius makes it touch even further out), but too far
        // from the centre to fall.
        PlaceBall(0.5f * (trigger.magnitudeThreshold + radius), 10);
        // The first step delivers the enter contact. The three frames further down run the stay
        // path with the ball still too far out, so a fall there would mean the distance is not
        // being checked.
        Frames(1);
        ASSERT_EQ(entered.triggers.size(), 1u);
        EXPECT_EQ(entered.triggers[0], &trigger);
        Frames(3);
        EXPECT_FALSE(ball().inHole) << "touching is not falling";

        // Closer while the contact lasts: in on the next step.
        PlaceBall(0.9f * trigger.magnitudeThreshold, 10);
        Frames(1);
        EXPECT_TRUE(ball().inHole);
        EXPECT_EQ(ball().targetHolePoint.Get(), trigger.targetPoint.Get());
        EXPECT_EQ(trigger.targetPoint->Parent(), &hole.GetTransform())
            << "the win's zoom reads the hole off the sink point";
        // The flag is looked at only for the target. The clip must already be playing in the frame
        // in which the ball fell.
        if (trigger.holeType == HoleType::Target) {
            EXPECT_TRUE(trigger.flagAnim->IsPlaying("Flag_Wobble"));
        }
        EXPECT_EQ(entered.triggers.size(), 1u) << "one raise per contact, not per step";

        // A second hole under the sinking ball does not take it.
        Hole& other = MakeHole(HoleTemplates::kTrapHoleLarge, 0, 10);
        // Copied before the extra frames, because the comparison needs the sink point from the
        // moment of the fall, not the ball's current one.
        const eng::Ref<eng::Transform> first = ball().targetHolePoint;
        Frames(2);
        EXPECT_EQ(ball().targetHolePoint, first);

        // Both holes go, and a step runs, before the ball is put back in play. It still lies near
        // (0, 10), where they could otherwise take it again.
        eng::Destroy(other.GetSceneObject());
        eng::Destroy(hole.GetSceneObject());
        Frames(1);
        // Out of the sink, back in play.
        ball().StopAllRoutines();
        ball().EnableBall();
        ball().DisableBallPhysics(false);
        PlaceBall(-20, -20);
        // A step with the ball parked far away, so the next template's hole, made at the same (0,
        // 10), starts with a new contact.
        Frames(1);
    }
}

// The trap stays in the scene while the target is tried 20 units away. The flags are never set
// back, so the win shows that a target does not ask for them.
TEST_F(HoleTest, OverrideWithoutTheFlagCrossesATrapButStillWinsInTheTarget) {
    ball().SetCollisionFlags(BallCollisionFlags::None);
    MakeHole(HoleTemplates::kTrapHoleVeryLarge, 0, 0);
    PlaceBall(0, 0);
    Frames(3);
    EXPECT_FALSE(ball().inHole);

    Hole& target = MakeHole(HoleTemplates::kTargetHole, 0, 20);
    PlaceBall(0, 20);
    Frames(1);
    EXPECT_TRUE(ball().inHole);
    // Comparing the sink point proves that the target took the ball, not the trap left at the
    // origin.
    EXPECT_EQ(ball().targetHolePoint.Get(), target.holeTrigger->targetPoint.Get());
}

TEST_F(HoleTest, ClosedHoleHasNoContactAreaUntilItsResetOpensIt) {
    struct Case {
        const char* name;
        std::string_view path;
        // A pointer to member, so each row picks its own way of closing the hole while the rest of
        // the test stays the same.
        void (HoleTrigger::*close)();
        bool plugShown;
    };
    // Both ways must switch the contact area off. They differ in the plug: EnableBarrier shows it,
    // DisableHole must not.
    const Case cases[] = {
        {"hammer's plug on a trap", HoleTemplates::kTrapHoleMedium, &HoleTrigger::EnableBarrier,
         true},
        {"locked target", HoleTemplates::kTargetHole, &HoleTrigger::DisableHole, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnteredHoles entered;
        Hole& hole = MakeHole(c.path, 0, 30);
        HoleTrigger& trigger = *hole.holeTrigger;
        (trigger.*c.close)();
        EXPECT_FALSE(trigger.holeCollider->IsEnabled());
        // Guarded because a template may come without a plug; the check then simply does not
        // apply.
        if (trigger.barrierAnim) {
            EXPECT_EQ(trigger.barrierAnim->GetSceneObject().ActiveSelf(), c.plugShown);
        }

        PlaceBall(0, 30);
        Frames(3);
        EXPECT_TRUE(entered.triggers.empty()) << "a covered hole is not even entered";
        EXPECT_FALSE(ball().inHole);

        // The ball leaves before the reset, so the raise counted afterwards comes from a fresh
        // approach to the open hole.
        PlaceBall(-20, -20);
        Frames(1);
        hole.ResetLevelObject();
        EXPECT_TRUE(trigger.holeCollider->IsEnabled());
        EXPECT_TRUE(trigger.boosterCollider->IsEnabled());
        if (trigger.barrierAnim) {
            EXPECT_FALSE(trigger.barrierAnim->GetSceneObject().ActiveSelf());
        }
        // Dead centre, so a single step both raises the enter event and drops the ball in.
        PlaceBall(0, 30);
        Frames(1);
        EXPECT_EQ(entered.triggers.size(), 1u);
        EXPECT_TRUE(ball().inHole);

        eng::Destroy(hole.GetSceneObject());
        Frames(1);
        // Out of the sink, back in play.
        ball().StopAllRoutines();
        ball().EnableBall();
        ball().DisableBallPhysics(false);
        PlaceBall(-20, -20);
        Frames(1);
    }
}

// Switching the object off and on reopens a trap only when no plug covers it; a locked target
// stays locked. No frame runs, so the result must be in place as soon as SetActive returns.
TEST_F(HoleTest, SwitchedBackOnATrapWithoutItsPlugIsOpenAgain) {
    struct Case {
        const char* name;
        std::string_view path;
        bool plugged;
        bool openAfter;
    };
    const Case cases[] = {
        {"trap, closed without a plug", HoleTemplates::kTrapHoleSmall, false, true},
        {"trap under its plug", HoleTemplates::kTrapHoleSmall, true, false},
        {"locked target", HoleTemplates::kTargetHole, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hole& hole = MakeHole(c.path);
        HoleTrigger& trigger = *hole.holeTrigger;
        if (c.plugged)
            trigger.EnableBarrier();
        else
            trigger.DisableHole();
        // Switched off by hand, so finding it on later proves that the reactivation did it. In the
        // rows that stay closed it must still be off.
        trigger.boosterCollider->SetEnabled(false);
        hole.GetSceneObject().SetActive(false);
        hole.GetSceneObject().SetActive(true);
        EXPECT_EQ(trigger.holeCollider->IsEnabled(), c.openAfter);
        EXPECT_EQ(trigger.boosterCollider->IsEnabled(), c.openAfter);
        eng::Destroy(hole.GetSceneObject());
    }
}

TEST_F(HoleTest, OnlyATargetHoleWithItsTriggerWinsTheLevel) {
    Hole& target = MakeHole(HoleTemplates::kTargetHole);
    Hole& trap = MakeHole(HoleTemplates::kTrapHoleSmall);
    EXPECT_TRUE(target.IsLevelTarget());
    EXPECT_EQ(&target.TargetTransform(), &target.GetTransform());
    EXPECT_FALSE(trap.IsLevelTarget());
    // Clears only the reference on the hole, which is enough to stop it counting as the level's
    // target.
    target.holeTrigger.Reset();
    EXPECT_FALSE(target.IsLevelTarget()) << "a hole without a trigger cannot be won";
}

// The holes pile up at the origin and are never destroyed, which does no harm here because no
// frame runs and only template values are read.
TEST_F(HoleTest, AuthoredTemplatesKeepTheFallRadiiTheLevelsAreWrittenFor) {
    struct Expected {
        HoleType type;
        HoleSize size;
        float maxThreshold;
    };
    // Past these the authored levels' paths between the traps close.
    const std::map<std::string_view, Expected> expected = {
        {HoleTemplates::kTargetHole, {HoleType::Target, HoleSize::Small, 0.7f}},
        {HoleTemplates::kTrapHoleSmall, {HoleType::Trap, HoleSize::Small, 0.7f}},
        {HoleTemplates::kTrapHoleMedium, {HoleType::Trap, HoleSize::Medium, 1.1f}},
        {HoleTemplates::kTrapHoleLarge, {HoleType::Trap, HoleSize::Large, 1.5f}},
        {HoleTemplates::kTrapHoleVeryLarge, {HoleType::Trap, HoleSize::VeryLarge, 1.9f}},
    };
    eng::LogCapture log;
    float previous = 0;
    // The order of kAll matters: traps must be listed from small to very large, since each
    // threshold is compared with that of the trap before it. The target may stand anywhere, as it
    // leaves previous alone.
    for (std::string_view path : HoleTemplates::kAll) {
        SCOPED_TRACE(std::string(path));
        // Throws for a path missing from the table, so a template added to kAll needs a row here
        // as well.
        const Expected& e = expected.at(path);
        Hole& hole = MakeHole(path);
        ASSERT_TRUE(hole.holeTrigger);
        const HoleTrigger& trigger = *hole.holeTrigger;
        EXPECT_EQ(trigger.holeType, e.type);
        EXPECT_EQ(hole.GetHoleSize(), e.size);
        EXPECT_GT(trigger.magnitudeThreshold, 0);
        // An upper bound rather than an exact value: a radius may be tuned down freely as long as
        // it stays above zero and the traps keep their order.
        EXPECT_LE(trigger.magnitudeThreshold, e.maxThreshold);
        EXPECT_LT(trigger.magnitudeThreshold, trigger.holeCollider->Radius())
            << "the fall test, not the contact, must decide";
        EXPECT_TRUE(trigger.holeCollider->IsTrigger());
        EXPECT_TRUE(trigger.holeCollider->IsEnabled());
        EXPECT_TRUE(trigger.boosterCollider->IsEnabled());
        if (e.type == HoleType::Trap) {
            EXPECT_GT(trigger.magnitudeThreshold, previous) << "bigger traps reach further";
            previous = trigger.magnitudeThreshold;
            ASSERT_TRUE(trigger.barrierAnim);
            EXPECT_FALSE(trigger.barrierAnim->GetSceneObject().ActiveSelf());
            EXPECT_NE(trigger.barrierAnim->DefaultClip(), nullptr);
        } else {
            ASSERT_TRUE(trigger.flagAnim);
            EXPECT_NE(trigger.flagAnim->GetClip("Flag_Wobble"), nullptr);
        }
    }
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, ""), 0)
        << "every clip and data file is there";
}

}  // namespace
}  // namespace vindle::test
