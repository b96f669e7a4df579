#pragma once
// Portal: two entries (a paired level object) that work both ways. The ball touching either is
// taken (a control override), drawn into it as it shrinks and closes, put at the other entry,
// the board and the camera glide there, and the ball grows back as the other entry closes too.
// Both stay closed until the level's objects are reset.
//
//   Portal         the level object
//     Source, Dest PortalEntry ends: trigger, swirl particles and the LoopRotation wobble
//
// In the arcade mode the camera's glide ends where the camera can still follow from: its view's
// top edge at the level's top (CorrectPositionForCamera), never above it.

#include "engine/particles/particle_system.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/ref.hpp"
#include "items/loop_rotation.hpp"
#include "levels/paired_level_object.hpp"
#include "play/ball_control.hpp"

namespace vindle {

class PortalEntry final : public eng::Component, public IBallInteractable {
public:
    /// Spin of the entry while it draws the ball in and closes, degrees a second.
    static constexpr float kCloseSpin = 500;

    eng::Event<Ball&, PortalEntry&> OnBallEnteredPortal;
    /// The entry's local scale when it woke.
    eng::Vec3 portalScale{0.25f, 0.25f, 0.25f};
    eng::Ref<eng::Collider2D> portalCollider;
    eng::Ref<LoopRotation> loopRotation;
    eng::Ref<eng::ParticleSystem> particleSystem;

    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}
    void OnBallExit(Ball& /*ball*/) override {}

    /// Open again: shown, trigger on, scale 1, wobbling, swirling.
    void ResetPortalEntry();
    /// Closes over 0.25 s: shrinks while spinning, then hides.
    eng::Routine PortalOutSequence();

protected:
    void Awake() override;
};

class Portal final : public PairedLevelObject, public BallControlOverrideBase {
public:
    /// The board waits this far below the entry the ball comes out of.
    static constexpr float kBoardBelowEntry = 2.5f;

    float portalTime = 0;
    eng::Ref<PortalEntry> sourcePortal;
    eng::Ref<PortalEntry> destPortal;
    eng::RoutineHandle portalCoroutine;

    eng::Transform& FirstObject() const override;
    eng::Transform& SecondObject() const override;

    void ParseParameters() override;
    void ResetLevelObject() override;
    bool CanBeScaled() const override { return false; }
    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}

    void BallEnteredPortalHandler(Ball& ball, PortalEntry& current);

    // The override: the ball is carried through without physics, collecting nothing.
    BallControlOptions ControlOptions() const override {
        return BallControlOptions::DisableCollectible | BallControlOptions::DisablePhysics |
               BallControlOptions::DisableCollisions;
    }
    void StopOverride() override;
    int Priority() const override { return 3; }
    bool MovePlatformAfterFinish() const override { return movePlatformAfterFinish_; }

    static constexpr auto kMembers =
        eng::Members(eng::Member("PortalTime", &Portal::portalTime).Default(0.0f));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<Portal>();
    }

protected:
    void Awake() override;

private:
    eng::Routine PortalSequence(Ball& ball, PortalEntry& target, PortalEntry& current);

    bool movePlatformAfterFinish_ = true;
};

}  // namespace vindle
