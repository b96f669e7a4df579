/*
 * Registers a collider with the physics state while it is enabled, and answers shape questions
 * from its current transform. Setters check and store a value, then call GeometryChanged, which
 * leaves the fixture to be updated at the next sync. Bounds and OverlapPoint work through
 * WorldShape and not the fixture, so they also see moves that have not been synced yet.
 */
#include "engine/physics/collider_2d.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/physics/physics_state.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace eng {

// Needs collider to be set; a default-constructed Collision2D has none.
SceneObject& Collision2D::GetSceneObject() const {
    return collider->GetSceneObject();
}

void Collider2D::OnEnable() {
    if (detail::PhysicsState* s = detail::FindState(state_, *this, "Collider2D"))
        s->AddCollider(*this);
}

void Collider2D::OnDisable() {
    if (state_)
        state_->RemoveCollider(*this);
}

void Collider2D::OnDestroy() {
    // Already unregistered when it was disabled; exits naming it still wait for delivery.
    if (state_)
        state_->ForgetCollider(*this);
    else if (PhysicsWorld* world = PhysicsWorld::Current())
        world->State().ForgetCollider(*this);
}

void Collider2D::SetIsTrigger(bool isTrigger) {
    if (isTrigger_ == isTrigger)
        return;
    isTrigger_ = isTrigger;
    GeometryChanged();
}

void Collider2D::SetOffset(Vec2 offset) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        Log::Error("Collider2D on '{}': offset must be finite", Name());
        return;
    }
    offset_ = offset;
    GeometryChanged();
}

// A registered collider must go through MarkDirty, which queues it only if dirty_ is still false;
// setting the flag directly would keep it out of the queue. An unregistered one is queued by
// AddCollider when enabled.
void Collider2D::GeometryChanged() {
    if (state_)
        state_->MarkDirty(*this);
    else
        dirty_ = true;
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
    // The record is assigned during a sync, so a collider enabled since the last one still takes
    // the search below.
    if (record_)
        return record_->rigidbody && IsAlive(record_->rigidbody) ? record_->rigidbody : nullptr;
    // Not registered: the body it would join.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (Rigidbody2D* rb = t->GetSceneObject().GetComponent<Rigidbody2D>())
            return rb;
    return nullptr;
}

void Collider2D::WorldShape(Vec2& center, Vec2& half, float& angleRad) const {
    const Transform& t = GetTransform();
    center = t.TransformPoint({offset_.x, offset_.y, 0}).xy();
    const Vec3 s = t.LossyScale();
    // Mirrored objects have negative scale, and extents must not. At scale (2, -3) a circle of
    // radius 0.5 gets radius 1.5, and a 1 by 1 box gets half extents (1, 1.5).
    const float sx = std::fabs(s.x), sy = std::fabs(s.y);
    if (shape_ == Shape::Circle) {
        const float r = radius_ * std::max(sx, sy);
        half = {r, r};
        angleRad = 0;
    } else {
        half = {size_.x * sx * 0.5f, size_.y * sy * 0.5f};
        angleRad = t.EulerAngles().z * kDeg2Rad;
    }
}

Bounds2D Collider2D::Bounds() const {
    Vec2 center, half;
    float angle;
    WorldShape(center, half, angle);
    if (shape_ == Shape::Circle)
        return {center, half};
    const float c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
    // Each world axis collects the share of both half sides that the turn points along it: half
    // extents (2, 1) turned 90 degrees become (1, 2).
    return {center, {half.x * c + half.y * s, half.x * s + half.y * c}};
}

bool Collider2D::OverlapPoint(Vec2 point) const {
    Vec2 center, half;
    float angle;
    WorldShape(center, half, angle);
    const Vec2 d = point - center;
    if (shape_ == Shape::Circle)
        return d.SqrMagnitude() <= half.x * half.x;
    const float c = std::cos(angle), s = std::sin(angle);
    // Turns the offset back by the box's angle, so the test is against an unrotated box. Points on
    // the edge count as inside.
    const Vec2 local{c * d.x + s * d.y, -s * d.x + c * d.y};
    return std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y;
}

void CircleCollider2D::SetRadius(float radius) {
    // Written as a negated comparison so that NaN is refused along with negatives.
    if (!(radius >= 0) || !std::isfinite(radius)) {
        Log::Error("CircleCollider2D on '{}': radius must be >= 0, got {}; kept {}", Name(), radius,
                   radius_);
        return;
    }
    radius_ = radius;
    GeometryChanged();
}

void BoxCollider2D::SetSize(Vec2 size) {
    // One bad part refuses the whole size, so size_ never mixes old and new values.
    if (!(size.x >= 0) || !(size.y >= 0) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        Log::Error("BoxCollider2D on '{}': size must be >= 0, got ({}, {})", Name(), size.x,
                   size.y);
        return;
    }
    size_ = size;
    GeometryChanged();
}

}  // namespace eng
