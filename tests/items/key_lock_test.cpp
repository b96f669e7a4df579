// Locked targets: the hole stays shut until every key of the lock has flown to it; a key is
// drawn by the collect radius; the ball dying while a key flies leaves the lock shut and the
// reset puts the key back whole; a lock on a trap hole is no level target.

#include <gtest/gtest.h>

#include "core/core_game_controller.hpp"
#include "engine/scene/scene_object.hpp"
#include "items/key_lock.hpp"
#include "levels/hole_trigger.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

using KeyLockTest = ItemsTest;

// The lock stands at (0, 10) and SecondObject is the key's offset from it, so the key lies at (3,
// 10 - 6) = (3, 4), where the ball is held below.
TEST_F(KeyLockTest, TheLockOpensWhenItsKeyArrives) {
    scene().Build(
        "[" +
        Object("LockedTarget", 0, 10, R"({"FirstObject": "0,0,0", "SecondObject": "3,-6,0"})") +
        "]");
    LockedTarget& locked = *scene().Objects<LockedTarget>()[0];
    EXPECT_TRUE(locked.IsLevelTarget());
    EXPECT_EQ(scene().levels().CurrentLevel()->LevelTarget(), &locked);
    HoleTrigger& hole = *locked.target->holeTrigger;
    EXPECT_FALSE(hole.holeCollider->IsEnabled()) << "shut while locked";
    Key& key = *locked.key;
    scene().HoldBall(3, 4);
    Frames(1);
    // One frame of contact is enough to start the flight, and the collider goes off with it, so
    // the same key cannot be collected twice.
    EXPECT_TRUE(key.IsFlying());
    EXPECT_FALSE(key.keyCollider->IsEnabled());
    EXPECT_EQ(scene().played().CountOf("keyCollect"), 1);
    // The flight's length is left open up to 120 frames. The assertion is fatal because the checks
    // after it only mean something once the key has arrived.
    ASSERT_TRUE(scene().FramesUntil([&] { return locked.target->IsUnlocked(); }, 120));
    EXPECT_FALSE(key.GetSceneObject().ActiveSelf());
    EXPECT_TRUE(hole.holeCollider->IsEnabled());
    EXPECT_EQ(scene().played().CountOf("unlock"), 1);
    EXPECT_TRUE(locked.target->lockAnim->IsPlaying());
}

// Three keys count here: the lock's own at (3, 4) and the two placed separately at (-3, 2) and
// (-3, 6).
TEST_F(KeyLockTest, WithMoreKeysTheLockWaitsForEveryOne) {
    scene().Build(
        "[" +
        Object("LockedTarget", 0, 10, R"({"FirstObject": "0,0,0", "SecondObject": "3,-6,0"})") +
        "," + Object("Key", -3, 2) + "," + Object("Key", -3, 6) + "]");
    LockedTarget& locked = *scene().Objects<LockedTarget>()[0];
    ASSERT_EQ(locked.KeyCount(), 3);
    const HoleTrigger& hole = *locked.target->holeTrigger;
    // Taken before any key is collected, so the loop after the reset looks at the same objects
    // instead of whatever a later search would find.
    auto keys = scene().Objects<LevelKey>();
    for (const eng::Vec2 at : {eng::Vec2{3, 4}, eng::Vec2{-3, 2}}) {
        scene().HoldBall(at.x, at.y);
        Frames(60);
        EXPECT_FALSE(locked.target->IsUnlocked());
        EXPECT_FALSE(hole.holeCollider->IsEnabled());
    }
    // Shows that the two flights really ended within their 60 frames, so the lock stayed shut for
    // want of the third key and not because keys were still in the air.
    EXPECT_EQ(locked.ArrivedKeys(), 2);
    scene().HoldBall(-3, 6);
    Frames(60);
    EXPECT_TRUE(locked.target->IsUnlocked());
    EXPECT_TRUE(hole.holeCollider->IsEnabled());
    // A death locks it again with every key back.
    scene().levels().ResetLevel(true);
    EXPECT_FALSE(locked.target->IsUnlocked());
    EXPECT_EQ(locked.ArrivedKeys(), 0);
    for (LevelKey* key : keys)
        EXPECT_TRUE(key->GetSceneObject().ActiveSelf());
}

TEST_F(KeyLockTest, TheBallDyingWhileTheKeyFliesLeavesTheLockShutAndTheResetPutsTheKeyBack) {
    scene().Build(
        "[" +
        Object("LockedTarget", 0, 10, R"({"FirstObject": "0,0,0", "SecondObject": "3,-6,0"})") +
        "]");
    LockedTarget& locked = *scene().Objects<LockedTarget>()[0];
    Key& key = *locked.key;
    scene().HoldBall(3, 4);
    // Long enough to touch the key and short enough that it is still on its way, which the next
    // assertion makes sure of.
    Frames(5);
    ASSERT_TRUE(key.IsFlying());
    CoreGameController::FireEvent(CoreGameController::OnBallDestroyed);
    // As long as the test above gives a key to arrive, so a lock still shut means the flight was
    // dropped and is not merely slow.
    Frames(60);
    EXPECT_FALSE(locked.target->IsUnlocked());
    EXPECT_FALSE(locked.target->holeTrigger->holeCollider->IsEnabled());
    // Away from (3, 4) before the reset, or the ball could meet the key as soon as it is back.
    scene().HoldBall(-20, -20);
    scene().levels().ResetLevel(true);
    // Compared in local space: (3, -6, 0) is the offset from the level data, not the key's world
    // position.
    EXPECT_EQ(key.GetTransform().LocalPosition(), eng::Vec3(3, -6, 0));
    EXPECT_EQ(key.GetTransform().LocalScale(), eng::Vec3(1, 1, 1));
    EXPECT_TRUE(key.keyCollider->IsEnabled());
    EXPECT_TRUE(key.CanOverlap());
}

TEST_F(KeyLockTest, TheCollectRadiusDrawsTheKeyAndATouchOnAnActiveBoardDoesNotSlowTime) {
    scene().Build("[" +
                  Object("LockedTarget", 0, 10,
                         R"({"FirstObject": "0,0,0", "SecondObject": "3,-6,0",
                                   "SlowTime": "True"})") +
                  "]");
    LockedTarget& locked = *scene().Objects<LockedTarget>()[0];
    // SlowTime is set on the lock, so the active board is what must keep time from slowing when
    // the key is taken.
    scene().platform().isActive = true;
    // Within the collect radius of the key at (3, 4), not touching it.
    scene().HoldBall(3, 3.18f);
    Frames(1);
    // The ball is 0.82 below the key: drawing comes first, and the flight to the lock starts only
    // in a later frame.
    EXPECT_TRUE(locked.key->shouldMoveTowardsBall);
    ASSERT_TRUE(scene().FramesUntil([&] { return locked.key->IsFlying(); }, 60));
    EXPECT_FALSE(scene().player().IsSlowTimeRunning());
}

TEST_F(KeyLockTest, ALockOnATrapHoleIsNoLevelTarget) {
    scene().Build("[" + Object("LockedTarget", 0, 10) + "]");
    LockedTarget& locked = *scene().Objects<LockedTarget>()[0];
    // Changed after the build, so IsLevelTarget has to read the hole's type when asked and cannot
    // rely on an answer kept from loading.
    locked.target->holeTrigger->holeType = HoleType::Trap;
    EXPECT_FALSE(locked.IsLevelTarget());
}

}  // namespace
}  // namespace vindle::test
