// Coins: a touch counts one coin at once and sends it flying to the counter, whose text changes
// as it lands; the collect radius draws it first; a death gives back the coins taken since the
// last checkpoint, and a coin the checkpoint banked is never counted again.

#include <gtest/gtest.h>

#include "core/core_game_controller.hpp"
#include "engine/scene/scene_object.hpp"
#include "items/coin.hpp"
#include "items/movement_behavior.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

using CoinTest = ItemsTest;

TEST_F(CoinTest, ATouchCountsAtOnceAndTheCounterShowsItWhenTheCoinLands) {
    scene().Build("[" + Object("Coin", 2, 3) + "," + Object("Coin", -2, 3) + "]");
    Coin& coin = *scene().Objects<Coin>()[0];
    EXPECT_EQ(scene().coins().coinText->text, "0/2");
    scene().HoldBall(2, 3);
    Frames(1);

    EXPECT_EQ(scene().coins().levelCoins, 1);
    EXPECT_EQ(scene().levels().LevelProgress.CoinsCollected, 1);
    EXPECT_TRUE(coin.IsCollected());
    EXPECT_FALSE(coin.coinCollider->IsEnabled());
    EXPECT_FALSE(coin.CanOverlap());
    EXPECT_EQ(scene().coins().coinText->text, "0/2") << "shown only when it lands";
    ASSERT_TRUE(coin.bezierMovement->IsMoving());

    // Staying on it counts nothing more; it flies to the counter and goes.
    ASSERT_TRUE(scene().FramesUntil([&] { return !coin.GetSceneObject().ActiveSelf(); }, 120));
    EXPECT_EQ(scene().coins().levelCoins, 1);
    EXPECT_EQ(scene().coins().coinText->text, "1/2");
    EXPECT_TRUE(scene().coins().IsFlashing());
    const eng::Vec3 landed = coin.GetTransform().Position();
    const eng::Vec3 counter = scene().coins().WorldPosition();
    EXPECT_NEAR(landed.x, counter.x, 0.5f);
    EXPECT_NEAR(landed.y, counter.y, 0.5f);
}

TEST_F(CoinTest, TheCollectRadiusDrawsItAndStopsItsMovement) {
    scene().Build("[" +
                  Object("Coin", 0, 5, "{}",
                         R"([{"Name": "Gameplay.LevelObjectBehaviors.MovementBehavior",
                              "Parameters": {"MovementSpeed": "1", "Distance": "3"}}])") +
                  "]");
    Coin& coin = *scene().Objects<Coin>()[0];
    auto* movement = coin.GetSceneObject().GetComponent<MovementBehavior>();
    ASSERT_NE(movement, nullptr);
    EXPECT_TRUE(movement->thisTween.IsActive());
    // Inside the collect radius, outside the coin's own trigger.
    scene().HoldBall(0, 4.2f);
    Frames(1);
    EXPECT_TRUE(coin.isMovingTowardsBall);
    EXPECT_FALSE(movement->thisTween.IsActive());
    ASSERT_TRUE(scene().FramesUntil([&] { return coin.IsCollected(); }, 60));
    EXPECT_EQ(scene().coins().levelCoins, 1);
}

TEST_F(CoinTest, TheBallDyingStopsTheFlightAndTheCountKeepsTheCoinUntilTheRollBack) {
    scene().Build("[" + Object("Coin", 1, 2) + "]");
    Coin& coin = *scene().Objects<Coin>()[0];
    scene().HoldBall(1, 2);
    Frames(3);
    ASSERT_TRUE(coin.bezierMovement->IsMoving());
    CoreGameController::FireEvent(CoreGameController::OnBallDestroyed);
    EXPECT_FALSE(coin.bezierMovement->IsMoving());
    const eng::Vec3 stopped = coin.GetTransform().Position();
    Frames(30);
    EXPECT_EQ(coin.GetTransform().Position(), stopped);
    EXPECT_TRUE(coin.GetSceneObject().ActiveSelf());
    EXPECT_EQ(scene().coins().levelCoins, 1);
    EXPECT_EQ(scene().coins().coinText->text, "0/1") << "it never landed";
    CoreGameController::FireEvent(CoreGameController::OnLevelFailed);
    EXPECT_EQ(scene().coins().levelCoins, 0);
    // The level's reset put it back.
    EXPECT_FALSE(coin.IsCollected());
    EXPECT_TRUE(coin.coinCollider->IsEnabled());
    EXPECT_EQ(coin.GetTransform().Position().x, 1);
    EXPECT_EQ(coin.GetTransform().Position().y, 2);
}

TEST_F(CoinTest, ACoinTakenBeforeACheckPointIsNeverCountedAgainAfterADeath) {
    // A coin below the checkpoint, one above it, and the checkpoint between.
    scene().Build("[" + Object("Coin", 0, 2) + "," + Object("CheckPoint", 0, 6) + "," +
                  Object("Coin", 3, 9) + "]");
    auto coins = scene().Objects<Coin>();
    scene().HoldBall(0, 2);
    Frames(1);
    scene().HoldBall(0, 6.75f);
    Frames(1);
    ASSERT_TRUE(scene().checkPoints().CheckPointExists());
    EXPECT_EQ(scene().coins().storedCoins, 1);
    scene().HoldBall(3, 9);
    Frames(1);
    EXPECT_EQ(scene().coins().levelCoins, 2);

    // Dying: the coin above comes back, the banked one stays taken.
    scene().player().OnLevelFailed(BallDeathSource::Obstacle);
    ASSERT_TRUE(scene().FramesUntil([&] { return scene().levels().LevelReady(); }, 300));
    EXPECT_EQ(scene().levels().LevelProgress.Deaths, 1);
    EXPECT_EQ(scene().coins().levelCoins, 1);
    EXPECT_FALSE(coins[0]->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(coins[1]->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(coins[1]->coinCollider->IsEnabled());

    // The ball climbs past where the first coin lay and takes the second again: two, not three.
    scene().HoldBall(0, 2);
    Frames(2);
    scene().HoldBall(3, 9);
    Frames(2);
    EXPECT_EQ(scene().coins().levelCoins, 2);
    EXPECT_EQ(scene().levels().LevelProgress.CoinsCollected, 2);

    // A new attempt of the level puts every coin back.
    CoreGameController::FireEvent(CoreGameController::OnLevelRestart);
    scene().levels().ResetLevel(false);
    for (Coin* coin : coins)
        EXPECT_TRUE(coin->GetSceneObject().ActiveSelf());
}

}  // namespace
}  // namespace vindle::test
