/*
 * Runs the looping UI motions for frames of fixed length and compares the driven transforms with
 * values worked out by hand. Add builds an object whose component is configured before it wakes,
 * Frames moves the game time on, and the small helpers compare position, z angle and scale. The
 * two table tests build all their objects before the first frame, so one clock serves the whole
 * table and the results are read together at t = 1. The other tests cover disabling, a destroyed
 * target, zero inputs, a slow follow and random draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"
#include "fx/simple_loop.hpp"
#include "fx/ui_loops.hpp"
#include "tests/fx/effects_fixture.hpp"

namespace vindle::test {
namespace {

using eng::Vec3;

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
// A power of two, so four of these frames add up to exactly 1 in float and the sines are taken at
// t = 1 without drift.
constexpr float kQuarter = 0.25f;
// Sines of these speeds at t = 1: 1, 0 and 0.5.
constexpr float kToOne = kHalfPi;
constexpr float kToZero = std::numbers::pi_v<float>;
constexpr float kToHalf = std::numbers::pi_v<float> / 6;

// Each axis has its own expectation, so a failure shows which of them is off; `what` tells
// position and scale apart in the message.
void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

/// The z angle in (-180, 180].
float ZAngle(const eng::Transform& t) {
    const float z = t.LocalEulerAngles().z;
    // 270 becomes -90, while 180 stays as it is. Small negative turns can then be compared with
    // their plain value, not with one near 360.
    return z > 180 ? z - 360 : z;
}

// Looks at the ten numbers of position, scale and quaternion, and one NaN or infinity among them
// is enough for false.
bool Finite(const eng::Transform& t) {
    const Vec3 p = t.LocalPosition(), s = t.LocalScale();
    const eng::Quat q = t.LocalRotation();
    for (float v : {p.x, p.y, p.z, s.x, s.y, s.z, q.x, q.y, q.z, q.w})
        if (!std::isfinite(v))
            return false;
    return true;
}

class UiLoopsTest : public EffectsTest {
protected:
    /// An object at `position` with scale `scale` carrying a T set up by `setup`.
    template <class T>
    T& Add(const char* name, const std::function<void(T&)>& setup = {}, Vec3 position = {},
           Vec3 scale = Vec3::One()) {
        eng::SceneObject& o = Object(name);
        // The object is inactive while the component is added and set up, and SetActive(true) at
        // the end wakes it. Waking earlier would read the start position, scale and random bounds
        // before `setup` had written them.
        o.SetActive(false);
        o.GetTransform().SetLocalPosition(position);
        o.GetTransform().SetLocalScale(scale);
        T& c = o.AddComponent<T>();
        // An empty std::function must not be called, since that throws std::bad_function_call;
        // without a setup the component keeps its defaults.
        if (setup)
            setup(c);
        o.SetActive(true);
        return c;
    }
};

// --- the periodic motions -----------------------------------------------------------------------

TEST_F(UiLoopsTest, EachMotionStandsWhereItsFormulaSaysAfterOneSecond) {
    struct Case {
        const char* name;
        eng::Transform* transform;
        Vec3 position;
        float zAngle;
        Vec3 scale;
    };
    std::vector<Case> cases;
    // Takes the component by its base class so that six different types fit in one table. The
    // argument has already been built and woken when this runs; only its transform and the
    // expected values are kept.
    auto add = [&](const char* name, eng::Component& c, Vec3 position, float zAngle,
                   Vec3 scale = Vec3::One()) {
        cases.push_back({name, &c.GetTransform(), position, zAngle, scale});
    };
    // The angle after one second is pi/2. The expected offset of (2, 0) is the radius times (sin,
    // cos) of it, so x = 1 + 2 and y = 1 + 0. The authored z of 5 becomes 0.
    add("circle about its place at wake, z dropped",
        Add<UILoopCircle>("Circle",
                          [](UILoopCircle& c) {
                              c.speed = kHalfPi;
                              c.radius = 2;
                          },
                          {1, 1, 5}),
        {3, 1, 0}, 0);
    // Amplitude times sine for each axis: 2 * 1 = 2, 3 * 0 = 0 and 3 * 0.5 = 1.5. The float sine
    // of pi is not quite 0, which the tolerance in ExpectNear absorbs.
    add("position from three sines",
        Add<UILoopPosition>("Position",
                            [](UILoopPosition& c) {
                                c.x = 2, c.x_speed = kToOne;
                                c.y = 3, c.y_speed = kToZero;
                                c.z = 3, c.z_speed = kToHalf;
                            }),
        {2, 0, 1.5f}, 0);
    // The target at t = 1 is 30 * 1 degrees, and the rotation has to have caught up with it even
    // in frames as long as a quarter second.
    add("rotation follows its target",
        Add<UILoopRotation>("Rotation", [](UILoopRotation& c) { c.z = 30, c.z_speed = kToOne; }),
        {}, 30);
    // 1 + 0.5 * 1 = 1.5 in x and y, while z stays 1.
    add("scale in x and y only",
        Add<UILoopScale>("Scale",
                         [](UILoopScale& c) {
                             c.scaleAmount = 0.5f;
                             c.speed = kToOne;
                             c.startScale = 1;
                         }),
        {}, 0, {1.5f, 1.5f, 1});
    // 90 degrees a second over four quarter-second frames is 22.5 a frame, 90 in total.
    add("spinner", Add<UISpinner>("Spinner", [](UISpinner& c) { c.speed = 90; }), {}, 90);
    add("wiggle",
        Add<Wiggle>("Wiggle",
                    [](Wiggle& c) {
                        c.wiggleAmount = 20;
                        c.wiggleSpeed = kToOne;
                    }),
        {}, 20);

    Frames(4, kQuarter);
    // The expected values hold at t = 1 only, so a clock that stands elsewhere ends the test here
    // and doesn't fail every row below.
    ASSERT_FLOAT_EQ(eng::Time::TimeSinceStart(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.transform->LocalPosition(), c.position, "position");
        EXPECT_NEAR(ZAngle(*c.transform), c.zAngle, 1e-3f);
        ExpectNear(c.transform->LocalScale(), c.scale, "scale");
    }
}

TEST_F(UiLoopsTest, DisablingFreezesTheElementAndEnablingFollowsTheGameTimeAgain) {
    auto& position = Add<UILoopPosition>("Position", [](UILoopPosition& c) {
        c.y = 1;
        c.y_speed = kToOne;
    });
    auto& circle = Add<UILoopCircle>("Circle", [](UILoopCircle& c) {
        c.speed = kHalfPi;
        c.radius = 1;
    });
    Frames(2, kQuarter);  // t = 0.5
    position.SetEnabled(false);
    circle.SetEnabled(false);
    // Copies, not references, so the comparison after the next two frames is with the old place.
    // It is exact because a disabled motion must not write at all.
    const Vec3 frozenPosition = position.GetTransform().LocalPosition();
    const Vec3 frozenCircle = circle.GetTransform().LocalPosition();
    Frames(2, kQuarter);  // t = 1
    EXPECT_EQ(position.GetTransform().LocalPosition(), frozenPosition);
    EXPECT_EQ(circle.GetTransform().LocalPosition(), frozenCircle);

    position.SetEnabled(true);
    circle.SetEnabled(true);
    Frames(1, kQuarter);  // t = 1.25
    // The sine runs on the game time; the circle's angle goes on from where it stopped.
    EXPECT_NEAR(position.GetTransform().LocalPosition().y, std::sin(1.25f * kHalfPi), 1e-5f);
    // Two frames before the pause and one after it make 0.75 s of motion, about 1.178 radians. An
    // angle taken from the game time would be 1.25 * pi/2, about 1.963.
    EXPECT_NEAR(circle.angle, 0.75f * kHalfPi, 1e-5f);
}

TEST_F(UiLoopsTest, AnUnsetTransformIsItsOwnAndADestroyedOneStopsTheMotionQuietly) {
    eng::SceneObject& driven = Object("Driven");
    // The spinner gets another object's transform to turn, so that one must reach 90 while the
    // spinner's own stays at 0. Capturing `driven` by reference is fine because Add runs the setup
    // before it returns.
    auto& spinner = Add<UISpinner>("Spinner", [&](UISpinner& c) {
        c.thisTransform = &driven.GetTransform();
        c.speed = 90;
    });
    auto& own = Add<UISpinner>("Own", [](UISpinner& c) { c.speed = 90; });
    Frames(4, kQuarter);
    EXPECT_NEAR(ZAngle(driven.GetTransform()), 90, 1e-3f);
    EXPECT_NEAR(ZAngle(spinner.GetTransform()), 0, 1e-3f);
    EXPECT_NEAR(ZAngle(own.GetTransform()), 90, 1e-3f);
    // Only the target goes; the spinner stays enabled, so the next two frames update it with a
    // transform that no longer exists.
    eng::Destroy(driven);
    Frames(2, kQuarter);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, ""), 0);
}

TEST_F(UiLoopsTest, ZeroSpeedsAmountsAndFramesLeaveEveryValueANumber) {
    std::vector<eng::Transform*> driven;
    driven.push_back(&Add<UILoopCircle>("Circle", [](UILoopCircle& c) {
                          c.speed = 0;
                          c.radius = 0;
                      }).GetTransform());
    driven.push_back(&Add<UILoopPosition>("Position").GetTransform());
    driven.push_back(&Add<UILoopRotation>("Rotation").GetTransform());
    driven.push_back(&Add<UILoopScale>("Scale", [](UILoopScale& c) {
                          c.scaleAmount = 0;
                          c.speed = 0;
                      }).GetTransform());
    driven.push_back(&Add<UISpinner>("Spinner", [](UISpinner& c) { c.speed = 0; }).GetTransform());
    driven.push_back(&Add<Wiggle>("Wiggle", [](Wiggle& c) {
                          c.wiggleAmount = 0;
                          c.wiggleSpeed = 0;
                      }).GetTransform());
    // Turns on all six modes at once with zero speeds, so the modes also run on top of each
    // other's results.
    driven.push_back(&Add<SimpleLoop>("Loop", [](SimpleLoop& c) {
                          c.rotate = c.pingPong = c.circularMotion = true;
                          c.sineRotation = c.movement = c.scale = true;
                          c.rotateSpeed = c.pingPongSpeed = c.motionSpeed = 0;
                          c.scaleAmount = c.scaleSpeed = 0;
                      }).GetTransform());
    // Alone, so no later mode overwrites its position.
    driven.push_back(&Add<SimpleLoop>("PingPongOfNoDistance", [](SimpleLoop& c) {
                          c.pingPong = true;
                          // The wave repeats every 2 * dist, as the 3 mod 4 case for dist = 2
                          // shows. Here that period is 0, and a plain std::fmod by 0 gives NaN.
                          c.dist = 0;
                      }).GetTransform());
    // Frames of no length come first, since dividing by the frame time would then give NaN or
    // infinity. The normal frames after them show that no bad value was stored on the way.
    Frames(3, 0);
    Frames(3, kQuarter);
    for (const eng::Transform* t : driven)
        EXPECT_TRUE(Finite(*t)) << t->Name();
}

// --- the multi-mode looper ----------------------------------------------------------------------

TEST_F(UiLoopsTest, EachLooperModeStandsWhereItsFormulaSaysAfterOneSecond) {
    // Holds the setup rather than a finished component, because the objects are built in one loop
    // below from the same start position and scale.
    struct Case {
        const char* name;
        std::function<void(SimpleLoop&)> setup;
        Vec3 position;
        float zAngle;
        Vec3 scale;
    };
    // The start z of 5 and the scale of 2 differ from the usual 0 and 1, so a mode that overwrites
    // them can be told from one that leaves them alone.
    const Vec3 start{1, 1, 5};
    const Vec3 authored{2, 2, 2};
    const std::vector<Case> cases = {
        {"rotate",
         [](SimpleLoop& c) {
             c.rotate = true;
             c.zRot = 1;
             c.rotateSpeed = 90;
         },
         start, 90, authored},
        // 3 mod 4 is 3: a triangle wave of 2 stands at 1 on its way down.
        {"ping-pong",
         [](SimpleLoop& c) {
             c.pingPong = true;
             // The wave is taken off the start height: 5 - 1 = 4. The x and z of the start
             // position are replaced by 0.
             c.startYpos = 5, c.dist = 2, c.pingPongSpeed = 3;
         },
         {0, 4, 0},
         0,
         authored},
        // -3 taken downwards mod 4 is 1: also 1 on the wave.
        {"ping-pong backwards",
         [](SimpleLoop& c) {
             c.pingPong = true;
             // std::fmod(-3, 4) would keep the sign and give -3; rounding the quotient down gives
             // -3 + 4 = 1.
             c.startYpos = 5, c.dist = 2, c.pingPongSpeed = -3;
         },
         {0, 4, 0},
         0,
         authored},
        {"circular motion about its place at wake",
         [](SimpleLoop& c) {
             c.circularMotion = true;
             c.radius = 2, c.motionSpeed = kHalfPi;
         },
         {3, 1, 0},
         0,
         authored},
        {"sine rotation",
         [](SimpleLoop& c) {
             c.sineRotation = true;
             c.curRot_Z = 30, c.rot_Z_Speed = kToOne;
         },
         start, 30, authored},
        {"movement",
         [](SimpleLoop& c) {
             c.movement = true;
             c.y_value = 2, c.y_speed = kToOne;
             // Only z has a start offset here: 3 + 1 * 0.5 = 3.5, next to y = 2 * 1.
             c.z_value = 1, c.z_speed = kToHalf, c.start_z_pos = 3;
         },
         {0, 2, 3.5f},
         0,
         authored},
        {"scale from its scale at wake",
         [](SimpleLoop& c) {
             c.scale = true;
             // The scale at wake is the base: 2 + 0.5 * 1 = 2.5 in x and y. The z scale is set to
             // 1 although 2 was authored.
             c.scaleAmount = 0.5f, c.scaleSpeed = kToOne;
         },
         start,
         0,
         {2.5f, 2.5f, 1}},
        // Movement runs after ping-pong and circular motion and sets the position last.
        {"the later mode's position wins",
         [](SimpleLoop& c) {
             c.pingPong = c.circularMotion = c.movement = true;
             c.dist = 2, c.pingPongSpeed = 3;
             c.y_value = 2, c.y_speed = kToOne;
         },
         {0, 2, 0},
         0,
         authored},
    };
    // Filled in the order of `cases`, so index i below pairs a loop with its expected values.
    std::vector<SimpleLoop*> loops;
    for (const Case& c : cases)
        loops.push_back(&Add<SimpleLoop>(c.name, c.setup, start, authored));
    Frames(4, kQuarter);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const eng::Transform& t = loops[i]->GetTransform();
        ExpectNear(t.LocalPosition(), c.position, "position");
        EXPECT_NEAR(ZAngle(t), c.zAngle, 1e-3f);
        ExpectNear(t.LocalScale(), c.scale, "scale");
    }
}

TEST_F(UiLoopsTest, TheSlowSineRotationLagsBehindItsTargetWhereTheQuickOneKeepsUp) {
    auto setup = [](bool slow) {
        // `slow` is captured by value because the inner function runs after the outer call, and
        // its parameter, are gone.
        return [slow](SimpleLoop& c) {
            c.sineRotation = true;
            c.curRot_Z = 30, c.rot_Z_Speed = kToOne;
            c.lerpRotation = slow;
        };
    };
    auto& quick = Add<SimpleLoop>("Quick", setup(false));
    auto& slow = Add<SimpleLoop>("Slow", setup(true));
    Frames(60, 1.0f / 60);
    // Sixty steps of 1/60 need not sum to exactly 1, so the target is computed from the clock the
    // loops have seen.
    const float target = 30 * std::sin(eng::Time::TimeSinceStart() * kToOne);
    EXPECT_NEAR(ZAngle(quick.GetTransform()), target, 0.5f);
    // The target climbs from 0 to 30 during the whole second, so a follower stays below it and the
    // lag is positive. At three times the frame time a step closes about 3/60, or 5%, of the gap.
    const float lag = target - ZAngle(slow.GetTransform());
    EXPECT_GT(lag, 1) << "three times the frame time is a slow follow";
    EXPECT_LT(ZAngle(slow.GetTransform()), target);
}

TEST_F(UiLoopsTest, RandomDrawsAreMadeWhenItWakesOrEachTimeItIsEnabledWithinTheirBounds) {
    // A fixed seed makes the draws the same on each run, so the checks below that some of them
    // differ can't fail by chance now and then.
    eng::Random::InitState(7);
    auto& loop = Add<SimpleLoop>("Loop", [](SimpleLoop& c) {
        c.randomValue = true;
        c.minValue = 1, c.maxValue = 2;
        c.randomMovementSpeed = true;
        c.minSpeed = 3, c.maxSpeed = 4;
        c.randomScale = true;
        c.minScale = 0.1f, c.maxScale = 0.2f;
        c.minScaleSpeed = 5, c.maxScaleSpeed = 6;
        c.randomRotation = true;
        c.rotations = {-15, 15, 45};
        c.minRotSpeed = 7, c.maxRotSpeed = 8;
    });
    // Add has already woken the loop, so these hold the draws made at wake; they are compared
    // again after the enable cycles.
    const float yValue = loop.y_value, ySpeed = loop.y_speed;
    EXPECT_GE(yValue, 1);
    EXPECT_LE(yValue, 2);
    EXPECT_GE(ySpeed, 3);
    EXPECT_LE(ySpeed, 4);

    std::vector<float> amounts, picks;
    // The first round checks the draw from the initial enable. Switching off and on at the end of
    // a round makes the draw that the next round checks.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(loop.scaleAmount, 0.1f);
        EXPECT_LE(loop.scaleAmount, 0.2f);
        EXPECT_GE(loop.scaleSpeed, 5);
        EXPECT_LE(loop.scaleSpeed, 6);
        EXPECT_GE(loop.rot_Z_Speed, 7);
        EXPECT_LE(loop.rot_Z_Speed, 8);
        // Exact comparison works because the value is picked from the list, not calculated, and
        // these whole numbers are exact in float.
        EXPECT_TRUE(loop.curRot_Z == -15 || loop.curRot_Z == 15 || loop.curRot_Z == 45);
        amounts.push_back(loop.scaleAmount);
        picks.push_back(loop.curRot_Z);
        loop.SetEnabled(false);
        loop.SetEnabled(true);
    }
    EXPECT_EQ(loop.y_value, yValue) << "drawn once, when it woke";
    EXPECT_EQ(loop.y_speed, ySpeed);
    // With not_equal_to, adjacent_find returns the first neighbours that differ, and end() means
    // all twelve are equal. Single repeats are allowed, which matters for the picks from only
    // three rotations.
    EXPECT_NE(std::adjacent_find(amounts.begin(), amounts.end(), std::not_equal_to<>()),
              amounts.end())
        << "drawn again on each enable";
    EXPECT_NE(std::adjacent_find(picks.begin(), picks.end(), std::not_equal_to<>()), picks.end());

    // With an empty list there is nothing to pick, so the authored 12 must survive. The log is
    // counted over the whole test, so the single error also shows that the draws from the filled
    // list above reported none.
    auto& empty = Add<SimpleLoop>("Empty", [](SimpleLoop& c) {
        c.randomRotation = true;
        c.curRot_Z = 12;
    });
    EXPECT_EQ(empty.curRot_Z, 12);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no rotations to choose from"), 1);
}

}  // namespace
}  // namespace vindle::test
