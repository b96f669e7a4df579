#pragma once
// Physics3D: overlap queries against QueryCollider components.

#include <cstdint>
#include <span>

#include "engine/core/math.hpp"

namespace eng {

class QueryCollider;

class Physics3D {
public:
    /// The enabled query colliders on layers in `layerMask` that a sphere touches, nearest
    /// surface first (ties by creation order); at most results.size() of them. Allocates
    /// nothing.
    static int OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                             std::span<QueryCollider*> results);
};

}  // namespace eng
