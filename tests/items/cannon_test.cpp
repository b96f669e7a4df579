// The cannon: the sweep between its angles in eased steps (whatever the sign of the start
// angle, a step that does not divide the range, equal ends that never sweep, steps of no time),
// the catch, the tap that fires only once the enter clip has played, the straight flight along
// the barrel, the camera that follows only a shot aimed at something, a reset during the charge
// that leaves nothing running, and a shot into nothing that ends as a fall.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/core_game_controller.hpp"
#include "core/vindle_consts.hpp"
#include "engine/scene/world.hpp"
#include "items/cannon.hpp"
#include "menus/pause.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

class CannonTest : public ItemsTest {
protected:
    Cannon& Place(std::string parameters, std::string extra = "") {
        scene().Build("[" + Object("Cannon", 0, -3, parameters) + extra + "]");
        return *scene().Objects<Cannon>()[0];
    }
    /// The barrel's angle from up, signed, in degrees.
    float Angle(const Cannon& cannon) {
        return eng::DeltaAngle(0, cannon.cannonTransform->EulerAngles().z);
    }
    void Tap() {
        const int at = scene().touches().Frame() + 1;
        scene().touches().Add(at, eng::InputEvent::FingerDown(1, {810, 960}));
        scene().touches().Add(at + 1, eng::InputEvent::FingerUp(1));
    }
    eng::Vec3 BallAt() { return scene().ball().ballTransform->Position(); }
};

TEST_F(CannonTest, TheBarrelSweepsItsRangeInSteps) {
    struct Case {
        const char* parameters;
        float low, high;  // of the angle over the sweep
    };
    const Case cases[] = {
        // A negative start reads back as 315: the first turn must still end.
        {R"({"InitialZRotation": "-45", "FinalZRotation": "45", "RotationDuration": "0.2"})", -45,
         45},
        // Three steps of 40 over a range of 90 go 30 past the far end.
        {R"({"InitialZRotation": "0", "FinalZRotation": "90", "RotationStep": "40",
             "RotationDuration": "0.1", "EasingType": "Linear"})",
         0, 120},
        // Steps of no time end every frame instead of breaking the barrel.
        {R"({"InitialZRotation": "-30", "FinalZRotation": "30", "RotationStep": "10"})", -30, 30},
        // Equal ends: it stays there.
        {R"({"InitialZRotation": "20", "FinalZRotation": "20", "RotationDuration": "0.2"})", 20,
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        NewScene();
        Cannon& cannon = Place(c.parameters);
        Frames(30);  // the first turn
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 300; ++i) {
            Frames(1);
            const float a = Angle(cannon);
            ASSERT_TRUE(std::isfinite(a));
            low = std::min(low, a);
            high = std::max(high, a);
        }
        EXPECT_NEAR(low, c.low, 0.5f);
        EXPECT_NEAR(high, c.high, 0.5f);
        EXPECT_EQ(cannon.IsSweeping(), c.low != c.high);
    }
}

TEST_F(CannonTest, ACaughtBallIsFiredOnATapOnceTheEnterClipHasPlayed) {
    Cannon& cannon = Place(R"({"InitialZRotation": "0", "FinalZRotation": "0", "LaunchSpeed": "10",
                               "PlatformOffset": "3", "PlatformMoveDuration": "0.2"})");
    scene().StartPlay();
    scene().HoldBall(0, -3);
    Frames(1);
    ASSERT_EQ(scene().ball().CurrentOverride(), &cannon);
    EXPECT_FALSE(scene().player().CanControl());
    EXPECT_FALSE(scene().ball().ballCollider->IsEnabled());
    EXPECT_EQ(scene().played().CountOf("cannonEnter"), 1);
    // A tap during the enter clip does nothing.
    Tap();
    Frames(3);
    EXPECT_FALSE(cannon.IsListeningForFire());
    EXPECT_FALSE(cannon.BallLaunched);
    ASSERT_TRUE(scene().FramesUntil([&] { return cannon.IsListeningForFire(); }, 60));
    const eng::Vec3 muzzle = cannon.ballPositionTransform->Position();
    EXPECT_NEAR(BallAt().x, muzzle.x, 1e-4f);
    EXPECT_NEAR(BallAt().y, muzzle.y, 1e-4f);
    EXPECT_NEAR(scene().platform().platformTransform->Position().x, 0, 1e-4f);
    Tap();
    ASSERT_TRUE(scene().FramesUntil([&] { return cannon.BallLaunched; }, 60));
    EXPECT_EQ(scene().played().CountOf("cannonShoot"), 1);
    EXPECT_TRUE(scene().ball().ballCollider->IsEnabled());
    const float y0 = BallAt().y;
    Frames(5);
    EXPECT_NEAR(BallAt().y - y0, 5 * 10 * ItemsScene::kStep, 1e-3f) << "straight up at its speed";
    EXPECT_NEAR(BallAt().x, muzzle.x, 1e-4f);
}

