/*
 * Holds one engine's objects, scenes and hook lists, and runs the frame over them. Creation,
 * activation, enabling and reparenting lead to EnterActive and LeaveActive, whose flags keep
 * Awake, OnEnable and OnDisable in step. Destruction goes in stages: a request marks a subtree and
 * stops its routines, teardown runs the last hooks and retires the objects, and FreeRetired cleans
 * the lists before releasing memory. Hooks can call back into this code, so loops that run them
 * walk by index or over a separate list and check the state again as they go.
 */
#include "engine/scene/engine_state.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "engine/core/log.hpp"
#include "engine/routine/main_thread.hpp"
#include "engine/scene/engine.hpp"

namespace eng::detail {

namespace {

// Process-wide, so a handle never matches a slot of a later engine.
std::uint32_t NextGeneration() {
    // Generation 0 means a free slot or a null handle, so the counter skips it when it wraps:
    // after 4294967295 comes 1.
    static std::uint32_t next = 0;
    if (++next == 0)
        ++next;
    return next;
}

template <class T>
void EraseOne(std::vector<T*>& list, const T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

template <class T>
void MoveToIndex(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return;
    const auto from = static_cast<int>(it - list.begin());
    const int last = static_cast<int>(list.size()) - 1;
    // Out-of-range indexes go to the nearest end. Moving A to 2 in [A, B, C, D] rotates the first
    // three entries and gives [B, C, A, D]; moving D to 1 rotates the last three and gives [A, D,
    // B, C].
    const int to = std::clamp(index, 0, last);
    if (from < to)
        std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
    else if (from > to)
        std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
}

// An object's Transform is listed among its components but takes no part in the hooks; comparing
// addresses finds it without a cast.
bool IsTransform(const Component& c) {
    return &c == &c.GetSceneObject().GetTransform();
}

// Borrows the activation buffer of the current nesting depth.
class ScratchLease {
public:
    explicit ScratchLease(EngineState& state) : state_(state) {
        // Each nesting depth needs its own buffer, because a hook called while one list is walked
        // may activate another object and start a second list. Buffers stay in place after use, so
        // later activations can reuse their storage.
        if (state.scratchDepth == state.scratch.size())
            state.scratch.emplace_back();
        list = &state.scratch[state.scratchDepth++];
        list->clear();
    }
    ~ScratchLease() {
        list->clear();
        // Leases are scoped objects and end in reverse order, so this gives back the buffer taken
        // last.
        --state_.scratchDepth;
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;

    std::vector<Component*>* list;

private:
    EngineState& state_;
};

constexpr LifeState kAlive = LifeState::Alive;
constexpr LifeState kRequested = LifeState::DestroyRequested;
constexpr LifeState kTornDown = LifeState::TornDown;

}  // namespace

// --- object table ---------------------------------------------------------------------------

ObjectHandle ObjectTable::Add(std::unique_ptr<Object> object) {
    std::uint32_t slot;
    // Freed slots are reused, the latest first. The fresh generation keeps old handles from
    // matching: if slot 3 was freed at generation 7 and is filled again at 12, the handle {3, 7}
    // finds nothing.
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[slot];
    s.object = std::move(object);
    s.generation = NextGeneration();
    return {slot, s.generation};
}

Object* ObjectTable::Find(ObjectHandle handle) const {
    // The range check matters after Clear, when the table is empty but handles to its former slots
    // may still be held.
    if (handle.generation == 0 || handle.slot >= slots_.size())
        return nullptr;
    const Slot& s = slots_[handle.slot];
    return s.generation == handle.generation ? s.object.get() : nullptr;
}

void ObjectTable::Free(ObjectHandle handle) {
    if (!Find(handle))
        return;
    Slot& s = slots_[handle.slot];
    // The slot stops matching before the destructor runs, so a lookup made from that destructor
    // finds nothing. Ownership sits in a local by then, because the destructor could add an object
    // and so reuse this slot or move the table.
    s.generation = 0;
    std::unique_ptr<Object> dying = std::move(s.object);
    free_.push_back(handle.slot);
    dying.reset();
}

void ObjectTable::Clear() {
    // Components first: their destructors may still look at their object.
    for (Slot& s : slots_)
        if (s.object && dynamic_cast<Component*>(s.object.get()))
            s.object.reset();
    slots_.clear();
    free_.clear();
}

// --- construction ---------------------------------------------------------------------------

EngineState::EngineState() {
    // Both scenes exist from the start, so an object can be created before any scene is loaded.
    // The persistent one is skipped by PickActiveScene and BeginUnload.
    persistentScene = &NewScene("DontDestroyOnLoad", -1, true);
    activeScene = &NewScene("Untitled", -1, false);
}

EngineState::~EngineState() = default;

// Gives the object its id and its handle. Ids rise in the order of registration, which RunStarts
// relies on to start components in creation order.
Object& EngineState::Register(std::unique_ptr<Object> object) {
    Object& o = *object;
    o.id_ = nextId++;
    o.handle_ = objects.Add(std::move(object));
    return o;
}

SceneObject& EngineState::NewObject(std::string name, Transform* parent, bool activeSelf) {
    // Only a parent already torn down is refused. One whose destruction is merely requested is
    // accepted, and the new object is marked along with it below.
    if (parent && parent->GetSceneObject().life_ == kTornDown)
        throw std::invalid_argument("CreateObject: the parent object was destroyed");

    auto& o = static_cast<SceneObject&>(Register(std::unique_ptr<Object>(new SceneObject())));
    o.name_ = std::move(name);
    o.activeSelf_ = activeSelf;

    auto& t = static_cast<Transform&>(Register(std::unique_ptr<Object>(new Transform())));
    t.object_ = &o;
    o.transform_ = &t;
    o.components_.push_back(&t);
    components.push_back(&t);

    if (parent) {
        SceneObject& p = parent->GetSceneObject();
        o.scene_ = p.scene_;
        t.parent_ = parent;
        parent->children_.push_back(&t);
        // The flag can be set without running hooks: the object has only its Transform so far, and
        // EnterActive skips that. Components added later go through Attach.
        o.activeInHierarchy_ = activeSelf && p.activeInHierarchy_;
        if (p.life_ != kAlive) {
            // Made under a dying parent: it dies with it.
            MarkSubtree(o);
        }
    } else {
        Scene& s = TargetScene();
        o.scene_ = &s;
        s.roots_.push_back(&o);
        o.activeInHierarchy_ = activeSelf;
    }
    return o;
}

// Links and registers the component completely before EnterActive, because Awake may run inside
// that call and use the object, the id or the handle. On a dying object the component is only
// marked: it gets no Awake and is retired with its object.
Component& EngineState::Attach(SceneObject& object, std::unique_ptr<Component> component,
                               std::uint8_t hooks) {
    if (object.life_ == kTornDown)
        throw std::logic_error("AddComponent on '" + object.name_ + "', which was destroyed");
    Component& c = *component;
    c.object_ = &object;
    c.hooks_ = hooks;
    object.hookMasks_ |= hooks;
    Register(std::unique_ptr<Object>(component.release()));
    components.push_back(&c);
    object.components_.push_back(&c);
    if (object.life_ != kAlive) {
        c.life_ = kRequested;
        return c;
    }
    EnterActive(c);
    return c;
}

// --- activation -----------------------------------------------------------------------------

bool EngineState::Suspended(const SceneObject& object) const {
    // While a scene's builder runs, its objects may be flagged active but get no hooks. LoadScene
    // wakes them once everything exists.
    return object.scene_->building_ > 0;
}

void EngineState::SetActive(SceneObject& object, bool active) {
    if (object.life_ == kTornDown || object.activeSelf_ == active)
        return;
    object.activeSelf_ = active;
    RefreshActive(object);
}

// Sets activeInHierarchy over the subtree and lists the components of every object that
// changed, in hierarchy order.
void EngineState::FlipSubtree(SceneObject& o, bool active, std::vector<Component*>& affected) {
    o.activeInHierarchy_ = active;
    affected.insert(affected.end(), o.components_.begin(), o.components_.end());
    for (Transform* t : o.transform_->Children()) {
        SceneObject& child = *t->object_;
        // Switching on stops at children that are switched off themselves; switching off skips
        // those already inactive, whose components have left before. With children A on and B off,
        // activating the parent flips A and leaves B and all below it alone.
        const bool flips = active ? child.activeSelf_ : child.activeInHierarchy_;
        if (flips)
            FlipSubtree(child, active, affected);
    }
}

// Nothing below an inactive object can be active, so the walk ends there.
void EngineState::CollectActive(SceneObject& o, std::vector<Component*>& out) {
    if (!o.activeInHierarchy_)
        return;
    out.insert(out.end(), o.components_.begin(), o.components_.end());
    for (Transform* t : o.transform_->Children())
        CollectActive(*t->object_, out);
}

void EngineState::RefreshActive(SceneObject& top) {
    const Transform* parent = top.transform_->parent_;
    // An object is active when its own switch is on and its parent is active. Under an inactive
    // parent, SetActive(true) is therefore only remembered, and takes effect when the parent is
    // activated.
    const bool now = top.activeSelf_ && (!parent || parent->GetSceneObject().activeInHierarchy_);
    if (now == top.activeInHierarchy_)
        return;
    // Flags change for the whole subtree first, so every hook sees a settled hierarchy.
    ScratchLease lease(*this);
    std::vector<Component*>& affected = *lease.list;
    // The list is complete before the first hook runs. Components added by those hooks are not in
    // it and are woken by Attach; destroyed ones stay in memory until FreeRetired, so the pointers
    // hold for the whole loop.
    FlipSubtree(top, now, affected);
    for (Component* c : affected) {
        // An earlier hook may have flipped the object back; follow what it is now.
        const bool activeNow = c->object_->activeInHierarchy_;
        if (now && activeNow)
            EnterActive(*c);
        else if (!now && !activeNow)
            LeaveActive(*c);
    }
}

// Serves objects whose active flag was set while their scene was being built. RefreshActive would
// see no change in the flag and run nothing, so EnterActive is called on them directly.
void EngineState::WakeSubtree(SceneObject& top) {
    ScratchLease lease(*this);
    std::vector<Component*>& list = *lease.list;
    CollectActive(top, list);
    for (Component* c : list)
        EnterActive(*c);
}

// Brings a component as far as it can go: Awake, OnEnable, then the queue for Start. Each step has
// its own flag, so repeated or nested calls run only what is still due.
void EngineState::EnterActive(Component& c) {
    if (c.life_ != kAlive || IsTransform(c))
        return;
    SceneObject& o = *c.object_;
    if (!o.activeInHierarchy_ || Suspended(o))
        return;
    if (!c.awoken_) {
        // Set before the call, so an Awake that activates its own object again does not run twice.
        c.awoken_ = true;
        CallHook(c, &Component::Awake, "Awake");
        // Destroyed or deactivated inside its own Awake: nothing more.
        if (c.life_ != kAlive || !o.activeInHierarchy_)
            return;
    }
    // enabled_ is read after Awake, which may have changed it. A nested call may also have run
    // OnEnable already, which enabledCalled_ shows.
    if (c.enabled_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        CallHook(c, &Component::OnEnable, "OnEnable");
    }
    // OnEnable may have disabled or destroyed the component, so both are checked again.
    // startQueued_ prevents a second entry when a component is disabled and enabled again before
    // the start phase.
    if (c.life_ == kAlive && c.enabledCalled_ && !c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart.push_back(&c);
    }
}

// A component whose destruction is only requested still gets its OnDisable here. Clearing the flag
// first keeps teardown from calling it a second time.
void EngineState::LeaveActive(Component& c) {
    if (c.life_ == kTornDown)
        return;
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        CallHook(c, &Component::OnDisable, "OnDisable");
    }
    StopRoutines(c);
}

void EngineState::SetEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled)
        return;
    // Remembered whatever the state of the object: on an inactive one nothing runs now, and
    // EnterActive reads the flag at the next activation.
    c.enabled_ = enabled;
    if (c.life_ == kTornDown)
        return;
    if (enabled) {
        EnterActive(c);
    } else if (c.enabledCalled_) {
        // Disabling stops the hooks only; routines keep running.
        c.enabledCalled_ = false;
        CallHook(c, &Component::OnDisable, "OnDisable");
    }
}

