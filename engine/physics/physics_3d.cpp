/*
 * Hands sphere overlap queries to the current world's physics state, and reports no hits when
 * there is no world.
 */
#include "engine/physics/physics_3d.hpp"

#include "engine/physics/physics_state.hpp"
#include "engine/physics/physics_world.hpp"

namespace eng {

int Physics3D::OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                             std::span<QueryCollider*> results) {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world ? world->State().OverlapSphere(center, radius, layerMask, results) : 0;
}

}  // namespace eng
