/*
 * Flattens the canvases of one engine into an array in draw order, lays the elements out, turns
 * touches into pointer events and emits draw commands. Rebuild fills nodes_, and state_ and sizes_
 * run parallel to it, so one index means the same element in each (with two sizes per node).
 * UpdateLayout renews the array if the structure changed, then the state, then the layout;
 * PollInput and AddCommands both start with it. Raycasts walk the array backwards to meet the
 * topmost graphic first, while drawing walks it forwards. Queries about shown elements read the
 * state of the last update, so callers need a current layout first.
 */
#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <tuple>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/selectable.hpp"

namespace eng {

namespace {

std::vector<UiSystem*>& Live() {
    static std::vector<UiSystem*> live;
    return live;
}

// Remembers the engine that was current at registration, so that Animate steps only the
// selectables of its own engine.
struct SelectableEntry {
    Selectable* selectable;
    Engine* engine;
};

std::vector<SelectableEntry>& Selectables() {
    static std::vector<SelectableEntry> list;
    return list;
}

// Keeps the first component of each kind on an object.
template <class T>
bool Take(Component* c, T*& slot) {
    // False for a filled slot lets the chain in AddNode go on to the next kind; true stops it, so
    // one component fills at most one slot.
    if (slot)
        return false;
    slot = dynamic_cast<T*>(c);
    return slot != nullptr;
}

template <class T>
bool Usable(const T* c) {
    // Checks the component's own switch only. Whether its object is active comes from
    // State::visible, which callers test separately.
    return c && IsAlive(c) && c->IsEnabled();
}

// The first object from `from` upwards with an active, enabled component handling I.
template <class I>
SceneObject* HandlerObject(SceneObject* from) {
    // Climbs from the hit object, so a touch on a button's label finds the button. Null input
    // gives null.
    for (SceneObject* o = from; o;) {
        for (Component* c : o->Components())
            if (IsAlive(c) && c->IsActiveAndEnabled() && dynamic_cast<I*>(c))
                return o;
        Transform* parent = o->GetTransform().Parent();
        o = parent ? &parent->GetSceneObject() : nullptr;
    }
    return nullptr;
}

// Runs `call` on every active, enabled I of the object, each as a hook.
template <class I, class F>
void Execute(SceneObject* target, const char* name, F&& call) {
    if (!target || !IsAlive(target))
        return;
    // Indexes and rereads the size on each turn, because a handler may add or remove components
    // and invalidate an iterator.
    for (std::size_t i = 0; i < target->Components().size(); ++i) {
        Component* c = target->Components()[i];
        if (!IsAlive(c) || !c->IsActiveAndEnabled())
            continue;
        if (I* handler = dynamic_cast<I*>(c))
            InvokeHook(*c, name, [&] { call(*handler); });
    }
}

// Where a canvas's world space lands in camera space.
struct CanvasView {
    bool overlay = true;
    // Set to 2 * ortho / screen height: with an orthographic size of 5 and a height of 1080, one
    // pixel is 10 / 1080 units.
    float k = 1;  // camera units per screen pixel
    Vec2 centre;  // the screen's centre in pixels
};

LocalToView MapFor(const Transform& t, const CanvasView& view, const DrawBuilder& out) {
    if (!view.overlay)
        return out.MappingFor(t);
    // Transforming the origin and the three unit points, then subtracting the origin, yields the
    // axes with rotation and scale included. On a 1920 x 1080 screen with an orthographic size of
    // 5, a world x of 1500 lands at (1500 - 960) * 10 / 1080 = 5.
    const Vec3 o = t.TransformPoint(Vec3::Zero());
    const Vec3 x = t.TransformPoint(Vec3::Right()) - o;
    const Vec3 y = t.TransformPoint(Vec3::Up()) - o;
    const Vec3 z = t.TransformPoint(Vec3::Forward()) - o;
    LocalToView m;
    m.origin = {(o.x - view.centre.x) * view.k, (o.y - view.centre.y) * view.k, 0};
    m.ax = {x.x * view.k, x.y * view.k, 0};
    m.ay = {y.x * view.k, y.y * view.k, 0};
    m.az = {z.x * view.k, z.y * view.k, 0};
    return m;
}

// Takes the extremes of all four corners, since rotation or a negative scale can make any of them
// the outermost. For a rotated rectangle the result is larger than the shape itself.
ClipRect BoundsOf(const LocalToView& map, const UiRect& r) {
    const Vec2 a = map.Apply(r.Min());
    const Vec2 b = map.Apply(Vec2{r.XMax(), r.YMin()});
    const Vec2 c = map.Apply(r.Max());
    const Vec2 d = map.Apply(Vec2{r.XMin(), r.YMax()});
    return {{std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y})},
            {std::max({a.x, b.x, c.x, d.x}), std::max({a.y, b.y, c.y, d.y})}};
}

