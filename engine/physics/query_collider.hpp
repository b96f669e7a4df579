#pragma once
// QueryCollider: a simple 3D shape (sphere or box) for overlap queries only; it takes no part
// in the 2D simulation. The shape is in the object's local space and follows its world
// transform; the object's layer and tag are the collider's. Only enabled colliders on active
// objects are found. See Physics3D::OverlapSphere.

#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

namespace eng {

namespace detail {
class PhysicsState;
}

enum class QueryShape : std::uint8_t { Sphere, Box };

class QueryCollider final : public Component {
public:
    QueryShape shape = QueryShape::Sphere;
    Vec3 center{};
    float radius = 0.5f;          // spheres, scaled by the largest world scale part
    Vec3 size{1.0f, 1.0f, 1.0f};  // boxes, scaled and turned with the object

    /// Distance from a world point to the shape's surface; 0 inside.
    float DistanceTo(Vec3 point) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class detail::PhysicsState;
    detail::PhysicsState* state_ = nullptr;
    std::uint32_t slot_ = 0xFFFFFFFFu;  // in the physics state's list
};

}  // namespace eng
