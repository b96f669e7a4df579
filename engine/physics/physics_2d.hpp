#pragma once
// Physics2D: queries and settings of the current engine's 2D world.

#include <cstdint>
#include <span>

#include "engine/core/math.hpp"

namespace eng {

class Collider2D;
class Rigidbody2D;
class Transform;

/// One ray hit. Pointers are valid for this frame only; the tag is the collider's object's.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // nullptr for a collider on its own static body
    Transform* transform = nullptr;    // the collider's
    Vec2 point;
    Vec2 normal;
    float distance = 0;
    float fraction = 0;  // distance / the ray's length
};

class Physics2D {
public:
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
    /// Rays longer than this (or of infinite length) are cut to it.
    static constexpr float kMaxRayDistance = 100000.0f;

    /// (0, 0) without a world.
    static Vec2 Gravity();
    static void SetGravity(Vec2 gravity);

    /// Every collider (triggers included) the ray meets within `distance`, nearest first, ties
    /// by collider creation order; at most results.size() of them. A shape holding the origin
    /// is hit at distance 0 with the normal against the ray. Transforms moved since the last
    /// step are pushed first. Allocates nothing.
    static int RaycastAll(Vec2 origin, Vec2 direction, float distance,
                          std::span<RaycastHit2D> results, std::uint32_t layerMask = kAllLayers);

    static void SyncTransforms();

    /// Colliders on these two layers (0-31) neither touch nor sense each other. Queries are
    /// not affected; they take a layer mask.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
};

}  // namespace eng