// --- hierarchy ------------------------------------------------------------------------------

void EngineState::SetParent(Transform& child, Transform* parent, bool worldPositionStays) {
    SceneObject& o = *child.object_;
    if (o.life_ == kTornDown || parent == child.parent_)
        return;
    if (parent) {
        // A cycle would make the recursive walks over children, such as MarkSubtree, run without
        // end.
        if (parent->IsChildOf(child)) {
            Log::Error("SetParent: '{}' cannot become a child of itself or of its descendant '{}'",
                       o.name_, parent->GetSceneObject().name_);
            return;
        }
        if (parent->GetSceneObject().life_ == kTornDown) {
            Log::Error("SetParent: the new parent of '{}' was destroyed", o.name_);
            return;
        }
    }

    // Read before any link changes, because afterwards the pose would be worked out from the new
    // parent.
    const Transform::Affine worldBefore = child.World();
    const Quat rotationBefore = child.Rotation();
    const bool wasSuspended = Suspended(o);

    // Watches below move with the subtree.
    const int watched = child.watchedBelow_;
    if (child.parent_) {
        // The subtree's count moves as a whole: with 3 watches, the old parent is passed -3 here
        // and the new one 3 below.
        child.parent_->AddWatched(-watched);
        // The old parent's list is not edited at this point; the stale entry goes when its
        // Children() is next called, at the latest in FreeRetired.
        ChildLeft(*child.parent_);
    } else {
        EraseOne(o.scene_->roots_, &o);
    }

    if (parent) {
        // Drops an entry the child may have left there earlier before it is listed again.
        parent->Children();
        child.parent_ = parent;
        parent->children_.push_back(&child);
        parent->AddWatched(watched);
        // An object belongs to its parent's scene. One detached to the root stays in the scene it
        // was in.
        if (parent->GetSceneObject().scene_ != o.scene_)
            MoveSubtreeToScene(o, *parent->GetSceneObject().scene_);
    } else {
        child.parent_ = nullptr;
        o.scene_->roots_.push_back(&o);
    }

    if (worldPositionStays)
        child.ApplyWorldPose(worldBefore, rotationBefore);
    child.Touch();
    Transform::TouchHierarchy();

    // Death follows the hierarchy: under a dying parent it dies too, and a dying object moved
    // out of a dying subtree is queued on its own so it is still torn down.
    if (parent && parent->GetSceneObject().life_ != kAlive && o.life_ == kAlive)
        MarkSubtree(o);
    // The object may now be in the queue twice, which does no harm: TearDownObject returns at once
    // for one already torn down, and the memory is not freed until the queue has been walked.
    if (o.life_ == kRequested)
        destroyQueue.push_back(&o);

    RefreshActive(o);
    // Hooks held back by a scene under construction become due when the subtree moves out of it.
    // RefreshActive misses them if the active flag did not change.
    if (wasSuspended && !Suspended(o) && o.activeInHierarchy_)
        WakeSubtree(o);
}

