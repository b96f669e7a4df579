#include "levels/hole_trigger.hpp"

#include "core/core_game_controller.hpp"
#include "engine/scene/component_registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "play/ball.hpp"

namespace vindle {

namespace {

void Switch(eng::Component* component, bool enabled) {
    if (component)
        component->SetEnabled(enabled);
}

}  // namespace

void HoleTrigger::OnEnable() {
    // A trap reused from the pool, or switched back on, must not stay closed by a plug that is
    // no longer there.
    if (holeType != HoleType::Trap)
        return;
    if (barrierAnim && barrierAnim->GetSceneObject().ActiveInHierarchy())
        return;
    Switch(holeCollider.Get(), true);
    Switch(boosterCollider.Get(), true);
}

void HoleTrigger::EnableHole() {
    Switch(holeCollider.Get(), true);
}

void HoleTrigger::DisableHole() {
    Switch(holeCollider.Get(), false);
}

void HoleTrigger::EnableBarrier() {
    if (barrierAnim) {
        barrierAnim->GetSceneObject().SetActive(true);
        barrierAnim->Play();
    }
    Switch(holeCollider.Get(), false);
}

void HoleTrigger::DisableBarrier() {
    if (barrierAnim)
        barrierAnim->GetSceneObject().SetActive(false);
    Switch(boosterCollider.Get(), true);
    Switch(holeCollider.Get(), true);
}

bool HoleTrigger::CanFallIntoHole(const Ball& ball) const {
    if (ball.inHole || !ball.ballTransform)
        return false;
    if (holeType == HoleType::Trap &&
        !HasFlag(ball.CollisionFlags(), BallCollisionFlags::CanFallIntoHoles))
        return false;
    const eng::Vec3 centre = GetTransform().Position();
    const eng::Vec3 p = ball.ballTransform->Position();
    const float dx = centre.x - p.x;
    const float dy = centre.y - p.y;
    return dx * dx + dy * dy < magnitudeThreshold * magnitudeThreshold;
}

void HoleTrigger::OnBallEnter(Ball& ball) {
    CoreGameController::FireEvent(CoreGameController::OnBallEnteredHole, ball, *this);
    if (CanFallIntoHole(ball))
        TakeBall(ball);
}

void HoleTrigger::OnBallStay(Ball& ball) {
    if (CanFallIntoHole(ball))
        TakeBall(ball);
}

void HoleTrigger::TakeBall(Ball& ball) {
    eng::Transform& point = targetPoint ? *targetPoint : GetTransform();
    if (holeType == HoleType::Trap) {
        ball.HitTrapHole(point);
    } else {
        if (flagAnim)
            flagAnim->Play("Flag_Wobble");
        ball.HitTargetHole(point);
    }
    // Also on the first contact: a moving hole that has taken the ball keeps still from then
    // on, whichever path took it.
    RemoveMovement();
}

void HoleTrigger::RemoveMovement() {
    if (!parentTransform)
        return;
    // Destruction is deferred, so the list stays as it is while we walk it.
    for (eng::Component* component : parentTransform->GetSceneObject().Components()) {
        if (eng::IsAlive(component) &&
            eng::ComponentRegistry::NameOf(*component) == kMovementBehaviorName)
            eng::Destroy(*component);
    }
}

}  // namespace vindle
