/*
 * Checks which trigger and collision events reach which objects, how often and in what order.
 * Listeners made with Listen() write lines such as "ball enter hole", receiver first, and Take()
 * hands over the lines gathered since the last call, so a test often calls it just to drop the
 * setup's events. Events go out during a step, apart from a pending exit that an immediate destroy
 * delivers itself. Within a pair the side with the older collider hears first, so the order in
 * which the scenes create colliders is part of the expected results.
 */
#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/physics_2d.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace eng::test {
namespace {

// How a body crosses the world in these tests.
enum class Motion { Kinematic, Dynamic, StaticMovedByCode };
// What carries the shape that is crossed.
enum class Holder { NoBody, KinematicBody, DynamicBody };

// One pairing of a moving shape and the shape it crosses. In each case listed below at least one
// side is a trigger, so the pair raises enter, stay and exit rather than collisions.
struct CrossingCase {
    // Also becomes the test's name through the generator at the end of the instantiation, so it
    // must be unique and hold only letters, digits and underscores.
    const char* name;
    Motion mover;
    bool moverIsTrigger;
    Holder target;
    bool targetIsTrigger;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CrossingCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const CrossingCase& c, std::ostream* os) {
    *os << c.name;
}

// PhysicsTest is already a GoogleTest fixture, so only the parameter interface is mixed in;
// TestWithParam would bring in a second Test base.
class TriggerCrossing : public PhysicsTest, public ::testing::WithParamInterface<CrossingCase> {};

// A circle of radius 0.25 runs from x = -2 along +x at 0.1 per step through a unit box at the
// origin: it overlaps after steps 13 to 27 (|x| < 0.75 plus Box2D's polygon skin).
TEST_P(TriggerCrossing, EntersOnceStaysEachStepAndExitsOnce) {
    const CrossingCase& c = GetParam();

    SceneObject& target = Object("target");
    if (c.target == Holder::KinematicBody)
        Body(target, RigidbodyType2D::Kinematic);
    if (c.target == Holder::DynamicBody)
        Body(target, RigidbodyType2D::Dynamic, 0.0f);
    Box(target, {1, 1}, c.targetIsTrigger);

    SceneObject& mover = Object("mover", {-2, 0});
    Rigidbody2D* rb = nullptr;
    if (c.mover == Motion::Kinematic)
        rb = &Body(mover, RigidbodyType2D::Kinematic);
    if (c.mover == Motion::Dynamic)
        rb = &Body(mover, RigidbodyType2D::Dynamic, 0.0f);
    // 5 units/s over a step of 0.02 s are the 0.1 per step that the expected step numbers rest on.
    if (rb)
        rb->SetVelocity({5, 0});
    Circle(mover, 0.25f, c.moverIsTrigger);
    Listen(mover, "m");
    Listen(target, "t");

    std::vector<std::string> moverSeen, targetSeen;
    for (int step = 1; step <= 35; ++step) {
        // Places the mover where the velocity would have taken it by this step, so all the cases
        // share one timetable.
        if (c.mover == Motion::StaticMovedByCode)
            mover.GetTransform().SetPosition({-2.0f + 0.1f * static_cast<float>(step), 0, 0});
        Step();
        // All the lines of a step are joined into one string per listener. A doubled event would
        // give "enter targetenter target" and fail the comparison.
        std::string m, t;
        for (const std::string& line : Take()) {
            if (line.rfind("m ", 0) == 0)
                m += line.substr(2);
            else
                t += line.substr(2);
        }
        moverSeen.push_back(m);
        targetSeen.push_back(t);
    }

    // Index i holds step i + 1. Step 12 ends at x = -0.8, still outside, and step 13 at -0.7,
    // inside, so the enter is at index 12. Step 27 ends at 0.7 with the last stay, and step 28 at
    // 0.8 brings the exit at index 27. The remaining entries stay empty, so a late or repeated
    // event fails too.
    std::vector<std::string> expectMover(35), expectTarget(35);
    expectMover[12] = "enter target";
    expectTarget[12] = "enter mover";
    for (int i = 13; i <= 26; ++i) {
        expectMover[i] = "stay target";
        expectTarget[i] = "stay mover";
    }
    expectMover[27] = "exit target";
    expectTarget[27] = "exit mover";
    EXPECT_EQ(moverSeen, expectMover);
    EXPECT_EQ(targetSeen, expectTarget);
}

// The pairs range from dynamic against dynamic to one where neither side has a Rigidbody2D. All
// must give the same events at the same steps.
INSTANTIATE_TEST_SUITE_P(
    EveryPairOfBodyTypes, TriggerCrossing,
    ::testing::Values(CrossingCase{"KinematicThroughStaticTrigger", Motion::Kinematic, false,
                                   Holder::NoBody, true},
                      CrossingCase{"KinematicTriggerThroughStaticSolid", Motion::Kinematic, true,
                                   Holder::NoBody, false},
                      CrossingCase{"KinematicThroughKinematicTrigger", Motion::Kinematic, false,
                                   Holder::KinematicBody, true},
                      CrossingCase{"DynamicThroughStaticTrigger", Motion::Dynamic, false,
                                   Holder::NoBody, true},
                      CrossingCase{"DynamicTriggerThroughDynamicTrigger", Motion::Dynamic, true,
                                   Holder::DynamicBody, true},
                      CrossingCase{"MovedStaticThroughKinematicTrigger", Motion::StaticMovedByCode,
                                   false, Holder::KinematicBody, true},
                      CrossingCase{"MovedStaticTriggerThroughStaticTrigger",
                                   Motion::StaticMovedByCode, true, Holder::NoBody, true}),
    [](const ::testing::TestParamInfo<CrossingCase>& param) { return param.param.name; });

// A kinematic ball resting inside a static trigger, the trigger switched by the test.
class TriggerSwitching : public PhysicsTest {
protected:
    void SetUp() override {
        Body(ball, RigidbodyType2D::Kinematic);
        Circle(ball, 0.25f);
        Listen(ball, "ball");
        Listen(hole, "hole");
    }
    // Members are built in this order, before SetUp() runs. The hole's collider is therefore older
    // than the ball's, which is why the hole's lines come first below, although the ball starts
    // listening first.
    SceneObject& ball = Object("ball");
    SceneObject& hole = Object("hole");
    BoxCollider2D& trigger = Box(hole, {1, 1}, true);
};

// Nothing moves here: the enter must come from the enabling alone, and the stays begin one step
// after it.
TEST_F(TriggerSwitching, EnablingWhereItAlreadyOverlapsEntersAtTheNextStep) {
    trigger.SetEnabled(false);
    Step(3);
    EXPECT_TRUE(Take().empty());

    trigger.SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"hole enter ball", "ball enter hole"}));
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"hole stay ball", "ball stay hole"}));
}

