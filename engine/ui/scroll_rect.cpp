/*
 * Scrolls content inside a view by moving its anchored position. UpdateBounds measures both boxes
 * in the view's space, and CalculateOffset, which needs them fresh, gives the shift that brings
 * the content back to the view's edges. While a drag runs, OnDrag places the content and
 * LateUpdate turns its motion into a velocity; after the release LateUpdate springs it back or
 * lets it glide. LateUpdate also compares positions between frames and reports changes.
 */
#include "engine/ui/scroll_rect.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"

namespace eng {

namespace {

// A critically damped spring towards `target` (Game Programming Gems 4, 1.10), never passing
// it; `velocity` carries over between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1 for any positive step, so a long frame cannot
    // blow the spring up.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the result has reached the far side of the target, whichever side it started on;
    // it then lands with no speed left to swing back.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

// Turns an overshoot into a smaller one that approaches the view's size without reaching it. For
// 100 past the edge of a 200 view, 1 - 1 / 1.275 is about 0.216, which gives about 43.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0)
        return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// Speeds under this many units a second count as rest; a spring this close to its bound lands.
constexpr float kRestSpeed = 1;
constexpr float kLandDistance = 0.01f;

}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get())
        return v;
    return GetSceneObject().GetComponent<RectTransform>();
}

