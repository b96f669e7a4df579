#pragma once
// FixedJoint2D: welds this object's Rigidbody2D to another body (or to the world) so that
// Anchor(), in this body's frame, and ConnectedAnchor(), in the connected body's frame, stay
// together and the two keep the angle between them they had when the joint was made.
//
// Anchors are taken as given (nothing is worked out from the current poses) and the joint
// never breaks. It is made at the next step (or query) once both bodies exist, and remade
// when a setting changes; disabling the component removes it from the simulation.

#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

class b2Joint;

namespace eng {

class Rigidbody2D;
namespace detail {
class PhysicsState;
}

class FixedJoint2D final : public Component {
public:
    /// nullptr: the joint holds the body to the world, and ConnectedAnchor() is a world point.
    Rigidbody2D* ConnectedBody() const;
    void SetConnectedBody(Rigidbody2D* body);
    Vec2 Anchor() const { return anchor_; }
    void SetAnchor(Vec2 anchor);
    Vec2 ConnectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(Vec2 anchor);

    /// Whether the joint is in the simulation now.
    bool IsJoined() const { return joint_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class detail::PhysicsState;
    void Changed();

    Ref<Rigidbody2D> connectedBody_;
    bool hasConnectedBody_ = false;  // a body was set: when it goes, the joint goes too
    Vec2 anchor_{};
    Vec2 connectedAnchor_{};

    detail::PhysicsState* state_ = nullptr;
    std::uint32_t slot_ = 0xFFFFFFFFu;  // in the physics state's list
    b2Joint* joint_ = nullptr;
    bool pending_ = false;  // wants a (re)made joint at the next sync
    bool warned_ = false;
};

}  // namespace eng
