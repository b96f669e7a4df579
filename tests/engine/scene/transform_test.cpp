// Transform hierarchy: world and local poses, re-parenting, Euler angles and the change counter.

#include "engine/scene/transform.hpp"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "tests/engine/scene/scene_fixture.hpp"

using namespace eng;
using eng::test::SceneTest;
using ::testing::ElementsAre;

namespace {

// Tests that local poses, world poses and parent links stay consistent while transforms are moved,
// re-parented and destroyed. Poses are compared with a tolerance, because they pass through
// rotations and scales in floating point. The early tests check values that can be worked out by
// hand, most of them under one turned and unevenly scaled parent. The later ones change the
// hierarchy step by step and check what its readers see: the version counter, watches, sibling
// order, lookup by name and activation.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TransformTest : public SceneTest {
protected:
    // A parent moved to (10, 0, 0), turned 90 degrees about z and scaled (2, 3, 1).
    Transform& MakeParent() {
        // The uneven scale makes a mix-up of axes visible: after the quarter turn, scaling in the
        // wrong order would give different numbers.
        Transform& p = CreateObject("Parent").GetTransform();
        p.SetLocalPosition({10, 0, 0});
        p.SetLocalEulerAngles({0, 0, 90});
        p.SetLocalScale({2, 3, 1});
        return p;
    }
};

TEST_F(TransformTest, WorldPoseComposesThroughTheHierarchy) {
    Transform& parent = MakeParent();
    Transform& child = CreateObject("Child", &parent).GetTransform();
    // In numbers: (1, 1) is scaled to (2, 3), the quarter turn makes that (-3, 2), and adding the
    // parent's (10, 0) gives (7, 2).
    child.SetLocalPosition({1, 1, 0});
    // Scaled to (2, 3), then turned: local x runs along world y, local y along world -x.
    ExpectNear(child.Position(), {7, 2, 0});
    EXPECT_NEAR(child.EulerAngles().z, 90, 1e-3);
    // The child's own scale is 1, so its world scale is just the parent's.
    ExpectNear(child.LossyScale(), {2, 3, 1});
    ExpectNear(child.Up(), {-1, 0, 0});
    ExpectNear(child.Right(), {0, 1, 0});
    ExpectNear(parent.InverseTransformPoint(child.Position()), {1, 1, 0});
    // A direction is turned but neither scaled nor moved; with the scale applied, the result would
    // have length 2.
    ExpectNear(parent.TransformDirection({1, 0, 0}), {0, 1, 0});

    child.SetPosition({10, 6, 0});
    // The way back in numbers: (10, 6) less the parent's (10, 0) is (0, 6), turned back by 90
    // degrees it is (6, 0), and divided by the scale (2, 3) it is (3, 0).
    ExpectNear(child.LocalPosition(), {3, 0, 0});
    child.SetEulerAngles({0, 0, 30});
    // 30 in the world less the parent's 90 is -60, which reads back as 300.
    EXPECT_NEAR(child.LocalEulerAngles().z, 300, 1e-3);
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
    // What is read back is the same rotation brought into range: -30 becomes 330, 450 becomes 90
    // and -10 becomes 350.
    struct Case {
        Vec3 set;
        Vec3 read;
    } cases[] = {
        {{0, 0, -30}, {0, 0, 330}},
        {{0, 0, 450}, {0, 0, 90}},
        {{-10, 20, 0}, {350, 20, 0}},
    };
    Transform& t = CreateObject("T").GetTransform();
    for (const Case& c : cases) {
        t.SetEulerAngles(c.set);
        ExpectNear(t.EulerAngles(), c.read, 1e-3f);
        // The transform has no parent, so its local and world angles must agree.
        ExpectNear(t.LocalEulerAngles(), c.read, 1e-3f);
    }
}

