// How an attempt ends: a death (by cause), a hole, and the sequences that follow. In the arcade
// mode a death resets the level and puts the pieces back at the start or the last checkpoint; a
// win celebrates and hands over to the results; in the endless run any death ends the run.

#include <utility>

#include "core/core_game_controller.hpp"
#include "core/manager_contracts.hpp"
#include "core/yielders.hpp"
#include "engine/anim/tween.hpp"
#include "engine/core/random.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/time.hpp"
#include "feedback/audio_manager.hpp"
#include "feedback/haptic_manager.hpp"
#include "feedback/particle_effect_manager.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/control_hand_over.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

// Lies between the ball, at -1 on a checkpoint, and the camera, which starts at -15 by default.
constexpr float kEffectDepth = -6.0f;

// Shakes by cause: intensity and seconds.
constexpr float kSoftShake = 0.3f;
constexpr float kSoftShakeSeconds = 0.5f;
constexpr float kHardShake = 0.75f;
constexpr float kObstacleShakeSeconds = 0.75f;
constexpr float kLaserShakeSeconds = 0.7f;

constexpr float kAfterDeathAnimation = 0.2f;
// The whole wait when no ball clip is playing; otherwise the clip's own length plus the shorter
// pause above is used.
constexpr float kBeforeReset = 0.5f;
constexpr float kReturnSeconds = 0.35f;
/// The ball stands this far above a checkpoint, and the camera this far above the ball's offset.
constexpr float kCheckPointLift = 0.7f;

constexpr float kAfterWin = 0.1f;
constexpr float kAfterRings = 0.15f;
constexpr float kZoomInSeconds = 0.75f;
/// The rings sit a little below the hole's centre and in front of the level.
constexpr float kRingsDrop = 0.04f;
constexpr float kRingsDepth = -0.4f;
constexpr float kRingStartScale = 0.4f;
/// 6 x the length of (1, 1, 1).
constexpr float kRingEndScale = 10.3923f;
constexpr float kRingSeconds = 4;
constexpr float kRingInterval = 0.11f;
constexpr float kEndlessWipeDelay = 0.5f;

constexpr float kSlowTimeScale = 0.11f;
constexpr float kSlowPitch = 0.35f;
constexpr float kSlowCameraSize = 11.5f;
constexpr float kSlowFadeRate = 0.03f;
// Counted in real time: at a time scale of 0.11 a scaled wait of 0.65 s would last about 5.9 s.
const eng::WaitForSecondsRealtime kSlowHold{0.65f};

AudioManager* Audio() {
    return AudioManager::Instance();
}

void PlaySound(eng::AudioClipRef AudioManager::*clip, float volume = 1) {
    // A missing clip was reported when the sounds were loaded.
    AudioManager* audio = Audio();
    if (audio && audio->gameSource && audio->*clip)
        audio->gameSource->PlayOneShot(audio->*clip, volume);
}

void ShowEffect(ParticleEffects::ParticleEffectType type, eng::Vec3 position) {
    if (auto* effects = ParticleEffects::ParticleEffectManager::Instance())
        effects->ShowParticleEffectAt(type, position);
}

void Shake(float intensity, float duration) {
    if (CameraController* camera = CameraController::Instance())
        camera->ShakeCamera(intensity, duration);
}

bool InEndless() {
    return CoreGameController::CurrentMode() == GameMode::Endless;
}

// Null when there is no level flow, and LeavePlay passes that null on to the listeners of
// OnLevelComplete.
Level* CurrentLevel() {
    const ILevelFlow* levels = Contract<ILevelFlow>::Get();
    return levels ? levels->CurrentLevel() : nullptr;
}

void CountDeath() {
    if (ILevelFlow* levels = Contract<ILevelFlow>::Get())
        levels->CountDeath();
}

void SetLevelReady(bool ready) {
    if (ILevelFlow* levels = Contract<ILevelFlow>::Get())
        levels->SetLevelReady(ready);
}

/// The win and the end of a run both start by putting play away.
void LeavePlay() {
    // Raised for a finished endless run as well as for a win, so a listener cannot take it to mean
    // success. The level still exists at this point; ClearPlayForResults removes it later.
    CoreGameController::FireEvent(CoreGameController::OnLevelComplete, CurrentLevel());
    if (Platform* platform = Platform::Instance())
        platform->AnimatePlatformOut();
    if (IGameMenus* menus = Contract<IGameMenus>::Get()) {
        menus->HideMenu(MenuState::Game);
        menus->DisableMenuInteraction(MenuState::Game);
    }
}

