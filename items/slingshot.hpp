#pragma once
// Slingshot: catches the ball and lets the player fire it. The ball is eased into the centre,
// the board parked below and levelled, the camera raised; a drag anywhere pulls the band back
// with the ball on its end and a dotted line shows the flight; a release strong enough fires the
// ball opposite to the drag. The slingshot re-arms once the ball has left its bounds.
//
//   Slingshot      the level object with the catching trigger
//     Centre       where the ball is held; Sling (the band) draws from it
//     Bounds       SlingshotBounds: the area the ball must leave before it re-arms
//     Dots         SlingshotTrajectoryVisualizer and its TrajectoryNode dots
//
// The dotted line is drawn from the launch's own velocity (the push over the first step that
// gives the velocity of the impulse), so with the authored gravity scale of 1 its dots lie on
// the flight the ball then takes. The catch is undone with the override: a quit or a restart
// during the catch leaves no drag listener behind.

#include <vector>

#include "engine/anim/animation.hpp"
#include "engine/anim/animation_curve.hpp"
#include "engine/anim/tween.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "levels/level_object_base.hpp"
#include "play/ball_control.hpp"
#include "play/input_source.hpp"

namespace vindle {

class TrajectoryNode final : public eng::Component {
public:
    eng::Ref<eng::SpriteRenderer> spriteRenderer;

    void ReduceWidthBy(float width);
    void SetAlpha(float alpha);
};

class SlingshotTrajectoryVisualizer final : public eng::Component {
public:
    /// Makes one hidden dot under the holder.
    std::function<TrajectoryNode&(eng::Transform& holder)> nodePrefab;
    eng::Ref<eng::SceneObject> nodeTransform;

    /// The dots are made at the first set-up only; the opacities are worked out every time.
    void Initialize(int points, float spacing, const eng::AnimationCurve& widthCurve,
                    const eng::AnimationCurve& alphaCurve);
    /// Shows the dots from the third point on, along the flight of `force` pushed for
    /// `stepTime` along `direction` from `start`. Reuses its storage.
    void DrawTrajectory(float mass, float gravityScale, eng::Vec2 gravity, eng::Vec3 direction,
                        eng::Vec3 start, float force, float stepTime);
    void Hide();

    const std::vector<eng::Ref<TrajectoryNode>>& Nodes() const { return nodes_; }
    const std::vector<eng::Vec3>& Points() const { return points_; }
    const std::vector<float>& AlphaList() const { return alphaList_; }

private:
    eng::AnimationCurve alphaCurve_;
    eng::AnimationCurve widthCurve_;
    std::vector<eng::Ref<TrajectoryNode>> nodes_;
    std::vector<float> alphaList_;
    std::vector<eng::Vec3> points_;
    float nodeSpacing_ = 1;
    int totalPoints_ = 0;
};

/// The band: two points, from the centre to its pulled end.
class Sling final : public eng::Component {
public:
    static constexpr float kReleaseSeconds = 0.5f;
    /// The band stretches by the force over this.
    static constexpr float kStretch = 2.5f;

    eng::Ref<eng::LineRenderer> lineRenderer;
    eng::Vec3 originPosition;
    eng::Ref<eng::Transform> endTransform;
    eng::AnimationCurve animationCurve = eng::AnimationCurve::EaseInOut(0, 0, 1, 1);

    void ResetSling(eng::Vec3 origin);
    void DrawSling(eng::Vec3 origin, eng::Vec3 direction, float force);
    /// Springs the end back to the centre over half a second.
    void SlingRelease();
    void StopRelease();

private:
    void UpdateBand();
    eng::Tween release_;
};

/// Marks the bounds; its contacts do nothing.
class SlingshotBounds final : public eng::Component, public IBallInteractable {
public:
    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}
    void OnBallExit(Ball& /*ball*/) override {}
};

class Slingshot final : public LevelObjectBase,
                        public BallControlOverrideBase,
                        public IDragListener {
public:
    static constexpr float INITIAL_STEP_TIME = 0.23f;
    /// The held ball's depth.
    static constexpr float kBallZ = -1;
    /// Where the hint stands from the slingshot.
    static constexpr eng::Vec3 kHintOffset{0.75f, -3, 0};

    eng::Ref<eng::Transform> slingshotTransform;
    eng::Ref<eng::Collider2D> slingshotCollider;
    eng::Ref<eng::Collider2D> boundsCollider;
    eng::Ref<SlingshotTrajectoryVisualizer> trajectoryVisualizer;
    eng::Ref<eng::Animation> slingshotAnim;
    eng::Ref<Sling> sling;
    /// Builds the drag hint (once, kept by the player controller).
    std::function<eng::SceneObject&()> tutorialVisuals;

    float platformOffset = 0;
    float minForce = 0;
    float maxForce = 0;
    float cameraMoveDuration = 0;
    float cameraOffset = 5;
    int trajectoryPoints = 18;
    float trajectorySpacing = 1;
    eng::AnimationCurve widthReductionCurve;
    eng::AnimationCurve alphaReductionCurve;
    eng::Vec2 _dragStartPosition;
    eng::Vec2 _dragEndPosition;
    float _forceApplied = 0;
    eng::Vec2 _forceDirection;
    float _forceThreshold = 0;
    bool isDragging = false;
    float timer = 0;
    bool isTutorial = false;
    bool dragStarted = false;

    void ParseParameters() override;
    void ResetLevelObject() override;
    void InitializeFromGameData(const GlobalGameData& gameData) override;
    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}

    void Activate(Ball& ball);
    void BallMovedToSlingshot();
    void LaunchBall();

    void OnBeginDrag(eng::Vec2 position) override;
    void OnDrag(eng::Vec2 position) override;
    void OnEndDrag(eng::Vec2 position) override;

    // The override: no physics while held; collectibles stay collectable; trap holes cannot
    // take the held ball.
    BallControlOptions ControlOptions() const override {
        return BallControlOptions::DisablePhysics | BallControlOptions::DisableCollisions;
    }
    BallCollisionFlags CollisionFlags() const override {
        return BallCollisionFlags::CanDieToObstacles;
    }
    void OnCancelInput() override;
    void StopOverride() override;
    int Priority() const override { return 1; }
    void Tick(Ball& ball) override;

    static constexpr auto kMembers =
        eng::Members(eng::Member("IsTutorial", &Slingshot::isTutorial).Default(false));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<Slingshot>();
    }

private:
    /// From a drag's screen point: the end, the direction and the clamped force.
    void Pull(eng::Vec2 screenPosition);
    eng::Vec3 Centre() const;
    /// Kills the catch's tweens, so the catch cannot finish after the override was dropped.
    void KillCatch();
    void LeaveDrags();
    eng::Routine CheckBallBounds();

    eng::Tween ballMove_;
    eng::Tween boardMove_;
    eng::Tween boardTurn_;
    eng::Tween cameraMove_;
    eng::RoutineHandle bounds_;
};

}  // namespace vindle