TEST_F(TransformTest, RotateTurnsAboutTheObjectsOwnAxes) {
    Transform& t = CreateObject("Coin").GetTransform();
    t.SetEulerAngles({0, 0, 90});
    t.Rotate({0, 90, 0});  // about its own y, which points along world -x
    ExpectNear(t.Up(), {-1, 0, 0});
    // The turn about y takes the object's forward to its own right side, and the earlier turn
    // about z has that side pointing along world y. A turn about the world's y axis would end at
    // (1, 0, 0) instead.
    ExpectNear(t.Forward(), {0, 1, 0});
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    Transform& parent = MakeParent();
    // Angles stay axis-aligned: under a turned, unevenly scaled parent other angles would need
    // a skew no transform can hold.
    struct Case {
        // When true, the local pose is recomputed so that the world pose stays (3, 4, 5) at 180
        // degrees. When false, the local pose is kept and the parent's is applied on top: 180 + 90
        // gives 270.
        bool worldPositionStays;
        Vec3 position, scale;
        float angleZ;
    } cases[] = {
        {true, {3, 4, 5}, {1, 1, 1}, 180},
        {false, {7, 2, 5}, {2, 3, 1}, 270},  // local (1, 1, 5), 180 degrees, unit scale
    };
    for (const Case& c : cases) {
        Transform& t = CreateObject("T").GetTransform();
        t.SetLocalPosition({3, 4, 5});
        t.SetLocalEulerAngles({0, 0, 180});
        // Uses the same local x and y as the first test, so the expected world position is again
        // (7, 2), now with z at 5.
        if (!c.worldPositionStays)
            t.SetLocalPosition({1, 1, 5});
        t.SetParent(&parent, c.worldPositionStays);
        EXPECT_EQ(t.Parent(), &parent);
        ExpectNear(t.Position(), c.position);
        ExpectNear(t.LossyScale(), c.scale);
        EXPECT_NEAR(t.EulerAngles().z, c.angleZ, 1e-3);
        // And back out to the root keeps the world pose.
        const Vec3 before = t.Position();
        // With no second argument the world pose is kept, as the checks below show for both cases.
        t.SetParent(nullptr);
        ExpectNear(t.Position(), before);
        ExpectNear(t.LossyScale(), c.scale);
    }
}

TEST_F(TransformTest, SetParentRefusesCycles) {
    Transform& a = CreateObject("A").GetTransform();
    Transform& b = CreateObject("B", &a).GetTransform();
    // Both requests would close a loop, one through the object's own child and one through itself.
    // Each is refused with an error and leaves the links as they were, which matters because walks
    // up or down a loop would not end.
    a.SetParent(&b);
    a.SetParent(&a);
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(b.Parent(), &a);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "cannot become a child"), 2);
}

TEST_F(TransformTest, ZeroScaledParentGivesFiniteLocalPoints) {
    Transform& board = CreateObject("Board").GetTransform();
    // A scale of 0 in x and y cannot be undone by division, so converting a world position to a
    // local one needs a substitute value there.
    board.SetLocalScale({0, 0, 1});
    board.SetLocalPosition({1, 2, 3});
    Transform& child = CreateObject("Peg", &board).GetTransform();
    child.SetPosition({5, 5, 5});
    // The flattened axes give 0 rather than infinity; z still converts normally, 5 - 3 = 2.
    ExpectNear(child.LocalPosition(), {0, 0, 2});
    // Reading back does not return (5, 5, 5): x and y collapse onto the parent's 1 and 2, and just
    // z survives.
    ExpectNear(child.Position(), {1, 2, 5});
    // Leaving and coming back makes the local scale be derived from the parent's zero scale. The
    // result must be neither infinite nor NaN.
    child.SetParent(nullptr);
    child.SetParent(&board);
    EXPECT_TRUE(std::isfinite(child.LocalScale().x));
}

