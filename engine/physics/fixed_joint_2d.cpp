/*
 * Registers a weld with the physics state while enabled and reports setting changes to it. The
 * setters only store values; Changed then has the state drop the current joint and queue a new one
 * for the next sync. Settings made while unregistered are simply stored until OnEnable.
 */
#include "engine/physics/fixed_joint_2d.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/physics_state.hpp"
#include "engine/physics/rigidbody_2d.hpp"

namespace eng {

void FixedJoint2D::OnEnable() {
    if (detail::PhysicsState* s = detail::FindState(state_, *this, "FixedJoint2D"))
        s->AddJoint(*this);
}

void FixedJoint2D::OnDisable() {
    if (state_)
        state_->RemoveJoint(*this);
}

void FixedJoint2D::OnDestroy() {
    if (state_)
        state_->RemoveJoint(*this);
}

Rigidbody2D* FixedJoint2D::ConnectedBody() const {
    return connectedBody_.Get();
}

void FixedJoint2D::SetConnectedBody(Rigidbody2D* body) {
    connectedBody_ = body;
    // Lets the state tell a connected body that has since gone from a null that means the world.
    hasConnectedBody_ = body != nullptr;
    Changed();
}

void FixedJoint2D::SetAnchor(Vec2 anchor) {
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y)) {
        Log::Error("FixedJoint2D on '{}': anchor must be finite", Name());
        return;
    }
    anchor_ = anchor;
    Changed();
}

void FixedJoint2D::SetConnectedAnchor(Vec2 anchor) {
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y)) {
        Log::Error("FixedJoint2D on '{}': connected anchor must be finite", Name());
        return;
    }
    connectedAnchor_ = anchor;
    Changed();
}

void FixedJoint2D::Changed() {
    if (state_)
        state_->JointChanged(*this);
}

}  // namespace eng