// Rectangles that do not meet give a result whose min exceeds its max; AddCommands tests for that
// instead of expecting a clamped one.
ClipRect Intersect(const ClipRect& a, const ClipRect& b) {
    return {{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
            {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
}

bool Overlaps(const ClipRect& a, const ClipRect& b) {
    // Strict comparisons: rectangles that share only an edge do not overlap, and neither does
    // anything with an inverted one.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

namespace detail {

void RegisterSelectable(Selectable* selectable) {
    // Removing first keeps a selectable listed once, however often it is registered, and refreshes
    // its engine.
    UnregisterSelectable(selectable);
    Selectables().push_back({selectable, Engine::Current()});
}

void UnregisterSelectable(Selectable* selectable) {
    std::erase_if(Selectables(),
                  [selectable](const SelectableEntry& e) { return e.selectable == selectable; });
}

}  // namespace detail

UiSystem::UiSystem() : engine_(Engine::Current()) {
    Live().push_back(this);
}

UiSystem::~UiSystem() {
    std::erase(Live(), this);
    // The predicate captures this, so it must not outlive the object. The stored pointer is used
    // only while it is still the current input system, as an earlier one may already be gone.
    if (predicateOn_ && InputSystem::Current() == predicateOn_)
        predicateOn_->SetPointerOverUIPredicate(nullptr);
}

UiSystem* UiSystem::Current() {
    const Engine* engine = Engine::Current();
    // Searched from the newest, so the system made last wins if an engine has several.
    for (auto it = Live().rbegin(); it != Live().rend(); ++it)
        if ((*it)->engine_ == engine)
            return *it;
    return nullptr;
}

// --- structure ------------------------------------------------------------------------------

bool UiSystem::NeedsRebuild() const {
    return structureVersion_ != detail::UiStructureVersion();
}

void UiSystem::Rebuild() {
    // Recorded before the build, so a structure change made while building shows as a newer
    // version and brings another rebuild.
    structureVersion_ = detail::UiStructureVersion();
    ++builds_;
    nodes_.clear();
    roots_.clear();
    layoutNodes_.clear();
    canvasScratch_.clear();
    for (Canvas* c : detail::AllCanvases())
        if (c->OwnerEngine() == engine_ && IsAlive(c) && c->IsRootCanvas())
            canvasScratch_.push_back(c);
    // False sorts before true, so overlay canvases come last and are drawn over the others. Within
    // each kind the sorting order decides, and the id settles ties so that the order stays the
    // same between rebuilds.
    std::sort(canvasScratch_.begin(), canvasScratch_.end(), [](const Canvas* a, const Canvas* b) {
        const bool overlayA = a->GetRenderMode() == RenderMode::ScreenSpaceOverlay;
        const bool overlayB = b->GetRenderMode() == RenderMode::ScreenSpaceOverlay;
        return std::tuple(overlayA, a->SortingOrder(), a->Id()) <
               std::tuple(overlayB, b->SortingOrder(), b->Id());
    });
    for (Canvas* c : canvasScratch_) {
        c->GetRectTransform();  // a canvas always has its rectangle
        Root root;
        root.canvas = c;
        root.first = static_cast<int>(nodes_.size());
        AddNode(c->GetSceneObject(), -1, static_cast<int>(roots_.size()));
        root.end = static_cast<int>(nodes_.size());
        roots_.push_back(root);
    }
    // Both arrays are reset to match nodes_. The size for an axis is at index * 2 + axis, so node
    // 3 owns entries 6 and 7.
    state_.assign(nodes_.size(), State{});
    sizes_.assign(nodes_.size() * 2, LayoutSizes{});
}

// Appends the object and then its children depth first, so a node's subtree fills the range from
// its index up to its end. A root with children A (holding A1) and B gets indices 0, 1, 2, 3 with
// ends 4, 3, 3, 4. Other methods rely on this to skip a subtree by jumping to end, and on parents
// standing before children.
void UiSystem::AddNode(SceneObject& object, int parent, int root) {
    if (!IsAlive(&object))
        return;
    Node n;
    n.object = &object;
    n.parent = parent;
    n.root = root;
    for (Component* c : object.Components())
        if (IsAlive(c))
            Take(c, n.rect) || Take(c, n.graphic) || Take(c, n.group) || Take(c, n.mask) ||
                Take(c, n.canvas) || Take(c, n.raycaster) || Take(c, n.selectable) ||
                Take(c, n.layoutGroup) || Take(c, n.fitter);
    if (!n.rect)
        return;  // not part of the interface, nor is anything under it
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back(n);
    // Sizes matter to a fitter, a group and a group's children; other elements are left alone.
    const bool inGroup = parent >= 0 && nodes_[static_cast<std::size_t>(parent)].layoutGroup;
    if (n.layoutGroup || n.fitter || inGroup)
        layoutNodes_.push_back(index);
    const Transform& t = object.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        AddNode(t.GetChild(i)->GetSceneObject(), index, root);
    // Looked up again by index, because the recursion above may have grown the vector and moved
    // its elements.
    nodes_[static_cast<std::size_t>(index)].end = static_cast<int>(nodes_.size());
}

// Linear search; -1 stands for a rectangle that is not in the flattened array, such as one outside
// any canvas.
int UiSystem::NodeOf(const RectTransform& rect) const {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].rect == &rect)
            return static_cast<int>(i);
    return -1;
}

// --- state and layout -----------------------------------------------------------------------

void UiSystem::ComputeState() {
    // One forward pass is enough, since a parent's state is complete before its children read it.
    // Roots inherit from this default state.
    const State top;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        State& s = state_[i];
        const State& parent = n.parent >= 0 ? state_[static_cast<std::size_t>(n.parent)] : top;
        if ((n.parent >= 0 && !parent.visible) || !IsAlive(n.object) ||
            !n.object->ActiveInHierarchy() || !IsAlive(n.rect)) {
            // Hides the whole subtree at once and steps past it; the loop's increment makes up for
            // the - 1. Only visible is written, so the other fields of hidden nodes are leftovers
            // and must not be read without testing it.
            for (int j = static_cast<int>(i); j < n.end; ++j)
                state_[static_cast<std::size_t>(j)].visible = false;
            i = static_cast<std::size_t>(n.end) - 1;
            continue;
        }
        s.visible = true;
        s.alpha = parent.alpha;
        s.interactable = parent.interactable;
        s.blocks = parent.blocks;
        // Groups combine down the tree: alpha 0.5 inside alpha 0.5 gives 0.25, and a single group
        // that refuses interaction or raycasts refuses for everything below it.
        if (Usable(n.group)) {
            s.alpha *= n.group->alpha;
            s.interactable = s.interactable && n.group->interactable;
            s.blocks = s.blocks && n.group->blocksRaycasts;
        }
        s.raycast = parent.raycast;
        // A nested canvas does not inherit this flag: its own raycaster decides for it and its
        // descendants, up to the next canvas.
        if (n.canvas && IsAlive(n.canvas))
            s.raycast = n.raycaster && IsAlive(n.raycaster) && n.raycaster->IsActiveAndEnabled();
        s.mask = -1;
        if (n.parent >= 0) {
            const Node& p = nodes_[static_cast<std::size_t>(n.parent)];
            // Points at the nearest masking ancestor, not at the node itself, so a mask does not
            // limit its own graphic. Following mask from node to node visits the outer masks as
            // well.
            s.mask = Usable(p.mask) ? n.parent : parent.mask;
        }
        if (n.selectable && IsAlive(n.selectable))
            n.selectable->SetGroupsAllowInteraction(s.interactable);
    }
}

void UiSystem::GatherChildren(int node) {
    children_.clear();
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    // Jumping from end to end visits direct children only. With children at 1 and 3 and a
    // grandchild at 2, it goes from 1 to 3. Hidden children are left out and so take no room in a
    // group.
    for (int j = node + 1; j < n.end; j = nodes_[static_cast<std::size_t>(j)].end) {
        if (!state_[static_cast<std::size_t>(j)].visible)
            continue;
        LayoutChild c;
        c.rect = nodes_[static_cast<std::size_t>(j)].rect;
        c.sizes[0] = sizes_[static_cast<std::size_t>(j) * 2];
        c.sizes[1] = sizes_[static_cast<std::size_t>(j) * 2 + 1];
        children_.push_back(c);
    }
}

void UiSystem::RunLayout() {
    // The horizontal axis is finished, sizes and places, before the vertical one starts, so a
    // height that depends on a width, as wrapped text's does, sees the width set in this run.
    for (int axis = 0; axis < 2; ++axis) {
        // Sizes, children before parents.
        for (auto it = layoutNodes_.rbegin(); it != layoutNodes_.rend(); ++it) {
            // layoutNodes_ lists parents before children, so going through it in reverse has each
            // child's size ready when its group asks.
            const int i = *it;
            const Node& n = nodes_[static_cast<std::size_t>(i)];
            if (!state_[static_cast<std::size_t>(i)].visible)
                continue;
            LayoutSizes s;
            if (Usable(n.graphic))
                s = n.graphic->LayoutInput(axis);
            if (Usable(n.layoutGroup)) {
                GatherChildren(i);
                LayoutSizes g{};
                InvokeHook(*n.layoutGroup, "CalculateLayoutInput", [&] {
                    g = n.layoutGroup->CalculateLayoutInput(axis, children_, *n.rect);
                });
                // An object may carry both a graphic and a group, for instance a background with
                // contents; each figure takes the larger of the two demands.
                s.min = std::max(s.min, g.min);
                s.preferred = std::max(s.preferred, g.preferred);
                s.flexible = std::max(s.flexible, g.flexible);
            }
            sizes_[static_cast<std::size_t>(i) * 2 + static_cast<std::size_t>(axis)] = s;
        }
        // Sizes and places, parents before children.
        for (const int i : layoutNodes_) {
            const Node& n = nodes_[static_cast<std::size_t>(i)];
            if (!state_[static_cast<std::size_t>(i)].visible)
                continue;
            // The fitter goes before the group on the same object, so that the group places its
            // children in the fitted rectangle.
            if (Usable(n.fitter)) {
                const auto mode = axis == 0 ? n.fitter->horizontalFit : n.fitter->verticalFit;
                if (mode != ContentSizeFitter::FitMode::Unconstrained) {
                    const LayoutSizes& s =
                        sizes_[static_cast<std::size_t>(i) * 2 + static_cast<std::size_t>(axis)];
                    const float size = mode == ContentSizeFitter::FitMode::MinSize
                                           ? s.min
                                           : std::max(s.min, s.preferred);
                    n.rect->SetSizeWithCurrentAnchors(
                        axis == 0 ? RectAxis::Horizontal : RectAxis::Vertical, size);
                }
            }
            if (Usable(n.layoutGroup)) {
                // Gathered afresh because children_ is one buffer shared by all groups and the
                // sizing pass left another group's children in it. During the horizontal pass
                // sizes[1] still holds values from before this run.
                GatherChildren(i);
                InvokeHook(*n.layoutGroup, "SetLayout",
                           [&] { n.layoutGroup->SetLayout(axis, children_, *n.rect); });
            }
        }
    }
    // Transforms are synchronised once both axes are settled, for visible elements in parent-first
    // order, including those that take no part in layout.
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (!state_[i].visible) {
            i = static_cast<std::size_t>(nodes_[i].end) - 1;
            continue;
        }
        nodes_[i].rect->SyncTransform();
    }
}