/// The wipe or fade has covered the screen: the level goes and the results take over.
void ClearPlayForResults(bool showResults) {
    if (IGameMenus* menus = Contract<IGameMenus>::Get())
        menus->DisableMenu(MenuState::Game);
    if (ILevelFlow* levels = Contract<ILevelFlow>::Get())
        levels->ClearLevel(false);
    // The win passes false because it still has rings and the ball to put away before the results,
    // and may have to stop short of them. The endless run has nothing left to do and passes true.
    if (!showResults)
        return;
    if (IResults* results = Contract<IResults>::Get())
        results->OnLevelComplete();
}

// False when the ball or its animation is missing, so a loop waiting on this ends if the ball is
// destroyed midway.
bool BallAnimationPlaying() {
    const Ball* ball = Ball::Instance();
    return ball && ball->ballAnim && ball->ballAnim->IsPlaying();
}

}  // namespace

// --- deaths and holes ---------------------------------------------------------------------------

void PlayerController::PlayDeathAnimation() {
    Ball* ball = Ball::Instance();
    if (!ball)
        return;
    ball->DisableBallPhysics(true);
    // Turned upright after physics is off, so the hit clip starts from a fixed rotation and not
    // from wherever the roll left the ball.
    if (ball->ballTransform)
        ball->ballTransform->SetRotation(eng::Quat::Identity());
    // ResetSequence tests whether a ball clip is playing to choose its wait, so this has to start
    // before that sequence does.
    if (ball->ballAnim)
        ball->ballAnim->Play("BallHit");
}

void PlayerController::OnLevelFailed(BallDeathSource deathSource) {
    lastDeathSource_ = deathSource;
    CoreGameController::FireEvent(CoreGameController::OnBallDestroyed);
    if (CameraController* camera = CameraController::Instance())
        camera->GetManualControl();
    Ball* ball = Ball::Instance();
    const eng::Vec3 p =
        ball && ball->ballTransform ? ball->ballTransform->Position() : eng::Vec3::Zero();
    // Takes the place of the hit clip for deaths where the ball simply vanishes. Without a ball
    // the effect still plays, at the origin.
    auto wipeBall = [ball, p] {
        if (ball && ball->ballRenderer)
            ball->ballRenderer->SetEnabled(false);
        ShowEffect(ParticleEffects::ParticleEffectType::CircleWipe, {p.x, p.y, kEffectDepth});
    };
    switch (deathSource) {
        case BallDeathSource::Fall:
        case BallDeathSource::PlatformOutOfBounds:
            Shake(kSoftShake, kSoftShakeSeconds);
            wipeBall();
            PlaySound(&AudioManager::fail, 0.75f);
            break;
        case BallDeathSource::Obstacle:
            PlayDeathAnimation();
            PlaySound(&AudioManager::rocketHit);
            Shake(kHardShake, kObstacleShakeSeconds);
            break;
        case BallDeathSource::Laser:
            // With the Explosion option a laser ends the ball much as an obstacle does, by hit
            // clip and hard shake, for 0.7 s instead of 0.75. Without it, or without a ball, the
            // softer wipe is used. The laser's sound plays in both cases.
            if (ball && ball->CheckCurrentOverrideDeathOptions(BallDeathOptions::Explosion)) {
                PlayDeathAnimation();
                Shake(kHardShake, kLaserShakeSeconds);
            } else {
                wipeBall();
                Shake(kSoftShake, kSoftShakeSeconds);
            }
            PlaySound(&AudioManager::laserHit);
            break;
        // Trap holes arrive through OnHoleEntered, so this cause has no shake, effect or sound of
        // its own here.
        case BallDeathSource::Hole:
            break;
    }
    if (ball) {
        if (ball->magnets)
            ball->magnets->SetActive(false);
        // Switched back on by ResetSequence once the ball has popped in again.
        ball->SetIsInteractable(false);
    }
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->Play(HapticIntensity::Heavy);
    if (CameraController* camera = CameraController::Instance())
        camera->PulseCamera();
    // Both steps are needed: the flag keeps a new tap from starting a push, and Untouch ends the
    // one under way. The cleared flag also stops the board's height test from reporting the same
    // death again.
    SetCanControl(false);
    Untouch();
    // Keeps the distance as it was at the moment of death, whatever happens to the ball
    // afterwards.
    calculateDistance = false;

    // Started last, so either sequence begins with control off and no push running. A death is
    // counted in the arcade branch alone.
    if (InEndless()) {
        StartRoutine(EndlessModeFailSequence(), "EndlessModeFailSequence");
    } else {
        CountDeath();
        StartRoutine(ResetSequence(deathSource), "ResetSequence");
    }
}

