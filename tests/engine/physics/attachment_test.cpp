/*
 * Checks which rigid body a collider belongs to as bodies are added, destroyed or reparented
 * around it, and what happens to contacts and joints when one side changes. The tests build small
 * scenes with the fixture's helpers, advance them with Step() at 0.02 s each, and then look at the
 * attached body, at positions or at raycast hits. Hierarchy changes are followed by a step before
 * they are checked. The last test measures memory allocations instead, once repeated switching has
 * warmed up.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/fixed_joint_2d.hpp"
#include "engine/physics/physics_2d.hpp"
#include "tests/engine/physics/physics_fixture.hpp"
#include "tests/support/allocation_counter.hpp"

namespace eng::test {
namespace {

class Attachment : public PhysicsTest {};

TEST_F(Attachment, AColliderAddedBeforeItsBodyStillBelongsToIt) {
    SceneObject& ball = Object("ball", {0, 5});
    auto& circle = Circle(ball, 0.5f);
    EXPECT_EQ(circle.AttachedRigidbody(), nullptr);
    auto& rb = Body(ball, RigidbodyType2D::Dynamic);
    Step(10);
    EXPECT_EQ(circle.AttachedRigidbody(), &rb);
    EXPECT_LT(ball.GetTransform().Position().y, 5.0f);
    // There is room for two hits, so a shape left behind on the collider's earlier static body
    // would show up as a second one.
    std::array<RaycastHit2D, 2> hits{};
    ASSERT_EQ(Physics2D::RaycastAll({-3, rb.Position().y}, {1, 0}, 10, hits), 1);
    EXPECT_EQ(hits[0].rigidbody, &rb);
}

TEST_F(Attachment, ChildCollidersMoveWithTheirBodyAndFollowARemoval) {
    SceneObject& cart = Object("cart");
    auto& rb = Body(cart, RigidbodyType2D::Kinematic);
    SceneObject& bumper = Object("bumper", {2, 0}, &cart.GetTransform());
    auto& box = Box(bumper, {1, 1});
    rb.SetVelocity({0, 5});
    // The box is centred at x = 2 and is 1 wide, so a ray from x = 0 meets its left side at 1.5.
    // The cart has no collider of its own to get in the way.
    Step(10);  // y = 1
    std::array<RaycastHit2D, 2> hits{};
    ASSERT_EQ(Physics2D::RaycastAll({0, 1}, {1, 0}, 10, hits), 1);
    EXPECT_EQ(hits[0].rigidbody, &rb);
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-4f);

    // Without its body the collider stays where it is, on a static body of its own.
    Destroy(rb);
    Step();
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    ASSERT_EQ(Physics2D::RaycastAll({0, 1}, {1, 0}, 10, hits), 1);
    EXPECT_EQ(hits[0].rigidbody, nullptr);
    // More steps at the same height show that the removed body's velocity no longer carries the
    // collider.
    Step(5);
    EXPECT_EQ(Physics2D::RaycastAll({0, 1}, {1, 0}, 10, hits), 1);
}

TEST_F(Attachment, ABodyUnderAMovingBodyKeepsItsOwnPath) {
    SceneObject& parent = Object("parent");
    auto& carrier = Body(parent, RigidbodyType2D::Dynamic, 0.0f);
    Circle(parent, 0.2f);
    SceneObject& child = Object("child", {0, 3}, &parent.GetTransform());
    auto& rider = Body(child, RigidbodyType2D::Dynamic, 0.0f);
    Circle(child, 0.2f);
    carrier.SetVelocity({5, 0});
    rider.SetVelocity({0, 1});
    // The carrier travels 5 units while the rider climbs from 3 to 4. The rider's x has to stay 0
    // although its parent's transform moved: a body sets its object's world position, and the
    // parent's motion is not added to it.
    Step(50);  // 1 s
    EXPECT_NEAR(carrier.Position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(rider.Position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(rider.Position().y, 4.0f, 1e-3f);
    EXPECT_NEAR(child.GetTransform().Position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(child.GetTransform().Position().y, 4.0f, 1e-3f);
}

TEST_F(Attachment, AColliderMovedUnderAnotherBodyJoinsIt) {
    SceneObject& left = Object("left", {-5, 0});
    auto& leftBody = Body(left, RigidbodyType2D::Kinematic);
    SceneObject& right = Object("right", {5, 0});
    auto& rightBody = Body(right, RigidbodyType2D::Kinematic);
    SceneObject& peg = Object("peg", {-4, 0}, &left.GetTransform());
    auto& circle = Circle(peg, 0.2f);
    Step();
    EXPECT_EQ(circle.AttachedRigidbody(), &leftBody);
    peg.GetTransform().SetParent(&right.GetTransform());
    Step();
    EXPECT_EQ(circle.AttachedRigidbody(), &rightBody);
    rightBody.SetVelocity({0, 10});
    // Five steps at 10 units/s are 1 unit up. The left body stands still, so only the right one
    // can have lifted the peg.
    Step(5);
    EXPECT_NEAR(circle.Bounds().center.y, 1.0f, 1e-4f);
}

TEST_F(Attachment, SwitchingToATriggerEndsTheCollisionAndStartsTheTrigger) {
    SceneObject& ground = Object("ground");
    auto& box = Box(ground, {10, 1});
    SceneObject& ball = Object("ball", {0, 1});
    Body(ball, RigidbodyType2D::Dynamic);
    Circle(ball, 0.5f);
    Listen(ball, "ball");
    Step(30);
    EXPECT_EQ(Take(), std::vector<std::string>{"ball hit ground"});
    box.SetIsTrigger(true);
    Step();
    // The box is solid no more, so the pair ends as a collision before it begins as a trigger,
    // both within one step.
    EXPECT_EQ(Take(), (std::vector<std::string>{"ball unhit ground", "ball enter ground"}));
    box.SetIsTrigger(false);
    Step();
    std::vector<std::string> seen = Take();
    // Only the first line is checked, so the test holds whether or not the ball hits the ground
    // again in the same step.
    EXPECT_EQ(seen.front(), "ball exit ground");
}

TEST_F(Attachment, AJointWhoseBodyIsDestroyedLetsGoQuietly) {
    SceneObject& anchor = Object("anchor");
    auto& a = Body(anchor, RigidbodyType2D::Kinematic);
    SceneObject& weight = Object("weight", {1, 0});
    auto& w = Body(weight, RigidbodyType2D::Dynamic);
    Circle(weight, 0.2f);
    auto& joint = anchor.AddComponent<FixedJoint2D>();
    joint.SetConnectedBody(&w);
    // Given in the weight's own space: 1 left of the weight at x = 1 is the anchor's position. The
    // joint therefore starts without any pull, and the weight stays at height 0 instead of
    // falling.
    joint.SetConnectedAnchor({-1, 0});
    Step(20);
    ASSERT_TRUE(joint.IsJoined());
    EXPECT_NEAR(w.Position().y, 0.0f, 1e-2f);
    Destroy(weight);
    Step(3);
    EXPECT_FALSE(joint.IsJoined());
    EXPECT_EQ(joint.ConnectedBody(), nullptr);
    // Moving the remaining body exercises the anchor once its partner is gone; this must not log
    // an error.
    a.SetVelocity({1, 0});
    Step(3);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, ""), 0);
}

// Uses an engine of its own, because the components have to wake before a PhysicsWorld exists. The
// body and the collider log one error each, and adding the system later must still take both in.
TEST(PhysicsWorldLateArrival, TakesOnComponentsThatWokeWithoutIt) {
    LogCapture log;
    Engine engine;
    SceneObject& ball = CreateObject("ball");
    ball.GetTransform().SetPosition({0, 5, 0});
    ball.AddComponent<Rigidbody2D>();
    ball.AddComponent<CircleCollider2D>();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "needs a PhysicsWorld"), 2);
    engine.AddSystem<PhysicsWorld>();
    engine.RunFrames(10, 0.02f);
    EXPECT_LT(ball.GetTransform().Position().y, 5.0f);
    std::array<RaycastHit2D, 1> hits{};
    EXPECT_EQ(Physics2D::RaycastAll({-3, ball.GetTransform().Position().y}, {1, 0}, 10, hits), 1);
}

/// Counts the trigger enters it receives, without allocating.
class EnterCount : public Component {
public:
    // A plain counter stands in for the Listen() log, whose string lines could show up in the
    // allocation count.
    int enters = 0;
    void OnTriggerEnter2D(Collider2D& /*other*/) override { ++enters; }
};