void UiSystem::UpdateLayout() {
    // The order matters: state_ is sized by the rebuild, and layout leaves out what the state
    // marks as hidden.
    if (NeedsRebuild())
        Rebuild();
    ComputeState();
    RunLayout();
}

// --- input ----------------------------------------------------------------------------------

void UiSystem::EnsurePredicate() {
    // The current input system can change between frames, so the predicate is installed again
    // whenever a different one is found.
    InputSystem* input = InputSystem::Current();
    if (input == predicateOn_)
        return;
    predicateOn_ = input;
    if (input)
        input->SetPointerOverUIPredicate([this](int finger) { return IsPointerOverUI(finger); });
}

void UiSystem::PollInput() {
    EnsurePredicate();
    // Layout comes before the pointers so that touches are tested against rectangles of this
    // frame.
    UpdateLayout();
    ProcessPointers();
}

// Refreshes the layout only after a structure change; otherwise it tests against the last update.
// The reversed walks over roots and nodes follow draw order from the top, so the first graphic
// that passes is the one in front.
Graphic* UiSystem::Raycast(Vec2 screenPoint, const Camera** eventCamera) {
    if (NeedsRebuild())
        UpdateLayout();
    for (auto root = roots_.rbegin(); root != roots_.rend(); ++root) {
        if (!IsAlive(root->canvas))
            continue;
        const Camera* camera = root->canvas->EventCamera();
        // A world space canvas can only be mapped to the screen through a camera, so without one
        // it takes no hits.
        if (root->canvas->GetRenderMode() == RenderMode::WorldSpace && !camera)
            continue;
        for (int i = root->end - 1; i >= root->first; --i) {
            const Node& n = nodes_[static_cast<std::size_t>(i)];
            const State& s = state_[static_cast<std::size_t>(i)];
            if (!s.visible || !s.blocks || !s.raycast || !Usable(n.graphic) ||
                !n.graphic->raycastTarget)
                continue;
            Vec2 local;
            if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*n.rect, screenPoint,
                                                                          camera, local) ||
                !n.rect->Rect().Contains(local) || !n.graphic->IsRaycastLocationValid(local))
                continue;
            // The point must lie in each enclosing mask, not just the nearest; the walk stops at
            // the first one that excludes it.
            bool inside = true;
            for (int m = s.mask; m >= 0 && inside; m = state_[static_cast<std::size_t>(m)].mask)
                inside = RectTransformUtility::RectangleContainsScreenPoint(
                    *nodes_[static_cast<std::size_t>(m)].rect, screenPoint, camera);
            if (!inside)
                continue;
            // Reports the camera that served the hit, so that handlers can convert screen points
            // the same way; a miss clears it.
            if (eventCamera)
                *eventCamera = camera;
            return n.graphic;
        }
    }
    if (eventCamera)
        *eventCamera = nullptr;
    return nullptr;
}

