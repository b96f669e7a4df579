#pragma once
// PhysicsWorld: the engine system that runs the 2D simulation (one Box2D world) and owns the
// 3D query colliders. Add one to the engine before physics components wake:
//   engine.AddSystem<PhysicsWorld>();
//
// Each fixed step: push moved transforms to their bodies, step Box2D, write the bodies' poses
// back to their transforms, find trigger contacts (every pair of body types), diff them and
// Box2D's solid contacts against the last step, then deliver exits, enters and stays (stay
// once per step, not on the step of the enter), each in the order the pairs first met.
// No game code runs inside Box2D; handlers may enable, disable, destroy, retype and move
// anything.

#include <cstdint>
#include <memory>

#include "engine/core/math.hpp"
#include "engine/scene/engine_system.hpp"

namespace eng {

class Engine;
namespace detail {
class PhysicsState;
}

struct PhysicsSettings {
    Vec2 gravity{0.0f, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;
    /// Off by default: a sleeping body is not woken by a static collider moved onto it.
    bool allowSleeping = false;
};

class PhysicsWorld final : public EngineSystem {
public:
    explicit PhysicsWorld(PhysicsSettings settings = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world of the current engine, or nullptr.
    static PhysicsWorld* Current();

    Vec2 Gravity() const;
    void SetGravity(Vec2 gravity);
    /// Solver iterations per step; each at least 1.
    void SetIterations(int velocityIterations, int positionIterations);
    const PhysicsSettings& Settings() const;

    void FixedStep(float step) override;
    /// Pushes every moved transform to its body now (queries do this themselves).
    void SyncTransforms();

    detail::PhysicsState& State() { return *state_; }

private:
    std::unique_ptr<detail::PhysicsState> state_;
    Engine* engine_ = nullptr;
};

}  // namespace eng
