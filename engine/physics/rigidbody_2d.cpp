/*
 * Keeps a 2D body's settings on the component and mirrors them to a Box2D body while record_ is
 * set. Setters check the value, store it, then push it on, so settings made without a body are
 * kept in the fields. Getters for motion and pose read the Box2D body when there is one, and
 * otherwise fall back to the stored value or the transform. The code relies on a set record_
 * meaning that state_ and the record's body are set too. Angles are in degrees here and in radians
 * in Box2D.
 */
#include "engine/physics/rigidbody_2d.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/physics_state.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace eng {

namespace {

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vec2 WithoutFrozen(Vec2 v, RigidbodyConstraints2D constraints) {
    if (HasAny(constraints, RigidbodyConstraints2D::FreezePositionX))
        v.x = 0;
    if (HasAny(constraints, RigidbodyConstraints2D::FreezePositionY))
        v.y = 0;
    return v;
}

}  // namespace

void Rigidbody2D::OnEnable() {
    if (detail::PhysicsState* s = detail::FindState(state_, *this, "Rigidbody2D"))
        s->AddBody(*this);
}

// Disabling only deactivates the body; RemoveBody is kept for OnDestroy. Both do nothing for a
// component that was never registered.
void Rigidbody2D::OnDisable() {
    if (state_)
        state_->DeactivateBody(*this);
}

void Rigidbody2D::OnDestroy() {
    if (state_)
        state_->RemoveBody(*this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (bodyType_ == type)
        return;
    bodyType_ = type;
    if (state_)
        state_->ApplyBodyType(*this);
}

void Rigidbody2D::SetSimulated(bool simulated) {
    if (simulated_ == simulated)
        return;
    simulated_ = simulated;
    if (state_)
        state_->ApplySimulated(*this);
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
    // Drops bits outside FreezeAll, so that stray flags can't make equal constraints look
    // different in the test below.
    constraints = constraints & RigidbodyConstraints2D::FreezeAll;
    // Re-freezing the same axes every step must not move the joint's anchor.
    if (constraints_ == constraints)
        return;
    constraints_ = constraints;
    // Velocity() returns this copy while there is no record, so it has to obey the new freeze as
    // well.
    velocity_ = WithoutFrozen(velocity_, constraints_);
    if (state_)
        state_->ApplyConstraints(*this);
}

void Rigidbody2D::SetMass(float mass) {
    // Written as a negated test so that NaN fails it too: every ordered comparison with NaN is
    // false. Infinity passes it and is caught by isfinite.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Error("Rigidbody2D on '{}': mass must be > 0, got {}; kept {}", Name(), mass, mass_);
        return;
    }
    mass_ = mass;
    if (record_)
        state_->ApplyMass(*record_);
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) {
        Log::Error("Rigidbody2D on '{}': gravity scale must be finite", Name());
        return;
    }
    gravityScale_ = scale;
    if (record_)
        record_->body->SetGravityScale(scale);
}

void Rigidbody2D::SetDrag(float drag) {
    if (!(drag >= 0) || !std::isfinite(drag)) {
        Log::Error("Rigidbody2D on '{}': drag must be >= 0, got {}", Name(), drag);
        return;
    }
    drag_ = drag;
    if (record_)
        record_->body->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    // Zero is accepted, unlike for mass; negative values and NaN are refused and the old drag
    // stays.
    if (!(drag >= 0) || !std::isfinite(drag)) {
        Log::Error("Rigidbody2D on '{}': angular drag must be >= 0, got {}", Name(), drag);
        return;
    }
    angularDrag_ = drag;
    if (record_)
        record_->body->SetAngularDamping(drag);
}

