#pragma once
// Ball: the player's ball, a 2D body with a circle collider rolling on the board under gravity,
// and the one object through which level objects learn about it.
//
// - Its own trigger and solid contacts reach IBallInteractable / IBallCollidable on the other
//   collider's object or its parents, only while IsInteractable; the collect area
//   (BallCollectibleAssist, a child sharing the ball's body) feeds IBallOverlappable.
// - Each frame while a level is loaded and the game is not paused: the blink timer, the
//   on-board ray (0.425 straight down, any hit tagged "Platform"), and the current control
//   override's Tick.
// - Control overrides: one runs, the others wait paused on a stack; a watcher routine finishes
//   the running one when it reports so and hands on to the next, or gives control back (after
//   popping the board in under the ball when the last one asks for it).

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/singleton.hpp"
#include "engine/anim/animation.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "play/ball_collectible_assist.hpp"
#include "play/ball_control.hpp"
#include "play/camera_target.hpp"

namespace vindle {

class Level;

class Ball final : public Singleton<Ball> {
public:
    static constexpr float kPlatformRayLength = 0.425f;
    static constexpr int kHitBufferSize = 64;
    /// Scale the ball takes when it appears.
    static constexpr float kScale = 0.8f;

    Ball();

    eng::Ref<eng::Transform> ballTransform;
    eng::Ref<eng::CircleCollider2D> ballCollider;
    eng::Ref<eng::Rigidbody2D> ballRigidbody;
    eng::Ref<eng::MeshRenderer> ballRenderer;
    eng::Ref<eng::MeshFilter> ballMeshFilter;
    eng::MeshRef defaultMesh;
    eng::MeshRef blinkMesh;
    /// Default clip: the pop-in; also "BallHit".
    eng::Ref<eng::Animation> ballAnim;
    /// The magnet booster's visual.
    eng::Ref<eng::SceneObject> magnets;
    eng::Ref<BallCollectibleAssist> ballCollectibleAssist;
    /// The ball's own copy of its renderer's material, made when the ball starts.
    eng::MaterialRef ballMaterial;
    /// The texture of the chosen ball; the scene wires it to the ball catalogue. Unset or
    /// empty keeps the material's texture.
    std::function<eng::TextureRef()> ballTextureSource;

    /// This frame's on-board test.
    bool onPlatform = false;
    /// Sinking into a hole; holes ignore the ball meanwhile.
    bool inHole = false;
    /// The sink point of the hole being entered.
    eng::Ref<eng::Transform> targetHolePoint;
    /// Seconds since the last blink.
    float blinkTimer = 0;
    eng::RoutineHandle blinkCoroutine;
    std::array<eng::RaycastHit2D, kHitBufferSize> hits{};
    /// Height of the ball above the board when the board pops in under it.
    float platformOffset = 1;
    /// Mirrors the collect area's collider.
    bool canCollectItems = false;

    BallCollisionFlags CollisionFlags() const { return collisionFlags_; }
    void SetCollisionFlags(BallCollisionFlags flags) { collisionFlags_ = flags; }
    /// While false the ball reports no contacts of its own.
    bool IsInteractable() const { return isInteractable_; }
    void SetIsInteractable(bool interactable) { isInteractable_ = interactable; }
    /// Read by the jet pack.
    float MinXThreshold() const { return minXThreshold_; }
    void SetMinXThreshold(float threshold) { minXThreshold_ = threshold; }
    /// The camera target that follows the ball; exists from construction, set up at start.
    const std::shared_ptr<CameraTarget>& BallCameraTarget() const { return ballCameraTarget_; }
    /// Stores the value and switches the collect area with it.
    void SetCanCollectItems(bool canCollect);

    // Physics states.
    void EnableBallPhysics();
    /// Kinematic and still; simulated exactly when `disableSimulation` is false. The collider
    /// is left as it is.
    void DisableBallPhysics(bool disableSimulation);
    /// A one-shot impulse given at the first fixed step in which the body is dynamic and
    /// simulated (a throw made as control comes back). Taking the physics away again drops it.
    void ApplyForceOnceSimulated(eng::Vec2 impulse);
    bool HasPendingImpulse() const { return hasPendingImpulse_; }

    /// Makes the ball ready where its caller put it: scale, texture, camera follow, no magnets,
    /// no rotation, out of any hole, physics off, shown, pop-in clip, feedback, default flags.
    void EnableBall();
    void StartBlink();
    /// Effects at the item and at the ball, and a blink.
    void OnCollectedItem(const eng::Transform& collectedItem);
    void SetCollectibleRadius(float radius);

    /// Called by a hole's trigger: haptics, the outcome, then the ball sinks to the hole point.
    void HitTargetHole(eng::Transform& target);
    void HitTrapHole(eng::Transform& target);

    // Control overrides.
    void OverrideControl(IBallControlOverride& ballControlOverride);
    void ApplyBallControl(IBallControlOverride& ballControlOverride);
    /// Collect area on, default flags, physics on, player control on.
    void ReturnControl();
    /// Stops the watcher and every override without finishing them or giving control back.
    void StopAllOverrides();
    /// The stack's top is there and not finished (the running override does not count).
    bool AreAnyOverridesActive() const;
    bool AreAnyOverridesActiveIncludingCurrent(const IBallControlOverride* overrideToExclude) const;
    bool CheckCurrentOverrideDeathOptions(BallDeathOptions option) const;
    /// Joined to the hub's OnGamePaused.
    void OnCancelOverrideInput();
    /// The running override, or nullptr.
    IBallControlOverride* CurrentOverride() const { return currentOverride_.Get(); }
    /// Paused overrides, the next to run last.
    int StackedOverrideCount() const { return static_cast<int>(activeOverrides_.size()); }
    bool IsOverrideWatcherRunning() const { return overrideCoroutine_.IsRunning(); }

    void LevelReadyHandler(Level* level);
    void PlayerControlChangedHandler(bool canControl);

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnEnable() override;

    void OnTriggerEnter2D(eng::Collider2D& other) override;
    void OnTriggerStay2D(eng::Collider2D& other) override;
    void OnTriggerExit2D(eng::Collider2D& other) override;
    void OnCollisionEnter2D(const eng::Collision2D& collision) override;

private:
    friend class BallCollectibleAssist;

    /// An override held by the ball; one that is an engine object reads as gone once destroyed.
    struct OverrideEntry {
        IBallControlOverride* target = nullptr;
        eng::ObjectHandle owner{};

        static OverrideEntry Of(IBallControlOverride& o);
        IBallControlOverride* Get() const;
        bool Empty() const { return target == nullptr; }
    };

    void HitHole(eng::Transform& target, bool success);
    bool IsOwnContact(const eng::Collider2D& other);
    void UpdatePlatformTest();
    eng::Routine Blink();
    eng::Routine SinkIntoHole();
    eng::Routine OverrideWatcher();
    /// Pops stacked overrides until a live one; nullptr when the stack runs out.
    IBallControlOverride* PopStacked();
    const OverrideEntry* TopStacked() const;

    eng::Vec2 pendingImpulse_;
    bool hasPendingImpulse_ = false;
    BallCollisionFlags collisionFlags_ = BallCollisionFlags::Default;
    bool isInteractable_ = false;
    float minXThreshold_ = 0;
    std::shared_ptr<CameraTarget> ballCameraTarget_;

    OverrideEntry currentOverride_;
    std::vector<OverrideEntry> activeOverrides_;
    eng::RoutineHandle overrideCoroutine_;

    /// Set by the collect area for a contact it has just seen; that contact then reaches us too.
    const eng::Collider2D* collectAreaContact_ = nullptr;
};

}  // namespace vindle