void EngineState::SetSiblingIndex(Transform& t, int index) {
    Transform::TouchHierarchy();
    // Children have their order in the parent's list, root objects in their scene's list.
    // Children() drops stale entries, so the index counts only current children.
    if (t.parent_)
        MoveToIndex(t.parent_->Children(), &t, index);
    else
        MoveToIndex(t.object_->scene_->roots_, t.object_, index);
}

int EngineState::SiblingIndex(const Transform& t) const {
    if (t.parent_) {
        const auto& list = t.parent_->Children();
        return static_cast<int>(std::find(list.begin(), list.end(), &t) - list.begin());
    }
    const auto& roots = t.object_->scene_->roots_;
    return static_cast<int>(std::find(roots.begin(), roots.end(), t.object_) - roots.begin());
}

// Changes only the scene pointers of the subtree. The lists of roots are the caller's task, since
// just the top object can be in one.
void EngineState::MoveSubtreeToScene(SceneObject& object, Scene& scene) {
    object.scene_ = &scene;
    Transform& t = *object.transform_;
    for (Transform* child : t.Children())
        MoveSubtreeToScene(*child->object_, scene);
}

void EngineState::DontDestroyOnLoad(SceneObject& object) {
    if (!IsAlive(&object)) {
        Log::Error("DontDestroyOnLoad: '{}' was destroyed", object.name_);
        return;
    }
    if (object.transform_->parent_) {
        Log::Error("DontDestroyOnLoad only works on root objects; '{}' has a parent", object.name_);
        return;
    }
    if (object.scene_ == persistentScene)
        return;
    // LoadScene wakes only the roots still in its scene when the builder returns, so an object
    // moved out during building has to be woken here.
    const bool wasSuspended = Suspended(object);
    EraseOne(object.scene_->roots_, &object);
    persistentScene->roots_.push_back(&object);
    MoveSubtreeToScene(object, *persistentScene);
    if (wasSuspended && object.activeInHierarchy_)
        WakeSubtree(object);
}

