// Handles, destruction and finding objects across the loaded scenes.

#include "engine/scene/world.hpp"

#include <stdexcept>

#include <gmock/gmock.h>

#include "engine/scene/scene_manager.hpp"
#include "tests/engine/scene/scene_fixture.hpp"

using namespace eng;
using eng::test::Recorder;
using eng::test::SceneTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Tests what stays reachable when objects are destroyed, moved or carried over a scene load.
// Destroy marks an object, which then drops out of lookups, while its hooks and the freeing of its
// memory wait for the teardown in Frame(). DestroyImmediate runs the hooks in the call but leaves
// the freeing to that teardown. Several tests therefore check the state both before and after a
// Frame().
struct IUnused {
    virtual ~IUnused() = default;
};

class WorldTest : public SceneTest {};

TEST_F(WorldTest, RefsStayDeadWhenTheirSlotIsReused) {
    SceneObject& first = CreateObject("First");
    Ref<SceneObject> ref = &first;
    Ref<Transform> transform = &first.GetTransform();
    // Copied now, because first is no longer readable after the Frame() below.
    const ObjectHandle handle = first.Handle();
    EXPECT_EQ(ref.Get(), &first);
    Destroy(first);
    Frame();  // freed

    // New objects take the freed slots; the old handles must not see them.
    SceneObject& second = CreateObject("Second");
    // Creating an object takes slots for the object and for its Transform, so the freed slot may
    // go to either of them.
    EXPECT_TRUE(second.Handle().slot == handle.slot ||
                second.GetTransform().Handle().slot == handle.slot);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(transform);
    EXPECT_TRUE(ref == nullptr);
    // Using a dead reference throws instead of reaching the new object that now sits in the slot.
    EXPECT_THROW(ref->Name(), std::logic_error);
    EXPECT_FALSE(Ref<SceneObject>());
    EXPECT_TRUE(Ref<SceneObject>(&second) == &second);
}

TEST_F(WorldTest, RefCastChecksTheType) {
    SceneObject& o = CreateObject("O");
    Recorder& r = Record(o, "R");
    Ref<Component> asComponent = &r;
    EXPECT_EQ(RefCast<Recorder>(asComponent).Get(), &r);
    // A cast to the wrong type gives an empty reference, not an exception.
    EXPECT_FALSE(RefCast<Transform>(asComponent));
}

TEST_F(WorldTest, DestroyImmediateRunsHooksNowAndDetaches) {
    SceneObject& root = CreateObject("Root");
    SceneObject& child = CreateObject("Child", &root.GetTransform());
    Recorder& r = Record(child, "C");
    Frame();
    // Drops the hooks from creation and the first frame, so that only those of destruction are
    // compared.
    journal.Clear();
    DestroyImmediate(child);
    EXPECT_THAT(journal.lines, ElementsAre("C.OnDisable", "C.OnDestroy"));
    EXPECT_EQ(root.GetTransform().ChildCount(), 0);
    EXPECT_EQ(root.GetTransform().Find("Child"), nullptr);
    EXPECT_EQ(r.Label(), "C");  // freed only at the next teardown
    // Repeated requests on an object already destroyed must not run its hooks again. They have to
    // come before Frame(), while the child's memory still exists.
    DestroyImmediate(child);
    Destroy(child);
    Frame();
    EXPECT_THAT(journal.lines, ElementsAre("C.OnDisable", "C.OnDestroy"));
}

TEST_F(WorldTest, TransformsCannotBeDestroyedAlone) {
    SceneObject& o = CreateObject("O");
    // Both ways are refused with one error each, and the object lives on with its Transform.
    Destroy(o.GetTransform());
    DestroyImmediate(o.GetTransform());
    Frame();
    EXPECT_TRUE(IsAlive(&o));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "cannot be destroyed"), 2);
}