Vec2 Rigidbody2D::Velocity() const {
    if (!record_)
        return velocity_;
    const b2Vec2 v = record_->body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
    if (!Finite(velocity)) {
        Log::Error("Rigidbody2D on '{}': velocity must be finite", Name());
        return;
    }
    // Filtered before it is stored, so the field and the body get the same value. With X frozen,
    // (3, 4) becomes (0, 4).
    velocity = WithoutFrozen(velocity, constraints_);
    velocity_ = velocity;
    // For a static body the value is only stored, while Velocity() goes on reading the Box2D body
    // as long as there is a record.
    if (record_ && bodyType_ != RigidbodyType2D::Static)
        record_->body->SetLinearVelocity({velocity.x, velocity.y});
}

float Rigidbody2D::AngularVelocity() const {
    if (!record_)
        return angularVelocity_;
    return record_->body->GetAngularVelocity() * kRad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) {
        Log::Error("Rigidbody2D on '{}': angular velocity must be finite", Name());
        return;
    }
    // A frozen rotation turns the request into zero instead of refusing it, so a spin stored
    // earlier is cleared too.
    if (HasAny(constraints_, RigidbodyConstraints2D::FreezeRotation))
        degreesPerSecond = 0;
    angularVelocity_ = degreesPerSecond;
    // Converted on the way in and back in AngularVelocity(): 180 degrees per second is about 3.14
    // radians per second.
    if (record_ && bodyType_ != RigidbodyType2D::Static)
        record_->body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    // Unlike a velocity, a force is not stored: without a record it is dropped.
    if (!record_ || !Finite(force))
        return;
    // Box2D gathers forces until the next step, but an impulse changes the velocity at once: an
    // impulse of 2 on a mass of 4 adds 0.5. The last argument wakes a sleeping body.
    if (mode == ForceMode2D::Force)
        record_->body->ApplyForceToCenter({force.x, force.y}, true);
    else
        record_->body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
}

void Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
    if (!record_ || !Finite(force) || !Finite(worldPoint))
        return;
    // The point is in world space; a push whose line misses the centre of mass also turns the
    // body.
    if (mode == ForceMode2D::Force)
        record_->body->ApplyForce({force.x, force.y}, {worldPoint.x, worldPoint.y}, true);
    else
        record_->body->ApplyLinearImpulse({force.x, force.y}, {worldPoint.x, worldPoint.y}, true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!record_ || !std::isfinite(torque))
        return;
    if (mode == ForceMode2D::Force)
        record_->body->ApplyTorque(torque, true);
    else
        record_->body->ApplyAngularImpulse(torque, true);
}

void Rigidbody2D::MovePosition(Vec2 position) {
    if (!Finite(position))
        return;
    // The target stays in the fields even without a state, and a second call before it is used
    // replaces the first.
    hasMovePosition_ = true;
    movePosition_ = position;
    if (state_)
        state_->ApplyMove(*this);
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!std::isfinite(degrees))
        return;
    // Has its own flag, so a move and a turn can be pending together without overwriting each
    // other.
    hasMoveRotation_ = true;
    moveRotation_ = degrees;
    if (state_)
        state_->ApplyMove(*this);
}

Vec2 Rigidbody2D::Position() const {
    if (!record_)
        return GetTransform().Position().xy();
    const b2Vec2 p = record_->body->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::Rotation() const {
    if (!record_) {
        const float z = GetTransform().EulerAngles().z;
        // Brings angles above 180 to the negative side: 270 becomes -90, while 180 stays. The
        // Box2D angle returned below is not wrapped, so two full turns read as 720.
        return z > 180.0f ? z - 360.0f : z;
    }
    return record_->body->GetAngle() * kRad2Deg;
}

bool Rigidbody2D::IsTouching(const Collider2D& collider) const {
    // Without a record the answer is false, and the short circuit keeps both pointers from being
    // followed.
    return record_ && state_->IsTouching(*record_, collider);
}

bool Rigidbody2D::IsAwake() const {
    return record_ && record_->body->IsAwake();
}

void Rigidbody2D::Sleep() {
    // In Box2D, putting a moving body to sleep also zeroes its velocities and clears its gathered
    // forces, so WakeUp() does not bring the motion back.
    if (record_)
        record_->body->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
    if (record_)
        record_->body->SetAwake(true);
}

}  // namespace eng