// --- destruction ----------------------------------------------------------------------------

void EngineState::StopRoutines(Component& c) {
    scheduler.StopAll(c.Id());
}

// Stops routines at the request but runs no hooks. It descends even through objects already
// marked, so children that joined later are reached as well.
void EngineState::MarkSubtree(SceneObject& object) {
    if (object.life_ == kAlive)
        object.life_ = kRequested;
    for (Component* c : object.components_) {
        if (c->life_ == kAlive) {
            c->life_ = kRequested;
            StopRoutines(*c);
        }
    }
    for (Transform* child : object.transform_->Children())
        MarkSubtree(*child->object_);
}

void EngineState::RequestDestroy(Object& object) {
    if (object.handle_.IsNull()) {
        Log::Error("Destroy: {} was never added to an engine", TypeName(typeid(object)));
        return;
    }
    // Checked before the other cases because a Transform is a Component too and would otherwise be
    // taken for an ordinary one. An object cannot exist without it.
    if (auto* t = dynamic_cast<Transform*>(&object)) {
        Log::Error("Destroy: the Transform of '{}' cannot be destroyed; destroy the object",
                   t->object_->name_);
        return;
    }
    if (object.life_ != kAlive)
        return;
    if (auto* so = dynamic_cast<SceneObject*>(&object)) {
        MarkSubtree(*so);
    } else {
        auto& c = static_cast<Component&>(object);
        c.life_ = kRequested;
        StopRoutines(c);
    }
    // Only the top of a subtree is queued; TearDownObject reaches everything below it.
    destroyQueue.push_back(&object);
}