TEST_F(CannonTest, TheCameraFollowsTheShotOnlyWhenItIsAimedAtSomething) {
    for (const bool aimed : {true, false}) {
        SCOPED_TRACE(aimed);
        NewScene();
        Cannon& cannon =
            Place(R"({"InitialZRotation": "0", "FinalZRotation": "0", "LaunchSpeed": "10"})",
                  aimed ? "," + Object("Coin", 0, 8) : "," + Object("Coin", 4, 8));
        scene().HoldBall(0, -3);
        ASSERT_TRUE(scene().FramesUntil([&] { return cannon.IsListeningForFire(); }, 60));
        Tap();
        ASSERT_TRUE(scene().FramesUntil([&] { return cannon.BallLaunched; }, 60));
        EXPECT_EQ(cannon.hitALevelObject, aimed);
        EXPECT_EQ(scene().camera().currentTarget->shouldFollow, aimed);
    }
}

TEST_F(CannonTest, AResetDuringTheChargeLeavesNothingThatMovesTheNextBall) {
    Cannon& cannon =
        Place(R"({"InitialZRotation": "0", "FinalZRotation": "0", "LaunchSpeed": "10"})");
    scene().HoldBall(0, -3);
    ASSERT_TRUE(scene().FramesUntil([&] { return cannon.IsListeningForFire(); }, 60));
    Tap();
    Frames(3);
    ASSERT_TRUE(cannon.cannonAnim->IsPlaying("CannonCharge"));
    // A death: every override stopped, the level's objects reset, a new ball elsewhere.
    scene().ball().StopAllOverrides();
    scene().levels().ResetLevel(true);
    scene().HoldBall(3, 6);
    Frames(60);
    EXPECT_NEAR(BallAt().x, 3, 1e-4f);
    EXPECT_NEAR(BallAt().y, 6, 1e-4f);
    EXPECT_FALSE(cannon.BallLaunched);
    EXPECT_FALSE(cannon.IsListeningForFire());
    EXPECT_EQ(scene().played().CountOf("cannonShoot"), 0);
}

TEST_F(CannonTest, ATapWhileThePauseIsUpDoesNotFire) {
    Pause& pause = eng::CreateObject("Pause").AddComponent<Pause>();
    Cannon& cannon =
        Place(R"({"InitialZRotation": "0", "FinalZRotation": "0", "LaunchSpeed": "10"})");
    scene().HoldBall(0, -3);
    ASSERT_TRUE(scene().FramesUntil([&] { return cannon.IsListeningForFire(); }, 60));
    pause.isPaused = true;
    Tap();
    Frames(20);
    EXPECT_FALSE(cannon.BallLaunched);
    EXPECT_TRUE(cannon.IsListeningForFire());
}

TEST_F(CannonTest, AShotIntoNothingEndsAsAFallOnceTheBallIsOutOfView) {
    Cannon& cannon =
        Place(R"({"InitialZRotation": "60", "FinalZRotation": "60", "LaunchSpeed": "20"})");
    scene().HoldBall(0, -3);
    ASSERT_TRUE(scene().FramesUntil([&] { return cannon.IsListeningForFire(); }, 60));
    int deaths = 0;
    const eng::Subscription died = CoreGameController::OnBallDestroyed.Add([&] { ++deaths; });
    Tap();
    ASSERT_TRUE(scene().FramesUntil([&] { return deaths > 0; }, 300));
    EXPECT_EQ(scene().player().LastDeathSource(), BallDeathSource::Fall);
    EXPECT_FALSE(cannon.BallLaunched);
}

}  // namespace
}  // namespace vindle::test
