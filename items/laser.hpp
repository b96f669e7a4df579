#pragma once
// Laser: a beam between two nodes (a paired level object; its ends are the nodes). It stays on
// for good or cycles Disabled -> Warning -> Active on scaled time, and may swing about its reset
// orientation or spin. Only an active beam kills: a ball whose flags allow obstacle deaths dies
// with the source Laser; every touch of the beam raises OnBallHitObstacle.
//
//   Laser          the level object; turns itself to swing or spin
//     SourceNode, DestNode   LaserNode ends (their markers show only in the editor)
//     Beam         LaserBeam: node heads, beam and warning strips, sparks, pulses, the flash
//     BeamCollider LaserCollider with the beam's trigger box, beside the nodes so it can be
//                  stretched between their local positions
//
// An active beam flickers: each frame a whole number of seconds is drawn from 3 to 7, and the
// flicker comes once the time since the last one reaches it.

#include <array>

#include "core/contact_contracts.hpp"
#include "engine/anim/tween.hpp"
#include "engine/core/math.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "levels/paired_level_object.hpp"

namespace vindle {

/// An end of a laser. Its marker is for the level editor only.
class LaserNode final : public eng::Component {
public:
    eng::Ref<eng::Renderer> nodeRenderer;

protected:
    void Awake() override;
};

/// The beam's trigger: ball entries go to whoever listens (the laser).
class LaserCollider final : public eng::Component, public IBallInteractable {
public:
    eng::Event<Ball&> OnBallEntered;

    void OnBallEnter(Ball& ball) override { OnBallEntered.Raise(ball); }
    void OnBallStay(Ball& /*ball*/) override {}
    void OnBallExit(Ball& /*ball*/) override {}
};

/// The beam's looks and its collider, placed between the nodes.
class LaserBeam final : public eng::Component {
public:
    /// Added to the distance between the nodes, so the beam runs into both heads.
    static constexpr float kOverhang = 1.5f;
    static constexpr float kFlashSeconds = 0.3f;
    static constexpr float kFlashDelay = 0.1f;
    /// Pulse of the node heads while active.
    static constexpr float kPulseScale = 1.25f;
    static constexpr float kPulseSeconds = 0.35f;

    eng::Ref<eng::BoxCollider2D> boxCollider;
    eng::Ref<eng::SceneObject> sourceNode;
    eng::Ref<eng::SceneObject> destNode;
    eng::Ref<eng::SceneObject> beam;
    eng::Ref<eng::SceneObject> warning;
    eng::Ref<eng::ParticleSystem> sourceNodeParticles;
    eng::Ref<eng::ParticleSystem> destNodeParticles;
    /// The beam strip; its colour is the flash's.
    eng::Ref<eng::SpriteRenderer> flashRenderer;
    eng::Color flashTargetColor{1.0f, 0.25f, 0.3f, 1};
    eng::Color halfFlashColor{1.0f, 0.7f, 0.75f, 1};
    eng::Quat sourceNodeRotation;
    eng::Quat destNodeRotation;
    eng::Quat beamRotation;

    /// The recorded rotations back, no sparks, no pulse.
    void ResetBeam();
    /// Heads on the nodes, beam and warning strips stretched between them at local z
    /// `offset`, the collider stretched between them.
    void PlaceBeam(const eng::Transform& firstNode, const eng::Transform& secondNode, float offset);
    void Warn();
    void Activate();
    void Disabled();
    /// The kill: white, then back to the beam's colour.
    void Flash();
    /// A flicker: from the half colour back to the beam's colour.
    void ShortFlash();

    /// The angle of the beam from up, counter-clockwise positive, and its drawn length, as
    /// PlaceBeam set them.
    float BeamAngle() const { return angle_; }
    float BeamLength() const { return length_; }
    bool IsPulsing() const { return pulses_[0].IsActive() || pulses_[1].IsActive(); }

protected:
    void Awake() override;

private:
    void StopPulses();
    void FlashFrom(eng::Color from, float duration, float delay);

    std::array<eng::Tween, 2> pulses_;
    eng::Tween flash_;
    float angle_ = 0;
    float length_ = 0;
};

class Laser final : public PairedLevelObject {
public:
    float disableTime = 0;
    float warningTime = 0;
    float activeTime = 0;
    float rotationSpeed = 0;
    float currentRotation = 0;
    float rotationAngle = 0;
    bool isRotating = false;
    float offset = 0;
    eng::Ref<LaserNode> sourceNode;
    eng::Ref<LaserNode> destNode;
    eng::Ref<LaserBeam> laserBeam;
    eng::Ref<LaserCollider> laserCollider;
    bool alwaysActive = false;
    eng::RoutineHandle laserCoroutine;
    eng::Ref<eng::Transform> parentTransform;
    float flashTimer = 0;
    bool isActive = false;

    /// Flickers come no sooner and no later than these whole numbers of seconds apart.
    static constexpr int kFlickerMin = 3;
    static constexpr int kFlickerMax = 7;

    eng::Transform& FirstObject() const override;
    eng::Transform& SecondObject() const override;

    void ParseParameters() override;
    void ResetLevelObject() override;
    /// The editor's placed laser takes the tuning data's times.
    void InitializeFromGameData(const GlobalGameData& gameData) override;

    /// Reached through the beam's trigger.
    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}

    static constexpr auto kMembers =
        eng::Members(eng::Member("DisableTime", &Laser::disableTime).Default(0.0f),
                     eng::Member("WarningTime", &Laser::warningTime).Default(0.0f),
                     eng::Member("ActiveTime", &Laser::activeTime).Default(0.0f),
                     eng::Member("RotationSpeed", &Laser::rotationSpeed).Default(0.0f),
                     eng::Member("RotationAngle", &Laser::rotationAngle).Default(0.0f),
                     eng::Member("Offset", &Laser::offset).Default(0.0f),
                     eng::Member("AlwaysActive", &Laser::alwaysActive).Default(false));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<Laser>();
    }

protected:
    /// Replaces the base's: the laser reads no hub or tuning data at play.
    void Start() override;
    void Update() override;

private:
    eng::Routine LaserCoroutine();
    void SetActiveState();
    void SetDisabledState();

    eng::Subscription beamEntered_;
};

}  // namespace vindle