bool UiSystem::IsPointerOverUI(int fingerId) const {
    if (!EventSystem::Current())
        return false;
    // Answers from the last processed hit rather than casting again. An ignored finger is never
    // over the interface, even if something lies beneath it.
    for (const Pointer& p : pointers_)
        if (p.inUse && p.data.pointerId == fingerId)
            return !p.ignored && p.data.hit.Get() != nullptr;
    return false;
}

UiSystem::Pointer* UiSystem::FindPointer(int id) {
    for (Pointer& p : pointers_)
        if (p.inUse && p.data.pointerId == id)
            return &p;
    return nullptr;
}

UiSystem::Pointer& UiSystem::NewPointer(int id) {
    Pointer* slot = nullptr;
    for (Pointer& p : pointers_)
        if (!p.inUse) {
            slot = &p;
            break;
        }
    if (!slot)
        slot = &pointers_.emplace_back();
    slot->inUse = true;
    slot->ignored = false;
    slot->hovered.clear();
    slot->data = PointerEventData{};
    slot->data.pointerId = id;
    return *slot;
}

// Compares the chain of objects from target upwards with those already entered. Moving from B to
// C, both under A, sends an exit to B and an enter to C, while A hears nothing. A null target
// makes the chain empty, so everything entered gets its exit.
void UiSystem::HandleEnterExit(Pointer& p, SceneObject* target) {
    chain_.clear();
    for (SceneObject* o = target; o;) {
        chain_.push_back(o);
        Transform* parent = o->GetTransform().Parent();
        o = parent ? &parent->GetSceneObject() : nullptr;
    }
    auto inChain = [this](SceneObject* o) {
        return std::find(chain_.begin(), chain_.end(), o) != chain_.end();
    };
    // Exits first, from the innermost, for what the touch has left.
    for (std::size_t i = 0; i < p.hovered.size(); ++i) {
        SceneObject* h = p.hovered[i].Get();
        if (h && !inChain(h))
            Execute<IPointerExitHandler>(h, "OnPointerExit",
                                         [&](IPointerExitHandler& x) { x.OnPointerExit(p.data); });
    }
    // Entries are dropped only after all exits are sent. References whose object has died go too,
    // without an event.
    std::erase_if(p.hovered, [&](const Ref<SceneObject>& h) {
        SceneObject* o = h.Get();
        return !o || !inChain(o);
    });
    for (SceneObject* o : chain_) {
        const bool known = std::any_of(p.hovered.begin(), p.hovered.end(),
                                       [o](const Ref<SceneObject>& h) { return h.Get() == o; });
        if (known)
            continue;
        // Listed before the handler runs, so the object is owed an exit from here on.
        p.hovered.push_back(o);
        Execute<IPointerEnterHandler>(o, "OnPointerEnter",
                                      [&](IPointerEnterHandler& x) { x.OnPointerEnter(p.data); });
    }
    p.data.pointerEnter = target;
}