TEST_F(TransformTest, VersionChangesWithOwnOrAncestorPoseOnly) {
    Transform& root = CreateObject("Root").GetTransform();
    Transform& mid = CreateObject("Mid", &root).GetTransform();
    Transform& leaf = CreateObject("Leaf", &mid).GetTransform();
    Transform& other = CreateObject("Other").GetTransform();

    std::uint64_t seen = leaf.Version();
    (void)leaf.Position();
    EXPECT_EQ(leaf.Version(), seen);  // reads change nothing
    other.SetLocalPosition({1, 0, 0});
    EXPECT_EQ(leaf.Version(), seen);

    // Runs one action and reports whether the leaf's version moved, then takes the new version as
    // the baseline, so each call judges its own step alone. Versions are compared for being
    // different, not for being larger.
    auto changes = [&](auto&& act) {
        act();
        const bool changed = leaf.Version() != seen;
        seen = leaf.Version();
        return changed;
    };
    // These three cover a change two levels up, one level up and on the leaf itself.
    EXPECT_TRUE(changes([&] { root.SetLocalPosition({0, 1, 0}); }));
    EXPECT_TRUE(changes([&] { mid.Rotate({0, 0, 10}); }));
    EXPECT_TRUE(changes([&] { leaf.SetLocalScale({2, 2, 2}); }));
    EXPECT_TRUE(changes([&] { mid.SetParent(&other); }));  // to a parent with an older stamp
    EXPECT_TRUE(changes([&] { other.SetLocalPosition({4, 0, 0}); }));
    EXPECT_FALSE(changes([&] { root.SetLocalPosition({9, 9, 9}); }));  // no longer above it
    // Mid stood at (0, 1, 0) when it moved under Other at (1, 0, 0). Other then went to (4, 0, 0),
    // which carries the branch 3 along x.
    ExpectNear(leaf.Position(), {3, 1, 0});  // Mid kept its world place, then Other moved
}

// A watch hears exactly the changes that change Version(): its transform's, an ancestor's, a
// new parent; and follows the watched transform when it (or a branch above it) moves.
TEST_F(TransformTest, AWatchIsToldOfEveryChangeAboveOrAtItsTransformAndNoOther) {
    // Counts calls, but the checks ask just whether there was at least one, so a change may notify
    // a watch more than once.
    struct Counter final : TransformWatch {
        int touched = 0;
        void TransformTouched() override { ++touched; }
    };
    Transform& root = CreateObject("Root").GetTransform();
    Transform& mid = CreateObject("Mid", &root).GetTransform();
    Transform& leaf = CreateObject("Leaf", &mid).GetTransform();
    Transform& sibling = CreateObject("Sibling", &mid).GetTransform();
    Transform& other = CreateObject("Other").GetTransform();
    // Both are local variables, and the test takes them off the leaf before they go out of scope.
    Counter watch, second;
    leaf.Watch(watch);
    leaf.Watch(second);

    // Runs one action and returns whether the watch heard it, while also checking that the watch
    // and the version counter agree about that action.
    auto told = [&](auto&& act) {
        const std::uint64_t before = leaf.Version();
        watch.touched = 0;
        act();
        // Once the watch is removed the two no longer match: the version still changes while the
        // watch stays silent. The comparison is therefore skipped when Watched() is null.
        if (watch.Watched()) {
            EXPECT_EQ(watch.touched > 0, leaf.Version() != before);
        }
        return watch.touched > 0;
    };
    EXPECT_TRUE(told([&] { leaf.SetLocalPosition({1, 0, 0}); }));
    EXPECT_TRUE(told([&] { root.SetLocalScale({2, 2, 2}); }));
    EXPECT_TRUE(told([&] { mid.SetRotation(Quat::Euler(0, 0, 30)); }));
    // A sibling shares the leaf's ancestors but is not one of them, so its own changes must not
    // reach the watch.
    EXPECT_FALSE(told([&] { sibling.SetLocalPosition({5, 0, 0}); }));
    EXPECT_FALSE(told([&] { other.SetLocalPosition({5, 0, 0}); }));
    EXPECT_GT(second.touched, 0);  // every watch on the transform hears

    // The watched branch moves under Other: Other's changes reach it, Root's no longer do.
    EXPECT_TRUE(told([&] { mid.SetParent(&other); }));
    EXPECT_TRUE(told([&] { other.SetLocalPosition({0, 3, 0}); }));
    EXPECT_FALSE(told([&] { root.SetLocalPosition({0, 3, 0}); }));
    // The leaf's own detaching counts as a change; from then on nothing done to Other concerns it.
    EXPECT_TRUE(told([&] { leaf.SetParent(nullptr); }));
    EXPECT_FALSE(told([&] { other.SetLocalPosition({0, 4, 0}); }));

    leaf.Unwatch(watch);
    EXPECT_EQ(watch.Watched(), nullptr);
    EXPECT_FALSE(told([&] { leaf.SetLocalPosition({7, 0, 0}); }));
    leaf.Unwatch(second);
}