// Runs the last hooks inside this call, but the memory stays until the next FreeRetired, so loops
// further up the stack that hold the pointer can still read its state.
void EngineState::DestroyImmediate(Object& object) {
    if (object.handle_.IsNull()) {
        Log::Error("DestroyImmediate: {} was never added to an engine", TypeName(typeid(object)));
        return;
    }
    if (auto* t = dynamic_cast<Transform*>(&object)) {
        Log::Error(
            "DestroyImmediate: the Transform of '{}' cannot be destroyed; destroy the object",
            t->object_->name_);
        return;
    }
    // An object whose destruction was only requested goes on and is torn down now; its entry in
    // the queue then has nothing left to do.
    if (object.life_ == kTornDown)
        return;
    if (tearingDown) {
        // Teardown is already walking the queue; join it.
        if (object.life_ == kAlive)
            RequestDestroy(object);
        return;
    }
    auto* so = dynamic_cast<SceneObject*>(&object);
    if (object.life_ == kAlive) {
        if (so) {
            MarkSubtree(*so);
        } else {
            object.life_ = kRequested;
            StopRoutines(static_cast<Component&>(object));
        }
    }
    if (so)
        TearDownObject(*so);
    else
        TearDownComponent(static_cast<Component&>(object));
}

// Tears down the children completely before the object's own components. All of those then get
// OnDisable before the first gets OnDestroy, so an OnDestroy finds its neighbours disabled but not
// yet retired.
void EngineState::TearDownObject(SceneObject& object) {
    if (object.life_ == kTornDown)
        return;
    // Set before any hook runs: it ends nested calls for the same object, and Attach, NewObject
    // and SetParent refuse it as a target from here on.
    object.life_ = kTornDown;
    // Anything added since the request dies with the object.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i];
        if (c->life_ == kAlive) {
            c->life_ = kRequested;
            StopRoutines(*c);
        }
    }

    Transform& t = *object.transform_;
    for (std::size_t i = 0; i < t.Children().size(); ++i)
        TearDownObject(*t.Children()[i]->object_);

    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i];
        if (c->life_ != kTornDown && c->enabledCalled_) {
            c->enabledCalled_ = false;
            CallHook(*c, &Component::OnDisable, "OnDisable");
        }
    }
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i];
        if (c->life_ != kTornDown && c->awoken_)
            CallHook(*c, &Component::OnDestroy, "OnDestroy");
    }
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i];
        if (c->life_ != kTornDown) {
            // Changed only after the hooks of all components have run, since both loops above skip
            // a component that is already torn down.
            c->life_ = kTornDown;
            StopRoutines(*c);
            retiredComponents.push_back(c);
        }
    }

    t.gone_ = true;
    if (Transform* p = t.parent_) {
        // A parent being torn down drops its whole child list at once.
        if (p->object_->life_ != kTornDown)
            ChildLeft(*p);
    } else if (!object.scene_->unloading_) {
        // An unloading scene drops its roots in one pass (FinishUnloads).
        EraseOne(object.scene_->roots_, &object);
    }
    // Retired rather than freed, because the hook lists and the parent's child list may still name
    // this object's parts.
    retiredObjects.push_back(&object);
}

void EngineState::TearDownComponent(Component& c) {
    // A component of an object being torn down goes with its object.
    if (c.life_ == kTornDown || c.object_->life_ == kTornDown)
        return;
    // Set before the hooks, so a component that destroys itself again in OnDisable or OnDestroy is
    // turned away.
    c.life_ = kTornDown;
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        CallHook(c, &Component::OnDisable, "OnDisable");
    }
    if (c.awoken_)
        CallHook(c, &Component::OnDestroy, "OnDestroy");
    StopRoutines(c);
    EraseOne(c.object_->components_, &c);
    retiredComponents.push_back(&c);
}

void EngineState::Teardown() {
    tearingDown = true;
    // Hooks may destroy more; the queue is walked by index until it stops growing.
    for (std::size_t i = 0; i < destroyQueue.size(); ++i) {
        Object* o = destroyQueue[i];
        if (auto* so = dynamic_cast<SceneObject*>(o))
            TearDownObject(*so);
        else
            TearDownComponent(static_cast<Component&>(*o));
    }
    destroyQueue.clear();
    tearingDown = false;
    // Comes after the queue, when the roots of unloading scenes are torn down, and before
    // FreeRetired, because it reads the state of those roots. Whatever it requests lands in the
    // emptied queue and waits for the next teardown.
    FinishUnloads();
    FreeRetired();
}

// Notes that the parent's list holds a stale entry. The recorded parents let FreeRetired clean
// such lists even if nobody asks for their children before then.
void EngineState::ChildLeft(Transform& parent) {
    if (parent.NoteChildLeft())
        leftParents.push_back(&parent);
}

