/*
 * Stores the side a tap chose and turns it into one board push per fixed step, as long as control
 * is on. Start joins the handlers: a tap sets the side and begins the push, a release clears it
 * and ends the push, and a loaded level runs ResetPlayer, which puts the ball and board away with
 * control off. Separately, Update turns the ball's height into the endless distance and
 * ShowDistance rewrites the text when the number changes. The background ring is a tween that runs
 * beside all this and switches itself off.
 */
#include "play/player_controller.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/core_game_controller.hpp"
#include "core/manager_contracts.hpp"
#include "core/yielders.hpp"
#include "engine/anim/tween.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/time.hpp"
#include "feedback/audio_manager.hpp"
#include "feedback/haptic_manager.hpp"
#include "feedback/particle_effect_manager.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/input_manager.hpp"
#include "play/platform.hpp"

namespace vindle {

namespace {

/// 30 x the length of (1, 1, 1).
constexpr float kRingScale = 51.96152f;
constexpr float kRingSeconds = 2.0f;
constexpr float kBonusDistance = 10.0f;

/// Whole units with at least two digits ("00", "07", "123").
std::string TwoDigits(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld", std::llround(value));
    return text;
}

/// One decimal with a point whatever the device's language ("1.5").
std::string OneDecimal(float value) {
    // Rounding to whole tenths first makes the carry come out right: 1.96 becomes 20 tenths and
    // shows "2.0". The sign is written apart because a whole part of 0 cannot carry it: -0.5 is -5
    // tenths, shown as "-0.5".
    const long long tenths = std::llround(static_cast<double>(value) * 10.0);
    const long long whole = std::llabs(tenths) / 10;
    const long long fraction = std::llabs(tenths) % 10;
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%lld", tenths < 0 ? "-" : "", whole, fraction);
    return text;
}

}  // namespace

void PlayerController::Start() {
    tapSide = TapSides::Null;
    if (InputManager* input = InputManager::Instance()) {
        input->OnTapDown.Add(this, &PlayerController::TapDownHandler);
        input->OnTapRelease.Add(this, &PlayerController::Untouch);
    }
    CoreGameController::OnPostLevelLoaded.Add(this, &PlayerController::PostLevelLoadedHandler);
}

// --- steering -----------------------------------------------------------------------------------

void PlayerController::SetCanControl(bool canControl) {
    // Stored before the event is raised, so a listener that asks CanControl gets the new value.
    canControl_ = canControl;
    CoreGameController::FireEvent(CoreGameController::OnPlayerControlChanged, canControl);
}

void PlayerController::EnablePlayerControl() {
    SetCanControl(true);
    if (Ball* ball = Ball::Instance())
        ball->EnableBallPhysics();
    if (Platform* platform = Platform::Instance(); platform && platform->platformBody)
        platform->platformBody->SetSimulated(true);
}

void PlayerController::TapDownHandler(TapSides tappedSide) {
    // Stored even while control is off: a finger already down when control comes on then starts
    // pushing at the next fixed step.
    tapSide = tappedSide;
    if (tappedSide == TapSides::Null || !canControl_)
        return;
    if (Platform* platform = Platform::Instance())
        platform->MoveBegin();
}

void PlayerController::Untouch() {
    tapSide = TapSides::Null;
    if (Platform* platform = Platform::Instance())
        platform->MoveEnd();
}

void PlayerController::FixedUpdate() {
    if (!canControl_ || tapSide == TapSides::Null)
        return;
    Platform* platform = Platform::Instance();
    if (!platform)
        return;
    // Covers a side that is held with no push running: the tap came before control did, or the
    // angle limit ended the push.
    if (!platform->isMoving)
        platform->MoveBegin();
    if (tapSide == TapSides::Right)
        platform->FixedMoveRight(force);
    else
        platform->FixedMoveLeft(force);
}

// --- distance -----------------------------------------------------------------------------------

void PlayerController::Update() {
    const ILevelFlow* level = Contract<ILevelFlow>::Get();
    if (!level || !level->LevelReady() || !calculateDistance)
        return;
    const Ball* ball = Ball::Instance();
    if (!ball || !ball->ballTransform)
        return;
    // With the start at 2, a ball at 12.6 and a multiplier of 1.5, this is 10.6 x 1.5 = 15.9,
    // shown as 16. Below the start it stays at 0. It follows the current height, so it drops again
    // when the ball descends.
    const float d = (ball->ballTransform->Position().y - ballStartPosition.y) * distanceMultiplier;
    // Halves go to the even neighbour (2.5 shows 2, 3.5 shows 4).
    distanceTravelled = std::max(0.0f, std::nearbyint(d));
    ShowDistance();
}

void PlayerController::ShowDistance() {
    const float shown = distanceTravelled + additionalDistance;
    // Skips building a string on frames where the number is unchanged. Both parts are whole
    // numbers, so the exact comparison is reliable.
    if (shown == shownDistance_ || !distanceText)
        return;
    shownDistance_ = shown;
    distanceText->text = TwoDigits(shown);
}

void PlayerController::UpdateAdditionalDistance() {
    // The text is not touched here; the new total appears the next time ShowDistance runs.
    additionalDistance += kBonusDistance;
    if (additionalDistanceAnim) {
        // Stopped first, so a coin taken while the pop-up is still playing starts it afresh.
        if (additionalDistanceAnim->IsPlaying())
            additionalDistanceAnim->Stop();
        additionalDistanceAnim->GetSceneObject().SetActive(true);
        additionalDistanceAnim->Play();
    }
}

void PlayerController::ResetDistanceText() {
    const bool endless = CoreGameController::CurrentMode() == GameMode::Endless;
    if (distanceText)
        distanceText->GetSceneObject().SetActive(endless);
    if (multiplierParent)
        multiplierParent->SetActive(endless);
    distanceTravelled = 0;
    // The bonus is cleared here and not in ResetPlayer, which zeroes the climbed distance alone.
    additionalDistance = 0;
    if (distanceText)
        distanceText->text = TwoDigits(0);
    // Must match the text just written. If it still held 25, a later total of 25 would count as
    // already shown and the display would stay at "00".
    shownDistance_ = 0;
    // Read once per call, so a change of the ball's multiplier counts from the next call on.
    distanceMultiplier = distanceMultiplierSource ? distanceMultiplierSource() : 1.0f;
    if (multiplierText)
        multiplierText->text = "<size=50>x</size>" + OneDecimal(distanceMultiplier);
}

// --- between levels -----------------------------------------------------------------------------

void PlayerController::PostLevelLoadedHandler(Level* /*level*/) {
    ResetPlayer();
}

void PlayerController::ResetPlayer() {
    // Stopped before anything is put away, so a reset or win sequence still under way cannot go on
    // moving the same pieces.
    StopAllRoutines();
    // A slow motion cut off here would leave the game slowed, muffled and deaf to the interface.
    if (slowTimeRunning_)
        EndSlowTime();
    distanceTravelled = 0;
    if (distanceText)
        distanceText->text = TwoDigits(0);
    shownDistance_ = 0;
    SetCanControl(false);
    Ball* ball = Ball::Instance();
    if (ball) {
        ball->DisableBallPhysics(true);
        ball->StopAllOverrides();
    }
    Platform* platform = Platform::Instance();
    if (platform) {
        platform->DisablePlatformPhysics();
        platform->EnableBlocker(false);
    }
    if (ball && ball->ballRenderer)
        ball->ballRenderer->SetEnabled(false);
    if (platform && platform->platformRenderer)
        platform->platformRenderer->SetEnabled(false);
    if (ball && ball->magnets)
        ball->magnets->SetActive(false);
    // The board's physics is already off and isMoving cleared, so the ball's velocity is left
    // alone; what this adds is dropping the held side, which would otherwise push again once
    // control returns.
    Untouch();
    if (slingshotTutorial)
        slingshotTutorial->SetActive(false);
}

void PlayerController::EnableBackgroundRing() {
    if (!backgroundRing)
        return;
    if (backgroundRingColourSource)
        backgroundRing->color = backgroundRingColourSource();
    eng::Transform& ring = backgroundRing->GetTransform();
    if (const Ball* ball = Ball::Instance(); ball && ball->ballTransform) {
        const eng::Vec3 p = ball->ballTransform->Position();
        ring.SetPosition({p.x, p.y, 0});
    }
    ring.SetLocalScale(eng::Vec3::Zero());
    eng::SceneObject& object = backgroundRing->GetSceneObject();
    object.SetActive(true);
    // The ring may be destroyed during the two seconds of growth, so the callback holds a
    // reference it can test instead of a plain pointer.
    eng::DOScale(ring, kRingScale, kRingSeconds)
        .OnComplete([ringObject = eng::Ref<eng::SceneObject>(&object)] {
            if (ringObject)
                ringObject->SetActive(false);
        });
}

void PlayerController::DisableBackgroundRing() {
    if (backgroundRing)
        backgroundRing->GetSceneObject().SetActive(false);
}

// The outcomes of an attempt (deaths, holes, the win, slow motion) are in
// player_controller_outcomes.cpp.

}  // namespace vindle
