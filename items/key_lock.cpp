/*
 * Runs the life of a key and the lock it opens. A ball overlap draws the key after the ball in
 * Update, a touch sends it along its curve, and the end of that flight raises OnKeyCollected,
 * which the locked target counts until enough keys have arrived to call Unlock. Keys standing
 * alone in a level come in through AddKey after loading, so the count depends on PostLevelLoad
 * having run. A reset clears the count and shuts the hole, while a separate key is reset by its
 * own level object.
 */
#include "items/key_lock.hpp"

#include <algorithm>
#include <limits>

#include "core/core_game_controller.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "items/item_feedback.hpp"
#include "levels/level.hpp"
#include "play/ball.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace vindle {

using ParticleEffects::ParticleEffectType;

namespace {

// Copies local values, so a part lands exactly on its rest point only where both sit in the same
// parent space. If either is missing, the part stays as it is.
void RestPose(const eng::Ref<eng::Transform>& part, const eng::Ref<eng::Transform>& rest) {
    eng::Transform* p = part.Get();
    const eng::Transform* r = rest.Get();
    if (!p || !r)
        return;
    p->SetLocalPosition(r->LocalPosition());
    p->SetLocalRotation(r->LocalRotation());
    p->SetLocalScale(r->LocalScale());
}

eng::Animation* FlagAnimation(const eng::Ref<HoleTrigger>& hole) {
    const HoleTrigger* trigger = hole.Get();
    return trigger ? trigger->flagAnim.Get() : nullptr;
}

}  // namespace

// --- Lock ---------------------------------------------------------------------------------------

void Lock::Awake() {
    // Joined for the lock's life and heard only while it is enabled.
    ballDestroyed_ = CoreGameController::OnBallDestroyed.Join(this, &Lock::StopWhileEnabled);
}

void Lock::StopWhileEnabled() {
    if (IsEnabled() && GetSceneObject().ActiveInHierarchy())
        StopUnlock();
}

void Lock::OnDisable() {
    StopUnlock();
}

void Lock::OnDestroy() {
    ballDestroyed_.Reset();
}

// Does not test whether the lock is already open; KeyCollectedHandler does that before calling.
// The hole is enabled here, at once, without waiting for the clips to finish.
void Lock::Unlock() {
    unlocked_ = true;
    const eng::Transform& at = lockTransform ? *lockTransform : GetTransform();
    ItemFeedback::ShowEffect(ParticleEffectType::LockSpark, at.Position());
    ItemFeedback::PlayOnce(&AudioManager::unlock, 1);
    ItemFeedback::Haptic(HapticIntensity::Heavy);
    if (lockAnim)
        lockAnim->Play();
    if (eng::Animation* flag = FlagAnimation(holeTrigger))
        flag->Play(kFlagHit);
    if (HoleTrigger* hole = holeTrigger.Get())
        hole->EnableHole();
}

void Lock::ResetLock() {
    unlocked_ = false;
    // The clip is stopped before the poses are restored, since a running one could move the parts
    // away from them again.
    if (lockAnim)
        lockAnim->Stop();
    RestPose(lockTransform, lockStartPoint);
    RestPose(root, root_Start);
    RestPose(joint_1, joint_1_Start);
    RestPose(joint_2, joint_2_Start);
    RestPose(chain_L, chaint_L_Start);
    RestPose(chain_R, chaint_R_Start);
    if (lockFill)
        lockFill->SetActive(true);
    if (lockKey)
        lockKey->SetActive(false);
    if (HoleTrigger* hole = holeTrigger.Get())
        hole->DisableHole();
}

void Lock::StopUnlock() {
    if (lockAnim)
        lockAnim->Stop();
    if (eng::Animation* flag = FlagAnimation(holeTrigger))
        flag->Stop();
}

// --- Key ----------------------------------------------------------------------------------------