TEST_F(TriggerSwitching, ActivatingTheObjectWhereItOverlapsEnters) {
    hole.SetActive(false);
    Step(2);
    hole.SetActive(true);
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"hole enter ball", "ball enter hole"}));
}

TEST_F(TriggerSwitching, DisablingExitsOnceAndStaysEnd) {
    Step(2);
    Take();
    trigger.SetEnabled(false);
    Step();
    // The hole's own components still listen: its collider went, not the hole.
    EXPECT_EQ(Take(), (std::vector<std::string>{"hole exit ball", "ball exit hole"}));
    Step(3);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerSwitching, DeactivatingExitsForTheSurvivorOnly) {
    Step(2);
    Take();
    // This deactivates the hole's listener along with its collider, so only the ball hears the
    // exit, and hears it once over the two steps.
    hole.SetActive(false);
    Step(2);
    EXPECT_EQ(Take(), std::vector<std::string>{"ball exit hole"});
}

TEST_F(TriggerSwitching, DisableAndEnableInOneFrameGiveExitThenEnter) {
    Step(2);
    Take();
    // The overlap is there at both steps, yet switching off and on between them still counts as
    // leaving and coming back, with both exits ahead of both enters.
    trigger.SetEnabled(false);
    trigger.SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"hole exit ball", "ball exit hole",
                                                "hole enter ball", "ball enter hole"}));
}

