#pragma once
// Rigidbody2D: puts its object under the 2D simulation as one Box2D body.
//
// The body follows the object's world pose: a transform moved by code, a tween or a parent is
// pushed to the body before the next step (and before every query), and dynamic bodies (and
// kinematic ones in motion) write their pose back after each step. Colliders on this object
// and on descendants without a body of their own belong to it.
//
// Settings may be made before the body exists (the object still inactive); they apply when it
// is created. Angles are in degrees; Rotation() accumulates past ±360 as the body turns.

#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

namespace eng {

class Collider2D;
namespace detail {
class PhysicsState;
struct BodyRecord;
}  // namespace detail

enum class RigidbodyType2D : std::uint8_t { Dynamic, Kinematic, Static };

enum class ForceMode2D : std::uint8_t {
    Force,    // accumulated and applied over the next step
    Impulse,  // changes the velocity at once
};

/// Axes a body may not move along; any combination.
enum class RigidbodyConstraints2D : std::uint8_t {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};

constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<std::uint8_t>(a) |
                                               static_cast<std::uint8_t>(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<std::uint8_t>(a) &
                                               static_cast<std::uint8_t>(b));
}
constexpr bool HasAny(RigidbodyConstraints2D value, RigidbodyConstraints2D axes) {
    return (value & axes) != RigidbodyConstraints2D::None;
}

class Rigidbody2D final : public Component {
public:
    RigidbodyType2D BodyType() const { return bodyType_; }
    /// Contacts survive the change while the shapes still touch: no exit, no second enter.
    /// Velocities are kept (a static body has none).
    void SetBodyType(RigidbodyType2D type);

    /// Off: the body takes part in nothing (no motion, contacts or ray hits); its contacts end.
    bool IsSimulated() const { return simulated_; }
    void SetSimulated(bool simulated);

    /// On a dynamic body the frozen axes are held by the solver, so a frozen coordinate stays
    /// put however the body is pushed; on a kinematic body frozen velocity parts are zeroed.
    RigidbodyConstraints2D Constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints2D constraints);

    /// The whole body's mass; inertia follows the solid colliders' shapes. Must be > 0.
    float Mass() const { return mass_; }
    void SetMass(float mass);
    float GravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    /// Linear damping (per second); >= 0.
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    Vec2 Velocity() const;
    void SetVelocity(Vec2 velocity);
    /// Degrees per second, counter-clockwise positive.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    /// Only dynamic bodies respond to forces and torques. Torque is in Box2D units (N·m).
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    /// Kinematic bodies move to the target over the next step, with the velocity that takes,
    /// and end exactly on it; other bodies are placed there at once.
    void MovePosition(Vec2 position);
    void MoveRotation(float degrees);

    /// The body's pose as of the last step or push.
    Vec2 Position() const;
    /// Degrees, unwrapped: a body that turned twice reads 720.
    float Rotation() const;

    /// Whether any collider of this body touched `collider` at the last step (triggers too).
    bool IsTouching(const Collider2D& collider) const;

    bool IsAwake() const;
    bool IsSleeping() const { return !IsAwake(); }
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class detail::PhysicsState;

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;
    bool simulated_ = true;
    float mass_ = 1.0f;
    float gravityScale_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    Vec2 velocity_{};            // until the body exists
    float angularVelocity_ = 0;  // degrees per second, until the body exists

    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    Vec2 movePosition_{};
    float moveRotation_ = 0;

    detail::PhysicsState* state_ = nullptr;
    detail::BodyRecord* record_ = nullptr;
};

}  // namespace eng