void Key::Awake() {
    if (!keyTransform)
        keyTransform = &GetTransform();
    if (!_bezierMovement)
        _bezierMovement = GetSceneObject().GetComponent<BezierMovement>();
    if (BezierMovement* flight = _bezierMovement.Get())
        reached_ = flight->OnMoveFinished.Join(this, &Key::KeyReachedTargetHandler);
    // Joined for the key's life and heard only while it is enabled (it is switched on and off
    // at every reset).
    ballDestroyed_ = CoreGameController::OnBallDestroyed.Join(this, &Key::StopWhileEnabled);
    levelQuit_ = CoreGameController::OnLevelQuit.Join(this, &Key::StopWhileEnabled);
}

// A key that has arrived is inactive, so a destroyed ball or a level quit leaves it alone.
void Key::StopWhileEnabled() {
    if (IsEnabled() && GetSceneObject().ActiveInHierarchy())
        StopMovement();
}

void Key::OnDestroy() {
    ballDestroyed_.Reset();
    levelQuit_.Reset();
    reached_.Reset();
}

void Key::Update() {
    if (!shouldMoveTowardsBall)
        return;
    const Ball* ball = collectingBall.Get();
    eng::Transform* moving = keyTransform.Get();
    if (!ball || !ball->ballTransform || !moving)
        return;
    // Each frame closes a share of the remaining gap: at 0.02 s the factor is 0.2, a fifth of the
    // way. From 0.1 s upwards the clamp holds it at 1, so a slow frame lands on the ball and does
    // not overshoot.
    moving->SetPosition(eng::Lerp(moving->Position(), ball->ballTransform->Position(),
                                  eng::Clamp01(eng::Time::DeltaTime() * 10)));
}

// Only marks the ball to follow; Update does the moving.
void Key::OnBallOverlap(Ball& ball) {
    collectingBall = &ball;
    shouldMoveTowardsBall = true;
}

void Key::OnBallEnter(Ball& ball) {
    const Platform* platform = Platform::Instance();
    // Time slows only while a platform exists and is not active. The sequence runs on the player,
    // not on the key, which is switched off on arrival.
    if (slowTime && platform && !platform->isActive) {
        if (PlayerController* player = PlayerController::Instance())
            player->StartRoutine(player->SlowTimeSequence(), "SlowTimeSequence");
    }
    ItemFeedback::Haptic(HapticIntensity::Heavy);
    ItemFeedback::PlayOnce(&AudioManager::keyCollect);
    eng::Transform& moving = keyTransform ? *keyTransform : GetTransform();
    ball.OnCollectedItem(moving);
    collectingBall = &ball;
    // Ends the pull before the flight starts; otherwise Update would drag the key back to the ball
    // while the curve carries it to the lock.
    shouldMoveTowardsBall = false;
    canOverlap_ = false;
    const vindle::Lock* lock = Lock.Get();
    const eng::Transform* lockBody =
        lock ? (lock->lockTransform ? lock->lockTransform.Get() : &lock->GetTransform()) : nullptr;
    if (BezierMovement* flight = _bezierMovement.Get(); flight && lockBody)
        flight->Activate(moving, lockBody->Position(), false);
    // With its collider off the key cannot be touched a second time; ResetKey turns it on again.
    if (keyCollider)
        keyCollider->SetEnabled(false);
}

void Key::KeyReachedTargetHandler() {
    // If the ball is gone by now, nothing is raised and the arrival does not count.
    if (Ball* ball = collectingBall.Get())
        OnKeyCollected.Raise(*ball, *this);
}

void Key::StopMovement() {
    shouldMoveTowardsBall = false;
    if (BezierMovement* flight = _bezierMovement.Get())
        flight->StopMovement();
}

void Key::ResetKey() {
    StopMovement();
    if (keyTransform)
        keyTransform->SetLocalScale({1, 1, 1});
    if (keyCollider)
        keyCollider->SetEnabled(true);
    // Undoes the hiding in KeyCollectedHandler, so a key that had reached the lock shows again.
    GetSceneObject().SetActive(true);
    canOverlap_ = true;
}

// --- LockedTarget -------------------------------------------------------------------------------

eng::Transform& LockedTarget::FirstObject() const {
    // Falls back to its own transform, so callers get a valid reference even without a lock.
    return target ? target->GetTransform() : GetTransform();
}

