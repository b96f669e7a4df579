#pragma once
// Missile: a zone that arms a missile on a vertical lane. The first time the ball enters the
// zone a warning icon shows at the screen edge the missile will come from, on its lane; after
// the warning time the missile leaves that edge and flies straight along the lane. Touching the
// ball it explodes and ends the attempt (Obstacle), whatever the ball's flags. Each missile fires
// once until the level's objects are reset.
//
//   Missile        the level object with the zone (its box trigger)
//     MissileObject  the flying part: its trigger, looks, the exhaust holder
//     Warning        MissileWarning: a screen canvas with the icon's frame and icon
//
// A warning time of 0 or less launches on the next frame (a negative one would otherwise never
// expire).

#include <vector>

#include "core/manual_timer.hpp"
#include "engine/anim/tween.hpp"
#include "engine/core/json.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "levels/level_object_base.hpp"
#include "play/hazard_collision.hpp"

namespace vindle {

enum class MissileDirection : int { TopToBottom = 0, BottomToTop = 1 };

}  // namespace vindle

template <>
struct eng::EnumNames<vindle::MissileDirection> {
    static constexpr std::string_view typeName = "MissileDirection";
    static constexpr EnumEntry<vindle::MissileDirection> entries[] = {
        {vindle::MissileDirection::TopToBottom, "TopToBottom"},
        {vindle::MissileDirection::BottomToTop, "BottomToTop"},
    };
};

namespace vindle {

class Missile;

class MissileObject final : public eng::Component,
                            public IBallInteractable,
                            public IHazardInteractable {
public:
    /// Below the camera by this much, the missile has left the view.
    static constexpr float kExitBelowCamera = 20;

    eng::Vec3 MovementDirection;
    float MissileSpeed = 0;
    float MissileAcceleration = 0;
    bool StartMoving = false;
    eng::Ref<eng::Transform> missileParticles;
    std::vector<eng::Ref<eng::SceneObject>> missileMesh;
    eng::Event<> OnOutOfBounds;

    /// Direction, speed and acceleration; nose along the direction, exhaust behind, one look.
    void Initialize(eng::Vec3 direction, float speed, float acceleration);

    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}
    void OnBallExit(Ball& /*ball*/) override {}
    void OnHazardEnter(HazardCollision& /*hazard*/, BallDeathSource /*source*/) override {}

protected:
    void Update() override;
};

class MissileWarning final : public eng::Component {
public:
    /// Seconds the icon takes to shrink away.
    static constexpr float kHideSeconds = 0.175f;

    eng::Ref<eng::SceneObject> warningCanvas;
    eng::Ref<eng::RectTransform> warningTransform;
    eng::Ref<eng::RectTransform> warningIconTransform;
    eng::Ref<eng::Image> warningIconImage;
    eng::Color defaultColour{1, 0.3f, 0.25f, 1};
    eng::Ref<Missile> Owner;

    /// At the edge the owner's missile comes from, on its lane, pulsing.
    void Initialize(Missile& owner);
    void EnableWarningIcon();
    /// White, then shrinks away and hides the canvas.
    void DisableWarningIcon();

protected:
    void Update() override;

private:
    eng::Tween hide_;
    float pulse_ = 0;
    bool pulsing_ = false;
};

class Missile final : public LevelObjectBase {
public:
    eng::Ref<eng::BoxCollider2D> triggerCollider;
    eng::Ref<MissileObject> missileObject;
    eng::Ref<MissileWarning> missileWarning;
    float missileAcceleration = 0;
    float missileSpeed = 0;
    float xPosition = 0;
    float warningDuration = 0;
    MissileDirection missileDirection = MissileDirection::TopToBottom;
    ManualTimer warningTimer{0};
    eng::Ref<eng::ParticleSystem> yellowFireParticles;
    eng::Ref<eng::ParticleSystem> redFireParticles;
    eng::Ref<eng::ParticleSystem> smokeParticles;
    eng::RoutineHandle missileCoroutine;

    void ParseParameters() override;
    void ResetLevelObject() override;
    void InitializeFromGameData(const GlobalGameData& gameData) override;
    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}

    void CancelMissile();
    void OnMissileReachedExitHandler();
    void ResetMissileObject();
    /// Where the missile enters the view as the camera lies now, on its lane at z -2.
    eng::Vec3 GetMissilePosition() const;
    eng::Vec3 GetMovementDirection() const;

    static constexpr auto kMembers = eng::Members(
        eng::Member("MissileAcceleration", &Missile::missileAcceleration).Default(0.0f),
        eng::Member("MissileSpeed", &Missile::missileSpeed).Default(0.0f),
        eng::Member("WarningDuration", &Missile::warningDuration).Default(0.0f),
        eng::Member("XPosition", &Missile::xPosition).Default(0.0f),
        eng::Member("MissileDirection", &Missile::missileDirection)
            .Default(MissileDirection::TopToBottom));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<Missile>();
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    eng::Routine MissileCoroutine();

    eng::Subscription ballDestroyed_;
    eng::Subscription levelQuit_;
};

}  // namespace vindle
