/*
 * Exercises the life of a level object through a sample type that exposes its parsed fields and
 * counts its hooks. Initialize takes a record, reads its parameters over the defaults and, when
 * asked to reset, places and activates the object. The first Initialize also joins the hub's
 * post-load event, and destruction has to undo that as well as the entry in the owning level's
 * list. Destruction is mostly requested and then completed by running a frame, so the order of
 * those two steps matters in these tests.
 */
#include "levels/level_object_base.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/world.hpp"
#include "levels/level.hpp"
#include "tests/core/hub_fixture.hpp"
#include "tests/levels/level_object_fixture.hpp"

namespace {

using eng::LogLevel;
using eng::Vec3;
using vindle::CoreGameController;
using vindle::Level;
using vindle::TransformData;
using vindle::test::CountingBehavior;
using vindle::test::Heading;
using vindle::test::Record;
using vindle::test::Sample;

class LevelObjectTest : public vindle::test::HubTest {
protected:
    // A fresh object for each test, not initialised yet, so a test can also check the state before
    // the first Initialize.
    Sample& sample = eng::CreateObject("Sample(Clone)").AddComponent<Sample>();
};

// Pooled instances are used again, so a value left from the previous level would leak into the
// next one. The first record moves each field off its default, which makes every restored default
// visible afterwards.
TEST_F(LevelObjectTest, ParametersOverrideDefaultsAndNoneBringsEveryDefaultBack) {
    sample.Initialize(Record(R"({"Speed": "3", "SlowTime": "False", "Heading": "Left",
                                 "Direction": "1,2,3", "Text": "Go"})"),
                      true);
    EXPECT_EQ(sample.speed, 3.0f);
    EXPECT_FALSE(sample.slowTime);
    EXPECT_EQ(sample.heading, Heading::Left);
    EXPECT_EQ(sample.direction, Vec3(1, 2, 3));
    EXPECT_EQ(sample.text, "Go");

    // The same pooled instance in the next level, whose record has no parameters.
    sample.Initialize(Record(), true);
    EXPECT_EQ(sample.Parameters(), nullptr);
    EXPECT_EQ(sample.speed, 1.5f);
    EXPECT_TRUE(sample.slowTime);
    EXPECT_EQ(sample.heading, Heading::Down);
    EXPECT_EQ(sample.direction, Vec3(0, 1, 0));
    EXPECT_EQ(sample.text, "");
    // Parsing ran for both calls, including the one without parameters; that second run is what
    // puts the defaults back.
    EXPECT_EQ(sample.parsed, 2);
}

// The first letter of the key is upper-cased before the lookup. Asking for "rotationSpeed" finds
// "RotationSpeed", while asking for "lower" looks for "Lower" and misses the entry stored as
// "lower".
TEST_F(LevelObjectTest, GetValueFromParameterAppliesTheKeyRule) {
    sample.Initialize(Record(R"({"RotationSpeed": "2.5", "Bad": "abc", "lower": "4"})"), false);
    struct Case {
        const char* key;
        float expected;
        int failedCasts;
    };
    const Case cases[] = {
        {"rotationSpeed", 2.5f, 0},  // stored upper-cased, asked either way
        {"RotationSpeed", 2.5f, 0},
        {"bad", 7, 1},      // does not convert: default, logged
        {"missing", 7, 0},  // absent: default, quiet
        {"lower", 7, 0},    // stored under a key the rule never makes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new capture for each case starts the error count at zero, so the failed cast of one
        // key is not counted against the next.
        eng::LogCapture log;
        EXPECT_EQ(sample.GetValueFromParameter(c.key, 7.0f), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Error, "Failed to cast"), c.failedCasts);
    }
}

TEST_F(LevelObjectTest, ResetPlacesTheObjectAndAppliesTheScaleOnlyWhenScalable) {
    const TransformData placement{{3, 4, 9}, {2, 3, 1}, {0, 0, 90}};
    for (bool scalable : {true, false}) {
        SCOPED_TRACE(scalable);
        eng::Transform& t = sample.GetTransform();
        // The first pass leaves the object moved, turned and scaled, so every pass starts from the
        // same state. The z of -1 differs from the file's 9 to show which of the two survives.
        t.SetPosition({0, 0, -1});
        t.SetEulerAngles({0, 0, 0});
        t.SetLocalScale({1, 1, 1});
        sample.scalable = scalable;
        // Switched off first, so that being active afterwards can only come from the reset.
        sample.GetSceneObject().SetActive(false);

        sample.Initialize(Record("", placement), true);
        EXPECT_TRUE(sample.GetSceneObject().ActiveSelf());
        // x and y from the file, z from the template.
        EXPECT_EQ(t.Position(), Vec3(3, 4, -1));
        EXPECT_NEAR(t.EulerAngles().z, 90, 1e-3f);
        EXPECT_EQ(t.LocalScale(), scalable ? Vec3(2, 3, 1) : Vec3(1, 1, 1));
    }
}