eng::Transform& LockedTarget::SecondObject() const {
    return key ? key->GetTransform() : GetTransform();
}

bool LockedTarget::IsLevelTarget() const {
    const vindle::Lock* lock = target.Get();
    const HoleTrigger* hole = lock ? lock->holeTrigger.Get() : nullptr;
    return hole && hole->holeType == HoleType::Target;
}

void LockedTarget::Awake() {
    LevelObjectBase::Awake();
    if (Key* own = key.Get()) {
        // The key learns its lock here, before any touch, because OnBallEnter reads the flight's
        // end point from it.
        own->Lock = target;
        collected_ = own->OnKeyCollected.Join(this, &LockedTarget::KeyCollectedHandler);
    }
}

void LockedTarget::ParseParameters() {
    PairedLevelObject::ParseParameters();
    ReadSerializedParameters();
    // Copied only after the parameters are read, so the key gets this level's value; added keys
    // get it in AddKey.
    if (key)
        key->slowTime = slowTime;
    // A new level's keys join again after it has loaded.
    extraKeys_.clear();
    // Dropping the subscriptions along with the list keeps keys of the previous load from counting
    // as arrivals here.
    extraCollected_.clear();
}

void LockedTarget::AddKey(Key& other) {
    const eng::Ref<Key> ref(&other);
    // A second subscription to the same key would count its one arrival twice and open the lock
    // too early.
    if (&other == key.Get() ||
        std::find(extraKeys_.begin(), extraKeys_.end(), ref) != extraKeys_.end())
        return;
    other.Lock = target;
    other.slowTime = slowTime;
    extraKeys_.push_back(ref);
    extraCollected_.push_back(other.OnKeyCollected.Join(this, &LockedTarget::KeyCollectedHandler));
}

int LockedTarget::KeyCount() const {
    int count = key ? 1 : 0;
    // Empty references are skipped, so the lock does not wait for a key that no longer exists.
    for (const eng::Ref<Key>& extra : extraKeys_)
        count += extra ? 1 : 0;
    return count;
}

void LockedTarget::ResetLevelObject() {
    PairedLevelObject::ResetLevelObject();
    // Must go back to zero with the lock, or arrivals from the last try would count towards the
    // next opening.
    arrived_ = 0;
    if (target)
        target->ResetLock();
    if (key)
        key->ResetKey();
}

void LockedTarget::KeyCollectedHandler(Ball& /*ball*/, Key& collected) {
    collected.GetSceneObject().SetActive(false);
    ++arrived_;
    // With its own key and two added ones KeyCount is 3: the first two arrivals only raise the
    // count and the third unlocks. The IsUnlocked test keeps a further arrival from replaying the
    // opening.
    if (arrived_ >= KeyCount())
        if (vindle::Lock* lock = target.Get(); lock && !lock->IsUnlocked())
            lock->Unlock();
}

// --- LevelKey -----------------------------------------------------------------------------------

void LevelKey::ResetLevelObject() {
    LevelObjectBase::ResetLevelObject();
    if (key)
        key->ResetKey();
}

void LevelKey::PostLevelLoad() {
    Key* own = key.Get();
    const Level* level = OwningLevel();
    if (!own || !level)
        return;
    const eng::Vec3 here = GetTransform().Position();
    LockedTarget* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const eng::Ref<LevelObjectBase>& object : level->LevelObjects()) {
        auto* candidate = dynamic_cast<LockedTarget*>(object.Get());
        if (!candidate)
            continue;
        // Measured to the lock, not to the target's own key. Squared lengths keep the order
        // without a root: distances 3 and 4 compare as 9 and 16. On a tie the target met first in
        // the level's list stays.
        const float d = (candidate->FirstObject().Position() - here).SqrMagnitude();
        if (d < best) {
            best = d;
            nearest = candidate;
        }
    }
    // Stays empty when the level has no locked target; the key then joins nothing.
    target_ = nearest;
    if (nearest)
        nearest->AddKey(*own);
}

}  // namespace vindle
