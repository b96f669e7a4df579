/*
 * Checks what the physics queries report: ray casts into a caller's buffer, point and bounds tests
 * on 2D colliders, and sphere overlaps on QueryCollider objects. The cases place shapes where the
 * right answer can be worked out by hand, then compare counts, order and distances with it.
 * Several cases move a transform and query with no step or sync between, so the queries have to
 * pick up the change themselves. Heap use is measured around single calls and around a run of
 * physics steps, with set-up done before the counter starts.
 */
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/physics_2d.hpp"
#include "engine/physics/physics_3d.hpp"
#include "engine/physics/query_collider.hpp"
#include "tests/engine/physics/physics_fixture.hpp"
#include "tests/support/allocation_counter.hpp"

namespace eng::test {
namespace {

class RayCasts : public PhysicsTest {
protected:
    // Results land in the shared four-entry buffer, so each call may overwrite the last one's
    // hits. Read only as many entries as the returned count.
    int Cast(Vec2 origin, Vec2 direction, float distance,
             std::uint32_t mask = Physics2D::kAllLayers) {
        return Physics2D::RaycastAll(origin, direction, distance, hits, mask);
    }
    // Dereferences the collider of each entry below count, so count must come from the latest Cast
    // and can be at most 4.
    std::vector<std::string> Names(int count) const {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(hits[i].collider->GetSceneObject().Name());
        return out;
    }
    std::array<RaycastHit2D, 4> hits{};
};

TEST_F(RayCasts, AFullBufferKeepsTheNearestInOrderAndAllocatesNothing) {
    for (int i = 10; i >= 1; --i)  // made far to near, so order is not creation order
        Box(Object("box" + std::to_string(i), {static_cast<float>(i), 0}), {0.5f, 0.5f});
    // Bringing the ten new boxes into the physics world here keeps that work out of the allocation
    // count below.
    Physics2D::SyncTransforms();

    vindle::test::AllocationCounter allocations;
    const int count = Cast({0, 0}, {1, 0}, 100);
    // The count is read before Names runs, because building the list of strings may allocate.
    EXPECT_EQ(allocations.Count(), 0);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(Names(count), (std::vector<std::string>{"box1", "box2", "box3", "box4"}));
    // box1 is centred at 1 with half width 0.25, so its near face is at 0.75. The fraction is that
    // distance over the cast length: 0.75 / 100 = 0.0075.
    EXPECT_NEAR(hits[0].distance, 0.75f, 1e-5f);
    EXPECT_NEAR(hits[0].fraction, 0.0075f, 1e-7f);
    EXPECT_NEAR(hits[0].point.x, 0.75f, 1e-5f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-5f);
    // With no Rigidbody2D on the object the body is null, and the hit's transform is the
    // collider's own.
    EXPECT_EQ(hits[0].rigidbody, nullptr);
    EXPECT_EQ(hits[0].transform, &hits[0].collider->GetTransform());
}

TEST_F(RayCasts, EqualDistancesGoByColliderAge) {
    // The objects are made in the opposite order to their colliders, so a tie broken by object age
    // would give the wrong list.
    SceneObject& later = Object("later", {2, 0});
    SceneObject& earlier = Object("earlier", {2, 0});
    Box(earlier, {1, 1});
    Box(later, {1, 1});
    EXPECT_EQ(Cast({0, 0}, {1, 0}, 10), 2);
    EXPECT_EQ(Names(2), (std::vector<std::string>{"earlier", "later"}));
}

TEST_F(RayCasts, ShapesHoldingTheOriginAreHitAtZeroAgainstTheRay) {
    Circle(Object("around"), 1.0f, true);
    Box(Object("beyond", {3, 0}), {1, 1});
    // The ray goes up from inside the circle and misses the box at x 2.5 to 3.5. A hit from inside
    // has distance 0, the origin as its point and a normal opposite to the ray, here (0, -1).
    ASSERT_EQ(Cast({0.2f, 0}, {0, 1}, 10), 1);
    EXPECT_EQ(Names(1), std::vector<std::string>{"around"});
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point.x, 0.2f);
    EXPECT_NEAR(hits[0].normal.y, -1.0f, 1e-6f);
    // Turned towards the box, the same origin gives both hits, with the one at distance zero
    // first.
    ASSERT_EQ(Cast({0.2f, 0}, {1, 0}, 10), 2);
    EXPECT_EQ(Names(2), (std::vector<std::string>{"around", "beyond"}));
}

TEST_F(RayCasts, TriggersTagsLayersAndLength) {
    SceneObject& board = Object("board", {0, -1});
    board.SetTag("Platform");
    Box(board, {4, 0.2f}, true);
    SceneObject& wall = Object("wall", {0, -3});
    wall.SetLayer(5);
    Box(wall, {4, 0.2f});

    // The board's top is at -1 + 0.1 = -0.9, so a length of 0.425 falls short and 0.95 reaches it.
    // The board is a trigger and is still hit.
    ASSERT_EQ(Cast({0, 0}, {0, -1}, 0.425f), 0) << "too short";
    ASSERT_EQ(Cast({0, 0}, {0, -1}, 0.95f), 1);
    EXPECT_TRUE(hits[0].collider->GetSceneObject().CompareTag("Platform"));
    EXPECT_EQ(Cast({0, 0}, {0, -1}, 10), 2);
    // Clearing bit 5 of the mask leaves out the wall, which is on layer 5, and keeps the board.
    EXPECT_EQ(Cast({0, 0}, {0, -1}, 10, ~(1u << 5)), 1);
    EXPECT_EQ(Cast({0, 0}, {0, -1}, std::numeric_limits<float>::infinity()), 2);
}

// The circle surrounds the origin, so a valid ray from there would hit at distance zero. A count
// of 0 therefore shows that the zero direction, the negative or NaN length, the NaN origin and the
// empty buffer each yield nothing.
TEST_F(RayCasts, DegenerateRaysFindNothing) {
    Circle(Object("around"), 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Cast({0, 0}, {0, 0}, 10), 0);
    EXPECT_EQ(Cast({0, 0}, {1, 0}, -1), 0);
    EXPECT_EQ(Cast({0, 0}, {1, 0}, nan), 0);
    EXPECT_EQ(Cast({nan, 0}, {1, 0}, 1), 0);
    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}, 1, std::span<RaycastHit2D>{}), 0);
}