TEST_F(TriggerSwitching, DestroyingExitsForTheSurvivorBeforeTheMemoryGoes) {
    Step(2);
    Take();
    // The hole's own listener goes with it. The ball's line still names the hole, so the exit has
    // to be delivered while the hole can be read.
    Destroy(hole);
    Step();
    EXPECT_EQ(Take(), std::vector<std::string>{"ball exit hole"});
    Step(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerSwitching, DestroyingADisabledColliderDeliversItsPendingExitFirst) {
    Step(2);
    Take();
    // The exit waits for the next step, but the collider's memory goes at this teardown.
    trigger.SetEnabled(false);
    // No step follows before the check: the exit has to go out inside this call, since the next
    // step would be too late to refer to the collider. The later steps show that it is not sent
    // again.
    DestroyImmediate(hole);
    EXPECT_EQ(Take(), std::vector<std::string>{"ball exit hole"});
    Step(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerSwitching, BodyTypeChangesInsideATriggerRaiseNothing) {
    auto& rb = *ball.GetComponent<Rigidbody2D>();
    // Otherwise the ball would fall out of the hole as soon as it turned dynamic.
    rb.SetGravityScale(0);
    Step();
    Take();
    const RigidbodyType2D types[] = {RigidbodyType2D::Dynamic, RigidbodyType2D::Static,
                                     RigidbodyType2D::Kinematic, RigidbodyType2D::Dynamic};
    for (RigidbodyType2D type : types) {
        rb.SetBodyType(type);
        Step();
        // The stays carry on through every change of type, even while the ball is static inside a
        // static trigger. An exit and a new enter would mean that the contact had been rebuilt.
        EXPECT_EQ(Take(), (std::vector<std::string>{"hole stay ball", "ball stay hole"}));
    }
}

TEST_F(TriggerSwitching, StaysComeOncePerStepAndNotAtTimeScaleZero) {
    Step();
    Take();
    engine.Frame(2 * kStep);  // two fixed steps
    // Two steps with one stay for each of the two listeners. At time scale zero the frame runs no
    // fixed step, so no stays come either.
    EXPECT_EQ(Take().size(), 4u);
    Time::SetTimeScale(0);
    engine.Frame(kStep);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerSwitching, NotSimulatedMeansNoContacts) {
    Step();
    Take();
    // The ball does not move, but leaving the simulation ends its contacts like a real exit, and
    // coming back gives a fresh enter.
    ball.GetComponent<Rigidbody2D>()->SetSimulated(false);
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"hole exit ball", "ball exit hole"}));
    Step(2);
    EXPECT_TRUE(Take().empty());
    ball.GetComponent<Rigidbody2D>()->SetSimulated(true);
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"hole enter ball", "ball enter hole"}));
}

TEST_F(TriggerSwitching, IgnoredLayersDoNotSenseEachOther) {
    ball.SetLayer(8);
    hole.SetLayer(9);
    Physics2D::IgnoreLayerCollision(8, 9);
    Step(2);
    EXPECT_TRUE(Take().empty());
    // The layers are named in the opposite order to show that a pair of layers has no direction:
    // this lifts the rule set as (8, 9).
    Physics2D::IgnoreLayerCollision(9, 8, false);
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"hole enter ball", "ball enter hole"}));
}

class ContactDelivery : public PhysicsTest {};

