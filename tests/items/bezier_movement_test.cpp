// The fly-to movement: a curve through a control point drawn beside and behind the object, the
// object swelling near that point, an end raised once the time has run (never snapped), the
// interface twin shrinking and switching its object off, and a silent stop.

#include <gtest/gtest.h>

#include <vector>

#include "core/bezier_curve.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "items/bezier_movement.hpp"
#include "tests/core/hub_fixture.hpp"

namespace vindle::test {
namespace {

// Each test flies a plain scene object by hand-run frames of 0.02 s and reads back its position,
// scale and the number of ends raised. The fixture's flyer is launched through Activate, which
// works out the control point itself, while the interface twin is a second component whose routine
// is started directly. Both kinds of flight report into the same counter, so a test checks a
// silent stop and a single end alike.
constexpr float kStep = 0.02f;

class BezierMovementTest : public HubTest {
protected:
    BezierMovementTest() {
        eng::Random::InitState(7);
        object = &eng::CreateObject("Flyer");
        flight = &object->AddComponent<BezierMovement>();
        finished = flight->OnMoveFinished.Add([this] { ++ends; });
        Engine().RunFrames(1, kStep);
    }

    eng::SceneObject* object = nullptr;
    BezierMovement* flight = nullptr;
    int ends = 0;
    // Held as a member so that the handler stays subscribed for the whole test.
    eng::Subscription finished;
};

TEST_F(BezierMovementTest, AFlightFollowsItsCurveSwellsNearTheControlPointAndEndsUnsnapped) {
    flight->duration = 0.5f;
    flight->maxScale = {2, 2, 2};
    flight->controlPointOffset_x = {4};
    flight->controlPointOffset_y = {1};
    eng::Transform& t = object->GetTransform();
    t.SetPosition({1, 1, 0});
    flight->Activate(t, {0, 10, 0}, false);
    // The start (1, 1) plus the offsets 4 and 1 gives (5, 2); with one entry in each offset list
    // the draw has a single outcome.
    EXPECT_EQ(flight->controlPoint, eng::Vec3(5, 2, -25));

    float largest = 0;
    int frames = 0;
    // The bound of 100 frames keeps a flight that never ends from hanging the test.
    while (flight->IsMoving() && frames < 100) {
        Engine().RunFrames(1, kStep);
        ++frames;
        largest = std::max(largest, t.LocalScale().x);
        EXPECT_GE(t.LocalScale().x, 1.0f);
        EXPECT_LE(t.LocalScale().x, 2.0f);
    }
    EXPECT_EQ(ends, 1);
    // The first step comes with Activate, then one a frame: 25 steps of 0.02 s, the last at
    // t = 24/25, short of the end, and the end in the frame after.
    EXPECT_EQ(frames, 25);
    const eng::Vec3 last = BezierCurve::CalculateBezierPoint(24.0f / 25.0f, {1, 1, 0}, {0, 10, 0},
                                                             flight->controlPoint);
    EXPECT_NEAR(t.Position().x, last.x, 1e-4f);
    EXPECT_NEAR(t.Position().y, last.y, 1e-4f);
    EXPECT_GT(largest, 1.0f);
}

TEST_F(BezierMovementTest, AZeroDurationEndsAtTheFirstStepWithoutMoving) {
    for (const float duration : {0.0f, -1.0f}) {
        SCOPED_TRACE(duration);
        // Both durations run on the same object, so the count starts afresh for each.
        ends = 0;
        flight->duration = duration;
        object->GetTransform().SetPosition({3, 4, 0});
        flight->Activate(object->GetTransform(), {0, 10, 0}, false);
        // The second frame would show an end raised twice.
        Engine().RunFrames(2, kStep);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(object->GetTransform().Position(), eng::Vec3(3, 4, 0));
        EXPECT_FALSE(flight->IsMoving());
    }
}

TEST_F(BezierMovementTest, AStopIsSilentAndANewFlightReplacesTheRunningOne) {
    flight->duration = 1;
    flight->Activate(object->GetTransform(), {0, 10, 0}, false);
    Engine().RunFrames(5, kStep);
    flight->Activate(object->GetTransform(), {0, -10, 0}, false);
    Engine().RunFrames(5, kStep);
    flight->StopMovement();
    const eng::Vec3 at = object->GetTransform().Position();
    // 60 frames are 1.2 s, longer than the whole flight of 1 s, so a routine that outlived the
    // stop, or the replaced first flight, would have moved the object or raised its end by now.
    Engine().RunFrames(60, kStep);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(object->GetTransform().Position(), at);
}

TEST_F(BezierMovementTest, AnInterfaceFlightShrinksToItsTargetAndSwitchesItselfOff) {
    eng::SceneObject& canvas = eng::CreateObject("Canvas");
    eng::SceneObject& star = eng::CreateObject("Star", &canvas.GetTransform());
    auto& ui = star.AddComponent<BezierMovement>();
    const eng::Subscription landed = ui.OnMoveFinished.Add([this] { ++ends; });
    Engine().RunFrames(1, kStep);
    ui.rectTransform = &star.GetTransform();
    ui.minScale = {0.2f, 0.2f, 1};
    ui.duration = 0.2f;
    ui.targetPosition = {100, 50, 0};
    // Set by hand, as Activate is not called here to work it out.
    ui.controlPoint = {0, 80, 0};
    star.GetTransform().SetLocalPosition({0, 0, 3});
    ui.StartRoutine(ui.RectBezierMovementSequence());
    // At most 0.4 s, twice the flight's duration; the loop leaves early once the object is off.
    for (int i = 0; i < 20 && star.ActiveSelf(); ++i)
        Engine().RunFrames(1, kStep);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(star.ActiveSelf());
    // Well above the 0.2 of minScale, as the scale is not asked to arrive exactly.
    EXPECT_LT(star.GetTransform().LocalScale().x, 0.5f);
    EXPECT_EQ(star.GetTransform().LocalPosition().z, 3) << "only the anchored x and y move";
}

}  // namespace
}  // namespace vindle::test