// Closes a touch in a fixed order: up, click, end of drag, exits. A null clickOver means that no
// click may follow, as for cancelled and released touches.
void UiSystem::EndTouch(Pointer& p, SceneObject* clickOver) {
    PointerEventData& d = p.data;
    SceneObject* press = d.pointerPress.Get();
    Execute<IPointerUpHandler>(press, "OnPointerUp",
                               [&](IPointerUpHandler& x) { x.OnPointerUp(d); });
    // A click needs the release to resolve to the same object as the press, so sliding from one
    // button to another clicks neither. If the pressed object handles down but not click, the
    // search finds a different object or none, and no click is sent.
    if (clickOver && press && d.eligibleForClick &&
        HandlerObject<IPointerClickHandler>(clickOver) == press)
        Execute<IPointerClickHandler>(press, "OnPointerClick",
                                      [&](IPointerClickHandler& x) { x.OnPointerClick(d); });
    if (d.dragging)
        Execute<IEndDragHandler>(d.pointerDrag.Get(), "OnEndDrag",
                                 [&](IEndDragHandler& x) { x.OnEndDrag(d); });
    // Cleared before the exits below, so exit handlers see a touch that no longer presses or drags
    // anything.
    d.dragging = false;
    d.pointerPress = nullptr;
    d.pointerDrag = nullptr;
    HandleEnterExit(p, nullptr);
    d.hit = nullptr;
}