TEST_F(TransformTest, ChildrenFindAndSiblingOrder) {
    Transform& root = CreateObject("Root").GetTransform();
    Transform& a = CreateObject("A", &root).GetTransform();
    Transform& b = CreateObject("B", &root).GetTransform();
    Transform& c = CreateObject("C", &root).GetTransform();
    Transform& deep = CreateObject("Deep", &b).GetTransform();

    EXPECT_EQ(root.Find("B"), &b);
    // A slash goes down one level per name, each matched among direct children.
    EXPECT_EQ(root.Find("B/Deep"), &deep);
    EXPECT_EQ(root.Find("Deep"), nullptr);  // direct children only
    EXPECT_EQ(root.Find("A/Deep"), nullptr);

    // From A, B, C this gives C, A, B. Moving A to 99 is then clamped to the end, giving C, B, A.
    c.SetSiblingIndex(0);
    a.SetSiblingIndex(99);
    std::vector<std::string> order;
    for (int i = 0; i < root.ChildCount(); ++i)
        order.push_back(root.GetChild(i)->GetSceneObject().Name());
    EXPECT_THAT(order, ElementsAre("C", "B", "A"));
    EXPECT_EQ(b.GetSiblingIndex(), 1);
    // Reading is stricter than moving: index 3 equals the child count and throws instead of being
    // clamped.
    EXPECT_THROW(root.GetChild(3), std::out_of_range);

    // Roots are ordered within their scene the same way.
    Transform& second = CreateObject("Second").GetTransform();
    const int last = second.GetSiblingIndex();
    second.SetSiblingIndex(0);
    EXPECT_EQ(second.GetSiblingIndex(), 0);
    // Root was the first root of the scene and is pushed from 0 to 1 when Second moves in front of
    // it.
    EXPECT_EQ(root.GetSiblingIndex(), 1);
    EXPECT_GT(last, 0);
}

