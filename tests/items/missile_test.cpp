// The missile: the warning on the missile's lane at the edge it comes from, the launch after the
// warning time (next frame for a time of 0 or less), the flight along the lane, the explosion
// and death on touching the ball, the freeze on a death, the exhaust by speed, and one launch
// per reset.

#include <gtest/gtest.h>

#include <cmath>

#include "core/core_game_controller.hpp"
#include "core/vindle_consts.hpp"
#include "items/missile.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

// Plays a single missile through its life: the ball enters the zone at (0, 4), a warning shows,
// the missile launches from the edge of the view, and it flies until it hits the ball or a death
// stops it. Tests enter by holding the ball in the zone for one frame, then move it away so that
// the flight does not end early. Launch is read from StartMoving on the missile object, and the
// launch edge is worked out as CameraY plus or minus HalfView, since an orthographic size is half
// the height of the view.
class MissileTest : public ItemsTest {
protected:
    Missile& Place(std::string_view parameters) {
        scene().Build("[" + Object("Missile", 0, 4, parameters) + "]");
        return *scene().Objects<Missile>()[0];
    }
    float CameraY() { return scene().camera().cameraTransform->Position().y; }
    float HalfView() { return scene().camera().mainCam->OrthographicSize(); }
};

TEST_F(MissileTest, TheBallInTheZoneWarnsThenTheMissileComesDownItsLaneAndKills) {
    Missile& missile =
        Place(R"({"XPosition": "2", "MissileSpeed": "12", "WarningDuration": "0.5"})");
    MissileObject& flying = *missile.missileObject;
    // The flying part exists from the build on but stays inactive until it is needed.
    EXPECT_FALSE(flying.GetSceneObject().ActiveSelf());
    int hits = 0, deaths = 0;
    const eng::Subscription hit = CoreGameController::OnBallHitObstacle.Add([&](Ball&) { ++hits; });
    const eng::Subscription died = CoreGameController::OnBallDestroyed.Add([&] { ++deaths; });
    scene().HoldBall(0, 4);
    Frames(1);
    // The zone goes off on entry, so staying in it or coming back cannot start a second sequence.
    EXPECT_FALSE(missile.triggerCollider->IsEnabled());
    EXPECT_TRUE(missile.missileWarning->warningCanvas->ActiveSelf());
    const eng::RectTransform& frame = *missile.missileWarning->warningTransform;
    // An anchor of (0.5, 1) is the middle of the top edge, so the position checked next is an
    // offset from there.
    EXPECT_EQ(frame.AnchorMin(), (eng::Vec2{0.5f, 1}));
    EXPECT_GT(frame.AnchoredPosition().x, 0) << "on the lane, right of the middle";
    EXPECT_EQ(scene().played().CountOf("rocketWarning"), 1);
    // Out of the missile's way until it flies.
    scene().HoldBall(-3, -20);
    // A warning of 0.5 s takes 25 frames; the limit of 60 only bounds a failure.
    ASSERT_TRUE(scene().FramesUntil([&] { return flying.StartMoving; }, 60));
    EXPECT_EQ(scene().played().CountOf("rocketFly"), 1);
    EXPECT_NEAR(flying.GetTransform().Position().x, 2, 1e-5f);
    // A step at speed 12 is 0.24, so the tolerance of 0.3 allows for the missile having already
    // moved once when the launch is noticed.
    EXPECT_NEAR(flying.GetTransform().Position().y, CameraY() + HalfView(), 0.3f);
    const float y0 = flying.GetTransform().Position().y;
    Frames(5);
    // Five steps of 0.24 make 1.2 units downwards, hence the old height minus the new one.
    EXPECT_NEAR(y0 - flying.GetTransform().Position().y, 5 * (12 * 0.02f), 1e-3f);
    // The warning does not have to vanish at the launch itself; it may stay up to 30 frames into
    // the flight.
    ASSERT_TRUE(scene().FramesUntil(
        [&] { return !missile.missileWarning->warningCanvas->ActiveSelf(); }, 30));

    // Into the ball's lane: it explodes and the attempt ends, whatever the ball's flags.
    scene().HoldBall(2, flying.GetTransform().Position().y - 1);
    scene().ball().SetCollisionFlags(BallCollisionFlags::None);
    // The missile starts one unit above the ball and closes 0.24 a frame, so contact comes within
    // a few frames.
    ASSERT_TRUE(scene().FramesUntil([&] { return deaths > 0; }, 30));
    EXPECT_EQ(hits, 1);
    // Deaths by missile are recorded under the general obstacle source, unlike those by laser,
    // which have their own.
    EXPECT_EQ(scene().player().LastDeathSource(), BallDeathSource::Obstacle);
    EXPECT_FALSE(flying.StartMoving);
    EXPECT_FALSE(flying.GetSceneObject().ActiveSelf()) << "hidden at its edge again";
}

