#pragma once
// RectTransform: an interface element's rectangle, laid out against its parent's rectangle.
//
// - Anchors (min and max, fractions of the parent's rectangle) mark where the element hangs;
//   apart they stretch it with the parent. Its size is the anchors' span of the parent plus
//   `sizeDelta`.
// - The pivot (a fraction of its own size) is its origin: it turns and scales about it, and
//   `anchoredPosition` is where the pivot sits relative to the anchors' point for the pivot.
// - The element's Transform carries the result: its local position is written from the
//   anchored position, its rotation and scale are its own. A local position written straight
//   to the Transform (a motion component, a tween on the transform) is taken back into the
//   anchored position, so both ways of moving an element work.
// - Rectangles follow their parent whenever it changes: a new screen size, a parent's anchors,
//   a canvas's scaling. Reading Rect() or the corners always answers for the current state.
//
// The rectangle is in the element's own space (its pivot at 0); corners come bottom-left,
// top-left, top-right, bottom-right. Under a screen overlay canvas world space is screen pixels
// from the bottom-left corner, so world corners are screen points.
//
// The root object of a canvas needs one (Canvas adds it), and so does every object under a
// canvas that is to be shown; objects without one are not part of the interface.

#include <array>
#include <string>

#include "engine/core/math.hpp"
#include "engine/ui/ui_behaviour.hpp"

namespace eng {

class Camera;
class Canvas;
class SceneObject;
class Transform;

/// An upright rectangle: its lower-left corner and its size.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    float XMin() const { return x; }
    float YMin() const { return y; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Size() const { return {width, height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Edges included.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= XMax() && p.y >= y && p.y <= YMax(); }
};

enum class RectAxis : std::uint8_t { Horizontal, Vertical };

class RectTransform final : public UIBehaviour {
public:
    Vec2 AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vec2 anchor);
    Vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vec2 anchor);
    /// Both anchors at once.
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 pivot);
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 size);
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    void SetAnchoredPositionX(float x);
    void SetAnchoredPositionY(float y);
    /// The lower-left and upper-right edges' offsets from their anchors.
    Vec2 OffsetMin() const;
    void SetOffsetMin(Vec2 offset);
    Vec2 OffsetMax() const;
    void SetOffsetMax(Vec2 offset);
    /// Sets the size along one axis, keeping the anchors (changes sizeDelta).
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);

    /// The rectangle in the element's own space.
    UiRect Rect() const;
    std::array<Vec3, 4> GetLocalCorners() const;
    std::array<Vec3, 4> GetWorldCorners() const;

    /// Re-parents the object. With worldPositionStays the element stays where it is on screen
    /// (its anchored position is worked out anew), else it keeps its anchored position under the
    /// new parent. Transform::SetParent may be used too; it counts as worldPositionStays.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    /// The parent's RectTransform, or nullptr.
    RectTransform* ParentRect() const;

    /// Writes the Transform's local position from the anchored position (after taking in a
    /// direct write); the interface system does this every frame.
    void SyncTransform() const;

private:
    void Bind() const;
    /// The point of the parent's rectangle the pivot hangs from when the anchored position is 0.
    Vec2 AnchorReference() const;
    void Refresh() const;
    void TakeDirectWrite() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    mutable Vec2 anchoredPosition_{};

    mutable Canvas* canvas_ = nullptr;  // the canvas on this object, if any
    mutable UiRect rect_{};
    mutable std::uint64_t rectVersion_ = 0;
    mutable std::uint64_t structureVersion_ = 0;
    mutable RectTransform* parentRect_ = nullptr;
    // What the Transform was last given, to tell a direct write from our own.
    mutable bool bound_ = false;
    mutable const Transform* lastParent_ = nullptr;
    mutable Vec2 written_{};
    mutable Vec2 lastReference_{};
    mutable std::uint64_t syncedVersion_ = 0;
};

/// A new active object with a RectTransform under `parent` (or a root of the scene), its pivot
/// on its anchors (anchored position 0). A RectTransform added to an object otherwise starts
/// where its Transform already is.
SceneObject& CreateUiObject(std::string name, Transform* parent = nullptr);

namespace detail {
/// The RectTransform of `object` (one is added when it has none), remembered in `cache` until
/// the interface structure changes.
RectTransform& CachedRect(SceneObject& object, RectTransform*& cache, std::uint64_t& version);
/// A vector's x (axis 0) or y (axis 1).
inline float& Axis(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
inline float Axis(const Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
}  // namespace detail

/// Conversions between screen points and rectangles. `camera` is the canvas's event camera:
/// nullptr for a screen overlay canvas (screen points are its world points), the camera that
/// shows a world-space canvas otherwise.
namespace RectTransformUtility {
/// The point of the rectangle's plane under the screen point, in the rectangle's own space;
/// false when the plane is edge-on to the view.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const Camera* camera, Vec2& localPoint);
/// The same point in world space.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const Camera* camera, Vec3& worldPoint);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint,
                                  const Camera* camera);
/// A world point as a screen point (with a camera) or its x and y (without).
Vec2 WorldToScreenPoint(const Camera* camera, Vec3 worldPoint);
}  // namespace RectTransformUtility

}  // namespace eng
