/*
 * Runs a two-state timer in Update, then drives the body's scale, the solid circle and the shadow
 * from isEnabled. The platform callbacks steer it through canMove: while that is false, a lowered
 * peg's timer is held at 0, so the full disabledTime runs again after the board leaves.
 */
#include "items/peg.hpp"

#include "engine/scene/time.hpp"
#include "items/item_feedback.hpp"
#include "play/platform.hpp"

namespace vindle {

void Peg::ParseParameters() {
    LevelObjectBase::ParseParameters();
    ReadSerializedParameters();
}

void Peg::ResetLevelObject() {
    LevelObjectBase::ResetLevelObject();
    timer = 0;
    canMove = true;
    isEnabled = false;
}

void Peg::Update() {
    const float dt = eng::Time::DeltaTime();
    if (fixedPegUp) {
        isEnabled = true;
    } else if (canMove) {
        timer += dt;
        if (timer >= (isEnabled ? enabledTime : disabledTime)) {
            isEnabled = !isEnabled;
            timer = 0;
            if (isEnabled)
                ItemFeedback::PlayAt(GetTransform(), &AudioManager::peg);
        }
    } else if (!isEnabled) {
        timer = 0;
    }
    currentScale = isEnabled ? enabledScale : disabledScale;
    if (eng::Transform* body = pegTransform.Get()) {
        // With the default scales and speed, 0.1 to 7 takes 6.9 / 100, about 0.07 s; the circle
        // below switches without waiting for it.
        body->SetLocalScale(eng::MoveTowards(body->LocalScale(), currentScale, scaleSpeed * dt));
        // Read after the move, so the shadow stays on while a lowered peg is still sinking.
        castsShadows_ = body->LocalScale().y > disabledScale.y;
    }
    if (eng::CircleCollider2D* collider = pegCollider.Get();
        collider && collider->IsEnabled() != isEnabled)
        collider->SetEnabled(isEnabled);
    if (eng::Renderer* shadow = pegShadow.Get(); shadow && shadow->IsEnabled() != castsShadows_)
        shadow->SetEnabled(castsShadows_);
}

void Peg::OnPlatformEnter(Platform& platform) {
    if (isEnabled) {
        ItemFeedback::Haptic(HapticIntensity::Medium);
        platform.SetOverrideMovementConstraint(true);
    } else {
        canMove = false;
        platform.SetOverrideMovementConstraint(false);
    }
}

void Peg::OnPlatformStay(Platform& platform) {
    if (isEnabled) {
        canMove = true;
    } else {
        // A peg that sank under the board arrives here: Enter set the constraint while it was up,
        // so it has to be lifted now.
        canMove = false;
        if (platform.isActive)
            platform.SetOverrideMovementConstraint(false);
    }
}

void Peg::OnPlatformExit(Platform& platform) {
    platform.SetOverrideMovementConstraint(false);
    canMove = true;
}

}  // namespace vindle