TEST_F(RayCasts, SeeTransformsMovedSinceTheLastStep) {
    SceneObject& parent = Object("parent");
    SceneObject& peg = Object("peg", {5, 0}, &parent.GetTransform());
    Circle(peg, 0.5f);
    Step();
    parent.GetTransform().SetPosition({0, 10, 0});  // as a tween would, between steps
    // The peg is now at (5, 10), so its old place must be empty without any step or sync. From (0,
    // 10) its near edge is 5 - 0.5 = 4.5 away.
    EXPECT_EQ(Cast({0, 0}, {1, 0}, 20), 0);
    ASSERT_EQ(Cast({0, 10}, {1, 0}, 20), 1);
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-5f);
}

TEST_F(RayCasts, ShapesFollowTheWorldScaleAndVanishAtZero) {
    SceneObject& parent = Object("parent");
    SceneObject& ball = Object("ball", {5, 0}, &parent.GetTransform());
    Circle(ball, 0.5f);
    parent.GetTransform().SetLocalScale({2, 2, 1});  // ball now at x = 10, radius 1
    ASSERT_EQ(Cast({0, 0}, {1, 0}, 20), 1);
    EXPECT_NEAR(hits[0].distance, 9.0f, 1e-5f);

    parent.GetTransform().SetLocalScale({0, 0, 1});
    // At zero scale the ball collapses onto the parent at (0, 0). The ray starts at x = -1 so that
    // it passes through that very point and still finds nothing.
    EXPECT_EQ(Cast({-1, 0}, {1, 0}, 20), 0);
    Step();  // a step with no shape must not trip Box2D
    parent.GetTransform().SetLocalScale({1, 1, 1});
    EXPECT_EQ(Cast({0, 0}, {1, 0}, 20), 1);
}

TEST_F(RayCasts, OnlyCollidersTakingPartAreHit) {
    // The three boxes that must be skipped stand nearer than the one that counts, each out for a
    // different reason: collider disabled, object inactive, body not simulated.
    SceneObject& off = Object("off", {2, 0});
    Box(off, {1, 1}).SetEnabled(false);
    SceneObject& inactive = Object("inactive", {3, 0});
    Box(inactive, {1, 1});
    inactive.SetActive(false);
    SceneObject& parked = Object("parked", {4, 0});
    Body(parked, RigidbodyType2D::Kinematic).SetSimulated(false);
    Box(parked, {1, 1});
    SceneObject& on = Object("on", {5, 0});
    Box(on, {1, 1});
    ASSERT_EQ(Cast({0, 0}, {1, 0}, 20), 1);
    EXPECT_EQ(Names(1), std::vector<std::string>{"on"});
}

