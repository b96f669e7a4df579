/*
 * Takes a collectible from idle shining through homing and pickup to its flight to the counter,
 * and brings it back on a reset. OnBallOverlap starts the homing that Update carries on;
 * OnBallEnter ends it, books the coin and starts the flight, whose finish event leads to
 * MoveFinishedHandler, which switches the object off. The ticket got at pickup ties the stages
 * together: ResetLevelObject asks the counter about it to decide whether the coin comes back.
 */
#include "items/coin.hpp"

#include "core/core_game_controller.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "items/item_feedback.hpp"
#include "items/movement_behavior.hpp"
#include "play/ball.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace vindle {

using ParticleEffects::ParticleEffectType;

void Coin::Awake() {
    LevelObjectBase::Awake();
    if (!coinTransform)
        coinTransform = &GetTransform();
    if (!bezierMovement)
        bezierMovement = GetSceneObject().GetComponent<BezierMovement>();
    if (BezierMovement* flight = bezierMovement.Get())
        landed_ = flight->OnMoveFinished.Join(this, &Coin::MoveFinishedHandler);
    // Joined for the coin's life and heard only while it is enabled: a pooled coin is switched
    // on and off at every reset, and joining each time would allocate.
    ballDestroyed_ = CoreGameController::OnBallDestroyed.Join(this, &Coin::StopWhileEnabled);
    levelQuit_ = CoreGameController::OnLevelQuit.Join(this, &Coin::StopWhileEnabled);
}

void Coin::OnEnable() {
    PlaceBody();
}

void Coin::StopWhileEnabled() {
    // A component can be enabled on an object that is itself switched off, so both are asked.
    if (IsEnabled() && GetSceneObject().ActiveInHierarchy())
        StopMovement();
}

void Coin::OnDestroy() {
    LevelObjectBase::OnDestroy();
    ballDestroyed_.Reset();
    levelQuit_.Reset();
    landed_.Reset();
}

void Coin::PlaceBody() {
    eng::Transform* body = coinTransform.Get();
    if (!body)
        return;
    // x and y stay as they are, so the coin must be in its place before this is called; depth,
    // turn and scale go back to the fixed values.
    const eng::Vec3 p = body->Position();
    body->SetPosition({p.x, p.y, kBodyZ});
    body->SetRotation(eng::Quat::Identity());
    body->SetLocalScale(kBodyScale);
}

void Coin::ParseParameters() {
    LevelObjectBase::ParseParameters();
    ReadSerializedParameters();
    // A new level's coin: nothing of an earlier use of this instance is counted.
    ticket_ = {};
}

void Coin::ResetLevelObject() {
    // The ticket has to be asked about before it is cleared below. With no counter the coin comes
    // back.
    const CoinHUD* counter = CoinHUD::Instance();
    if (counter && counter->IsBanked(ticket_)) {
        // Banked at the checkpoint: it stays collected, wherever its flight stopped.
        StopMovement();
        GetSceneObject().SetActive(false);
        return;
    }
    ticket_ = {};
    LevelObjectBase::ResetLevelObject();
    GetSceneObject().SetActive(true);
    if (coinCollider)
        coinCollider->SetEnabled(true);
    if (coinRenderer)
        coinRenderer->SetEnabled(true);
    isAnimating = true;
    isMovingTowardsBall = false;
    animationTimer = 0;
    canOverlap_ = true;
    // Stopped before PlaceBody, since the flight is given this same transform to move.
    if (BezierMovement* flight = bezierMovement.Get())
        flight->StopMovement();
    PlaceBody();
}

void Coin::Update() {
    const float dt = eng::Time::DeltaTime();
    if (isAnimating) {
        animationTimer += dt;
        // The limit is drawn again at each frame, so short waits are likelier than long ones: at 2
        // s the chance is (2 - 1.5) / (4 - 1.5) = 0.2 in that frame alone.
        if (animationTimer >= eng::Random::Range(kShineMin, kShineMax)) {
            if (coinAnim)
                coinAnim->Play();
            animationTimer = 0;
        }
    }
    if (isMovingTowardsBall) {
        const Ball* ball = targetBall.Get();
        eng::Transform* body = coinTransform.Get();
        // The step is a share of the remaining gap, about a sixth at 60 frames a second. From a
        // frame of 0.1 s upwards the share is held at 1, so the coin reaches the ball but does not
        // pass it.
        if (ball && ball->ballTransform && body)
            body->SetPosition(eng::Lerp(body->Position(), ball->ballTransform->Position(),
                                        eng::Clamp01(dt * 10)));
    }
}

void Coin::OnBallOverlap(Ball& ball) {
    // Further overlaps while the coin is homing just renew the target.
    if (!isMovingTowardsBall) {
        if (auto* movement = GetSceneObject().GetComponent<MovementBehavior>())
            movement->StopMovement();
    }
    targetBall = &ball;
    isMovingTowardsBall = true;
    isAnimating = false;
}

void Coin::OnBallEnter(Ball& ball) {
    targetBall = &ball;
    canOverlap_ = false;
    const Platform* platform = Platform::Instance();
    if (slowTime && platform && !platform->isActive) {
        if (PlayerController* player = PlayerController::Instance())
            player->StartRoutine(player->SlowTimeSequence(), "SlowTimeSequence");
    }
    isAnimating = false;
    isMovingTowardsBall = false;
    eng::Transform& body = coinTransform ? *coinTransform : GetTransform();
    ball.OnCollectedItem(body);
    ItemFeedback::PlayOnce(&AudioManager::coinCollect);
    ItemFeedback::Haptic(HapticIntensity::Heavy);
    const eng::Vec3 counter = BezierMovement::CounterPosition();
    // The flight ends at the counter's x and y but keeps the body's own depth.
    const float z = body.Position().z;
    if (coinCollider)
        coinCollider->SetEnabled(false);
    // Booked at the pickup, not on landing: a flight cut short by StopMovement has still been
    // counted, and the landing just refreshes the counter's text.
    if (CoinHUD* hud = CoinHUD::Instance())
        ticket_ = hud->AddCoins(Amount());
    else
        ticket_ = {0, 1};
    if (BezierMovement* flight = bezierMovement.Get())
        flight->Activate(body, {counter.x, counter.y, z}, true);
}

void Coin::MoveFinishedHandler() {
    ItemFeedback::Haptic(HapticIntensity::Medium);
    ItemFeedback::PlayOnce(&AudioManager::coinStash);
    if (CoinHUD* hud = CoinHUD::Instance())
        hud->UpdateText();
    ItemFeedback::ShowEffect(ParticleEffectType::CoinCircleWipe, BezierMovement::CounterPosition());
    if (CoreGameController::CurrentMode() == GameMode::Endless)
        if (PlayerController* player = PlayerController::Instance())
            player->UpdateAdditionalDistance();
    GetSceneObject().SetActive(false);
}

void Coin::StopMovement() {
    isMovingTowardsBall = false;
    if (BezierMovement* flight = bezierMovement.Get())
        flight->StopMovement();
}

}  // namespace vindle
