// The slingshot: catching the ball, the board parked at x 0 below it, the pull clamped between
// the tuning's forces, a weak pull that springs back, drags ignored while paused, the dotted
// line fading as its curve says and lying on the flight the launch then takes, re-arming once
// the ball has left the bounds, and a catch called off before it ends that leaves no drag
// listener behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/screen.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/scene/world.hpp"
#include "items/slingshot.hpp"
#include "menus/pause.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

const eng::Vec2 kMiddle{540, 960};

class SlingshotTest : public ItemsTest {
protected:
    Slingshot& Place(float x = 1.5f, float y = -2) {
        scene().Build("[" + Object("Slingshot", x, y) + "]");
        Slingshot& slingshot = *scene().Objects<Slingshot>()[0];
        scene().StartPlay();
        scene().HoldBall(x, y);
        Frames(1);
        return slingshot;
    }
    /// Screen pixels per world unit of the play camera.
    float PixelsPerUnit() {
        return static_cast<float>(eng::Screen::Height()) /
               (2 * scene().camera().mainCam->OrthographicSize());
    }
    /// Frames until the catch has ended, drags are heard and the camera has stopped rising
    /// (screen points are read as world points through it).
    void Caught(Slingshot& slingshot) {
        ASSERT_TRUE(scene().FramesUntil([&] { return slingshot.isDragging; }, 60));
        Frames(25);
    }
    int Next() { return scene().touches().Frame() + 1; }
    /// A drag from the middle of the screen by (dx, dy) pixels over 10 frames, held 3 frames,
    /// then let go.
    void Drag(float dx, float dy) {
        const int at = Next();
        scene().touches().Add(at, eng::InputEvent::FingerDown(0, kMiddle));
        for (int i = 1; i <= 10; ++i)
            scene().touches().Add(
                at + i, eng::InputEvent::FingerMove(0, kMiddle + eng::Vec2{dx, dy} * (i / 10.0f)));
        scene().touches().Add(at + 14, eng::InputEvent::FingerUp(0, kMiddle + eng::Vec2{dx, dy}));
    }
    eng::Vec3 BallAt() { return scene().ball().ballTransform->Position(); }
};

TEST_F(SlingshotTest, ItCatchesTheBallParksTheBoardAtTheMiddleAndFiresOnARelease) {
    Slingshot& slingshot = Place();
    ASSERT_EQ(scene().ball().CurrentOverride(), &slingshot);
    EXPECT_FALSE(scene().player().CanControl());
    EXPECT_FALSE(slingshot.slingshotCollider->IsEnabled());
    EXPECT_TRUE(scene().camera().IsManuallyControlled());
    Caught(slingshot);
    EXPECT_NEAR(BallAt().x, 1.5f, 1e-4f);
    EXPECT_NEAR(BallAt().y, -2, 1e-4f);
    const eng::Vec3 board = scene().platform().platformTransform->Position();
    EXPECT_NEAR(board.x, 0, 1e-4f) << "always at the middle";
    EXPECT_NEAR(board.y, -2 - slingshot.platformOffset, 1e-4f);

    Drag(0, -700);
    Frames(12);
    EXPECT_TRUE(slingshot.dragStarted);
    EXPECT_EQ(scene().played().CountOf("slingshotPull"), 1);
    EXPECT_LT(BallAt().y, -2.5f) << "on the pulled band";
    EXPECT_TRUE(slingshot.trajectoryVisualizer->nodeTransform->ActiveSelf());
    Frames(3);
    EXPECT_TRUE(slingshot.IsFinished());
    EXPECT_FALSE(slingshot.trajectoryVisualizer->nodeTransform->ActiveSelf());
    EXPECT_EQ(scene().played().CountOf("slingshotRelease"), 1);
    Frames(1);
    EXPECT_EQ(scene().ball().CurrentOverride(), nullptr);
    EXPECT_TRUE(scene().player().CanControl());
    EXPECT_FALSE(scene().camera().IsManuallyControlled());
    EXPECT_GT(scene().ball().ballRigidbody->Velocity().y, 5) << "thrown up, away from the pull";
    // Out of the bounds, it arms again.
    ASSERT_TRUE(scene().FramesUntil([&] { return slingshot.slingshotCollider->IsEnabled(); }, 150));
    EXPECT_FALSE(slingshot.IsFinished());
}

TEST_F(SlingshotTest, ThePullIsClampedAndAWeakOneSpringsBackWithoutFiring) {
    struct Case {
        float pixels;  // world units pulled down
        bool fires;
        float force;  // 0: the minimum, -1: the maximum, else this
    };
    // The tuning's forces are 6 to 16; the template's threshold is 7. A pull of u units gives
    // a force of 2u.
    for (const Case c :
         {Case{0.5f, false, 0}, Case{3.3f, false, 6.6f}, Case{4, true, 8}, Case{30, true, -1}}) {
        SCOPED_TRACE(c.pixels);
        NewScene();
        Slingshot& slingshot = Place();
        Caught(slingshot);
        Drag(0, -c.pixels * PixelsPerUnit());
        Frames(16);
        const float want = c.force == 0  ? slingshot.minForce
                           : c.force < 0 ? slingshot.maxForce
                                         : c.force;
        EXPECT_NEAR(slingshot._forceApplied, want, 0.05f);
        EXPECT_EQ(scene().played().CountOf("slingshotRelease"), c.fires ? 1 : 0);
        if (!c.fires) {
            Frames(40);
            EXPECT_EQ(scene().ball().CurrentOverride(), &slingshot);
            EXPECT_NEAR(BallAt().y, -2, 1e-3f) << "back at the centre with the band";
        }
    }
}

