/*
 * Turns a touch into a failed level and switches the thorn off without destroying it, so a reset
 * only has to enable the same two components again. Either reference may be unset.
 */
#include "items/thorn.hpp"

#include "items/item_feedback.hpp"
#include "play/player_controller.hpp"

namespace vindle {

void Thorn::OnBallEnter(Ball& /*ball*/) {
    ItemFeedback::Haptic(HapticIntensity::Heavy);
    if (PlayerController* player = PlayerController::Instance())
        player->OnLevelFailed(BallDeathSource::Obstacle);
    if (thornCollider)
        thornCollider->SetEnabled(false);
    if (thornRenderer)
        thornRenderer->SetEnabled(false);
}

void Thorn::ResetLevelObject() {
    LevelObjectBase::ResetLevelObject();
    if (thornCollider)
        thornCollider->SetEnabled(true);
    if (thornRenderer)
        thornRenderer->SetEnabled(true);
}

}  // namespace vindle