void EngineState::FreeRetired() {
    // Child lists still naming a dying transform drop it before the memory goes.
    for (Transform* parent : leftParents)
        parent->Children();
    leftParents.clear();
    if (retiredComponents.empty() && retiredObjects.empty())
        return;
    // Every list that may name a dying component is cleaned before the memory goes.
    auto dead = [](const Component* c) { return c->life_ == kTornDown; };
    // Teardown runs between the passes of a frame, so erasing here does not shift a hook list that
    // is being walked.
    std::erase_if(components, dead);
    std::erase_if(fixedUpdates, dead);
    std::erase_if(updates, dead);
    std::erase_if(lateUpdates, dead);
    std::erase_if(pendingStart, dead);
    // Components go before objects, as in Clear, because a component's destructor may still look
    // at its object.
    for (Component* c : retiredComponents)
        objects.Free(c->handle_);
    for (SceneObject* o : retiredObjects)
        objects.Free(o->handle_);
    retiredComponents.clear();
    retiredObjects.clear();
}

void EngineState::Shutdown() {
    // Objects created by destroy hooks are swept too, for a few rounds.
    for (int round = 0; round < 8; ++round) {
        for (auto& scene : scenes)
            for (SceneObject* root : scene->roots_)
                RequestDestroy(*root);
        // Roots already requested are not queued again, so an empty queue means this round found
        // nothing new to destroy.
        if (destroyQueue.empty())
            break;
        Teardown();
    }
    FreeRetired();
    // Popped one at a time from the back, which fixes the order of destruction as the reverse of
    // adding.
    while (!systems.empty())
        systems.pop_back();
    // Anything left after the last round is released here without hooks.
    objects.Clear();
}

// --- frame ----------------------------------------------------------------------------------

bool EngineState::Ticks(const Component* c) {
    // Asked before each call and not once per pass, so a component disabled or destroyed by an
    // earlier hook is skipped in the same pass.
    return c->life_ == kAlive && c->enabled_ && c->started_ && c->object_->activeInHierarchy_;
}

// A call through a pointer to a virtual member still dispatches virtually, so passing
// &Component::Awake runs the override of the component's class.
void EngineState::CallHook(Component& c, void (Component::*hook)(), const char* hookName) {
    InvokeHook(c, hookName, [&] { (c.*hook)(); });
}

void EngineState::RunList(const std::vector<Component*>& list, void (Component::*hook)(),
                          const char* hookName) {
    // Lists only grow in the start phase, so the length read here covers this pass.
    for (std::size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        if (Ticks(c))
            CallHook(*c, hook, hookName);
    }
}

void EngineState::RunStarts() {
    const std::size_t n = pendingStart.size();
    if (n == 0)
        return;
    // Components queued by these Starts wait for the next frame.
    std::sort(pendingStart.begin(), pendingStart.begin() + static_cast<std::ptrdiff_t>(n),
              [](const Component* a, const Component* b) { return a->Id() < b->Id(); });
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = pendingStart[i];
        if (c->life_ == kTornDown)
            continue;
        // Cleared before the checks below, because EnterActive does not queue a component while
        // this is set. One that is skipped here could otherwise never be queued again.
        c->startQueued_ = false;
        // Disabled or deactivated since it was queued: it is queued again when enabled.
        if (c->life_ != kAlive || c->started_ || !c->enabledCalled_ ||
            !c->object_->activeInHierarchy_)
            continue;
        c->started_ = true;
        CallHook(*c, &Component::Start, "Start");
        if (c->life_ != kAlive)
            continue;
        // Components join the per-frame lists after their Start, so no update comes before it. One
        // disabled in its own Start joins too; Ticks holds it back until it is enabled.
        if (c->hooks_ & kHookFixedUpdate)
            fixedUpdates.push_back(c);
        if (c->hooks_ & kHookUpdate)
            updates.push_back(c);
        if (c->hooks_ & kHookLateUpdate)
            lateUpdates.push_back(c);
    }
    // Removes only the entries handled in this pass. If 3 were queued and one of their Starts
    // added a fourth, that one moves to the front for the next frame.
    pendingStart.erase(pendingStart.begin(), pendingStart.begin() + static_cast<std::ptrdiff_t>(n));
}

void EngineState::RunSystems(void (EngineSystem::*phase)(), const char* phaseName) {
    // The size is read each time round, so a system added during a phase is reached in the same
    // phase. An error in one system does not keep the others from running.
    for (std::size_t i = 0; i < systems.size(); ++i) {
        EngineSystem& s = *systems[i];
        try {
            (s.*phase)();
        } catch (const std::exception& e) {
            Log::Error("Exception in {} of {}: {}", phaseName, TypeName(typeid(s)), e.what());
        } catch (...) {
            Log::Error("Exception in {} of {}", phaseName, TypeName(typeid(s)));
        }
    }
}