TEST_F(SlingshotTest, ADragBegunWhileTheGameIsPausedIsIgnored) {
    Pause& pause = eng::CreateObject("Pause").AddComponent<Pause>();
    Slingshot& slingshot = Place();
    Caught(slingshot);
    pause.isPaused = true;
    Drag(0, -300);
    Frames(16);
    EXPECT_FALSE(slingshot.dragStarted);
    EXPECT_FALSE(slingshot.IsFinished());
    EXPECT_EQ(scene().played().CountOf("slingshotPull"), 0);
}

TEST_F(SlingshotTest, TheDotsLieOnTheFlightTheBallThenTakes) {
    // Pulls off the vertical, so the ball falls past the
    // slingshot; the dots are compared until the stage's side walls.
    for (const eng::Vec2 pull :
         {eng::Vec2{0.8f, -3.7f}, eng::Vec2{2, -3}, eng::Vec2{-2.4f, -2.9f}}) {
        SCOPED_TRACE(testing::Message() << pull.x << "," << pull.y);
        NewScene();
        Slingshot& slingshot = Place(0, 2);
        Caught(slingshot);
        // The parked board out of the way, so the flight is free.
        scene().platform().platformTransform->SetPosition({0, -60, 0});
        Drag(pull.x * PixelsPerUnit(), pull.y * PixelsPerUnit());
        Frames(14);  // held still at the end of the pull
        const std::vector<eng::Vec3> dots = slingshot.trajectoryVisualizer->Points();
        ASSERT_GT(dots.size(), 4u);
        std::vector<eng::Vec2> flight;
        for (int i = 0; i < 150; ++i) {
            Frames(1);
            flight.push_back(BallAt().xy());
        }
        // Each dot close to the path the ball flew (a free flight: nothing is in its way; the
        // ball's slight drag keeps it a little inside the drawn arc).
        for (std::size_t i = 2; i < dots.size() && std::fabs(dots[i].x) < 4.5f; ++i) {
            float nearest = 1e9f;
            for (std::size_t k = 1; k < flight.size(); ++k) {
                const eng::Vec2 a = flight[k - 1], b = flight[k];
                const eng::Vec2 ab = b - a;
                const float t =
                    std::clamp(eng::Dot(dots[i].xy() - a, ab) / std::max(ab.SqrMagnitude(), 1e-9f),
                               0.0f, 1.0f);
                nearest = std::min(nearest, eng::Distance(a + ab * t, dots[i].xy()));
            }
            EXPECT_LT(nearest, 0.3f) << "dot " << i;
        }
    }
}

TEST_F(SlingshotTest, TheDotsFadeAlongTheCurveAndTwoPointsOrFewerShowNone) {
    Slingshot& slingshot = Place();
    const SlingshotTrajectoryVisualizer& dots = *slingshot.trajectoryVisualizer;
    const auto& alphas = dots.AlphaList();
    ASSERT_EQ(static_cast<int>(alphas.size()), slingshot.trajectoryPoints);
    for (std::size_t i = 0; i < alphas.size(); ++i)
        EXPECT_FLOAT_EQ(alphas[i], slingshot.alphaReductionCurve.Evaluate(
                                       static_cast<float>(i) / slingshot.trajectoryPoints));
    Caught(slingshot);
    Drag(0, -300);
    Frames(12);
    int shown = 0;
    for (const auto& node : dots.Nodes()) {
        if (!node->GetSceneObject().ActiveSelf())
            continue;
        ++shown;
        const std::size_t i = static_cast<std::size_t>(&node - dots.Nodes().data());
        EXPECT_FLOAT_EQ(node->spriteRenderer->color.a, alphas[i]);
    }
    EXPECT_EQ(shown, slingshot.trajectoryPoints - 2) << "the first two points are never drawn";

    for (const int points : {0, 1, 2}) {
        SCOPED_TRACE(points);
        SlingshotTrajectoryVisualizer& fresh =
            eng::CreateObject("Dots").AddComponent<SlingshotTrajectoryVisualizer>();
        fresh.nodeTransform = &fresh.GetSceneObject();
        fresh.nodePrefab = [](eng::Transform& holder) -> TrajectoryNode& {
            return eng::CreateObject("Dot", &holder).AddComponent<TrajectoryNode>();
        };
        fresh.Initialize(points, 0.5f, slingshot.widthReductionCurve,
                         slingshot.alphaReductionCurve);
        fresh.DrawTrajectory(1, 1, {0, -9.81f}, {0, 1, 0}, {}, 40, Slingshot::INITIAL_STEP_TIME);
        for (const auto& node : fresh.Nodes())
            EXPECT_FALSE(node->GetSceneObject().ActiveSelf());
    }
}

TEST_F(SlingshotTest, ACatchCalledOffBeforeItEndsLeavesNoDragListener) {
    Slingshot& slingshot = Place();
    Frames(2);
    ASSERT_FALSE(slingshot.isDragging) << "still easing the ball in";
    // A quit or a restart: the player is reset and every override stopped.
    scene().ball().StopAllOverrides();
    scene().HoldBall(-4, -6);
    Frames(40);
    EXPECT_FALSE(slingshot.isDragging);
    Drag(0, -300);
    Frames(16);
    EXPECT_FALSE(slingshot.dragStarted);
    EXPECT_EQ(scene().played().CountOf("slingshotPull"), 0);
    EXPECT_NEAR(BallAt().x, -4, 1e-4f) << "nothing moves the ball";
}

}  // namespace
}  // namespace vindle::test
