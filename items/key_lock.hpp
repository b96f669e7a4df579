#pragma once
// A locked target: a target hole held shut by a lock until the ball brings the level's key.
//
//   LockedTarget   the paired level object: FirstObject is the Lock, SecondObject the Key
//     Lock         on the hole (its HoleTrigger stays off while locked): body, shackle, chains
//     Key          drawn towards the ball by its collect radius; touched, it flies along a
//                  curve to the lock, which opens with sparks, sound, a haptic and its clip
//
// More keys may lie elsewhere in the level ("Key", a LevelKey each): each belongs to the
// nearest locked target of its level, and the lock opens once every one of its keys has
// arrived. A reset (every death) puts everything back to locked, each key at its place at full
// size.

#include <string_view>
#include <vector>

#include "core/contact_contracts.hpp"
#include "engine/anim/animation.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "items/bezier_movement.hpp"
#include "levels/hole_trigger.hpp"
#include "levels/level_object_base.hpp"
#include "levels/paired_level_object.hpp"

namespace vindle {

class Ball;
class Key;

class Lock final : public eng::Component {
public:
    /// The hole's clip the opening plays.
    static constexpr std::string_view kFlagHit = "Flag_Hit";

    /// Plays its default clip (the opening).
    eng::Ref<eng::Animation> lockAnim;
    /// The lock's body; the key flies to its position.
    eng::Ref<eng::Transform> lockTransform;
    eng::Ref<eng::Transform> lockStartPoint;
    eng::Ref<eng::SceneObject> lockFill;
    eng::Ref<eng::SceneObject> lockKey;
    eng::Ref<HoleTrigger> holeTrigger;
    eng::Ref<eng::Transform> root, joint_1, joint_2, chain_L, chain_R;
    eng::Ref<eng::Transform> root_Start, joint_1_Start, joint_2_Start, chaint_L_Start,
        chaint_R_Start;

    void Unlock();
    /// Every part back to its rest pose, the fill shown, the key inside hidden, the hole shut.
    void ResetLock();
    void StopUnlock();
    bool IsUnlocked() const { return unlocked_; }

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StopWhileEnabled();

    bool unlocked_ = false;
    eng::Subscription ballDestroyed_;
};

class Key final : public eng::Component, public IBallInteractable, public IBallOverlappable {
public:
    eng::Ref<eng::Transform> keyTransform;
    eng::Ref<eng::Collider2D> keyCollider;
    eng::Ref<Ball> collectingBall;
    /// Set by its locked target.
    eng::Ref<vindle::Lock> Lock;
    bool shouldMoveTowardsBall = false;
    eng::Event<Ball&, Key&> OnKeyCollected;
    eng::Ref<BezierMovement> _bezierMovement;
    bool slowTime = false;

    bool CanOverlap() const override { return canOverlap_; }
    void OnBallOverlap(Ball& ball) override;
    void OnBallEnter(Ball& ball) override;
    void OnBallStay(Ball& /*ball*/) override {}
    void OnBallExit(Ball& /*ball*/) override {}
    /// Stops being drawn and flying. Joined to OnBallDestroyed and OnLevelQuit while enabled.
    void StopMovement();
    /// Full size, its trigger on, shown, ready to be drawn again.
    void ResetKey();
    bool IsFlying() const { return _bezierMovement && _bezierMovement->IsMoving(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void KeyReachedTargetHandler();
    void StopWhileEnabled();

    bool canOverlap_ = true;
    eng::Subscription reached_;
    eng::Subscription ballDestroyed_;
    eng::Subscription levelQuit_;
};

class LockedTarget final : public PairedLevelObject, public ILevelTarget {
public:
    eng::Ref<Key> key;
    eng::Ref<vindle::Lock> target;
    bool slowTime = false;

    /// Another key of this lock (a LevelKey); adding one twice keeps one.
    void AddKey(Key& other);
    /// Keys the lock waits for: its own and those added.
    int KeyCount() const;
    /// Keys that have reached the lock since the last reset.
    int ArrivedKeys() const { return arrived_; }

    eng::Transform& FirstObject() const override;
    eng::Transform& SecondObject() const override;
    bool ResetOnDeath() const override { return true; }
    void SetResetOnDeath(bool /*resetOnDeath*/) override {}
    /// The lock's hole is a target hole.
    bool IsLevelTarget() const override;
    eng::Transform& TargetTransform() const override { return FirstObject(); }

    void ParseParameters() override;
    void ResetLevelObject() override;
    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}

    static constexpr auto kMembers =
        eng::Members(eng::Member("SlowTime", &LockedTarget::slowTime).Default(false));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<LockedTarget>();
    }

protected:
    void Awake() override;

private:
    void KeyCollectedHandler(Ball& ball, Key& collected);

    std::vector<eng::Ref<Key>> extraKeys_;
    std::vector<eng::Subscription> extraCollected_;
    int arrived_ = 0;
    eng::Subscription collected_;
};

/// A key placed on its own in a level: at each level load it joins the nearest locked target
/// of its level as one more key that lock waits for.
class LevelKey final : public LevelObjectBase {
public:
    eng::Ref<Key> key;

    bool ResetOnDeath() const override { return true; }
    void SetResetOnDeath(bool /*resetOnDeath*/) override {}
    void ResetLevelObject() override;
    void PostLevelLoad() override;
    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}
    /// The locked target it joined, or none.
    LockedTarget* Target() const { return target_.Get(); }

private:
    eng::Ref<LockedTarget> target_;
};

}  // namespace vindle