void PlayerController::OnHoleEntered(bool success) {
    SetCanControl(false);
    Untouch();
    // The distance is the current height, so it would follow the ball down into a trap hole.
    calculateDistance = false;
    if (Platform* platform = Platform::Instance())
        platform->DisablePlatformPhysics();
    if (Ball* ball = Ball::Instance())
        ball->DisableBallPhysics(true);
    if (success) {
        StartRoutine(SuccessSequence(), "SuccessSequence");
        return;
    }
    // A trap hole does not pass through OnLevelFailed, so it has no shake, camera pulse or heavy
    // haptic, but it raises the same event and leads to the same two sequences.
    lastDeathSource_ = BallDeathSource::Hole;
    CoreGameController::FireEvent(CoreGameController::OnBallDestroyed);
    if (InEndless()) {
        StartRoutine(EndlessModeFailSequence(), "EndlessModeFailSequence");
    } else {
        CountDeath();
        StartRoutine(ResetSequence(BallDeathSource::Hole), "ResetSequence");
    }
}

// --- the arcade reset ---------------------------------------------------------------------------

eng::Routine PlayerController::ResetSequence(BallDeathSource /*deathSource*/) {
    IGameMenus::SetGameMenuInteraction(false);
    // While the level is not ready the board ignores its trigger contacts, so pieces it sweeps
    // through on the way back do not react to it.
    SetLevelReady(false);

    // A ball playing its hit clip stays visible until the clip ends and is hidden then. A wiped
    // ball is hidden already, so a fixed pause is enough.
    if (BallAnimationPlaying()) {
        while (BallAnimationPlaying())
            co_await eng::NextFrame{};
        if (Ball* ball = Ball::Instance(); ball && ball->ballRenderer)
            ball->ballRenderer->SetEnabled(false);
        co_await Yielders::Get(kAfterDeathAnimation);
    } else {
        co_await Yielders::Get(kBeforeReset);
    }

    // The level's objects, the coin count and the board go back (their own listeners).
    CoreGameController::FireEvent(CoreGameController::OnLevelFailed);

    const ICheckPoints* checkPoints = Contract<ICheckPoints>::Get();
    // Null means the attempt restarts from the beginning; the same pointer decides below where the
    // board, the camera and the ball go.
    const eng::Transform* checkPoint = checkPoints && checkPoints->CheckPointExists()
                                           ? checkPoints->GetCurrentCheckPoint()
                                           : nullptr;
    CameraController* camera = CameraController::Instance();
    Platform* platform = Platform::Instance();
    Ball* ball = Ball::Instance();
    if (camera)
        camera->GetManualControl();
    if (platform && platform->platformTransform)
        platform->platformTransform->SetLocalScale(platform->originalScale);
    eng::Vec3 boardTarget = platformStartPosition;
    eng::Vec3 cameraTarget = camStartPosition;
    if (ball) {
        if (ball->magnets)
            ball->magnets->SetActive(false);
        ball->DisableBallPhysics(true);
        ball->StopAllOverrides();
    }
    // Kinematic and frozen before the tweens start, since they set the transform directly and a
    // dynamic body would work against them.
    if (platform)
        platform->DisablePlatformPhysics();
    if (checkPoint) {
        const eng::Vec3 c = checkPoint->Position();
        boardTarget = {c.x, c.y, platformStartPosition.z};
        const auto data = CoreGameController::GetGameData();
        const eng::Vec3 now = camera && camera->cameraTransform
                                  ? camera->cameraTransform->Position()
                                  : camStartPosition;
        // With a checkpoint at height 20 and a camera offset of 3, the camera goes to 20 + 3 + 0.7
        // = 23.7, the board to 20 and the ball to 20.7. The camera keeps its present x and z, and
        // the board keeps the depth of its start position.
        cameraTarget = {now.x, c.y + (data ? data->ballCameraOffSet : 0.0f) + kCheckPointLift,
                        now.z};
    }

    if (camera)
        camera->CorrectPositionForCamera(cameraTarget);
    eng::Tween boardMove, boardTurn, cameraMove;
    if (platform && platform->platformTransform) {
        boardMove = eng::DOMove(*platform->platformTransform, boardTarget, kReturnSeconds);
        boardTurn = eng::DORotate(*platform->platformTransform, eng::Vec3::Zero(), kReturnSeconds);
    }
    if (camera && camera->cameraTransform)
        cameraMove = eng::DOMove(*camera->cameraTransform, cameraTarget, kReturnSeconds);
    // The three tweens run side by side, so waiting for them in turn takes 0.35 s in total, not
    // three times that.
    co_await boardMove.WaitForCompletion();
    co_await boardTurn.WaitForCompletion();
    co_await cameraMove.WaitForCompletion();

    // Looked up again because frames have passed since the last lookup and the ball may have been
    // destroyed meanwhile; the old pointer could dangle.
    if ((ball = Ball::Instance())) {
        // Kept from interacting while it pops in at its new place; switched on again after the
        // clip has ended.
        ball->SetIsInteractable(false);
        if (ball->ballTransform)
            ball->ballTransform->SetPosition(
                checkPoint ? eng::Vec3{boardTarget.x, boardTarget.y + kCheckPointLift, -1}
                           : ballStartPosition);
        ball->EnableBall();
    }
    // The pop-in.
    while (BallAnimationPlaying())
        co_await eng::NextFrame{};

    if ((ball = Ball::Instance()))
        ball->SetIsInteractable(true);
    SetCanControl(false);

    co_await HandOverControl(HandOverAfter::Reset);
}