void EngineState::RunFixedStep() {
    // Stays set for the hooks, the systems and the resumed routines of this step alike.
    time.inFixedStep = true;
    RunList(fixedUpdates, &Component::FixedUpdate, "FixedUpdate");
    for (std::size_t i = 0; i < systems.size(); ++i) {
        EngineSystem& s = *systems[i];
        try {
            s.FixedStep(time.fixedDeltaTime);
        } catch (const std::exception& e) {
            Log::Error("Exception in FixedStep of {}: {}", TypeName(typeid(s)), e.what());
        } catch (...) {
            Log::Error("Exception in FixedStep of {}", TypeName(typeid(s)));
        }
    }
    scheduler.ResumeFixed();
    time.inFixedStep = false;
}

void EngineState::DeliverFocus(bool value, bool isPause) {
    // The index and the fixed length allow for hooks that add components: the vector may grow, and
    // newcomers are not told of this change.
    for (std::size_t i = 0, n = components.size(); i < n; ++i) {
        Component* c = components[i];
        if (c->life_ != kAlive || !c->enabledCalled_)
            continue;
        if (isPause)
            InvokeHook(*c, "OnApplicationPause", [&] { c->OnApplicationPause(value); });
        else
            InvokeHook(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(value); });
    }
}

void EngineState::Frame(float dt) {
    if (inFrame) {
        Log::Error("Engine::Frame called from inside a frame; ignored");
        return;
    }
    inFrame = true;
    // The destructor clears the flag on every way out; if an exception left it set, all later
    // frames would be refused.
    struct FrameScope {
        bool& flag;
        ~FrameScope() { flag = false; }
    } scope{inFrame};

    // A NaN, infinite or negative time becomes a frame of length zero, which still runs its
    // phases.
    const float real = std::isfinite(dt) && dt > 0 ? dt : 0.0f;
    const float clamped = std::min(real, Engine::kMaxDeltaTime);
    // Only realtime takes the full length. With dt 2 and time scale 0.5, realtime gains 2 seconds,
    // unscaledTime one third and time one sixth.
    time.realtime += real;
    time.unscaledDeltaTime = clamped;
    time.deltaTime = clamped * time.timeScale;
    time.unscaledTime += clamped;
    time.time += static_cast<double>(clamped) * time.timeScale;
    ++time.frameCount;
    scheduler.BeginFrame({time.time, time.unscaledTime, time.frameCount});

    MainThread::Drain();                                // 1
    RunSystems(&EngineSystem::PollInput, "PollInput");  // 2
    RunStarts();                                        // 3
    if (time.timeScale > 0) {                           // 4
        const double step = time.fixedDeltaTime;
        time.fixedAccumulator += static_cast<double>(clamped) * time.timeScale;
        int steps = 0;
        // With a step of 0.02, an accumulator of 0.05 gives two steps and keeps 0.01 for the next
        // frame. The small tolerance counts a step that rounding left just short, and the max
        // below keeps the rest from going negative.
        while (time.fixedAccumulator >= step - 1e-9 && steps < Engine::kMaxFixedStepsPerFrame) {
            time.fixedAccumulator = std::max(0.0, time.fixedAccumulator - step);
            ++steps;
            RunFixedStep();
        }
        // Past the cap the backlog is dropped: the game slows down rather than spiralling.
        if (time.fixedAccumulator >= step)
            time.fixedAccumulator = std::fmod(time.fixedAccumulator, step);
    }
    RunList(updates, &Component::Update, "Update");              // 5
    scheduler.ResumeFrame();                                     // 6
    RunSystems(&EngineSystem::Animate, "Animate");               // 7
    RunList(lateUpdates, &Component::LateUpdate, "LateUpdate");  // 8
    RunSystems(&EngineSystem::LateUpdate, "LateUpdate");
    Teardown();                                           // 9
    RunSystems(&EngineSystem::Render, "Render");          // 10
    scheduler.ResumeEndOfFrame();                         // 11
    RunSystems(&EngineSystem::EndOfFrame, "EndOfFrame");  // 12
}

// --- scenes ---------------------------------------------------------------------------------

Scene& EngineState::NewScene(std::string name, int buildIndex, bool persistent) {
    // Unloaded scenes stay in this list with loaded_ false, and each has its own allocation, so
    // references to a scene hold while the engine state lives.
    scenes.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), buildIndex, persistent)));
    return *scenes.back();
}

// Takes the first usable scene in creation order and makes an empty one if there is none, so
// activeScene is set in either case.
void EngineState::PickActiveScene() {
    for (auto& s : scenes) {
        if (s->loaded_ && !s->unloading_ && !s->persistent_) {
            activeScene = s.get();
            return;
        }
    }
    activeScene = &NewScene("Untitled", -1, false);
}

