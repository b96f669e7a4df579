/*
 * Registers a 3D shape with the physics state while it is enabled, and measures how far a world
 * point lies from that shape.
 */
#include "engine/physics/query_collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_state.hpp"
#include "engine/scene/transform.hpp"

namespace eng {

void QueryCollider::OnEnable() {
    if (detail::PhysicsState* s = detail::FindState(state_, *this, "QueryCollider"))
        s->AddQuery(*this);
}

void QueryCollider::OnDisable() {
    if (state_)
        state_->RemoveQuery(*this);
}

float QueryCollider::DistanceTo(Vec3 point) const {
    const Transform& t = GetTransform();
    const Vec3 c = t.TransformPoint(center);
    const Vec3 s = t.LossyScale();
    const Vec3 abs{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    if (shape == QueryShape::Sphere) {
        // A scale of (1, -3, 2) turns a radius of 0.5 into 1.5: the sign is dropped and the
        // largest axis wins.
        const float r = radius * std::max({abs.x, abs.y, abs.z});
        return std::max(0.0f, Distance(point, c) - r);
    }
    // Only the rotation is undone; the scale goes into the half extents instead, so the result
    // stays in world units.
    const Vec3 local = t.Rotation().Inverse() * (point - c);
    const Vec3 half = Scale(size, abs) * 0.5f;
    // An axis on which the point lies within the box adds nothing. With half extents of 1, a local
    // point (4, 0.5, 5) gives (3, 0, 4), so the distance is 5.
    const Vec3 outside{std::max(0.0f, std::fabs(local.x) - half.x),
                       std::max(0.0f, std::fabs(local.y) - half.y),
                       std::max(0.0f, std::fabs(local.z) - half.z)};
    return outside.Magnitude();
}

}  // namespace eng