// Uses a bare Engine, since the PhysicsTest fixture would add a PhysicsWorld. Two queries may log
// at most one error between them, while adding a collider logs a different message of its own.
TEST(PhysicsWithoutWorld, QueriesFindNothingAndSaySoOnce) {
    LogCapture log;
    Engine engine;
    std::array<RaycastHit2D, 2> hits{};
    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}, 1, hits), 0);
    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}, 1, hits), 0);
    EXPECT_LE(log.CountContaining(LogLevel::Error, "without a PhysicsWorld"), 1);
    CreateObject("ball").AddComponent<CircleCollider2D>();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "needs a PhysicsWorld"), 1);
}

class ColliderShapes : public PhysicsTest {};

TEST_F(ColliderShapes, BoundsAndPointTestsFollowOffsetScaleAndRotation) {
    SceneObject& o = Object("shape", {5, 5});
    o.GetTransform().SetEulerAngles({0, 0, 90});
    o.GetTransform().SetLocalScale({2, 3, 1});
    auto& box = Box(o, {2, 1});
    box.SetOffset({1, 0});  // scaled to (2, 0), turned to (0, 2)

    // Size (2, 1) scaled by (2, 3) is (4, 3), and the quarter turn swaps the axes, so the extents
    // are 1.5 and 2. The centre is (5, 5) plus the turned offset (0, 2).
    const Bounds2D b = box.Bounds();
    EXPECT_NEAR(b.center.x, 5.0f, 1e-5f);
    EXPECT_NEAR(b.center.y, 7.0f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 1.5f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 2.0f, 1e-5f);
    struct Probe {
        Vec2 point;
        bool inside;
    };
    // The box covers x 3.5 to 6.5 and y 5 to 9, and the probes sit just inside or outside those
    // edges.
    for (const Probe p : {Probe{{5, 8.9f}, true}, Probe{{6.4f, 7}, true}, Probe{{6.6f, 7}, false},
                          Probe{{5, 9.1f}, false}, Probe{{5, 5.5f}, true}, Probe{{5, 4.9f}, false}})
        EXPECT_EQ(box.OverlapPoint(p.point), p.inside) << p.point.x << ", " << p.point.y;

    auto& circle = Circle(o, 0.5f);  // radius scaled by the larger part: 1.5
    // With the same offset the circle is also centred at (5, 7), so its right edge is at x = 6.5,
    // between the two probes.
    circle.SetOffset({1, 0});
    EXPECT_NEAR(circle.Bounds().extents.x, 1.5f, 1e-5f);
    EXPECT_TRUE(circle.OverlapPoint({6.4f, 7}));
    EXPECT_FALSE(circle.OverlapPoint({6.6f, 7}));
}

TEST_F(ColliderShapes, BadSizesAreRefused) {
    SceneObject& o = Object("shape");
    auto& circle = Circle(o, 0.5f);
    circle.SetRadius(-1);
    circle.SetRadius(std::numeric_limits<float>::infinity());
    EXPECT_EQ(circle.Radius(), 0.5f);
    auto& box = Box(Object("box"), {1, 2});
    box.SetSize({-1, 1});
    // A size with one bad part is refused whole: y stays 2 and does not become the valid 1 that
    // came with it.
    EXPECT_EQ(box.Size().y, 2.0f);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "must be >= 0"), 3);
}

class SphereOverlaps : public PhysicsTest {
protected:
    // Places the object by a Vec3, as these tests need depth and the fixture's Object takes only x
    // and y. Size and radius keep their defaults unless the caller changes them through the
    // returned reference.
    QueryCollider& Add(const std::string& name, Vec3 at, QueryShape shape) {
        SceneObject& o = CreateObject(name);
        o.GetTransform().SetPosition(at);
        auto& q = o.AddComponent<QueryCollider>();
        q.shape = shape;
        return q;
    }
};

