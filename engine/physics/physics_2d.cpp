/*
 * Forwards static physics calls to the state of the current PhysicsWorld, looked up afresh on each
 * call. Without a world, changes are dropped and queries return zero or false; the two plain
 * getters do so silently, while the other calls go through StateOrComplain and can log an error.
 */
#include "engine/physics/physics_2d.hpp"

#include "engine/core/log.hpp"
#include "engine/physics/physics_state.hpp"
#include "engine/physics/physics_world.hpp"

namespace eng {

namespace {

detail::PhysicsState* StateOrComplain(const char* what) {
    if (PhysicsWorld* world = PhysicsWorld::Current())
        return &world->State();
    // Once per run: a ray cast every frame would bury the log.
    static bool told = false;
    // One flag serves every caller, so only the first operation that fails is named in the log.
    if (!told) {
        told = true;
        Log::Error("Physics2D::{} without a PhysicsWorld in the current engine", what);
    }
    return nullptr;
}

}  // namespace

Vec2 Physics2D::Gravity() {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world ? world->Gravity() : Vec2{};
}

void Physics2D::SetGravity(Vec2 gravity) {
    if (detail::PhysicsState* s = StateOrComplain("SetGravity"))
        s->SetGravity(gravity);
}

int Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                          std::span<RaycastHit2D> results, std::uint32_t layerMask) {
    detail::PhysicsState* s = StateOrComplain("RaycastAll");
    return s ? s->RaycastAll(origin, direction, distance, results, layerMask) : 0;
}

void Physics2D::SyncTransforms() {
    // The same sync that begins a step: moved transforms, changed colliders and pending joints
    // reach Box2D without time advancing.
    if (detail::PhysicsState* s = StateOrComplain("SyncTransforms"))
        s->Sync();
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (detail::PhysicsState* s = StateOrComplain("IgnoreLayerCollision"))
        s->IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world && world->State().GetIgnoreLayerCollision(layerA, layerB);
}

}  // namespace eng