// --- the win ------------------------------------------------------------------------------------

eng::Routine PlayerController::SuccessSequence() {
    // Starts before the play pieces are put away, so the sound falls together with the win and not
    // with the fade.
    PlaySound(&AudioManager::holeCelebration, 0.8f);
    LeavePlay();
    co_await Yielders::Get(kAfterWin);

    // The hole is the parent of the point the ball sinks to.
    eng::Vec3 hole = eng::Vec3::Zero();
    // Falls back in steps: the point's parent, the point itself when it has no parent, the ball's
    // position when there is no point, and the origin when there is no ball.
    if (const Ball* ball = Ball::Instance()) {
        if (const eng::Transform* point = ball->targetHolePoint.Get())
            hole = point->Parent() ? point->Parent()->Position() : point->Position();
        else if (ball->ballTransform)
            hole = ball->ballTransform->Position();
    }
    // Not awaited: the rings keep appearing one by one while this sequence goes on to the zoom.
    StartRoutine(LevelCompleteRingsSequence({hole.x, hole.y - kRingsDrop, kRingsDepth}),
                 "LevelCompleteRingsSequence");
    co_await Yielders::Get(kAfterRings);

    if (CameraController* camera = CameraController::Instance())
        co_await camera->ZoomInHoleSequence(hole, kZoomInSeconds);
    if (IGameMenus* menus = Contract<IGameMenus>::Get())
        co_await menus->TransitionIn();

    const ILevelFlow* levels = Contract<ILevelFlow>::Get();
    // Read before the level is cleared, so the answer does not depend on what clearing changes.
    const bool inEditor = levels && levels->InEditor();
    ClearPlayForResults(false);
    // Put away after the transition in, because their growth takes four seconds and may still be
    // running behind it.
    for (const eng::Ref<eng::SpriteRenderer>& ring : levelCompleteRings) {
        if (ring)
            ring->GetSceneObject().SetActive(false);
    }
    // A win played in the editor ends here, with no results and the ball's renderer left as it
    // was.
    if (inEditor)
        co_return;
    if (Ball* ball = Ball::Instance(); ball && ball->ballRenderer)
        ball->ballRenderer->SetEnabled(false);
    if (IResults* results = Contract<IResults>::Get())
        results->OnLevelComplete();
}

eng::Routine PlayerController::LevelCompleteRingsSequence(eng::Vec3 ringPosition) {
    // Every colour leaves its place (Sattolo's shuffle).
    for (std::size_t i = ringColours.size(); i-- > 1;) {
        // The upper bound is exclusive, so j is below i and a colour cannot be swapped with
        // itself. With four colours i runs 3, 2, 1 and j is drawn from 0 to 2, 0 to 1, and 0. An
        // empty or single-colour list skips the loop.
        const auto j = static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(i)));
        std::swap(ringColours[i], ringColours[j]);
    }
    if (ringsSpriteMask) {
        ringsSpriteMask->SetPosition(ringPosition);
        ringsSpriteMask->GetSceneObject().SetActive(true);
    }
    for (std::size_t i = 0; i < levelCompleteRings.size(); ++i) {
        eng::SpriteRenderer* ring = levelCompleteRings[i].Get();
        if (!ring)
            continue;
        // A ring beyond the end of the colour list keeps the colour it had.
        if (i < ringColours.size())
            ring->color = ringColours[i];
        eng::Transform& t = ring->GetTransform();
        t.SetPosition(ringPosition);
        // Set back to the small size because an earlier win left the ring grown.
        t.SetLocalScale({kRingStartScale, kRingStartScale, kRingStartScale});
        ring->GetSceneObject().SetActive(true);
        // Not awaited, so several rings grow at once. The pause that follows spaces their starts:
        // with five rings the last begins 0.44 s after the first. A missing ring is skipped
        // without a pause.
        eng::DOScale(t, kRingEndScale, kRingSeconds);
        co_await Yielders::Get(kRingInterval);
    }
}