TEST_F(ContactDelivery, ReachesTheCollidersObjectAndItsBodysObject) {
    // The ball's collect area is a child trigger without a body of its own.
    SceneObject& ball = Object("ball");
    Body(ball, RigidbodyType2D::Kinematic);
    Circle(ball, 0.25f);
    // The coin at x = 1.5 lies within the area's radius of 2 but out of reach of the ball's own
    // circle, which would need 0.25 + 0.2 = 0.45. The ball hears of the coin only because the
    // area's collider belongs to its body, while the coin is told of the area and not of the ball.
    SceneObject& area = Object("area", {}, &ball.GetTransform());
    Circle(area, 2.0f, true);
    SceneObject& coin = Object("coin", {1.5f, 0});
    Circle(coin, 0.2f, true);
    Listen(ball, "ball");
    Listen(area, "area");
    Listen(coin, "coin");

    Step();
    std::vector<std::string> seen = Take();
    // The order between the receivers is not the point here, so it is sorted away.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen,
              (std::vector<std::string>{"area enter coin", "ball enter coin", "coin enter area"}));
}

TEST_F(ContactDelivery, EntersOfOneStepGoByColliderAgeAndStaysByWhenThePairMet) {
    SceneObject& a = Object("a", {3, 0});  // older collider, met second
    Box(a, {1, 1}, true);
    SceneObject& b = Object("b", {1, 0});
    Box(b, {1, 1}, true);
    SceneObject& c = Object("c", {1, 0});
    Box(c, {1, 1}, true);
    SceneObject& ball = Object("ball");
    auto& rb = Body(ball, RigidbodyType2D::Kinematic);
    Circle(ball, 0.25f);
    Listen(ball, "ball");

    // The ball started clear of the boxes, reaching x = 0.25 while b and c begin at 0.5. Both are
    // met in this step, and b comes first as the older collider.
    ball.GetTransform().SetPosition({1, 0, 0});
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"ball enter b", "ball enter c"}));
    // Grow the ball so it reaches a as well while still in b and c.
    ball.GetComponent<CircleCollider2D>()->SetRadius(1.6f);
    Step();
    // With radius 1.6 the ball reaches x = 2.6, past the left side of a at 2.5. From the next step
    // on, a comes last among the stays although its collider is the oldest, because its pair was
    // met last. The exits follow that same order.
    EXPECT_EQ(Take(), (std::vector<std::string>{"ball enter a", "ball stay b", "ball stay c"}));
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"ball stay b", "ball stay c", "ball stay a"}));
    rb.MovePosition({9, 0});
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"ball exit b", "ball exit c", "ball exit a"}));
}

TEST_F(ContactDelivery, HandlersMayDisableDestroyAndRetypeDuringDispatch) {
    SceneObject& ball = Object("ball", {0, 5});
    auto& rb = Body(ball, RigidbodyType2D::Dynamic, 0.0f);
    Circle(ball, 0.25f);
    SceneObject& hole = Object("hole");
    Box(hole, {1, 1}, true);
    SceneObject& laser = Object("laser");
    auto& beam = Box(laser, {1, 1}, true);
    SceneObject& coin = Object("coin");
    Circle(coin, 0.3f, true);
    ContactLog& ballLog = Listen(ball, "ball");
    Listen(hole, "hole");
    Listen(laser, "laser");
    Listen(coin, "coin");

    // Entering the hole takes the ball out of play at once, as a hole does.
    ballLog.onEnter = [&](Collider2D& other) {
        if (&other.GetSceneObject() != &hole)
            return;
        rb.SetBodyType(RigidbodyType2D::Kinematic);
        rb.SetSimulated(false);
        beam.SetEnabled(false);
        Destroy(coin);
    };
    ball.GetTransform().SetPosition({0, 0, 0});
    Step();
    // The hole pair went out first (oldest collider); the laser's and coin's enters never did,
    // and nothing exits that never entered.
    EXPECT_EQ(Take(), (std::vector<std::string>{"ball enter hole", "hole enter ball",
                                                "ball exit hole", "hole exit ball"}));
    // The hole still hears its enter although the ball left the simulation during the ball's own
    // handler. The exits follow within the same step, so each enter that went out is paired with
    // an exit.
    EXPECT_EQ(rb.BodyType(), RigidbodyType2D::Kinematic);
    Step(3);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(rb.IsTouching(*hole.GetComponent<Collider2D>()));
}