Scene& EngineState::TargetScene() {
    // The scene being built comes before the active one, so builders can create objects without
    // naming a scene. With nested loads the innermost counts.
    if (!building.empty())
        return *building.back();
    if (!activeScene || !activeScene->loaded_ || activeScene->unloading_)
        PickActiveScene();
    return *activeScene;
}

Scene* EngineState::LoadScene(std::string_view name, LoadSceneMode mode) {
    auto it = std::find_if(registeredScenes.begin(), registeredScenes.end(),
                           [&](const RegisteredScene& r) { return r.name == name; });
    if (it == registeredScenes.end()) {
        Log::Error("LoadScene: no scene named '{}' is registered", name);
        return nullptr;
    }
    // Copies: the builder may register scenes and move the table.
    const SceneManager::Builder builder = it->builder;
    Scene& scene = NewScene(it->name, it->buildIndex, false);
    if (mode == LoadSceneMode::Single) {
        for (auto& other : scenes)
            if (other.get() != &scene && other->loaded_ && !other->persistent_)
                BeginUnload(*other);
        activeScene = &scene;
    }

    // From here until the matching decrement, objects made in this scene get no hooks, so the
    // first Awake finds the whole scene in place.
    ++scene.building_;
    building.push_back(&scene);
    try {
        if (builder)
            builder(scene);
    } catch (const std::exception& e) {
        // A failed build is not undone: the objects made so far are kept and woken, and
        // sceneLoaded is still raised.
        Log::Error("Building scene '{}' failed: {}", scene.name_, e.what());
    } catch (...) {
        Log::Error("Building scene '{}' failed", scene.name_);
    }
    building.erase(std::find(building.begin(), building.end(), &scene));
    --scene.building_;

    // Everything exists now: wake it in hierarchy order.
    const std::vector<SceneObject*> roots = scene.roots_;
    for (SceneObject* root : roots)
        if (root->life_ == kAlive && root->scene_ == &scene)
            WakeSubtree(*root);

    SceneManager::sceneLoaded.Raise(scene, mode);
    return &scene;
}

void EngineState::BeginUnload(Scene& scene) {
    if (scene.unloading_ || !scene.loaded_ || scene.persistent_)
        return;
    scene.unloading_ = true;
    for (SceneObject* root : scene.roots_)
        RequestDestroy(*root);
    unloads.push_back({&scene, std::make_shared<AsyncOperation::State>()});
    // Replaced at once, so objects created before the unload completes do not land in the dying
    // scene.
    if (activeScene == &scene)
        PickActiveScene();
}

AsyncOperation EngineState::UnloadScene(std::string_view name) {
    Scene* target = nullptr;
    int remaining = 0;
    for (auto& s : scenes) {
        if (!s->loaded_ || s->persistent_)
            continue;
        // With several scenes of the same name, the one created first is taken, even if it is
        // already unloading.
        if (!target && s->name_ == name)
            target = s.get();
        if (!s->unloading_)
            ++remaining;
    }
    if (!target) {
        Log::Error("UnloadSceneAsync: no loaded scene named '{}'", name);
        return {};
    }
    // A repeated request gets the operation of the first, so both callers see it complete
    // together.
    if (target->unloading_) {
        for (const PendingUnload& u : unloads)
            if (u.scene == target)
                return AsyncOperation(u.operation);
    }
    // remaining includes the target but not scenes already on their way out: with two loaded and
    // one of them unloading, it is 1 and the other has to stay.
    if (remaining <= 1) {
        Log::Error("UnloadSceneAsync: '{}' is the last loaded scene", name);
        return {};
    }
    BeginUnload(*target);
    return AsyncOperation(unloads.back().operation);
}

void EngineState::FinishUnloads() {
    for (std::size_t i = 0; i < unloads.size();) {
        Scene& s = *unloads[i].scene;
        std::erase_if(s.roots_, [](const SceneObject* r) { return r->life_ == kTornDown; });
        // A scene whose builder is still running is kept even without roots, since LoadScene goes
        // on using it.
        if (s.roots_.empty() && s.building_ == 0) {
            s.loaded_ = false;
            s.unloading_ = false;
            // The state is shared with the AsyncOperation objects handed out, so their holders see
            // the change although the entry is erased next.
            unloads[i].operation->done = true;
            unloads.erase(unloads.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            // Made while the unload was pending: they go next frame, and so does the scene.
            for (SceneObject* r : s.roots_)
                RequestDestroy(*r);
            ++i;
        }
    }
}

// --- access ---------------------------------------------------------------------------------

EngineState* TryState() {
    Engine* e = Engine::Current();
    return e ? StateOf(e) : nullptr;
}

// For callers that cannot go on without an engine. TryState gives null instead, for those that
// can.
EngineState& State() {
    EngineState* s = TryState();
    if (!s)
        throw std::logic_error("no engine is running");
    return *s;
}

}  // namespace eng::detail
