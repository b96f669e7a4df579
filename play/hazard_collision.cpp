/*
 * Splits a hazard's contacts in two: the ball's entry fails the attempt, while a collider entering
 * the trigger is searched for a hazard-aware component to notify.
 */
#include "play/hazard_collision.hpp"

#include "engine/scene/scene_object.hpp"
#include "feedback/haptic_manager.hpp"
#include "play/player_controller.hpp"

namespace vindle {

void HazardCollision::OnBallEnter(Ball& /*ball*/) {
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->Play(HapticIntensity::Heavy);
    // Checked separately from the haptics, so the attempt still fails where no haptic manager
    // exists.
    if (PlayerController* player = PlayerController::Instance())
        player->OnLevelFailed(deathSourceType);
}

void HazardCollision::OnTriggerEnter2D(eng::Collider2D& other) {
    if (auto* aware = other.GetSceneObject().GetComponentInParent<IHazardInteractable>())
        aware->OnHazardEnter(*this, deathSourceType);
}

}  // namespace vindle