void ScrollRect::UpdateBounds() const {
    RectTransform* view = View();
    if (!view) {
        view_ = bounds_ = {};
        return;
    }
    const UiRect vr = view->Rect();
    view_ = {vr.Min(), vr.Max()};
    RectTransform* c = content.Get();
    if (!c) {
        bounds_ = view_;
        return;
    }
    Vec2 min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    Vec2 max = -min;
    const Transform& vt = view->GetTransform();
    for (const Vec3& corner : c->GetWorldCorners()) {
        const Vec3 p = vt.InverseTransformPoint(corner);
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    Vec2 size = max - min;
    Vec2 centre = (min + max) * 0.5f;
    const Vec2 viewSize = view_.Size();
    const Vec2 pivot = c->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = detail::Axis(viewSize, axis) - detail::Axis(size, axis);
        // Content smaller than the view is widened to the view's size, away from its pivot. With
        // view 300, content 100 and a vertical pivot of 1, the centre moves down by 200 * 0.5 =
        // 100 and the upper edge stays where it was.
        if (excess > 0) {
            detail::Axis(centre, axis) -= excess * (detail::Axis(pivot, axis) - 0.5f);
            detail::Axis(size, axis) = detail::Axis(viewSize, axis);
        }
    }
    bounds_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// The shift needed once the content has moved by delta from where bounds_ measured it. With the
// view at 0 to 100 and content at 10 to 310, x gives -10. The 0.001 margin keeps rounding from
// counting as overshoot.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset{};
    if (movementType == MovementType::Unrestricted)
        return offset;
    Vec2 min = bounds_.min + delta;
    Vec2 max = bounds_.max + delta;
    if (horizontal) {
        const float maxOffset = view_.max.x - max.x;
        const float minOffset = view_.min.x - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        const float maxOffset = view_.max.y - max.y;
        const float minOffset = view_.min.y - min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

Vec2 ScrollRect::ContentPosition() const {
    const RectTransform* c = content.Get();
    return c ? c->AnchoredPosition() : Vec2{};
}

void ScrollRect::SetContentPosition(Vec2 position) {
    RectTransform* c = content.Get();
    if (!c)
        return;
    const Vec2 now = c->AnchoredPosition();
    if (!horizontal)
        position.x = now.x;
    if (!vertical)
        position.y = now.y;
    if (!ExactlyEqual(position, now))
        c->SetAnchoredPosition(position);
}

Vec2 ScrollRect::OutOfBounds() const {
    UpdateBounds();
    const Vec2 offset = CalculateOffset({});
    return {std::fabs(offset.x), std::fabs(offset.y)};
}

Vec2 ScrollRect::NormalizedPosition() const {
    UpdateBounds();
    Vec2 out{};
    for (int axis = 0; axis < 2; ++axis) {
        // Content from -50 to 250 in a view from 0 to 100 hides 200, so the value is 50 / 200 =
        // 0.25. Overshoot gives values outside 0 to 1.
        const float hidden = detail::Axis(bounds_.Size(), axis) - detail::Axis(view_.Size(), axis);
        detail::Axis(out, axis) =
            hidden > 0 ? (detail::Axis(view_.min, axis) - detail::Axis(bounds_.min, axis)) / hidden
                       : 0.0f;
    }
    return out;
}

void ScrollRect::SetNormalized(float value, int axis) {
    RectTransform* c = content.Get();
    if (!c)
        return;
    UpdateBounds();
    const float hidden = detail::Axis(bounds_.Size(), axis) - detail::Axis(view_.Size(), axis);
    // The inverse of NormalizedPosition: 0.25 with 200 hidden puts the content's lower edge 50
    // below the view's. The value is not clamped.
    const float wantMin = detail::Axis(view_.min, axis) - value * hidden;
    Vec2 position = c->AnchoredPosition();
    detail::Axis(position, axis) += wantMin - detail::Axis(bounds_.min, axis);
    detail::Axis(velocity_, axis) = 0;
    if (std::fabs(detail::Axis(position, axis) - detail::Axis(c->AnchoredPosition(), axis)) >
        kLandDistance)
        c->SetAnchoredPosition(position);
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    SetNormalized(position.x, 0);
    SetNormalized(position.y, 1);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalized(value, 0);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalized(value, 1);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& /*event*/) {
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& event) {
    RectTransform* view = View();
    if (!view || !content)
        return;
    UpdateBounds();
    // From where the finger went down, so the content stays under it.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            *view, event.pressPosition, event.pressEventCamera, pointerStart_))
        return;
    contentStart_ = content->AnchoredPosition();
    // Set only once both starting points are recorded, since OnDrag measures from them.
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& event) {
    RectTransform* view = View();
    RectTransform* c = content.Get();
    if (!dragging_ || !view || !c)
        return;
    Vec2 cursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, event.position,
                                                                  event.pressEventCamera, cursor))
        return;
    UpdateBounds();
    // Measured from the start of the drag rather than the last event, so rubber effect and
    // rounding do not add up.
    Vec2 position = contentStart_ + (cursor - pointerStart_);
    const Vec2 offset = CalculateOffset(position - c->AnchoredPosition());
    position += offset;
    // The offset has just pulled the content fully back; this gives up part of that. Dragged 100
    // beyond an edge of a 200 view, it ends about 43 beyond.
    if (movementType == MovementType::Elastic) {
        for (int axis = 0; axis < 2; ++axis)
            if (detail::Axis(offset, axis) != 0)
                detail::Axis(position, axis) -=
                    RubberDelta(detail::Axis(offset, axis), detail::Axis(view_.Size(), axis));
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& /*event*/) {
    dragging_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
    // Without this the first frame after enabling would compare with an old position and could
    // report a change.
    hasPrevious_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c)
        return;
    const float dt = Time::UnscaledDeltaTime();
    UpdateBounds();
    const Vec2 offset = CalculateOffset({});
    if (!dragging_ && dt > 0 &&
        (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
        const Vec2 start = c->AnchoredPosition();
        Vec2 position = start;
        for (int axis = 0; axis < 2; ++axis) {
            float& speed = detail::Axis(velocity_, axis);
            float& p = detail::Axis(position, axis);
            if (movementType == MovementType::Elastic && detail::Axis(offset, axis) != 0) {
                const float target = detail::Axis(start, axis) + detail::Axis(offset, axis);
                p = SmoothDamp(p, target, speed, elasticity, dt);
                // Clearing a slow speed does not stall the spring, because the remaining offset
                // pulls again next frame.
                if (std::fabs(speed) < kRestSpeed)
                    speed = 0;
                if (std::fabs(p - target) < kLandDistance) {
                    p = target;
                    speed = 0;
                }
            } else if (inertia) {
                // decelerationRate is the share of speed left after one second, whatever the frame
                // rate: at 0.1, a speed of 1000 is about 316 after half a second.
                speed *= std::pow(decelerationRate, dt);
                if (std::fabs(speed) < kRestSpeed)
                    speed = 0;
                p += speed * dt;
            } else {
                speed = 0;
            }
        }
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - start);
        SetContentPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        const Vec2 moved = (c->AnchoredPosition() - previous_) / dt;
        // Blends the speed over several frames: at dt 0.02, k is 0.2, and moving at 500 a second
        // raises 0 to 100. A finger held still lets it fade before the release.
        const float k = std::min(dt * 10, 1.0f);
        velocity_ = velocity_ + (moved - velocity_) * k;
    }
    const Vec2 now = c->AnchoredPosition();
    if (hasPrevious_ && !ExactlyEqual(now, previous_))
        onValueChanged.Invoke(NormalizedPosition());
    // Holds the position read before the callback, so a move made by a listener is noticed next
    // frame.
    previous_ = now;
    hasPrevious_ = true;
}

}  // namespace eng