// Ends a touch without a click while keeping its slot in use. Calling it again is harmless,
// because an ignored pointer has already been sent its closing events.
void UiSystem::Release(Pointer& p) {
    if (!p.inUse)
        return;
    if (!p.ignored) {
        p.data.eligibleForClick = false;
        EndTouch(p, nullptr);
    }
    // The finger is ignored until it lifts.
    p.ignored = true;
}

void UiSystem::ReleaseAll() {
    for (Pointer& p : pointers_)
        if (p.inUse && !p.ignored)
            Release(p);
}

void UiSystem::ProcessPointers() {
    const std::span<const Touch> touches = Input::Touches();
    // Fingers no longer listed are done.
    for (Pointer& p : pointers_) {
        if (!p.inUse)
            continue;
        // Covers a finger that vanished without an Ended or Canceled phase; its handlers still get
        // their closing events before the slot is freed.
        const bool listed = std::any_of(touches.begin(), touches.end(), [&](const Touch& t) {
            return t.fingerId == p.data.pointerId;
        });
        if (!listed) {
            Release(p);
            p.inUse = false;
        }
    }
    for (const Touch& t : touches) {
        EventSystem* system = EventSystem::Current();
        Pointer* p = FindPointer(t.fingerId);
        if (t.phase == TouchPhase::Began) {
            // A second Began for a known finger means its earlier end was not seen, so the old
            // touch is closed before a new one starts.
            if (p) {
                Release(*p);
                p->inUse = false;
            }
            p = &NewPointer(t.fingerId);
            // A finger that goes down while interface input is off stays ignored until it lifts,
            // even if input comes back in between.
            p->ignored = system == nullptr;
        } else if (!p) {
            p = &NewPointer(t.fingerId);
            p->ignored = true;  // it went down before we could see it
        }
        const bool ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // Input was switched off during the touch: it is released here, and the test below then
        // skips the rest.
        if (!system && !p->ignored)
            Release(*p);
        if (p->ignored) {
            // The slot is held until the finger lifts, so that IsPointerOverUI can find it and
            // answer false.
            if (ends)
                p->inUse = false;
            continue;
        }

        PointerEventData& d = p->data;
        d.position = t.position;
        d.delta = t.deltaPosition;
        const Camera* camera = nullptr;
        // The hit and the hover are settled before the phase is handled, so an object receives its
        // enter before its down.
        Graphic* hit = Raycast(t.position, &camera);
        d.hit = hit;
        d.enterEventCamera = camera;
        SceneObject* over = hit ? &hit->GetSceneObject() : nullptr;
        HandleEnterExit(*p, over);

        if (t.phase == TouchPhase::Began) {
            d.pressPosition = t.position;
            d.pressEventCamera = camera;
            d.eligibleForClick = true;
            d.dragging = false;
            SceneObject* press = HandlerObject<IPointerDownHandler>(over);
            Execute<IPointerDownHandler>(press, "OnPointerDown",
                                         [&](IPointerDownHandler& x) { x.OnPointerDown(d); });
            // An object that handles only clicks becomes the pressed one when nothing above the
            // hit handles down; without this it could not be clicked.
            if (!press)
                press = HandlerObject<IPointerClickHandler>(over);
            d.pointerPress = press;
            // Searched separately from the press, so the two can differ: a touch on a button
            // inside a draggable list presses the button and may later drag the list.
            SceneObject* drag = HandlerObject<IDragHandler>(over);
            d.pointerDrag = drag;
            Execute<IInitializePotentialDragHandler>(
                drag, "OnInitializePotentialDrag",
                [&](IInitializePotentialDragHandler& x) { x.OnInitializePotentialDrag(d); });
        } else {
            const float threshold = system ? system->pixelDragThreshold : 0;
            // Compares squares to avoid a root. With a threshold of 10, a move of (6, 8) gives 36
            // + 64 = 100 >= 100 and counts as beyond. The distance is measured from the press
            // point, so slow movement adds up over frames.
            const bool beyond =
                (t.position - d.pressPosition).SqrMagnitude() >= threshold * threshold;
            if (beyond)
                d.eligibleForClick = false;
            SceneObject* drag = d.pointerDrag.Get();
            if (drag && !d.dragging && beyond) {
                d.dragging = true;
                Execute<IBeginDragHandler>(drag, "OnBeginDrag",
                                           [&](IBeginDragHandler& x) { x.OnBeginDrag(d); });
                // Once a different object takes the drag, the pressed one gets its up and is
                // forgotten, so EndTouch sends it neither a second up nor a click. An object that
                // handles both keeps its press.
                SceneObject* press = d.pointerPress.Get();
                if (press && press != drag) {
                    Execute<IPointerUpHandler>(press, "OnPointerUp",
                                               [&](IPointerUpHandler& x) { x.OnPointerUp(d); });
                    d.pointerPress = nullptr;
                }
            }
            // Runs in the same step as OnBeginDrag, so the movement that crossed the threshold is
            // delivered too. A finger at rest sends nothing.
            if (d.dragging && (d.delta.x != 0 || d.delta.y != 0))
                Execute<IDragHandler>(d.pointerDrag.Get(), "OnDrag",
                                      [&](IDragHandler& x) { x.OnDrag(d); });
        }

        if (ends) {
            // A cancelled touch passes null: its up, end of drag and exits are sent, but no click.
            EndTouch(*p, t.phase == TouchPhase::Ended ? over : nullptr);
            p->inUse = false;
        }
        // A handler may have switched interface input off.
        if (!EventSystem::Current())
            ReleaseAll();
    }
}