TEST_F(Attachment, SwitchingACollidersOwnStaticBodyOnAndOffAllocatesNothingOnceWarm) {
    // A beam switched on and off (or its object shown and hidden) over a ball at rest: each
    // switch is felt, and after the first rounds the switching reuses what it made.
    SceneObject& ball = Object("ball", {0, 0});
    // Without gravity the ball stays inside the beam, so an enter can only come from the
    // switching.
    Body(ball, RigidbodyType2D::Dynamic, 0);
    Circle(ball, 0.5f);
    auto& count = ball.AddComponent<EnterCount>();
    SceneObject& beam = Object("beam", {0, 0});
    BoxCollider2D& box = Box(beam, {4, 0.2f}, true);
    // Each switch gets a step of its own. One round gives two enters, one from enabling the
    // collider and one from activating the object.
    auto round = [&] {
        box.SetEnabled(false);
        Step();
        box.SetEnabled(true);
        Step();
        beam.SetActive(false);
        Step();
        beam.SetActive(true);
        Step();
    };
    Step();
    // The body lists close up their blanks only every few dozen switches: warm is past that.
    for (int i = 0; i < 40; ++i)
        round();
    // Drops the enters of the warm-up, so the 20 measured rounds must give exactly 20 * 2 = 40.
    count.enters = 0;
    vindle::test::AllocationCounter allocations;
    for (int i = 0; i < 20; ++i)
        round();
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(count.enters, 40);
}

}  // namespace
}  // namespace eng::test
