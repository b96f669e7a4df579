/*
 * Works out interface rectangles on demand and keeps each element's anchored position and its
 * Transform in step. Refresh recomputes the size from the parent's rectangle, up the chain, when
 * the stored version no longer matches. SyncTransform puts the parents in place, takes in a
 * position written straight to the Transform, then writes the anchored position back. A direct
 * write is recognised by the recorded parent, position and reference point, so these must change
 * together. The utilities at the end carry screen points into a rectangle's space.
 */
#include "engine/ui/rect_transform.hpp"

#include <cmath>
#include <utility>

#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/canvas.hpp"

namespace eng {

namespace {

Vec2 Lerp2(Vec2 a, Vec2 b, Vec2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

Vec2 Mul2(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

Vec2 Xy(Vec3 v) {
    return {v.x, v.y};
}

// Returns whether the field changed, so a setter given the value it already has leaves the
// computed rectangles valid.
template <class T>
bool Assign(T& field, T value) {
    if (ExactlyEqual(field, value))
        return false;
    field = value;
    return true;
}

}  // namespace

void RectTransform::SetAnchorMin(Vec2 anchor) {
    // A first binding or a re-parenting is measured against the current anchors, so it must be
    // settled before they change; afterwards the element would stay put instead of following them.
    SyncTransform();
    if (Assign(anchorMin_, anchor))
        detail::TouchUiRects();
}

void RectTransform::SetAnchorMax(Vec2 anchor) {
    SyncTransform();
    if (Assign(anchorMax_, anchor))
        detail::TouchUiRects();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    SyncTransform();
    // Both assignments run before the test; joined directly with || the second would be skipped
    // whenever the first changed something.
    const bool a = Assign(anchorMin_, min);
    const bool b = Assign(anchorMax_, max);
    if (a || b)
        detail::TouchUiRects();
}

void RectTransform::SetPivot(Vec2 pivot) {
    SyncTransform();
    if (Assign(pivot_, pivot))
        detail::TouchUiRects();
}

void RectTransform::SetSizeDelta(Vec2 size) {
    if (Assign(sizeDelta_, size))
        detail::TouchUiRects();
}

Vec2 RectTransform::AnchoredPosition() const {
    TakeDirectWrite();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    // A pending direct write is absorbed first, otherwise the sync below would find it and replace
    // the new position.
    TakeDirectWrite();
    anchoredPosition_ = position;
    // Zero forces the sync past its early return, which could otherwise find nothing changed and
    // leave the new position unwritten.
    syncedVersion_ = 0;
    SyncTransform();
}

void RectTransform::SetAnchoredPositionX(float x) {
    SetAnchoredPosition({x, AnchoredPosition().y});
}

void RectTransform::SetAnchoredPositionY(float y) {
    SetAnchoredPosition({AnchoredPosition().x, y});
}

Vec2 RectTransform::OffsetMin() const {
    return AnchoredPosition() - Mul2(sizeDelta_, pivot_);
}

// Moves the lower-left corner and keeps the upper-right one by splitting the change between size
// and position. With pivot 0.5, size 100 and position 0 the offset is -50; setting -30 gives size
// 80 and position 10, and the far edge stays at 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vec2 offset) {
    const Vec2 change = offset - OffsetMin();
    const Vec2 oneMinusPivot{1 - pivot_.x, 1 - pivot_.y};
    SetSizeDelta(sizeDelta_ - change);
    SetAnchoredPosition(AnchoredPosition() + Mul2(change, oneMinusPivot));
}

Vec2 RectTransform::OffsetMax() const {
    const Vec2 oneMinusPivot{1 - pivot_.x, 1 - pivot_.y};
    return AnchoredPosition() + Mul2(sizeDelta_, oneMinusPivot);
}

void RectTransform::SetOffsetMax(Vec2 offset) {
    const Vec2 change = offset - OffsetMax();
    SetSizeDelta(sizeDelta_ + change);
    SetAnchoredPosition(AnchoredPosition() + Mul2(change, pivot_));
}

// The reverse of the size formula in Refresh. In a parent 400 wide with anchors at 0 and 0.5 the
// span is 200, so a size of 150 needs a delta of -50.
void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    const RectTransform* parent = ParentRect();
    const Vec2 parentSize = parent ? parent->Rect().Size() : Vec2{};
    Vec2 delta = sizeDelta_;
    if (axis == RectAxis::Horizontal)
        delta.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
    else
        delta.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(delta);
}

RectTransform* RectTransform::ParentRect() const {
    Refresh();
    return parentRect_;
}

void RectTransform::Refresh() const {
    const std::uint64_t version = detail::UiRectVersion();
    if (version == rectVersion_)
        return;
    // Only the direct parent is asked, so an object without a RectTransform in between cuts the
    // chain and the element is sized as if its parent had no extent.
    if (structureVersion_ != detail::UiStructureVersion()) {
        structureVersion_ = detail::UiStructureVersion();
        const Transform* parent = GetTransform().Parent();
        parentRect_ = parent ? parent->GetSceneObject().GetComponent<RectTransform>() : nullptr;
        canvas_ = GetSceneObject().GetComponent<Canvas>();
    }
    Vec2 size;
    if (canvas_ && canvas_->DrivesRootRect()) {
        size = canvas_->CanvasSize();
    } else {
        const Vec2 parentSize = parentRect_ ? parentRect_->Rect().Size() : Vec2{};
        size = Mul2(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
    }
    const Vec2 min = -Mul2(pivot_, size);
    rect_ = {min.x, min.y, size.x, size.y};
    rectVersion_ = version;
}

UiRect RectTransform::Rect() const {
    Refresh();
    return rect_;
}

// The pivot picks the point between the anchors. In a 400 by 300 parent with a centred pivot, both
// anchors at (0, 1) give (-200, 150), the top-left corner. With no parent rectangle the anchored
// position equals the local one.
Vec2 RectTransform::AnchorReference() const {
    Refresh();
    if (!parentRect_)
        return {};
    const UiRect p = parentRect_->Rect();
    return p.Min() + Mul2(p.Size(), Lerp2(anchorMin_, anchorMax_, pivot_));
}

void RectTransform::Bind() const {
    if (bound_)
        return;
    bound_ = true;
    // Wherever the Transform was put before is where the element starts.
    lastParent_ = GetTransform().Parent();
    written_ = Xy(GetTransform().LocalPosition());
    lastReference_ = AnchorReference();
    anchoredPosition_ = written_ - lastReference_;
}

void RectTransform::TakeDirectWrite() const {
    Bind();
    const Transform& t = GetTransform();
    const Vec2 local = Xy(t.LocalPosition());
    if (t.Parent() != lastParent_) {
        // Re-parented through the Transform: it kept its world place.
        anchoredPosition_ = local - AnchorReference();
        lastParent_ = t.Parent();
        written_ = local;
        lastReference_ = AnchorReference();
    } else if (!ExactlyEqual(local, written_)) {
        // Measured from the reference of the last sync, where the element stood until then. With a
        // reference of 0, a write of 25 gives 25; if the reference has since moved to 50,
        // SyncTransform goes on to write 75.
        anchoredPosition_ = local - lastReference_;
        written_ = local;
    }
}

void RectTransform::SyncTransform() const {
    Transform& t = GetTransform();
    // Nothing a rectangle depends on changed since the last time, and the Transform is where
    // it was left: then the parents are in place too (their positions live in their Transforms).
    const std::uint64_t version = detail::UiRectVersion();
    if (bound_ && version == syncedVersion_ && t.Parent() == lastParent_ &&
        ExactlyEqual(Xy(t.LocalPosition()), written_))
        return;
    Refresh();
    // World values below need the parents in place first.
    if (parentRect_)
        parentRect_->SyncTransform();
    if (canvas_ && canvas_->DrivesRootRect()) {
        // A screen canvas spans the screen: its pivot sits on the pivot's screen point.
        const float scale = canvas_->ScaleFactor();
        const Vec3 position{static_cast<float>(Screen::Width()) * pivot_.x,
                            static_cast<float>(Screen::Height()) * pivot_.y, 0};
        if (!ExactlyEqual(t.Position(), position))
            t.SetPosition(position);
        const Vec3 scale3{scale, scale, scale};
        if (!ExactlyEqual(t.LocalScale(), scale3))
            t.SetLocalScale(scale3);
        return;  // driven: no fast path, the screen decides every time
    }
    TakeDirectWrite();
    const Vec2 reference = AnchorReference();
    const Vec2 want = reference + anchoredPosition_;
    const Vec3 local = t.LocalPosition();
    if (!ExactlyEqual(Xy(local), want))
        t.SetLocalPosition({want.x, want.y, local.z});
    // Recorded even when nothing had to be written, as the next call compares against it. The
    // version is the one read at the start, so a change made meanwhile causes another pass.
    written_ = want;
    lastReference_ = reference;
    syncedVersion_ = version;
}

std::array<Vec3, 4> RectTransform::GetLocalCorners() const {
    const UiRect r = Rect();
    return {Vec3{r.XMin(), r.YMin(), 0}, Vec3{r.XMin(), r.YMax(), 0}, Vec3{r.XMax(), r.YMax(), 0},
            Vec3{r.XMax(), r.YMin(), 0}};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    SyncTransform();
    std::array<Vec3, 4> corners = GetLocalCorners();
    for (Vec3& c : corners)
        c = GetTransform().TransformPoint(c);
    return corners;
}

void RectTransform::SetParent(Transform* parent, bool worldPositionStays) {
    const Vec2 anchored = AnchoredPosition();
    GetTransform().SetParent(parent, worldPositionStays);
    // Overwriting the records keeps the old anchored position; left alone, the sync below would
    // notice the new parent and work out a fresh one, as it does when the world position stays.
    if (!worldPositionStays) {
        Refresh();
        anchoredPosition_ = anchored;
        lastParent_ = GetTransform().Parent();
        written_ = Xy(GetTransform().LocalPosition());
        lastReference_ = AnchorReference();
    }
    syncedVersion_ = 0;
    SyncTransform();
}

SceneObject& CreateUiObject(std::string name, Transform* parent) {
    SceneObject& o = CreateObject(std::move(name), parent);
    // Zero must be set explicitly. Under a 400 by 300 parent with its pivot at the lower left, a
    // child at local (0, 0) binds as (-200, -150) from the central anchors; this moves it to (200,
    // 150).
    o.AddComponent<RectTransform>().SetAnchoredPosition({0, 0});
    return o;
}

namespace detail {

RectTransform& CachedRect(SceneObject& object, RectTransform*& cache, std::uint64_t& version) {
    const std::uint64_t now = UiStructureVersion();
    if (!cache || now != version) {
        cache = object.GetComponent<RectTransform>();
        if (!cache)
            cache = &object.AddComponent<RectTransform>();
        // Read again because adding the component may itself have moved the version; the earlier
        // number would then cost another lookup next time.
        version = UiStructureVersion();
    }
    return *cache;
}

}  // namespace detail

namespace RectTransformUtility {

namespace {

// The view ray through a screen point: its origin and direction in world space.
void ScreenRay(Vec2 screenPoint, const Camera* camera, Vec3& origin, Vec3& direction) {
    if (!camera) {
        origin = {screenPoint.x, screenPoint.y, 0};
        direction = {0, 0, 1};
        return;
    }
    origin = camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0});
    direction = camera->GetTransform().Forward();
}

}  // namespace

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const Camera* camera, Vec3& worldPoint) {
    rect.SyncTransform();
    const Transform& t = rect.GetTransform();
    Vec3 origin, direction;
    ScreenRay(screenPoint, camera, origin, direction);
    const Vec3 planePoint = t.Position();
    // The normal follows the element's rotation and scale. Its length cancels out below, appearing
    // in both numerator and divisor.
    const Vec3 normal = Cross(t.TransformPoint(Vec3::Right()) - planePoint,
                              t.TransformPoint(Vec3::Up()) - planePoint);
    const float facing = Dot(normal, direction);
    // Near zero the view runs along the plane, or a zero scale has collapsed the normal, and the
    // division would have no usable result.
    if (std::fabs(facing) < 1e-12f) {
        worldPoint = planePoint;
        return false;
    }
    const float distance = Dot(planePoint - origin, normal) / facing;
    worldPoint = origin + direction * distance;
    return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const Camera* camera, Vec2& localPoint) {
    Vec3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) {
        localPoint = {};
        return false;
    }
    localPoint = Xy(rect.GetTransform().InverseTransformPoint(world));
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint,
                                  const Camera* camera) {
    Vec2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
           rect.Rect().Contains(local);
}

Vec2 WorldToScreenPoint(const Camera* camera, Vec3 worldPoint) {
    if (!camera)
        return Xy(worldPoint);
    return Xy(camera->WorldToScreenPoint(worldPoint));
}

}  // namespace RectTransformUtility

}  // namespace eng
