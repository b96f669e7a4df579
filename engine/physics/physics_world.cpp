/*
 * Binds a physics state to the engine that is current when the world is built, and passes the
 * public calls straight on to that state. Two parallel lists, one of worlds and one of their
 * engines, let Current() find the world by comparing engine pointers. The constructor also takes
 * on components that were enabled before any world existed, so they need not be enabled again.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <vector>

#include "engine/physics/collider_2d.hpp"
#include "engine/physics/fixed_joint_2d.hpp"
#include "engine/physics/physics_state.hpp"
#include "engine/physics/query_collider.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/world.hpp"

namespace eng {

namespace {
// Few worlds live at once (one per engine); the current engine picks its own.
std::vector<PhysicsWorld*> g_worlds;
// Shares its indices with g_worlds, so entries must be added and erased in both together. An entry
// is null for a world built without a current engine.
std::vector<Engine*> g_engines;
}  // namespace

PhysicsWorld::PhysicsWorld(PhysicsSettings settings)
    : state_(std::make_unique<detail::PhysicsState>(settings)), engine_(Engine::Current()) {
    g_worlds.push_back(this);
    g_engines.push_back(engine_);
    // Such a world stays in the lists, but Current() can't return it, because its null entry
    // matches no live engine.
    if (!engine_)
        return;
    // Components already awake found no world; take them on now, in creation order.
    for (Component* c : detail::AllComponents()) {
        // Disabled components are skipped here; their OnEnable registers them when they are
        // switched on.
        if (!IsAlive(c) || !c->IsActiveAndEnabled())
            continue;
        if (auto* rb = dynamic_cast<Rigidbody2D*>(c))
            state_->AddBody(*rb);
        else if (auto* collider = dynamic_cast<Collider2D*>(c))
            state_->AddCollider(*collider);
        else if (auto* joint = dynamic_cast<FixedJoint2D*>(c))
            state_->AddJoint(*joint);
        else if (auto* query = dynamic_cast<QueryCollider*>(c))
            state_->AddQuery(*query);
    }
}

PhysicsWorld::~PhysicsWorld() {
    // Runs before state_ is destroyed, so Current() no longer hands out this world while its state
    // is being torn down.
    for (std::size_t i = 0; i < g_worlds.size(); ++i) {
        if (g_worlds[i] == this) {
            g_worlds.erase(g_worlds.begin() + static_cast<std::ptrdiff_t>(i));
            g_engines.erase(g_engines.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
}

PhysicsWorld* PhysicsWorld::Current() {
    Engine* engine = Engine::Current();
    if (!engine)
        return nullptr;
    // Goes from newest to oldest: if two worlds share an engine, the one built last wins.
    for (std::size_t i = g_worlds.size(); i-- > 0;)
        if (g_engines[i] == engine)
            return g_worlds[i];
    return nullptr;
}

Vec2 PhysicsWorld::Gravity() const {
    return state_->Gravity();
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
    state_->SetGravity(gravity);
}

void PhysicsWorld::SetIterations(int velocityIterations, int positionIterations) {
    state_->SetIterations(velocityIterations, positionIterations);
}

const PhysicsSettings& PhysicsWorld::Settings() const {
    return state_->Settings();
}

void PhysicsWorld::FixedStep(float step) {
    state_->Step(step);
}

void PhysicsWorld::SyncTransforms() {
    state_->Sync();
}

}  // namespace eng