TEST_F(SphereOverlaps, NearestSurfaceFirstWithinTheMaskAndTheBuffer) {
    Add("ball", {0, 0, 0}, QueryShape::Sphere);  // surface 0.5 from the probe
    QueryCollider& slot = Add("slot", {2, 0, 0}, QueryShape::Box);
    // The turn decides the order. Unturned, the slot's face would be 0.5 away, level with the
    // ball, and the older ball would come first.
    slot.GetTransform().SetEulerAngles({0, 0, 45});  // corner 0.29 from the probe
    slot.GetSceneObject().SetTag("Container");
    Add("behind", {0, 0, -2}, QueryShape::Sphere);
    Add("twin", {0, 0, 0}, QueryShape::Sphere).GetSceneObject().SetLayer(3);
    // Sits right on the probe's centre, so it would lead the results if disabled colliders were
    // counted.
    Add("off", {1, 0, 0}, QueryShape::Sphere).SetEnabled(false);

    std::array<QueryCollider*, 8> out{};
    vindle::test::AllocationCounter allocations;
    const int count = Physics3D::OverlapSphere({1, 0, 0}, 0.6f, Physics2D::kAllLayers, out);
    EXPECT_EQ(allocations.Count(), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(out[0]->GetSceneObject().Name(), "slot");
    EXPECT_TRUE(out[0]->GetSceneObject().CompareTag("Container"));
    EXPECT_EQ(out[1]->GetSceneObject().Name(), "ball");
    EXPECT_EQ(out[2]->GetSceneObject().Name(), "twin");  // same distance, made later

    EXPECT_EQ(Physics3D::OverlapSphere({1, 0, 0}, 0.6f, ~(1u << 3), out), 2);
    std::array<QueryCollider*, 1> one{};
    // A buffer of one keeps the nearest collider, not the oldest, which is the ball.
    ASSERT_EQ(Physics3D::OverlapSphere({1, 0, 0}, 0.6f, Physics2D::kAllLayers, one), 1);
    EXPECT_EQ(one[0]->GetSceneObject().Name(), "slot");
    // The probe is 1 from the centre of "behind" and so 0.5 from its surface, out of reach of
    // 0.25. Moved onto the centre, it overlaps.
    EXPECT_EQ(Physics3D::OverlapSphere({1, 0, -2}, 0.25f, Physics2D::kAllLayers, out), 0);
    EXPECT_EQ(Physics3D::OverlapSphere({0, 0, -2}, 0.25f, Physics2D::kAllLayers, out), 1);
}

TEST_F(SphereOverlaps, DistancesFollowScaleAndRotation) {
    QueryCollider& box = Add("box", {0, 0, 0}, QueryShape::Box);
    box.size = {2, 1, 1};
    box.GetTransform().SetEulerAngles({0, 0, 90});
    box.GetTransform().SetLocalScale({1, 3, 1});  // local y, scaled 3, now along world x
    EXPECT_NEAR(box.DistanceTo({1.5f, 0, 0}), 0.0f, 1e-5f);
    // After scale and turn the box reaches 1.5 along world x and 1 along world y, so these points
    // are 2.5 - 1.5 = 1 and 1.5 - 1 = 0.5 away.
    EXPECT_NEAR(box.DistanceTo({2.5f, 0, 0}), 1.0f, 1e-5f);
    EXPECT_NEAR(box.DistanceTo({0, 1.5f, 0}), 0.5f, 1e-5f);
    QueryCollider& sphere = Add("sphere", {0, 5, 0}, QueryShape::Sphere);
    sphere.radius = 1;
    sphere.GetTransform().SetLocalScale({1, 2, 1});
    // The radius takes the largest scale part, 1 * 2 = 2, so the top is at y = 7 and the point at
    // 8 is 1 away.
    EXPECT_NEAR(sphere.DistanceTo({0, 8, 0}), 1.0f, 1e-5f);
}

// A steady scene must step without touching the heap: no allocation per frame.
class Counter : public Component {
public:
    // A plain count keeps the handler itself off the heap, where ContactLog would build a string
    // per contact.
    int events = 0;
    void OnTriggerStay2D(Collider2D&) override { ++events; }
};

class SteadyState : public PhysicsTest {};

TEST_F(SteadyState, StepsAllocateNothing) {
    SceneObject& ball = Object("ball", {0, 0.6f});
    Body(ball, RigidbodyType2D::Dynamic);
    Circle(ball, 0.5f);
    auto& counter = ball.AddComponent<Counter>();
    SceneObject& ground = Object("ground");
    Box(ground, {10, 0.2f});
    for (int i = 0; i < 20; ++i)
        Circle(Object("coin", {-5.0f + 0.5f * static_cast<float>(i), 0.6f}), 0.3f, true);
    SceneObject& mover = Object("mover", {3, 3});
    Body(mover, RigidbodyType2D::Kinematic).SetAngularVelocity(90);
    Box(mover, {1, 1}, true);
    // Warm-up: contacts begin and buffers grow here, before allocations are counted.
    Step(50);

    vindle::test::AllocationCounter allocations;
    // Steps the physics system directly, so the rest of the engine's frame is not part of the
    // measurement.
    for (int i = 0; i < 50; ++i)
        world.FixedStep(kStep);
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_GT(counter.events, 0);
}

}  // namespace
}  // namespace eng::test
