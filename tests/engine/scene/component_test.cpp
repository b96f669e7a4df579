// Lifecycle of components: when each hook runs, and what destroy, deactivation and errors do.

#include "engine/scene/component.hpp"

#include <stdexcept>

#include <gmock/gmock.h>

#include "engine/routine/routine.hpp"
#include "engine/routine/waits.hpp"
#include "tests/engine/scene/scene_fixture.hpp"

using namespace eng;
using eng::test::Recorder;
using eng::test::SceneTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drives a scene frame by frame and compares the lines that Recorder components write to the
// fixture's journal. A test builds objects, clears the setup lines, then runs frames and checks
// what was added and in which order. Hooks caused by adding, activating or enabling run inside
// that call, while Start and the ticks need a frame and destroy hooks wait for its teardown. The
// actions stored on a Recorder change the scene from within a hook, and the routines write to the
// same journal to show where they stop. The closing mask test needs no engine.
class LifecycleTest : public SceneTest {};

TEST_F(LifecycleTest, AwakeAndOnEnableRunInsideAddStartRunsNextFrameBeforeUpdates) {
    SceneObject& o = CreateObject("A");
    Record(o, "A");
    EXPECT_THAT(journal.lines, ElementsAre("A.Awake", "A.OnEnable"));

    journal.Clear();
    Frame(2);  // the second frame holds the first 0.02 s fixed step
    EXPECT_THAT(journal.lines, ElementsAre("A.Start", "A.Update", "A.LateUpdate", "A.FixedUpdate",
                                           "A.Update", "A.LateUpdate"));
}

// The parent is deactivated before anything is recorded, because adding to an active object would
// run Awake at once. The child is held back by its parent alone, and activation then runs Awake
// and OnEnable as a pair per object, parent first.
TEST_F(LifecycleTest, InactiveObjectGetsNoAwakeUntilActivated) {
    SceneObject& parent = CreateObject("Parent");
    parent.SetActive(false);
    SceneObject& child = CreateObject("Child", &parent.GetTransform());
    Record(parent, "P");
    Record(child, "C");
    Frame(3);
    EXPECT_THAT(journal.lines, IsEmpty());
    EXPECT_FALSE(child.ActiveInHierarchy());

    parent.SetActive(true);
    EXPECT_THAT(journal.lines, ElementsAre("P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable"));
    journal.Clear();
    Frame();
    EXPECT_THAT(journal.Starting("P.Start"), ElementsAre("P.Start"));
    EXPECT_THAT(journal.Starting("C.Start"), ElementsAre("C.Start"));
}

TEST_F(LifecycleTest, AwakeAndStartRunOnceAcrossReactivation) {
    SceneObject& o = CreateObject("A");
    Record(o, "A");
    Frame();
    o.SetActive(false);
    o.SetActive(true);
    Frame();
    EXPECT_THAT(journal.Starting("A.Awake"), ElementsAre("A.Awake"));
    EXPECT_THAT(journal.Starting("A.Start"), ElementsAre("A.Start"));
    // The prefix "A.On" picks out OnEnable, OnDisable and OnDestroy but not Awake, so this also
    // shows that reactivation destroys nothing.
    EXPECT_THAT(journal.Starting("A.On"), ElementsAre("A.OnEnable", "A.OnDisable", "A.OnEnable"));
}

// Enabling Older last would put it second if starts followed enable order; creation order puts it
// first.
TEST_F(LifecycleTest, StartsRunInCreationOrder) {
    SceneObject& older = CreateObject("Older");
    older.SetActive(false);
    Record(older, "Older");
    SceneObject& newer = CreateObject("Newer");
    Record(newer, "Newer");
    older.SetActive(true);  // enabled after the newer one, created before it
    journal.Clear();
    Frame();
    EXPECT_THAT(journal.Starting("Older.Start"), ElementsAre("Older.Start"));
    const auto& l = journal.lines;
    EXPECT_LT(std::find(l.begin(), l.end(), "Older.Start"),
              std::find(l.begin(), l.end(), "Newer.Start"));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateFirstTicksNextFrame) {
    SceneObject& o = CreateObject("A");
    Recorder& a = Record(o, "A");
    Frame();
    bool added = false;
    a.onUpdate = [&] {
        // The action runs on every Update of A, so without this flag the next frame would add
        // another B and spoil the second expectation.
        if (!added) {
            added = true;
            Record(o, "B");
        }
    };
    journal.Clear();
    Frame();
    EXPECT_THAT(journal.Starting("B."), ElementsAre("B.Awake", "B.OnEnable"));
    journal.Clear();
    Frame();
    EXPECT_THAT(journal.Starting("B."),
                ElementsAre("B.Start", "B.FixedUpdate", "B.Update", "B.LateUpdate"));
}