// Covers the two ways to stay put: a placement is given but no reset is asked for, or a reset is
// asked for but the record has no placement. The second still activates the object.
TEST_F(LevelObjectTest, NoResetOrNoPlacementLeavesTheObjectWhereItIs) {
    eng::Transform& t = sample.GetTransform();
    t.SetPosition({5, 6, -1});
    sample.Initialize(Record("", TransformData{{3, 4, 0}, {1, 1, 1}, {}}), false);
    EXPECT_EQ(t.Position(), Vec3(5, 6, -1));

    sample.GetSceneObject().SetActive(false);
    sample.Initialize(Record(), true);
    EXPECT_EQ(t.Position(), Vec3(5, 6, -1));
    EXPECT_TRUE(sample.GetSceneObject().ActiveSelf());
}

TEST_F(LevelObjectTest, ResetReachesEachAttachedBehaviourOnce) {
    auto& kept = sample.GetSceneObject().AddComponent<CountingBehavior>();
    auto& removed = sample.GetSceneObject().AddComponent<CountingBehavior>();
    // Sits on another object, so a behaviour is reached through the attached list and not by
    // searching the level object's own components.
    auto& destroyed = eng::CreateObject("End").AddComponent<CountingBehavior>();
    sample.AttachBehavior(kept);
    sample.AttachBehavior(kept);
    sample.AttachBehavior(removed);
    sample.AttachBehavior(destroyed);
    // Attaching the same behaviour twice keeps one entry, so four calls leave three; a second
    // entry would reset it twice.
    EXPECT_EQ(sample.AttachedBehaviors().size(), 3u);

    sample.RemoveBehavior(removed);
    // No frame runs before the reset, so a behaviour whose destruction has only been requested
    // must already be skipped.
    eng::Destroy(destroyed);
    sample.ResetLevelObject();
    EXPECT_EQ(kept.resets, 1);
    EXPECT_EQ(removed.resets, 0);
    EXPECT_EQ(destroyed.resets, 0);
}

TEST_F(LevelObjectTest, PostLoadRunsOncePerRaiseHoweverOftenInitialised) {
    CoreGameController::FireEvent(CoreGameController::OnPostLevelLoaded, nullptr);
    EXPECT_EQ(sample.postLoads, 0);  // not initialised yet

    // Pooling initialises an instance once per level, so the handler may be joined only once;
    // three joins would run the hook three times for one event.
    for (int i = 0; i < 3; ++i)
        sample.Initialize(Record(), true);
    CoreGameController::FireEvent(CoreGameController::OnPostLevelLoaded, nullptr);
    EXPECT_EQ(sample.postLoads, 1);

    eng::Destroy(sample.GetSceneObject());
    Engine().Frame(1.0f / 60);
    // A handler left behind would make the next level's event call into a destroyed object.
    EXPECT_EQ(CoreGameController::OnPostLevelLoaded.Count(), 0);
}

TEST_F(LevelObjectTest, DestroyedObjectLeavesItsLevel) {
    Level level;
    auto& other = eng::CreateObject("Other").AddComponent<Sample>();
    level.AddLevelObject(sample);
    level.AddLevelObject(other);
    EXPECT_EQ(sample.OwningLevel(), &level);

    eng::Destroy(sample);
    Engine().Frame(1.0f / 60);
    ASSERT_EQ(level.LevelObjects().size(), 1u);
    EXPECT_EQ(level.LevelObjects()[0], eng::Ref<vindle::LevelObjectBase>(&other));
}

