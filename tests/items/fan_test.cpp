// The fan: carrying the ball up its stream once per reset, bobbing at the top until the board
// is under the ball, handing the camera to the board and back, letting go when another override
// takes the ball or the level ends, and a speed of 0 that carries at once instead of never.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/core_game_controller.hpp"
#include "items/fan.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

class FanTest : public ItemsTest {
protected:
    /// A fan from (x, -6) up to (x, 0), just above the board's start.
    Fan& Column(float x = 0, std::string_view parameters = R"({"SecondObject": "0,6,0"})") {
        scene().Build("[" + Object("Fan", x, -6, parameters) + "]");
        return *scene().Objects<Fan>()[0];
    }
    eng::Vec3 BallAt() { return scene().ball().ballTransform->Position(); }
};

TEST_F(FanTest, TheStreamCarriesTheBallToItsEndThenBobsUntilTheBoardIsUnderIt) {
    Fan& fan = Column(1.5f);
    scene().StartPlay();
    // Thrown into the stream from the side: the board stays where it was.
    scene().HoldBall(1.5f, -5);
    Frames(1);
    ASSERT_EQ(scene().ball().CurrentOverride(), &fan);
    EXPECT_FALSE(fan.fanCollider->boxCollider->IsEnabled()) << "one ride per reset";
    EXPECT_EQ(scene().ball().CollisionFlags(), BallCollisionFlags::CanDieToObstacles);
    ASSERT_EQ(scene().camera().currentTarget->followTransform.Get(),
              scene().platform().platformTransform.Get())
        << "the camera follows the board while the ball rides";
    ASSERT_TRUE(scene().FramesUntil([&] { return fan.isBobbing; }, 200));
    EXPECT_NEAR(BallAt().y, 0, 0.1f);
    EXPECT_NEAR(BallAt().x, 1.5f, 1e-4f);
    float low = BallAt().y, high = low;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        low = std::min(low, BallAt().y);
        high = std::max(high, BallAt().y);
    }
    EXPECT_GT(high - low, 0.3f) << "it bobs";
    EXPECT_LT(high - low, 2.0f);
    EXPECT_EQ(scene().ball().CurrentOverride(), &fan);

    // The board comes up under the ball: the fan lets go and control comes back.
    eng::Transform& board = *scene().platform().platformTransform;
    board.SetPosition({0, BallAt().y - 0.35f, board.Position().z});
    ASSERT_TRUE(
        scene().FramesUntil([&] { return scene().ball().CurrentOverride() == nullptr; }, 10));
    EXPECT_TRUE(fan.IsFinished());
    EXPECT_TRUE(scene().player().CanControl());
    EXPECT_EQ(scene().camera().currentTarget, scene().ball().BallCameraTarget());

    // A second entry before the reset starts nothing; the reset arms it again.
    scene().HoldBall(1.5f, -5);
    Frames(2);
    EXPECT_EQ(scene().ball().CurrentOverride(), nullptr);
    scene().HoldBall(-4, -5);
    scene().levels().ResetLevel(false);
    Frames(1);
    EXPECT_TRUE(fan.fanCollider->boxCollider->IsEnabled());
    EXPECT_FALSE(fan.IsActive);
}

TEST_F(FanTest, AnEndBelowTheEntryBobsWhereTheBallCameIn) {
    Fan& fan = Column(0, R"({"FirstObject": "0,3,0", "SecondObject": "0,0,0"})");
    scene().HoldBall(0, -4);
    Frames(2);
    EXPECT_TRUE(fan.isBobbing);
    EXPECT_NEAR(BallAt().y, -4, 0.1f);
}

TEST_F(FanTest, ASpeedOfZeroOrLessCarriesTheBallToTheTopAtOnce) {
    for (const float speed : {0.0f, -3.0f}) {
        SCOPED_TRACE(speed);
        NewScene();
        auto data = std::make_shared<GlobalGameData>(*CoreGameController::GetGameData());
        data->fanData.fanSpeed = speed;
        CoreGameController::Instance()->SetGameData(data);
        Column();
        scene().HoldBall(0, -5);
        Frames(1);
        EXPECT_TRUE(std::isfinite(BallAt().y));
        EXPECT_NEAR(BallAt().y, 0, 1e-4f) << "at the top in one frame";
    }
}

TEST_F(FanTest, TheLevelsEndOrAHigherOverrideEndsTheRide) {
    {
        Fan& fan = Column();
        scene().HoldBall(0, -5);
        Frames(2);
        CoreGameController::FireEvent(CoreGameController::OnLevelComplete,
                                      scene().levels().CurrentLevel());
        EXPECT_TRUE(fan.IsFinished());
        Frames(2);
        EXPECT_EQ(scene().ball().CurrentOverride(), nullptr);
    }
    NewScene();
    {
        scene().Build("[" + Object("Fan", 0, 0, R"({"SecondObject": "0,6,0"})") + "," +
                      Object("Fan", 0, 40, R"({"SecondObject": "0,6,0"})") + "]");
        auto fans = scene().Objects<Fan>();
        scene().HoldBall(0, 1);
        Frames(1);
        ASSERT_EQ(scene().ball().CurrentOverride(), fans[0]);
        // An override of equal or higher priority pauses the fan, which finishes it.
        scene().ball().OverrideControl(*fans[1]);
        EXPECT_TRUE(fans[0]->IsFinished());
        EXPECT_EQ(scene().ball().CurrentOverride(), fans[1]);
        EXPECT_EQ(scene().ball().StackedOverrideCount(), 0) << "finished, not kept for later";
    }
}

}  // namespace
}  // namespace vindle::test
