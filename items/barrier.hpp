#pragma once
// Barrier: a bar from its first node at an angle (0 up, counter-clockwise positive) and a
// length; it may swing about its first node (reversing past +-maxRotationAngle) or spin. The
// ball collides with the bar; while the board touches it the board's push keeps its ends'
// constraints (Platform::OverrideMovementConstraint).
//
//   Barrier       the level object
//     FirstNode, SecondNode   its ends; the second is put where angle and length say
//     Bar         the visible bar, 2 units tall along its local y, with its solid collider and
//                 a trigger a little larger for the board

#include "core/contact_contracts.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "levels/paired_level_object.hpp"

namespace vindle {

class Barrier final : public PairedLevelObject, public IPlatformInteractable {
public:
    eng::Ref<eng::SceneObject> firstNode;
    eng::Ref<eng::SceneObject> secondNode;
    eng::Ref<eng::SceneObject> barrier;
    float rotationSpeed = 0;
    float maxRotationAngle = 0;
    /// Stored for the editor; play does not read it.
    float offset = 0;
    float length = 0;
    float angle = 0;
    float currentRotation = 0;
    bool isRotating = false;

    eng::Transform& FirstObject() const override;
    eng::Transform& SecondObject() const override;

    void ParseParameters() override;
    void ResetLevelObject() override;
    /// The second node `length` from the first at `a` degrees; the bar between them.
    void PlaceBarrier(float a);

    void OnPlatformEnter(Platform& platform) override;
    void OnPlatformStay(Platform& /*platform*/) override {}
    void OnPlatformExit(Platform& platform) override;
    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}

    static constexpr auto kMembers =
        eng::Members(eng::Member("RotationSpeed", &Barrier::rotationSpeed).Default(0.0f),
                     eng::Member("MaxRotationAngle", &Barrier::maxRotationAngle).Default(0.0f),
                     eng::Member("Offset", &Barrier::offset).Default(0.0f),
                     eng::Member("Length", &Barrier::length).Default(0.0f),
                     eng::Member("Angle", &Barrier::angle).Default(0.0f));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<Barrier>();
    }

protected:
    /// Replaces the base's: the barrier reads no hub or tuning data.
    void Start() override {}
    void Update() override;
};

}  // namespace vindle