// --- the end of an endless run ------------------------------------------------------------------

eng::Routine PlayerController::EndlessModeFailSequence() {
    LeavePlay();
    co_await Yielders::Get(kEndlessWipeDelay);

    if (CameraController* camera = CameraController::Instance())
        camera->GetManualControl();
    // Without menus there is no wipe, and the results follow straight after the delay.
    if (IGameMenus* menus = Contract<IGameMenus>::Get()) {
        menus->SetTransitionButton(endlessTransition.Get());
        co_await menus->CircleWipeIn();
    }
    ClearPlayForResults(true);
}

// --- slow motion --------------------------------------------------------------------------------

eng::Routine PlayerController::SlowTimeSequence() {
    // Several coins in one flight each ask for it; stopping the one running would skip its
    // restore, so later asks are dropped.
    if (slowTimeRunning_)
        co_return;
    // Set before the first wait, so a second start during that short pause is refused, and
    // ResetPlayer knows there is something to restore if it stops the routine there.
    slowTimeRunning_ = true;
    if (interfaceInputSwitch)
        interfaceInputSwitch(false);
    co_await Yielders::Get(0.05f);

    AudioManager* audio = Audio();
    if (audio && audio->gameSource)
        audio->gameSource->pitch = kSlowPitch;
    PlaySound(&AudioManager::slowMoIn);
    eng::Time::SetTimeScale(kSlowTimeScale);

    auto mainCamera = [] {
        CameraController* camera = CameraController::Instance();
        return camera && camera->mainCam ? camera->mainCam.Get() : nullptr;
    };
    const eng::Camera* cam = mainCamera();
    // Without a camera the start size equals the target, so the size test in the loop is false and
    // the music alone keeps the fade running.
    const float startSize = cam ? cam->OrthographicSize() : kSlowCameraSize;
    // From the music's own volume, so it does not jump up before fading.
    const float startVolume = audio && audio->musicSource ? audio->musicSource->volume : 0.0f;
    float timer = 0;
    for (;;) {
        // The camera or the sound may have gone since the last frame.
        eng::Camera* camera = mainCamera();
        audio = Audio();
        eng::AudioSource* music = audio && audio->musicSource ? audio->musicSource.Get() : nullptr;
        const float size = camera ? camera->OrthographicSize() : kSlowCameraSize;
        const float volume = music ? music->volume : 0.0f;
        // Goes on while the view is still wider than the target or the music is audible. The timer
        // is the backstop: it ends the loop even if other code keeps changing the size or the
        // volume.
        if (!(size > kSlowCameraSize || volume > 0) || timer >= 1)
            break;
        // Frame time is scaled by the slow motion, so at 60 frames a second a frame adds about
        // 0.0167 x 0.11 / 0.03 = 0.061. The fade therefore takes about 17 frames, or 0.27 s of
        // real time.
        timer += eng::Time::DeltaTime() / kSlowFadeRate;
        // Clamped, so a long last frame lands exactly on the target size and on silence instead of
        // overshooting.
        const float t = eng::Clamp01(timer);
        if (camera)
            camera->SetOrthographicSize(eng::Lerp(startSize, kSlowCameraSize, t));
        if (music)
            music->volume = eng::Lerp(startVolume, 0.0f, t);
        co_await eng::NextFrame{};
    }
    co_await kSlowHold;

    // Restored before the closing sound, which then starts with the source's pitch back at 1.
    EndSlowTime();
    PlaySound(&AudioManager::slowMoOut);
    // Started on the camera and not here, so ResetPlayer stopping this object's routines does not
    // cut the camera's return short.
    if (CameraController* c = CameraController::Instance())
        c->StartRoutine(c->ResetCameraSizeSequence());
}

void PlayerController::EndSlowTime() {
    // Shared by the normal end and by ResetPlayer cutting the sequence off, so it relies on
    // nothing the routine held. It sets fixed values (scale 1, pitch 1, volume 0.45) rather than
    // those found when slow motion began.
    slowTimeRunning_ = false;
    eng::Time::SetTimeScale(1);
    if (AudioManager* audio = Audio()) {
        if (audio->gameSource)
            audio->gameSource->pitch = 1;
        if (audio->musicSource)
            audio->musicSource->volume = kMusicVolume;
    }
    if (interfaceInputSwitch)
        interfaceInputSwitch(true);
}

}  // namespace vindle