// --- queries --------------------------------------------------------------------------------

bool UiSystem::IsShown(const RectTransform& rect) const {
    const int i = NodeOf(rect);
    if (i < 0)
        return false;
    // Alpha is the product of all groups above, so one group at zero hides everything inside it
    // without deactivating it.
    const State& s = state_[static_cast<std::size_t>(i)];
    return s.visible && s.alpha > 0;
}

bool UiSystem::CanBeHit(const RectTransform& rect) const {
    const int i = NodeOf(rect);
    if (i < 0)
        return false;
    // Looks only at inherited state, not at whether the element has a graphic to hit; that is left
    // to Raycast.
    const State& s = state_[static_cast<std::size_t>(i)];
    return s.visible && s.alpha > 0 && s.blocks && s.raycast;
}

bool UiSystem::GroupsAllowInteraction(const RectTransform& rect) const {
    const int i = NodeOf(rect);
    return i >= 0 && state_[static_cast<std::size_t>(i)].interactable;
}

void UiSystem::CollectShown(std::vector<RectTransform*>& out) const {
    out.clear();
    // Roots and nodes are stored in draw order, so the list needs no sorting.
    for (const Root& root : roots_)
        for (int i = root.first; i < root.end; ++i)
            if (state_[static_cast<std::size_t>(i)].visible &&
                state_[static_cast<std::size_t>(i)].alpha > 0)
                out.push_back(nodes_[static_cast<std::size_t>(i)].rect);
}

void UiSystem::CollectElements(std::vector<RectTransform*>& out) const {
    out.clear();
    // Hidden elements are included, unlike in CollectShown; only dead ones are dropped.
    for (const Node& n : nodes_)
        if (IsAlive(n.object) && IsAlive(n.rect))
            out.push_back(n.rect);
}