// The entry frame is played before counting starts, so a count of 1 means the launch comes in the
// frame after it, not in the same one. For 0.5 s the count is 0.5 / 0.02 = 25.
TEST_F(MissileTest, TheWarningLastsItsTimeAndNoTimeOrANegativeOneLaunchesNextFrame) {
    struct Case {
        const char* duration;
        int frames;  // from the entry until it flies
    };
    for (const Case c : {Case{"0", 1}, Case{"-2", 1}, Case{"0.5", 25}}) {
        SCOPED_TRACE(c.duration);
        NewScene();
        Missile& missile = Place(std::string(R"({"MissileSpeed": "8", "WarningDuration": ")") +
                                 c.duration + R"("})");
        scene().HoldBall(0, 4);
        Frames(1);
        // Far below and to the side, so that the missile meets nothing while the frames are
        // counted.
        scene().HoldBall(-4, -30);
        int frames = 0;
        // The limit ends the loop if the missile never launches, and the comparison below then
        // fails with 200.
        while (!missile.missileObject->StartMoving && frames < 200) {
            Frames(1);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(MissileTest, FromTheBottomItRisesAndWarnsAtTheBottomEdge) {
    Missile& missile = Place(R"({"MissileSpeed": "9", "MissileDirection": "BottomToTop"})");
    MissileObject& flying = *missile.missileObject;
    scene().HoldBall(0, 4);
    Frames(1);
    // The middle of the bottom edge; the offset of 150 is positive because it has to lead up into
    // the view.
    EXPECT_EQ(missile.missileWarning->warningTransform->AnchorMin(), (eng::Vec2{0.5f, 0}));
    EXPECT_EQ(missile.missileWarning->warningTransform->AnchoredPosition().y, 150);
    scene().HoldBall(-4, 40);
    // No WarningDuration is given here, and the launch is still expected within a few frames.
    ASSERT_TRUE(scene().FramesUntil([&] { return flying.StartMoving; }, 5));
    EXPECT_NEAR(flying.GetTransform().Position().y, CameraY() - HalfView(), 0.3f);
    // The object itself is turned so that its up axis is the direction of flight.
    EXPECT_NEAR(flying.GetTransform().Up().y, 1, 1e-5f);
    EXPECT_LT(flying.missileParticles->LocalPosition().z, 0);
    const float y0 = flying.GetTransform().Position().y;
    Frames(10);
    // Ten steps at speed 9 cover 10 * 9 * 0.02 = 1.8 units, comfortably more than the 1 asked for.
    EXPECT_GT(flying.GetTransform().Position().y, y0 + 1);
}

TEST_F(MissileTest, ADeathFreezesItAndTheResetArmsItAgain) {
    Missile& missile = Place(R"({"MissileSpeed": "8"})");
    scene().HoldBall(0, 4);
    Frames(1);
    scene().HoldBall(-4, -30);
    Frames(3);
    ASSERT_TRUE(missile.missileObject->StartMoving);
    // Fired directly, without the missile touching the ball, so the freeze must come from
    // listening to the event and not from the missile's own hit.
    CoreGameController::FireEvent(CoreGameController::OnBallDestroyed);
    const float y = missile.missileObject->GetTransform().Position().y;
    Frames(3);
    // Compared exactly: a frozen missile must not drift even by a rounding error.
    EXPECT_EQ(missile.missileObject->GetTransform().Position().y, y);
    // A second entry before the reset starts nothing.
    scene().HoldBall(0, 4);
    Frames(2);
    // Both are checked because a second sequence could be waiting in its warning before anything
    // moves.
    EXPECT_FALSE(missile.missileObject->StartMoving);
    EXPECT_FALSE(missile.missileCoroutine.IsRunning());
    scene().levels().ResetLevel(true);
    // Read before another frame runs, since the ball was last held in the zone and could set it
    // off again.
    EXPECT_TRUE(missile.triggerCollider->IsEnabled());
    EXPECT_FALSE(missile.missileObject->GetSceneObject().ActiveSelf());
}

// The boundary is exclusive: a speed of exactly 10 keeps the long exhaust and 10.5 gets the short
// one. No frame is played, so the lifetimes must already be set when the level is built.
TEST_F(MissileTest, ItsExhaustIsShortAboveASpeedOfTen) {
    struct Case {
        const char* speed;
        float fire, smokeMin, smokeMax;
    };
    for (const Case c : {Case{"10", 0.3f, 0.25f, 0.5f}, Case{"10.5", 0.175f, 0.15f, 0.3f}}) {
        SCOPED_TRACE(c.speed);
        Missile& missile = Place(std::string(R"({"MissileSpeed": ")") + c.speed + R"("})");
        EXPECT_FLOAT_EQ(missile.yellowFireParticles->main.startLifetime.max, c.fire);
        EXPECT_FLOAT_EQ(missile.redFireParticles->main.startLifetime.max, c.fire);
        EXPECT_FLOAT_EQ(missile.smokeParticles->main.startLifetime.min, c.smokeMin);
        EXPECT_FLOAT_EQ(missile.smokeParticles->main.startLifetime.max, c.smokeMax);
    }
}

}  // namespace
}  // namespace vindle::test