// Disabling before the first frame leaves Start pending. Enabling runs OnEnable inside the call,
// and the next frame runs the pending Start ahead of that frame's fixed step.
TEST_F(LifecycleTest, DisabledComponentSkipsTicksAndStartWaitsForEnable) {
    SceneObject& o = CreateObject("A");
    Recorder& a = Record(o, "A");
    a.SetEnabled(false);
    Frame(2);
    EXPECT_THAT(journal.lines, ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable"));

    journal.Clear();
    a.SetEnabled(true);
    Frame();
    EXPECT_THAT(journal.lines,
                ElementsAre("A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"));
}

// Destroy takes effect in two stages. Ref and IsAlive report the object as gone at once, and
// neither component gets another tick, so A has no LateUpdate either. The hooks come later in the
// same frame, OnDisable for both components before OnDestroy for either.
TEST_F(LifecycleTest, DestroyIsDeferredToTeardownAndIdempotent) {
    SceneObject& o = CreateObject("A");
    Recorder& a = Record(o, "A");
    Recorder& b = Record(o, "B");
    Frame();
    Ref<Recorder> ref = &a;
    a.onUpdate = [&] {
        Destroy(o);
        EXPECT_FALSE(ref);
        EXPECT_FALSE(IsAlive(&o));
        Destroy(o);
        Destroy(a);
        EXPECT_EQ(a.Label(), "A");  // memory stays valid until teardown
    };
    journal.Clear();
    Frame();
    // B was destroyed before its turn: it does not tick. Teardown runs each hook once.
    EXPECT_THAT(journal.lines,
                ElementsAre("A.FixedUpdate", "B.FixedUpdate", "A.Update", "A.OnDisable",
                            "B.OnDisable", "A.OnDestroy", "B.OnDestroy"));
    EXPECT_EQ(ref.Get(), nullptr);
    (void)b;
    // From here o, a and b refer to destroyed objects and must not be used; ref may still be
    // asked.
    journal.Clear();
    Frame();
    EXPECT_THAT(journal.lines, IsEmpty());
}

TEST_F(LifecycleTest, DestroyInsideAwakeSkipsOnEnableAndStartButAwakeFinishes) {
    SceneObject& o = CreateObject("A");
    // Inactive while recording, so that onAwake can be set before Awake runs. On an active object
    // Awake would already be over when Record returns.
    o.SetActive(false);
    Recorder& a = Record(o, "A");
    bool awakeFinished = false;
    a.onAwake = [&] {
        Destroy(o);
        awakeFinished = true;
    };
    o.SetActive(true);
    Frame();
    EXPECT_TRUE(awakeFinished);
    // There is no OnDisable because OnEnable did not run, but OnDestroy still pairs with the Awake
    // that did.
    EXPECT_THAT(journal.lines, ElementsAre("A.Awake", "A.OnDestroy"));
}

TEST_F(LifecycleTest, TeardownRunsChildrenBeforeParents) {
    SceneObject& root = CreateObject("Root");
    SceneObject& child = CreateObject("Child", &root.GetTransform());
    SceneObject& grandchild = CreateObject("Grandchild", &child.GetTransform());
    Record(root, "R");
    Record(child, "C");
    Record(grandchild, "G");
    Frame();
    journal.Clear();
    // One call marks the whole subtree dead, as the grandchild check shows before any teardown.
    // Each object then finishes both of its hooks before its parent begins.
    Destroy(root);
    EXPECT_FALSE(IsAlive(&grandchild));
    Frame();
    EXPECT_THAT(journal.lines, ElementsAre("G.OnDisable", "G.OnDestroy", "C.OnDisable",
                                           "C.OnDestroy", "R.OnDisable", "R.OnDestroy"));
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    SceneObject& o = CreateObject("A");
    Recorder& a = Record(o, "A");
    Record(o, "B");
    Frame();
    Destroy(a);
    // Lookup already passes over the destroyed A, although its hooks have yet to run.
    EXPECT_EQ(o.GetComponent<Recorder>()->Label(), "B");
    journal.Clear();
    Frame();
    EXPECT_THAT(journal.Starting("A."), ElementsAre("A.OnDisable", "A.OnDestroy"));
    EXPECT_EQ(o.Components().size(), 2u);  // Transform and B
    EXPECT_TRUE(IsAlive(&o));
}

TEST_F(LifecycleTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    SceneObject& o = CreateObject("Thrower");
    Recorder& bad = Record(o, "Bad");
    Record(CreateObject("Other"), "Other");
    bad.onUpdate = [] { throw std::runtime_error("boom"); };
    bad.onAwake = nullptr;
    Frame();
    EXPECT_THAT(journal.Starting("Other.Update"), ElementsAre("Other.Update"));
    // A throwing Update costs Bad just that call: its LateUpdate still runs in the same frame.
    EXPECT_THAT(journal.Starting("Bad.LateUpdate"), ElementsAre("Bad.LateUpdate"));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Update of 'Thrower'"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "boom"), 1);
}

// --- routines ------------------------------------------------------------------------------

Routine DeactivateSelf(test::Journal& journal, SceneObject& self) {
    journal.Add("before");
    self.SetActive(false);
    journal.Add("after");  // still runs: the stop lands at the next suspension
    co_await NextFrame{};
    journal.Add("resumed");
}

// Loops until something stops it, and waits before writing, so each line stands for one resume.
// The label is taken by value because the coroutine outlives the call that made the string; a
// reference to that temporary would dangle after the first suspension.
Routine Ticker(test::Journal& journal, std::string label) {
    for (;;) {
        co_await NextFrame{};
        journal.Add(label);
    }
}

TEST_F(LifecycleTest, RoutineThatDeactivatesItsObjectRunsToItsNextSuspensionThenStops) {
    SceneObject& o = CreateObject("A");
    Recorder& a = Record(o, "A");
    journal.Clear();
    RoutineHandle h = a.StartRoutine(DeactivateSelf(journal, o));
    Frame(2);
    // OnDisable sits between the two lines because SetActive runs it before returning to the
    // routine.
    EXPECT_THAT(journal.lines, ElementsAre("before", "A.OnDisable", "after"));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(LifecycleTest, DeactivationStopsRoutinesButDisablingDoesNot) {
    SceneObject& parent = CreateObject("Parent");
    SceneObject& child = CreateObject("Child", &parent.GetTransform());
    Recorder& p = Record(parent, "P");
    Recorder& c = Record(child, "C");
    RoutineHandle onParent = p.StartRoutine(Ticker(journal, "tick-p"));
    RoutineHandle onChild = c.StartRoutine(Ticker(journal, "tick-c"));

    // Disabling p writes its own OnDisable line, cleared next. Its routine keeps ticking, since
    // routines follow the object's active state and not the component's enabled flag.
    p.SetEnabled(false);
    journal.Clear();
    Frame();
    EXPECT_THAT(journal.Starting("tick"), ElementsAre("tick-p", "tick-c"));

    parent.SetActive(false);  // the child's routine goes too
    EXPECT_FALSE(onParent.IsRunning());
    EXPECT_FALSE(onChild.IsRunning());
    journal.Clear();
    // Reactivation does not bring stopped routines back; they would have to be started again.
    parent.SetActive(true);
    Frame();
    EXPECT_THAT(journal.Starting("tick"), IsEmpty());
}

TEST_F(LifecycleTest, RoutinesByNameAndOnInactiveObjects) {
    SceneObject& o = CreateObject("A");
    Recorder& a = Record(o, "A");
    RoutineHandle first = a.StartRoutine(Ticker(journal, "one"), "Loop");
    RoutineHandle second = a.StartRoutine(Ticker(journal, "two"), "Loop");
    RoutineHandle other = a.StartRoutine(Ticker(journal, "three"), "Other");
    // A name may be shared: this stops both "Loop" routines and leaves "Other" running.
    a.StopRoutine("Loop");
    EXPECT_FALSE(first.IsRunning());
    EXPECT_FALSE(second.IsRunning());
    EXPECT_TRUE(other.IsRunning());
    a.StopAllRoutines();
    EXPECT_FALSE(other.IsRunning());

    o.SetActive(false);
    // Starting on an inactive object does not throw; it logs an error and returns an empty handle.
    RoutineHandle refused = a.StartRoutine(Ticker(journal, "never"));
    EXPECT_FALSE(refused);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "the object is inactive"), 1);
}