UiRect UiSystem::ScreenRect(const RectTransform& rect) {
    const Canvas* canvas = rect.GetSceneObject().GetComponentInParent<Canvas>(true);
    const Camera* camera = canvas ? canvas->EventCamera() : nullptr;
    // Starts from an inverted, infinite box so that the first corner sets all four limits. The
    // result is the upright box around the corners, which is larger than a rotated element.
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Vec3& c : rect.GetWorldCorners()) {
        const Vec2 p = RectTransformUtility::WorldToScreenPoint(camera, c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// --- animation and drawing ------------------------------------------------------------------

void UiSystem::Animate() {
    // Unscaled time keeps transitions running while the game's time is slowed or stopped.
    const float dt = Time::UnscaledDeltaTime();
    auto& list = Selectables();
    // Indexed with the size reread, since a hook may register or unregister selectables and so
    // change the list during the loop.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Selectable* s = list[i].selectable;
        if (list[i].engine != engine_ || !IsAlive(s))
            continue;
        InvokeHook(*s, "StepTransition", [&] { s->StepTransition(dt); });
    }
}

// Walks the nodes in order, so later elements cover earlier ones, and carries the clip down from
// parent to child. The clip index is worked out here rather than in ComputeState, because it
// refers to the draw list being filled.
void UiSystem::AddCommands(DrawBuilder& out) {
    UpdateLayout();
    const float screenW = static_cast<float>(Screen::Width());
    const float screenH = static_cast<float>(Screen::Height());
    const float ortho = out.OrthographicSize();
    const float aspect = screenW / screenH;
    // The visible area in camera units: an orthographic size of 5 at 1920 x 1080 spans about -8.89
    // to 8.89 across and -5 to 5 up.
    const ClipRect screen{{-ortho * aspect, -ortho}, {ortho * aspect, ortho}};
    std::uint32_t order = 0;
    for (const Root& root : roots_) {
        if (!IsAlive(root.canvas))
            continue;
        CanvasView view;
        view.overlay = root.canvas->GetRenderMode() == RenderMode::ScreenSpaceOverlay;
        view.k = 2 * ortho / screenH;
        view.centre = {screenW * 0.5f, screenH * 0.5f};
        for (int i = root.first; i < root.end; ++i) {
            const Node& n = nodes_[static_cast<std::size_t>(i)];
            State& s = state_[static_cast<std::size_t>(i)];
            if (!s.visible) {
                i = n.end - 1;
                continue;
            }
            // The parent came earlier in the walk, so its clip is final and already includes the
            // parent's own mask. The value -1 means unclipped.
            s.clip = n.parent >= 0 ? state_[static_cast<std::size_t>(n.parent)].clip : -1;
            const bool masks = Usable(n.mask);
            // A mask with its graphic hidden draws nothing itself, yet still has to go on to set
            // the clip for its children.
            const bool draws =
                Usable(n.graphic) && s.alpha > 0 && (!masks || n.mask->showMaskGraphic);
            if (!draws && !masks)
                continue;
            const UiRect rect = n.rect->Rect();
            const LocalToView map = MapFor(n.object->GetTransform(), view, out);
            const ClipRect bounds = BoundsOf(map, rect);
            const ClipRect& area =
                s.clip >= 0 ? out.List().clips[static_cast<std::size_t>(s.clip)] : screen;
            // Graphics outside the visible area are skipped, but only if they promise to stay in
            // their rectangle; text that overflows could still reach into view.
            if (draws && (!n.graphic->StaysInsideRect() || Overlaps(bounds, area))) {
                DrawKey key;
                // Counts only what is drawn, starting at 1, so later graphics get higher numbers
                // across all canvases.
                key.interfaceOrder = ++order;
                key.owner = n.graphic->Id();
                out.SetClip(s.clip);
                UiDrawContext context{out, map, key, s.alpha, rect};
                InvokeHook(*n.graphic, "Populate", [&] { n.graphic->Populate(context); });
                out.End();
            }
            // Done after drawing, so the mask's own graphic is cut by the outer clip only.
            // Intersecting with the area makes nested masks narrow one another.
            if (masks) {
                s.clip = out.AddClip(Intersect(bounds, area));
                // Nothing under a mask that shows nothing can be seen.
                const ClipRect& c = out.List().clips[static_cast<std::size_t>(s.clip)];
                // Negated so that an inverted, empty or NaN clip counts as showing nothing; the
                // subtree is then skipped through end.
                if (!(c.max.x > c.min.x && c.max.y > c.min.y))
                    i = n.end - 1;
            }
        }
    }
    // Whatever is added to the builder afterwards must not inherit the last element's clip.
    out.SetClip(-1);
    drawn_ = order;
}

}  // namespace eng
