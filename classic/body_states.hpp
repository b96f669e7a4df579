#pragma once
// Body-type changes as the classic pieces mean them. The engine keeps a body's velocity when it
// turns kinematic; a classic piece made kinematic is meant to stand where it is (a ball taken by
// a goal hole glides by its transform, a parked ball waits), so it is stopped as well.

#include "engine/physics/rigidbody_2d.hpp"

namespace vindle::classic {

/// Kinematic and still (no linear or angular velocity left).
inline void MakeKinematic(eng::Rigidbody2D& body) {
    body.SetBodyType(eng::RigidbodyType2D::Kinematic);
    body.SetVelocity({});
    body.SetAngularVelocity(0);
}

inline void MakeDynamic(eng::Rigidbody2D& body) {
    body.SetBodyType(eng::RigidbodyType2D::Dynamic);
}

}  // namespace vindle::classic