TEST_F(WorldTest, HooksThatDestroyDuringTeardownAreHandledInTheSameFrame) {
    SceneObject& a = CreateObject("A");
    SceneObject& b = CreateObject("B");
    Recorder& ra = Record(a, "A");
    Record(b, "B");
    // Runs in the middle of A's teardown and adds more work to it: another object to destroy and a
    // new child under that one.
    ra.onDestroy = [&] {
        Destroy(b);
        CreateObject("Spawned", &b.GetTransform());  // under a dying parent: dies with it
    };
    Frame();
    journal.Clear();
    Destroy(a);
    Frame();
    // One Frame() must finish everything, so teardown has to pick up objects marked while it is
    // running. The filter keeps OnDisable and OnDestroy and leaves out other hooks.
    EXPECT_THAT(journal.With(".OnD"),
                ElementsAre("A.OnDisable", "A.OnDestroy", "B.OnDisable", "B.OnDestroy"));
    std::vector<SceneObject*> roots;
    SceneManager::GetActiveScene().GetRootObjects(roots);
    EXPECT_THAT(roots, IsEmpty());
}

TEST_F(WorldTest, AnObjectMovedOutOfADyingParentStillDies) {
    SceneObject& parent = CreateObject("Parent");
    SceneObject& child = CreateObject("Child", &parent.GetTransform());
    Record(child, "C");
    Destroy(parent);
    // Destroying the parent has already doomed the child, so leaving before teardown does not save
    // it.
    child.GetTransform().SetParent(nullptr);
    Frame();
    EXPECT_THAT(journal.Starting("C.OnDestroy"), ElementsAre("C.OnDestroy"));
    EXPECT_EQ(SceneManager::GetActiveScene().RootCount(), 0u);
}

TEST_F(WorldTest, FindObjectsOfTypeUsesCreationOrderAndSkipsInactiveAndDestroyed) {
    SceneObject& a = CreateObject("A");
    SceneObject& b = CreateObject("B", &a.GetTransform());
    SceneObject& c = CreateObject("C");
    SceneObject& d = CreateObject("D");
    // Recorders are added in the order c, b, a, d, which differs both from the order of the
    // objects and from the hierarchy, so the results show which order is used.
    Record(c, "c");  // created first, on the last root
    Record(b, "b");
    Record(a, "a");
    Record(d, "d");
    d.SetActive(false);

    auto labels = [](const std::vector<Recorder*>& found) {
        std::vector<std::string> out;
        for (auto* r : found)
            out.push_back(r->Label());
        return out;
    };
    std::vector<Recorder*> found;
    FindObjectsOfType(found);
    EXPECT_THAT(labels(found), ElementsAre("c", "b", "a"));
    FindObjectsOfType(found, true);
    EXPECT_THAT(labels(found), ElementsAre("c", "b", "a", "d"));
    EXPECT_EQ(FindObjectOfType<Recorder>()->Label(), "c");
    // No frame follows, so the search must skip c while it still exists in memory; b is next in
    // creation order.
    Destroy(c);
    EXPECT_EQ(FindObjectOfType<Recorder>()->Label(), "b");
    EXPECT_EQ(FindObjectOfType<IUnused>(), nullptr);
}

TEST_F(WorldTest, DontDestroyOnLoadKeepsRootsThroughSingleLoads) {
    // Builds nothing, so whatever is found after the load was carried over from before.
    SceneManager::RegisterScene("Next", [](Scene&) {});
    SceneObject& kept = CreateObject("Kept");
    SceneObject& lost = CreateObject("Lost");
    SceneObject& child = CreateObject("Child", &lost.GetTransform());
    DontDestroyOnLoad(kept);
    DontDestroyOnLoad(child);  // not a root: refused
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "only works on root objects"), 1);
    // The object is moved into a persistent scene of its own kind, which a single load does not
    // unload.
    EXPECT_TRUE(kept.GetScene().IsPersistent());

    SceneManager::LoadScene("Next");
    Frame();
    EXPECT_TRUE(IsAlive(&kept));
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Next");
    std::vector<Transform*> transforms;
    FindObjectsOfType(transforms, true);
    // Every object has a Transform, so searching for them, inactive ones included, counts all
    // objects left: Lost and its child are gone.
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(transforms[0], &kept.GetTransform());
}

}  // namespace
