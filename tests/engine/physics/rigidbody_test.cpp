/*
 * Checks how Rigidbody2D moves: frozen axes, forces, kinematic moves, the link between body and
 * transform, and fixed joints that weld bodies together. Most cases set up a small scene, advance
 * it in steps of 0.02 s and compare the body with values worked out by hand. A group of free
 * functions builds and drives a welded three-body board: MakeBoard leaves it frozen, MoveBegin
 * frees it, PushRight acts for one step at a time and MoveEnd freezes it again. The last test runs
 * that board twice, each time in an engine of its own, and compares the final poses bit for bit.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/fixed_joint_2d.hpp"
#include "engine/physics/physics_2d.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace eng::test {
namespace {

using C = RigidbodyConstraints2D;

struct FreezeCase {
    const char* name;
    RigidbodyConstraints2D constraints;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const FreezeCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the physics fixture to the parameter interface, so each constraint set gets a fresh engine
// and world.
class FrozenAxes : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

// Pushed, twisted and pulled by gravity every step, a frozen coordinate must not creep.
TEST_P(FrozenAxes, DoNotDriftOverTenThousandSteps) {
    const RigidbodyConstraints2D frozen = GetParam().constraints;
    SceneObject& o = Object("body", {2, 3});
    o.GetTransform().SetEulerAngles({0, 0, 20});
    auto& rb = Body(o, RigidbodyType2D::Dynamic);
    Box(o, {1.0f, 0.4f});
    rb.SetConstraints(frozen);
    // The start is read back from the body, so rounding made while placing it does not count as
    // drift.
    const Vec2 start = rb.Position();
    const float startAngle = rb.Rotation();

    // Drift is the largest departure seen at any step, so an error that later cancels out is still
    // caught. Travel and turn serve the free axes, which have to move.
    float driftX = 0, driftY = 0, driftAngle = 0, travelX = 0, travelY = 0, turn = 0;
    for (int i = 0; i < 10000; ++i) {
        rb.AddForce({3.0f, 12.0f});
        // The push is off centre and so also twists: 0.5 * 4 = 2 units of torque on top of
        // AddTorque, which changes sign every 300 steps.
        rb.AddForceAtPosition({0, 4.0f}, rb.Position() + Vec2{0.5f, 0.1f});
        rb.AddTorque(i % 600 < 300 ? 0.5f : -0.5f);
        Step();
        const Vec2 p = rb.Position();
        const Vec3 t = o.GetTransform().Position();
        // Body and transform are both measured, because a pose could hold in one and creep in the
        // other.
        driftX = std::max({driftX, std::fabs(p.x - start.x), std::fabs(t.x - start.x)});
        driftY = std::max({driftY, std::fabs(p.y - start.y), std::fabs(t.y - start.y)});
        driftAngle = std::max(driftAngle, std::fabs(rb.Rotation() - startAngle));
        travelX = std::max(travelX, std::fabs(p.x - start.x));
        travelY = std::max(travelY, std::fabs(p.y - start.y));
        turn = std::max(turn, std::fabs(rb.Rotation() - startAngle));
    }
    // A frozen coordinate must hold, and a free one must really move. Without the second half, a
    // body that never moved would pass every case.
    if (HasAny(frozen, C::FreezePositionX))
        EXPECT_LT(driftX, 1e-5f);
    else
        EXPECT_GT(travelX, 1.0f);
    if (HasAny(frozen, C::FreezePositionY))
        EXPECT_LT(driftY, 1e-5f);
    else
        EXPECT_GT(travelY, 1.0f);
    // The angle must match exactly, while a position is allowed a drift below 1e-5.
    if (HasAny(frozen, C::FreezeRotation))
        EXPECT_EQ(driftAngle, 0.0f);
    else
        EXPECT_GT(turn, 5.0f);
}

// The seven cases are the non-empty combinations of the three freezes. The lambda makes the case
// name part of the test name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    AnyCombination, FrozenAxes,
    ::testing::Values(FreezeCase{"X", C::FreezePositionX}, FreezeCase{"Y", C::FreezePositionY},
                      FreezeCase{"Rotation", C::FreezeRotation},
                      FreezeCase{"XY", C::FreezePosition},
                      FreezeCase{"XRotation", C::FreezePositionX | C::FreezeRotation},
                      FreezeCase{"YRotation", C::FreezePositionY | C::FreezeRotation},
                      FreezeCase{"All", C::FreezeAll}),
    [](const ::testing::TestParamInfo<FreezeCase>& param) { return param.param.name; });

class Bodies : public PhysicsTest {};

TEST_F(Bodies, ClearingTheConstraintsFreesEveryAxisAtOnce) {
    SceneObject& o = Object("body", {0, 5});
    auto& rb = Body(o, RigidbodyType2D::Dynamic);
    Circle(o, 0.5f);
    rb.SetConstraints(C::FreezeAll);
    // Set after the freeze, these velocities must have no effect: the pose stays exactly where it
    // started and the velocity reads zero.
    rb.SetVelocity({2, 0});
    rb.SetAngularVelocity(90);
    Step(20);
    EXPECT_EQ(rb.Position().y, 5.0f);
    EXPECT_EQ(rb.Rotation(), 0.0f);
    EXPECT_EQ(rb.Velocity().x, 0.0f) << "freezing stops the frozen parts of the velocity";

    rb.SetConstraints(C::None);
    // The velocities are given again because the frozen ones were stopped. In 20 steps, 0.4 s,
    // they can cover at most 0.8 units and 36 degrees, so the limits below leave room for damping.
    rb.SetVelocity({2, 0});
    rb.SetAngularVelocity(90);
    Step(20);
    EXPECT_LT(rb.Position().y, 4.5f);
    EXPECT_GT(rb.Position().x, 0.5f);
    EXPECT_GT(rb.Rotation(), 10.0f);
}

TEST_F(Bodies, RotationAccumulatesPastAFullTurnAndTheTransformWraps) {
    struct Spin {
        float degreesPerSecond, expected, transformZ;
    };
    // 2.5 s at 360 degrees per second is 900 on the body. The transform shows 900 - 720 = 180, and
    // for -900 it shows -900 + 1080 = 180. At 250 the two agree.
    for (const Spin s : {Spin{360, 900, 180}, Spin{-360, -900, 180}, Spin{100, 250, 250}}) {
        SceneObject& o = Object("spinner");
        auto& rb = Body(o, RigidbodyType2D::Dynamic, 0.0f);
        // Any angular drag would slow the spin and spoil the expected angles.
        rb.SetAngularDrag(0);
        Circle(o, 0.5f);
        rb.SetAngularVelocity(s.degreesPerSecond);
        Step(125);  // 2.5 s
        EXPECT_NEAR(rb.Rotation(), s.expected, 0.05f);
        EXPECT_NEAR(o.GetTransform().EulerAngles().z, s.transformZ, 0.05f);
        Destroy(o);
    }
}

TEST_F(Bodies, ARotationSetOnTheTransformKeepsTheTurnsAlreadyMade) {
    SceneObject& o = Object("spinner");
    auto& rb = Body(o, RigidbodyType2D::Kinematic);
    rb.SetAngularVelocity(360);
    Step(125);
    rb.SetAngularVelocity(0);
    ASSERT_NEAR(rb.Rotation(), 900, 0.05f);
    o.GetTransform().SetEulerAngles({0, 0, 10});
    Physics2D::SyncTransforms();
    // The body had made two full turns and 180 degrees, so 10 on the transform becomes 720 + 10 =
    // 730. That is also the matching angle nearest to 900, since 1090 is further off.
    EXPECT_NEAR(rb.Rotation(), 730, 0.01f);
    // Moving it without turning it leaves the angle exactly as it was.
    const float before = rb.Rotation();
    o.GetTransform().SetPosition({3, 4, 0});
    Physics2D::SyncTransforms();
    // Compared exactly: the angle must not go through the wrapped transform value and back when
    // only the position changed.
    EXPECT_EQ(rb.Rotation(), before);
    EXPECT_EQ(rb.Position().x, 3.0f);
}

TEST_F(Bodies, ForcesActOverTheStepAndImpulsesAtOnce) {
    struct Push {
        ForceMode2D mode;
        float before, after;  // x velocity before and after one step
    };
    // Force 4 on mass 2 adds 4 / 2 * 0.02 = 0.04 to the velocity, and only once the step runs. The
    // same value as an impulse adds 4 / 2 = 2 straight away, and the step adds nothing more.
    for (const Push p : {Push{ForceMode2D::Force, 0.0f, 4.0f / 2.0f * kStep},
                         Push{ForceMode2D::Impulse, 2.0f, 2.0f}}) {
        SceneObject& o = Object("body");
        auto& rb = Body(o, RigidbodyType2D::Dynamic, 0.0f);
        Circle(o, 0.5f);
        rb.SetMass(2);
        rb.AddForce({4, 0}, p.mode);
        EXPECT_FLOAT_EQ(rb.Velocity().x, p.before);
        Step();
        EXPECT_FLOAT_EQ(rb.Velocity().x, p.after);
        Step();
        EXPECT_FLOAT_EQ(rb.Velocity().x, p.after) << "a force lasts one step";
        Destroy(o);
    }
}

TEST_F(Bodies, ForcesMoveOnlyDynamicBodies) {
    for (RigidbodyType2D type : {RigidbodyType2D::Kinematic, RigidbodyType2D::Static}) {
        SceneObject& o = Object("body");
        auto& rb = Body(o, type);
        Circle(o, 0.5f);
        // Impulses are used because on a dynamic body they would change the velocity at once,
        // making any leak into the other types plain.
        rb.AddForce({100, 0}, ForceMode2D::Impulse);
        rb.AddTorque(100, ForceMode2D::Impulse);
        Step(5);
        EXPECT_EQ(rb.Position().x, 0.0f);
        EXPECT_EQ(rb.Rotation(), 0.0f);
        Destroy(o);
    }
}

TEST_F(Bodies, BadSettingsAreRefusedAndTheOldValueKept) {
    SceneObject& o = Object("body");
    auto& rb = Body(o, RigidbodyType2D::Dynamic);
    rb.SetMass(3);
    rb.SetMass(0);
    rb.SetMass(-1);
    // NaN compares false with everything, so a check written as "mass <= 0" would let it through.
    // It must be refused like 0 and -1, which makes three errors.
    rb.SetMass(std::nanf(""));
    rb.SetDrag(-1);
    EXPECT_EQ(rb.Mass(), 3.0f);
    EXPECT_EQ(rb.Drag(), 0.0f);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "mass must be > 0"), 3);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "drag must be >= 0"), 1);
}

TEST_F(Bodies, KinematicMovePositionEndsExactlyOnTheTargetAndStops) {
    SceneObject& o = Object("mover");
    auto& rb = Body(o, RigidbodyType2D::Kinematic);
    Circle(o, 0.25f);
    SceneObject& coin = Object("coin", {1.3f, 2.7f});
    // The coin sits on the target and the mover starts well clear of it, so the journal shows that
    // the contact is found in the same step as the arrival.
    Circle(coin, 0.1f, true);
    Listen(coin, "coin");
    rb.MovePosition({1.3f, 2.7f});
    rb.MoveRotation(450);
    Step();
    // Exact comparison on purpose: the body must end on the target itself, not on a rounded sum of
    // velocity times step. The angle is kept as 450, not wrapped to 90.
    EXPECT_EQ(rb.Position().x, 1.3f);
    EXPECT_EQ(rb.Position().y, 2.7f);
    EXPECT_FLOAT_EQ(rb.Rotation(), 450.0f);
    EXPECT_EQ(o.GetTransform().Position().x, 1.3f);
    EXPECT_EQ(rb.Velocity().x, 0.0f);
    EXPECT_EQ(Take(), std::vector<std::string>{"coin enter mover"});
    // A second step shows that no speed is left over from the move.
    Step();
    EXPECT_EQ(rb.Position().x, 1.3f);
}

TEST_F(Bodies, NotSimulatedBodiesStandStill) {
    SceneObject& o = Object("ball", {0, 3});
    auto& rb = Body(o, RigidbodyType2D::Dynamic);
    Circle(o, 0.5f);
    rb.SetSimulated(false);
    Step(30);
    EXPECT_EQ(o.GetTransform().Position().y, 3.0f);
    rb.SetSimulated(true);
    Step(30);
    // Simulated again, the ball has 30 steps, or 0.6 s, to fall more than one unit from y = 3.
    EXPECT_LT(o.GetTransform().Position().y, 2.0f);
}

TEST_F(Bodies, AChildBodyFollowsWhenItsParentIsMoved) {
    SceneObject& parent = Object("parent");
    SceneObject& child = Object("child", {1, 0}, &parent.GetTransform());
    auto& rb = Body(child, RigidbodyType2D::Kinematic);
    Circle(child, 0.25f);
    Step();
    parent.GetTransform().SetPosition({10, 5, 0});
    // The parent moves between steps with no explicit sync, so the step must take the new pose
    // from the hierarchy: (10, 5) + (1, 0) = (11, 5).
    Step();
    EXPECT_EQ(rb.Position().x, 11.0f);
    EXPECT_EQ(rb.Position().y, 5.0f);
}

TEST_F(Bodies, ABallOnATiltedStaticBoxRollsDownhill) {
    SceneObject& slope = Object("slope");
    slope.GetTransform().SetEulerAngles({0, 0, 10});  // the left end is low
    Box(slope, {20, 1});
    // Resting on the slope, the centre would be at 1 / cos 10, about 1.015, so the ball starts a
    // little above the surface and drops onto it.
    SceneObject& ball = Object("ball", {0, 1.2f});
    auto& rb = Body(ball, RigidbodyType2D::Dynamic);
    Circle(ball, 0.5f);
    Step(150);
    EXPECT_LT(rb.Position().x, -1.0f);
    EXPECT_LT(rb.Velocity().x, -0.5f);
    // Rolling to the left turns the ball anticlockwise, which is a positive angular velocity.
    EXPECT_GT(rb.AngularVelocity(), 0.0f) << "it rolls, not slides";
    EXPECT_TRUE(rb.IsTouching(*slope.GetComponent<Collider2D>()));
}

// The board: a long body held by welds to a body at each end, 5.55 from its centre.
struct Board {
    // Plain pointers to components in the scene. Nothing here owns them, so a Board must not be
    // used after its engine or objects are gone.
    Rigidbody2D* board;
    Rigidbody2D* left;
    Rigidbody2D* right;
    FixedJoint2D* leftJoint;
    FixedJoint2D* rightJoint;
};

// Works through the free CreateObject and not the fixture's helpers, so RunScenario can call it
// without a fixture. An engine must exist first.
Board MakeBoard(Vec2 at) {
    auto body = [&](const char* name, Vec2 p) -> Rigidbody2D& {
        SceneObject& o = CreateObject(name);
        o.GetTransform().SetPosition({p.x, p.y, 0});
        return o.AddComponent<Rigidbody2D>();
    };
    Board b{};
    b.board = &body("board", at);
    b.board->GetSceneObject().AddComponent<BoxCollider2D>().SetSize({11.1f, 0.3f});
    b.left = &body("left", at + Vec2{-5.55f, 0});
    b.left->GetSceneObject().AddComponent<CircleCollider2D>().SetRadius(0.2f);
    b.right = &body("right", at + Vec2{5.55f, 0});
    b.right->GetSceneObject().AddComponent<CircleCollider2D>().SetRadius(0.2f);
    SceneObject& o = b.board->GetSceneObject();
    b.leftJoint = &o.AddComponent<FixedJoint2D>();
    b.leftJoint->SetConnectedBody(b.left);
    // The connected anchor is in the end body's own space. The left end is 5.55 to the left of the
    // board, so the board's centre lies at +5.55 from it, and the right end has the opposite sign.
    b.leftJoint->SetConnectedAnchor({5.55f, 0});
    b.rightJoint = &o.AddComponent<FixedJoint2D>();
    b.rightJoint->SetConnectedBody(b.right);
    b.rightJoint->SetConnectedAnchor({-5.55f, 0});
    // All three bodies start kinematic and frozen, so the board hangs still until MoveBegin is
    // called.
    for (Rigidbody2D* rb : {b.board, b.left, b.right}) {
        rb->SetBodyType(RigidbodyType2D::Kinematic);
        rb->SetConstraints(C::FreezeAll);
    }
    return b;
}

void MoveBegin(Board& b) {
    for (Rigidbody2D* rb : {b.board, b.left, b.right}) {
        rb->SetBodyType(RigidbodyType2D::Dynamic);
        rb->SetConstraints(C::None);
    }
    // With x frozen, the board's centre can only rise or fall as it tilts, and the ends slide
    // sideways instead. At 20 degrees an end is 5.55 * cos 20, about 5.22, from the centre line.
    b.board->SetConstraints(C::FreezePositionX);
}

// Kinematic bodies ignore forces and gravity, and freezing also stops the velocity left from the
// move, so the board stays at its present tilt.
void MoveEnd(Board& b) {
    for (Rigidbody2D* rb : {b.board, b.left, b.right}) {
        rb->SetBodyType(RigidbodyType2D::Kinematic);
        rb->SetConstraints(C::FreezeAll);
    }
}

// One step of holding the right side: the left end is the pivot.
void PushRight(Board& b, float force) {
    // Only y is held on the pivot. Freezing x as well would clash with the board's own frozen x,
    // since the ends must draw inwards as the board tilts.
    b.left->SetConstraints(C::FreezePositionY);
    b.right->SetConstraints(C::None);
    // The push follows the board's own up direction and so stays square to it at any tilt. It must
    // be repeated each step, because a force lasts for one step only.
    const Vec2 up = b.board->GetTransform().Up().xy().Normalized();
    b.right->AddForce(up * force);
}

// Where the weld wants each end: the board's centre seen from the end's connected anchor.
float WeldGap(const Board& b) {
    // Zero for perfect welds, otherwise the worse of the two. The long anchor makes this sensitive
    // to angle as well as position: one degree between end and board shows as 5.55 * sin 1, about
    // 0.097.
    const Transform& board = b.board->GetTransform();
    const Vec3 leftAnchor = b.left->GetTransform().TransformPoint({5.55f, 0, 0});
    const Vec3 rightAnchor = b.right->GetTransform().TransformPoint({-5.55f, 0, 0});
    return std::max(Distance(leftAnchor, board.Position()),
                    Distance(rightAnchor, board.Position()));
}

TEST_F(Bodies, TheWeldedBoardPivotsOnItsHeldEndAndFreezesWhenReleased) {
    world.SetIterations(10, 8);
    Board b = MakeBoard({0, 0});
    Step();
    // The step above gives the joints their chance to form. Without them the pushes below would
    // move loose bodies and test nothing.
    ASSERT_TRUE(b.leftJoint->IsJoined());
    ASSERT_TRUE(b.rightJoint->IsJoined());

    MoveBegin(b);
    float pivotDrift = 0, boardDriftX = 0, gap = 0;
    int steps = 0;
    // Stops at 20 degrees, with a cap of 300 steps so that a stuck board ends in a failed check
    // and not an endless loop.
    for (; steps < 300 && b.right->Rotation() < 20.0f; ++steps) {
        PushRight(b, 20.0f);
        Step();
        pivotDrift = std::max(pivotDrift, std::fabs(b.left->Position().y));
        boardDriftX = std::max(boardDriftX, std::fabs(b.board->Position().x));
        gap = std::max(gap, WeldGap(b));
    }
    EXPECT_LT(pivotDrift, 1e-3f);
    EXPECT_LT(boardDriftX, 1e-3f);
    EXPECT_LT(gap, 1e-2f);
    EXPECT_LT(steps, 150) << "the held end rose to 20 degrees";
    // With the left end held at y = 0, the right end should be near 11.1 * sin 20, about 3.8.
    EXPECT_GT(b.right->Position().y, 3.0f);
    EXPECT_NEAR(b.right->Rotation(), b.board->Rotation(), 0.1f);

    MoveEnd(b);
    // One step passes before the resting pose is recorded. After that, 100 more steps must not
    // change a single bit of it.
    Step();
    const Vec2 rest = b.right->Position();
    const float angle = b.board->Rotation();
    Step(100);
    EXPECT_EQ(b.right->Position().x, rest.x);
    EXPECT_EQ(b.right->Position().y, rest.y);
    EXPECT_EQ(b.board->Rotation(), angle);
}

TEST_F(Bodies, AWeldHoldsAgainstGravityUntilItIsDisabled) {
    Board b = MakeBoard({0, 0});
    // The ends become dynamic while the board stays kinematic and frozen, so only the welds keep
    // them from falling.
    b.left->SetBodyType(RigidbodyType2D::Dynamic);
    b.left->SetConstraints(C::None);
    b.right->SetBodyType(RigidbodyType2D::Dynamic);
    b.right->SetConstraints(C::None);
    Step(200);
    EXPECT_LT(WeldGap(b), 1e-2f);
    // Only the left weld is released. That end has 50 steps, one second, to fall, while the right
    // one must stay in place.
    b.leftJoint->SetEnabled(false);
    Step(50);
    EXPECT_LT(b.left->Position().y, -1.0f);
    EXPECT_NEAR(b.right->Position().y, 0.0f, 1e-2f);
}

TEST_F(Bodies, AJointWithoutABodyOnItsObjectSaysSo) {
    SceneObject& o = Object("loose");
    o.AddComponent<FixedJoint2D>();
    Step(3);
    // Three steps but a single error: the message must not repeat with every step.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "needs a Rigidbody2D"), 1);
}

// Holds the raw bits of the floats. Comparing floats directly would treat 0 and -0 as equal, and a
// NaN as different from itself.
struct Snapshot {
    std::vector<std::uint32_t> bits;
    bool operator==(const Snapshot&) const = default;
};

// The board tilted back and forth under a rolling ball, with triggers about, from scratch.
Snapshot RunScenario() {
    // A new engine for each call, destroyed on return, so nothing can carry over from one run to
    // the next.
    Engine engine;
    engine.AddSystem<PhysicsWorld>().SetIterations(10, 8);
    Board b = MakeBoard({0, 0});
    SceneObject& ball = CreateObject("ball");
    ball.GetTransform().SetPosition({1.0f, 0.8f, 0});
    auto& rb = ball.AddComponent<Rigidbody2D>();
    ball.AddComponent<CircleCollider2D>().SetRadius(0.4f);
    for (int i = 0; i < 12; ++i) {
        SceneObject& coin = CreateObject("coin");
        // The coins stand one unit apart from x = -5 to 6 at y = 1, in the path of the ball.
        coin.GetTransform().SetPosition({-5.0f + static_cast<float>(i), 1.0f, 0});
        auto& c = coin.AddComponent<CircleCollider2D>();
        c.SetRadius(0.3f);
        c.SetIsTrigger(true);
    }
    bool held = false;
    for (int step = 0; step < 2000; ++step) {
        // Phases of 150 steps: 0 to 149 hold the board, 150 to 299 let it go, and so on. The held
        // flag makes MoveBegin and MoveEnd run on a change and not at every step.
        const bool hold = (step / 150) % 2 == 0;
        if (hold && !held)
            MoveBegin(b);
        if (!hold && held)
            MoveEnd(b);
        held = hold;
        if (hold && b.right->Rotation() > 25.0f) {
            MoveEnd(b);
            held = false;
        } else if (hold) {
            PushRight(b, step % 300 < 150 ? 30.0f : 10.0f);
        }
        engine.Frame(0.02f);
    }
    Snapshot s;
    // Four bodies with x, y and angle give twelve values. The order is fixed, so equal snapshots
    // mean equal poses body by body.
    for (Rigidbody2D* body : {b.board, b.left, b.right, &rb}) {
        s.bits.push_back(std::bit_cast<std::uint32_t>(body->Position().x));
        s.bits.push_back(std::bit_cast<std::uint32_t>(body->Position().y));
        s.bits.push_back(std::bit_cast<std::uint32_t>(body->Rotation()));
    }
    return s;
}

// Both runs happen in one process and are compared only with each other, not with stored numbers.
TEST(PhysicsDeterminism, TheSameSetUpGivesBitIdenticalPosesAfter2000Steps) {
    LogCapture log;
    const Snapshot first = RunScenario();
    const Snapshot second = RunScenario();
    EXPECT_EQ(first, second);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace eng::test
