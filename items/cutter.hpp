#pragma once
// Cutter: a zone that narrows the board. When the board enters it the cutter takes the ball
// (a control override), lifts it, levels the board and divides its width by the tuning data's
// ScaleDownFactor; when the board leaves, it lifts the ball again and gives the board its whole
// width back. While another override holds the ball, only the board's animation runs.
//
// The board's animation on the way in stops as soon as the board is level, time is up or the
// width is reached, so a level board keeps its width; on the way out it runs until the board is
// both level and whole again (or the time is up) and ends exactly there, so the board never
// leaves a cutter narrow. A duration of 0 or less jumps to the end at once.

#include "core/contact_contracts.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/scene/ref.hpp"
#include "levels/level_object_base.hpp"
#include "play/ball_control.hpp"

namespace vindle {

class Cutter final : public LevelObjectBase,
                     public BallControlOverrideBase,
                     public ICustomParameterWriter,
                     public IPlatformInteractable {
public:
    static constexpr std::string_view kCutterHeight = "CutterHeight";

    eng::Ref<eng::BoxCollider2D> cutterZoneCollider;
    eng::Ref<eng::SpriteRenderer> cutterRenderer;
    float cutterHeight = 1;
    eng::Vec3 zoneStartPoint;
    bool IsEntering = false;
    bool IsExiting = false;

    void ParseParameters() override;
    void ResetLevelObject() override;
    /// "CutterHeight": the zone's current height.
    void WriteCustomParameter(ParameterTable& table) const override;

    void OnPlatformEnter(Platform& platform) override;
    void OnPlatformStay(Platform& /*platform*/) override {}
    void OnPlatformExit(Platform& platform) override;
    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}

    // The override: the ball is lifted without physics, collecting nothing.
    BallControlOptions ControlOptions() const override {
        return BallControlOptions::DisableCollectible | BallControlOptions::DisablePhysics |
               BallControlOptions::DisableCollisions;
    }
    int Priority() const override { return 0; }

    /// Lifts the ball towards `target` over `duration`, each frame from where it is.
    static eng::Routine MoveBallUpCoroutine(Ball& ball, eng::Vec3 target, float duration);
    /// Levels the board and brings its local scale to `targetScale` over `rotationDuration`.
    /// `untilBoth`: on until level and scaled (or the time is up), ending exactly on both;
    /// otherwise it stops at whichever comes first.
    static eng::Routine RotateAndScalePlatform(Platform& platform, eng::Vec3 targetScale,
                                               float rotationDuration, bool untilBoth);

private:
    eng::Routine CutterCoroutine(Platform& platform, Ball& ball);
    eng::Routine ExitCutter(Platform& platform);

    eng::RoutineHandle entry_;
    eng::RoutineHandle exit_;
};

}  // namespace vindle