// Several objects gone in one frame leave the list together: what stays keeps its order.
TEST_F(LevelObjectTest, DestroyedObjectsLeaveTheListInOrder) {
    struct Case {
        const char* name;
        std::vector<int> destroyed;
    };
    // Indices refer to the order of adding, and some sets are destroyed out of that order.
    // Destroying 0, 1, 2, 4 and 5, for example, must leave just object 3.
    const Case cases[] = {
        {"one in the middle", {2}},  {"both ends", {5, 0}},
        {"every other", {1, 3, 5}},  {"all but one in the middle", {0, 1, 2, 4, 5}},
        {"all", {3, 0, 5, 1, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own level, and the survivors outlive it when the pass ends, so this
        // loop also relies on a level releasing its objects when it goes.
        Level level;
        std::vector<Sample*> objects;
        for (int i = 0; i < 6; ++i) {
            objects.push_back(&eng::CreateObject("Object").AddComponent<Sample>());
            level.AddLevelObject(*objects.back());
        }
        for (int i : c.destroyed)
            eng::Destroy(objects[static_cast<std::size_t>(i)]->GetSceneObject());
        Engine().Frame(1.0f / 60);
        // The expected list is built by walking the objects in the order they were added, so the
        // comparison fails on a wrong order as well as on a wrong set.
        std::vector<eng::Ref<vindle::LevelObjectBase>> left;
        for (int i = 0; i < 6; ++i)
            if (std::ranges::find(c.destroyed, i) == c.destroyed.end())
                left.emplace_back(objects[static_cast<std::size_t>(i)]);
        EXPECT_EQ(level.LevelObjects(), left);
    }
}

// A teardown destroys the level's objects while it still lists them; the list read between
// removals, after them and after a later addition shows exactly what is left, and an object
// another level has taken since stays listed here, reading as gone.
TEST_F(LevelObjectTest, TeardownLeavesOnlyWhatItDidNotDestroy) {
    using ObjectRef = eng::Ref<vindle::LevelObjectBase>;
    Level level;
    Level taker;
    eng::SceneObject& root = eng::CreateObject("Root");
    std::vector<Sample*> under;
    for (int i = 0; i < 4; ++i) {
        under.push_back(&eng::CreateObject("Under", &root.GetTransform()).AddComponent<Sample>());
        level.AddLevelObject(*under.back());
    }
    auto& outside = eng::CreateObject("Outside").AddComponent<Sample>();
    auto& taken = eng::CreateObject("Taken").AddComponent<Sample>();
    level.AddLevelObject(sample);
    level.AddLevelObject(outside);
    level.AddLevelObject(taken);
    // Adding an object to a second level changes its owner but does not remove it from the first
    // level's list, so both list it from here on.
    taker.AddLevelObject(taken);

    // Destroys only the component; its scene object stays under the root. The gap closes at once,
    // without a frame, and the other entries keep their order.
    eng::DestroyImmediate(*under[1]);
    EXPECT_EQ(level.LevelObjects(),
              (std::vector<ObjectRef>{under[0], under[2], under[3], &sample, &outside, &taken}));
    // Only the present owner is told, so the entry leaves the taker's list, while the first level
    // keeps its slot and reads it as empty.
    eng::DestroyImmediate(taken);
    // Takes the three remaining objects under the root in one call, so the list has to cope with
    // several removals before it is next read.
    eng::DestroyImmediate(root);
    eng::DestroyImmediate(sample);
    auto& later = eng::CreateObject("Later").AddComponent<Sample>();
    level.AddLevelObject(later);
    const std::vector<ObjectRef>& listed = level.LevelObjects();
    // Seven objects were added in all. Four under the root and the sample have gone, which leaves
    // the outside object, the empty slot of the taken one and the late addition, in that order.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], ObjectRef(&outside));
    EXPECT_EQ(listed[1].Get(), nullptr);
    EXPECT_EQ(listed[2], ObjectRef(&later));
    EXPECT_TRUE(taker.LevelObjects().empty());
}

// The level and the object may go in either order. When the level goes first it must clear the
// object's pointer back to it, or destroying the object later would touch freed memory.
TEST_F(LevelObjectTest, ObjectOutlivingItsLevelHasNoOwner) {
    {
        auto level = std::make_unique<Level>();
        level->AddLevelObject(sample);
    }
    EXPECT_EQ(sample.OwningLevel(), nullptr);
    // Its destroy hook must not reach the level that is gone.
    eng::Destroy(sample);
    Engine().Frame(1.0f / 60);
}

TEST_F(LevelObjectTest, StartCachesTheHubAndItsTuningData) {
    auto data = std::make_shared<vindle::GlobalGameData>();
    auto& hub = eng::CreateObject("Hub").AddComponent<CoreGameController>();
    hub.SetGameData(data);
    // The hub and its data exist by now, but the lookup happens at start, which runs in the next
    // frame. This also lets the hub be created after the object.
    EXPECT_EQ(sample.Tuning(), nullptr);

    Engine().Frame(1.0f / 60);
    EXPECT_EQ(sample.Tuning(), data.get());
    EXPECT_EQ(sample.Hub(), &hub);
}

// The collider is looked up on wake, on the object itself only: a child's collider is not it.
TEST_F(LevelObjectTest, WakeCachesTheCollider) {
    Engine().AddSystem<eng::PhysicsWorld>();
    EXPECT_EQ(sample.Collider(), nullptr);

    eng::SceneObject& holder = eng::CreateObject("Holder(Clone)");
    // Kept inactive while it is put together, so that waking happens only once both colliders are
    // present; otherwise the lookup would not have to choose between them.
    holder.SetActive(false);
    auto& own = holder.AddComponent<eng::CircleCollider2D>();
    eng::CreateObject("Child", &holder.GetTransform()).AddComponent<eng::CircleCollider2D>();
    auto& object = holder.AddComponent<Sample>();
    holder.SetActive(true);
    EXPECT_EQ(object.Collider(), &own);

    eng::Destroy(own);
    // No frame has run since the request, yet the cached collider must already read as null rather
    // than as a component on its way out.
    EXPECT_EQ(object.Collider(), nullptr);
}

// The cut is made at the first parenthesis and nothing is trimmed: "Key (1)" keeps its trailing
// space, and a name that begins with a parenthesis gives an empty result.
TEST_F(LevelObjectTest, PrefabNameIsTheNameUpToTheFirstParenthesis) {
    struct Case {
        const char* name;
        const char* prefab;
    };
    const Case cases[] = {
        {"Coin(Clone)", "Coin"}, {"Laser", "Laser"}, {"Peg(Clone)(Clone)", "Peg"},
        {"Key (1)", "Key "},     {"(Clone)", ""},
    };
    for (const Case& c : cases) {
        sample.GetSceneObject().SetName(c.name);
        EXPECT_EQ(sample.GetPrefabName(), c.prefab) << c.name;
    }
}

}  // namespace