TEST_F(LifecycleTest, DestroyStopsTheObjectsRoutines) {
    SceneObject& o = CreateObject("A");
    Recorder& a = Record(o, "A");
    RoutineHandle h = a.StartRoutine(Ticker(journal, "tick"));
    Frame();
    Destroy(o);
    // Stopped by Destroy itself, before the frame that tears the object down.
    EXPECT_FALSE(h.IsRunning());
    journal.Clear();
    Frame();
    EXPECT_THAT(journal.Starting("tick"), IsEmpty());
}

// --- per-frame lists -------------------------------------------------------------------------

class OnlyStart : public Component {
public:
    explicit OnlyStart(int& starts) : starts_(starts) {}
    void Start() override { ++starts_; }

private:
    int& starts_;
};

class Derived : public Recorder {
public:
    using Recorder::Recorder;
};

class Toucher : public Component {
public:
    void OnTriggerStay2D(Collider2D& /*other*/) override {}
    void OnCollisionExit2D(const Collision2D& /*collision*/) override {}
};

// The mask comes from the type alone, with no instance. Start adds no bit, so OnlyStart gives 0,
// and neither do Recorder's Awake, enable and destroy hooks. Toucher's empty bodies still count:
// what matters is that the hook is overridden, not what it does.
TEST(HookMask, ReadsWhichPerFrameAndContactHooksATypeOverrides) {
    EXPECT_EQ(detail::HookMaskOf<OnlyStart>(), 0);
    constexpr auto all = detail::kHookFixedUpdate | detail::kHookUpdate | detail::kHookLateUpdate;
    EXPECT_EQ(detail::HookMaskOf<Recorder>(), all);
    EXPECT_EQ(detail::HookMaskOf<Derived>(), all);  // inherited overrides count
    EXPECT_EQ(detail::HookMaskOf<Toucher>(), detail::kHookTriggerStay | detail::kHookCollisionExit);
}

}  // namespace
