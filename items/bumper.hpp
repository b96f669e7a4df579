#pragma once
// Bumper: throws the ball. A touch drops whatever holds the ball, knocks it along the bumper's
// direction with the bumper's force, gives it a spin and sends the board away below, so the
// ball flies free until something catches it (a checkpoint brings the board back under it).

#include "core/contact_contracts.hpp"
#include "engine/anim/animation.hpp"
#include "engine/core/math.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"
#include "levels/level_object_base.hpp"

namespace vindle {

/// Something that pushes the ball with a direction and a strength.
class IForceProvider {
public:
    virtual ~IForceProvider() = default;
    virtual eng::Vec3 ForceDirection() const = 0;
    virtual float Force() const = 0;
};

class Bumper final : public LevelObjectBase, public IBallCollidable, public IForceProvider {
public:
    static constexpr float kSpinImpulse = 0.25f;

    eng::Ref<eng::Transform> bumperTransform;
    eng::Ref<eng::Animation> bumperAnim;
    /// Turned to point along the throw when the parameters are read.
    eng::Ref<eng::Transform> arrow;
    /// Any length; normalised for the throw.
    eng::Vec3 bumperDirection;
    float bumperForce = 0;

    /// The direction normalised (zero when its length is 1e-5 or less).
    eng::Vec3 ForceDirection() const override { return bumperDirection.Normalized(); }
    float Force() const override { return bumperForce; }

    void ParseParameters() override;
    /// The throw, on the ball's trigger contact.
    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}
    void OnBallCollisionEnter(Ball& /*ball*/) override {}
    bool ClearOverridesOnCollision() const override { return true; }

    static constexpr auto kMembers = eng::Members(
        eng::Member("BumperDirection", &Bumper::bumperDirection).Default(eng::Vec3::Zero()),
        eng::Member("BumperForce", &Bumper::bumperForce).Default(0.0f));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<Bumper>();
    }
};

}  // namespace vindle