TEST_F(ContactDelivery, AThrowingHandlerIsLoggedAndTheOthersStillHear) {
    SceneObject& ball = Object("ball");
    Body(ball, RigidbodyType2D::Kinematic);
    Circle(ball, 0.25f);
    SceneObject& hole = Object("hole");
    Box(hole, {1, 1}, true);
    // The listener writes its line before it calls the handler, so the ball's enter is recorded
    // even though the handler throws.
    Listen(ball, "ball").onEnter = [](Collider2D&) { throw std::runtime_error("boom"); };
    Listen(hole, "hole");
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"ball enter hole", "hole enter ball"}));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "boom"), 1);
}

class SolidContacts : public PhysicsTest {
protected:
    void SetUp() override {
        // The ground's collider is made first, so its lines come before the ball's in this group.
        // Its top is at y = 0.5, and the ball of radius 0.5 comes to rest at about y = 1.
        Box(ground, {10, 1});
        Body(ball, RigidbodyType2D::Dynamic);
        Circle(ball, 0.5f);
        Listen(ball, "ball");
        Listen(ground, "ground");
    }
    SceneObject& ground = Object("ground");
    SceneObject& ball = Object("ball", {0, 2});
};

TEST_F(SolidContacts, LandingHitsOnceWithTheNormalTowardsTheReceiver) {
    std::vector<std::string> seen;
    // 100 steps are 2 s, enough to fall and settle. A resting collision logs no stays, unlike a
    // trigger, so exactly one hit per side is expected.
    for (int i = 0; i < 100; ++i) {
        Step();
        for (auto& line : Take())
            seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ground hit ball", "ball hit ground"}));
    const Collision2D& hit = ball.GetComponent<ContactLog>()->lastCollision;
    // Seen from the ball, otherCollider is the ball's own collider, while rigidbody belongs to the
    // opposite side and is null because the ground has no body.
    EXPECT_EQ(hit.otherCollider, ball.GetComponent<Collider2D>());
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_GE(hit.contactCount, 1);
    EXPECT_NEAR(hit.contacts[0].normal.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(ground.GetComponent<ContactLog>()->lastCollision.contacts[0].normal.y, -1.0f,
                1e-4f);
}

TEST_F(SolidContacts, ABodyAddedUnderTheContactAndItsTypeChangesKeepItQuiet) {
    Step(100);
    Take();
    // The ground's collider moves from its own static body to the new one.
    auto& rb = Body(ground, RigidbodyType2D::Kinematic);
    Step();
    EXPECT_TRUE(Take().empty());
    // The ground starts out kinematic and the first change makes it static, so each of the six
    // changes is a real one.
    for (int i = 0; i < 6; ++i) {
        rb.SetBodyType(i % 2 ? RigidbodyType2D::Kinematic : RigidbodyType2D::Static);
        Step();
        EXPECT_TRUE(Take().empty()) << "change " << i;
    }
    // Shows that the silence comes from a contact that was kept, not from one lost without notice.
    EXPECT_TRUE(ball.GetComponent<Rigidbody2D>()->IsTouching(*ground.GetComponent<Collider2D>()));
}

TEST_F(SolidContacts, TeleportingAwayEndsTheCollision) {
    Step(100);
    Take();
    ball.GetTransform().SetPosition({0, 10, 0});
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"ground unhit ball", "ball unhit ground"}));
}

TEST_F(SolidContacts, GrowingTheColliderKeepsTheContactQuiet) {
    Step(100);
    Take();
    auto& circle = *ball.GetComponent<CircleCollider2D>();
    // The radius grows from 0.5 to 0.59 while the ball rests on the ground. Lines from all ten
    // steps are checked together afterwards, so an unhit and hit pair at any of the resizes would
    // be caught.
    for (int i = 0; i < 10; ++i) {
        circle.SetRadius(0.5f + 0.01f * static_cast<float>(i));
        Step();
    }
    EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace eng::test
