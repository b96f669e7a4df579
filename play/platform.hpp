#pragma once
// Platform: the tilting board the ball rolls on. A long body with a body at each end, welded
// together; holding a screen half pushes that end up while the other end keeps its height, and
// letting go freezes the board where it is.
//
// Geometry: the end bodies sit 5.55 either side of the board's centre, so the lever between
// them is 11.1. The player controller calls MoveBegin on the first step of a hold and one
// FixedMove... per fixed step after; the push stops by itself (MoveEnd) past maxAngle.
//
// Contacts of the board's own colliders reach IPlatformInteractable while the level is ready:
// enter and exit look on the other collider's object and its parents, stay on that object only.
// After every frame's updates the board fails the attempt when the ball rides it too far above
// the level (not in the endless run).

#include <functional>
#include <vector>

#include "core/singleton.hpp"
#include "engine/anim/animation.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/fixed_joint_2d.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "play/tap_sides.hpp"

namespace vindle {

class Ball;

class Platform final : public Singleton<Platform> {
public:
    /// Distance of each end body from the board's centre, and the lever between the ends.
    static constexpr float kEndOffset = 5.55f;
    static constexpr float kLever = 11.1f;
    /// The board fails the attempt this far above the level's top.
    static constexpr float kOutOfBoundsMargin = 5.0f;
    /// Physics layer of the board's colliders, so that solid level parts the board passes
    /// through (bars, pegs) can ignore it while the ball still meets them.
    static constexpr int kLayer = 8;

    /// The board is in its playing place; items that take it away clear it.
    bool isActive = false;
    eng::Ref<eng::MeshRenderer> platformRenderer;
    /// Plays "Platform_PopIn", "Platform_PopOut" and a default clip; its object is the one the
    /// pop-in scales up from nothing.
    eng::Ref<eng::Animation> platformAnim;
    eng::Ref<eng::Transform> platformTransform;
    /// Taken from the board's own object when it wakes.
    eng::Ref<eng::Rigidbody2D> platformBody;
    eng::Ref<eng::Rigidbody2D> leftBody;
    eng::Ref<eng::Rigidbody2D> rightBody;
    /// Made when the board wakes.
    eng::Ref<eng::FixedJoint2D> fixedJointLeft;
    eng::Ref<eng::FixedJoint2D> fixedJointRight;
    /// A push is in progress.
    bool isMoving = false;
    /// The blockers booster's side walls; each animation has a clip "PopOut".
    eng::Ref<eng::SceneObject> blocker;
    std::vector<eng::Ref<eng::Animation>> blockerAnims;
    /// Degrees either way; from the tuning data when the board starts.
    float maxAngle = 0;
    /// The board's local scale when it woke.
    eng::Vec3 originalScale{1, 1, 1};

    /// While set a push leaves the end bodies' constraints alone (barriers and pegs touching
    /// the board hold it).
    bool OverrideMovementConstraint() const { return overrideMovementConstraint_; }
    void SetOverrideMovementConstraint(bool value) { overrideMovementConstraint_ = value; }

    // Physics states; each sets the board and both ends.
    /// Kinematic, every axis frozen.
    void DisablePlatformPhysics();
    /// Dynamic, constraints unchanged.
    void EnablePlatformPhysics();
    /// Dynamic, free, the board body alone held in x.
    void MoveBegin();
    /// Kinematic and frozen; ending a push while the ball rides the active board stops the
    /// ball's vertical motion (its horizontal speed is kept).
    void MoveEnd();

    // Pushes, one per fixed step while a side is held.
    void FixedMoveRight(float force);
    void FixedMoveLeft(float force);
    /// The extra force that lifts the ball's weight at the held end: 0 for Null or with the
    /// ball off the board.
    float GetForce(TapSides side) const;

    /// Back in place at no rotation, shown, with its default clip, feedback, active.
    void EnablePlatform();
    void AnimatePlatformOut();
    void EnableBlocker(bool enable);
    /// Blocker off, no override, active. Joined to the hub's OnLevelFailed.
    void ResetPlatform();

    /// Pops the board in under the ball (the ball's height less its platformOffset), calls
    /// onComplete, and ends a frame later. Start it on the board.
    eng::Routine MoveToBall(Ball& ball, std::function<void()> onComplete);
    /// As above after `delay` seconds, at height `ballPos`, with a medium haptic.
    eng::Routine MoveToBall(Ball& ball, std::function<void()> onComplete, float ballPos,
                            float delay);

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    void OnTriggerEnter2D(eng::Collider2D& other) override;
    void OnTriggerStay2D(eng::Collider2D& other) override;
    void OnTriggerExit2D(eng::Collider2D& other) override;

private:
    using Constraints = eng::RigidbodyConstraints2D;
    void SetBodies(eng::RigidbodyType2D type);
    void SetConstraints(Constraints constraints);
    void PopIn(float height);
    void Push(eng::Rigidbody2D& end, eng::Vec2 up, TapSides side, float force);
    static bool LevelReady();

    bool overrideMovementConstraint_ = false;
};

}  // namespace vindle