// Children leaving one parent in many patterns: the rest keep their order, seen through every
// read, and the ones that left are gone from every walk of the parent (activation included).
TEST_F(TransformTest, ChildrenThatLeaveKeepTheOthersInOrder) {
    // The operations a case can string together; each acts on one child, except kFrame and kRead.
    enum Op { kDestroyNow, kDestroyLater, kFrame, kMoveAway, kMoveBack, kToFront, kRead };
    struct Step {
        Op op;
        // The child's creation number, not its current place among its siblings. kFrame and kRead
        // ignore it, but it must still be within 0 to 3, because the lookup happens before the
        // switch.
        int child;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> left;   // under the parent, in order
        std::vector<std::string> moved;  // under the other parent, in order
    };
    // Two to trace: a child that returns is put at the end, so moving 1 away and back gives 0, 2,
    // 3, 1. With 0 destroyed, bringing 3 to the front of 1, 2, 3 gives 3, 1, 2.
    const std::vector<Case> cases = {
        {"first to last",
         {{kDestroyNow, 0}, {kDestroyNow, 1}, {kDestroyNow, 2}, {kDestroyNow, 3}},
         {},
         {}},
        {"last to first",
         {{kDestroyNow, 3}, {kDestroyNow, 2}, {kDestroyNow, 1}, {kDestroyNow, 0}},
         {},
         {}},
        {"every other", {{kDestroyNow, 0}, {kDestroyNow, 2}}, {"1", "3"}, {}},
        {"reads between", {{kDestroyNow, 3}, {kRead, 0}, {kDestroyNow, 0}}, {"1", "2"}, {}},
        {"destroyed at the frame's end",
         {{kDestroyLater, 1}, {kDestroyLater, 2}, {kFrame, 0}},
         {"0", "3"},
         {}},
        {"moved to another parent",
         {{kMoveAway, 2}, {kMoveAway, 0}, {kMoveAway, 1}},
         {"3"},
         {"2", "0", "1"}},
        {"moved away and back without a read",
         {{kMoveAway, 1}, {kMoveBack, 1}},
         {"0", "2", "3", "1"},
         {}},
        {"moved back and away again",
         {{kMoveAway, 1}, {kMoveBack, 1}, {kMoveAway, 1}, {kFrame, 0}},
         {"0", "2", "3"},
         {"1"}},
        {"destroyed after it moved away", {{kMoveAway, 2}, {kDestroyNow, 2}}, {"0", "1", "3"}, {}},
        {"moved to the front after a removal",
         {{kDestroyNow, 0}, {kToFront, 3}},
         {"3", "1", "2"},
         {}},
        {"destroy later then move away",
         {{kDestroyLater, 0}, {kMoveAway, 3}, {kFrame, 0}},
         {"1", "2"},
         {"3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& parent = CreateObject("Parent").GetTransform();
        Transform& other = CreateObject("Other").GetTransform();
        // Remembers the children by creation number, so a step still finds its child after the
        // siblings were reordered or the child moved to the other parent.
        std::vector<Transform*> children;
        for (int i = 0; i < 4; ++i)
            children.push_back(&CreateObject(std::to_string(i), &parent).GetTransform());
        for (const Step& step : c.steps) {
            Transform& child = *children[static_cast<std::size_t>(step.child)];
            switch (step.op) {
                case kDestroyNow:
                    DestroyImmediate(child.GetSceneObject());
                    break;
                case kDestroyLater:
                    // Just marks the child; its hooks and removal come with a Frame(), which is
                    // why the cases that use this contain a kFrame step.
                    Destroy(child.GetSceneObject());
                    break;
                case kFrame:
                    Frame();
                    break;
                case kMoveAway:
                    // Newcomers are appended, so under the other parent they stand in the order in
                    // which they left.
                    child.SetParent(&other);
                    break;
                case kMoveBack:
                    child.SetParent(&parent);
                    break;
                case kToFront:
                    child.SetSiblingIndex(0);
                    break;
                case kRead:
                    // Forces a read between two removals, so that removals are tested both with
                    // and without one in between. At least one child must be left for the check to
                    // hold.
                    EXPECT_GT(parent.ChildCount(), 0);
                    break;
            }
        }
        // Before any read: switching the parent off reaches only the children it still has.
        parent.GetSceneObject().SetActive(false);
        // A child that moved away must not be switched off along with its former parent.
        for (int i = 0; i < other.ChildCount(); ++i)
            EXPECT_TRUE(other.GetChild(i)->GetSceneObject().ActiveInHierarchy());
        for (int i = 0; i < parent.ChildCount(); ++i)
            EXPECT_FALSE(parent.GetChild(i)->GetSceneObject().ActiveInHierarchy());
        parent.GetSceneObject().SetActive(true);
        // The first pass reads right after the steps, the second after a frame has freed the
        // destroyed children; both must see the same lists.
        for (int pass = 0; pass < 2; ++pass) {
            // Collects the names in order and checks that index, sibling index and lookup by name
            // agree on each child. Find can be compared this way because names are unique under
            // one parent.
            auto names = [](const Transform& t) {
                std::vector<std::string> out;
                for (int i = 0; i < t.ChildCount(); ++i) {
                    out.push_back(t.GetChild(i)->GetSceneObject().Name());
                    EXPECT_EQ(t.GetChild(i)->GetSiblingIndex(), i);
                    EXPECT_EQ(t.Find(out.back()), t.GetChild(i));
                }
                return out;
            };
            EXPECT_EQ(names(parent), c.left);
            EXPECT_EQ(names(other), c.moved);
            Frame();  // and after the memory of the destroyed ones is gone
        }
        // Takes the remaining children along, so the next case starts with a fresh Parent and
        // Other.
        DestroyImmediate(parent.GetSceneObject());
        DestroyImmediate(other.GetSceneObject());
        Frame();
    }
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
    Transform& hidden = CreateObject("Hidden").GetTransform();
    hidden.GetSceneObject().SetActive(false);
    SceneObject& o = CreateObject("O");
    Record(o, "O");
    o.GetTransform().SetParent(&hidden);
    EXPECT_FALSE(o.ActiveInHierarchy());
    // The object's own flag is untouched by the parent's state, which is why it becomes active
    // again by itself once it leaves.
    EXPECT_TRUE(o.ActiveSelf());
    o.GetTransform().SetParent(nullptr);
    // Moving toggles OnDisable and OnEnable, but Awake is not repeated. No Start appears because
    // no frame is run.
    EXPECT_THAT(journal.lines, ElementsAre("O.Awake", "O.OnEnable", "O.OnDisable", "O.OnEnable"));
}

}  // namespace
