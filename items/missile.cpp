/*
 * Runs a missile from trigger to exit. The ball entering the zone starts a coroutine that shows
 * the warning, waits out the timer, then places and releases the flying object, which from there
 * moves itself each frame. A ball hit, or dropping far enough below the camera, raises
 * OnOutOfBounds, whose handler returns the flying object to its hidden, waiting state. The
 * ball-destroyed and level-quit events cancel the sequence where it stands. The zone stays off
 * from its first touch until ResetLevelObject, so returning the flying object does not rearm it.
 */
#include "items/missile.hpp"

#include <cmath>

#include "core/core_game_controller.hpp"
#include "engine/core/random.hpp"
#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/time.hpp"
#include "items/item_feedback.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

constexpr float kLaneZ = -2;

// Prefers the camera controller's own camera. The result can still be null, so callers keep a
// fallback.
eng::Camera* MainCamera() {
    if (CameraController* camera = CameraController::Instance())
        if (eng::Camera* main = camera->mainCam.Get())
            return main;
    return eng::Camera::Main();
}

void SetLifetime(const eng::Ref<eng::ParticleSystem>& ref, eng::MinMaxFloat lifetime) {
    if (eng::ParticleSystem* ps = ref.Get())
        ps->main.startLifetime = lifetime;
}

}  // namespace

// --- MissileObject ------------------------------------------------------------------------------

void MissileObject::Initialize(eng::Vec3 direction, float speed, float acceleration) {
    // A direction shorter than about 0.00001 becomes zero rather than being normalized.
    MovementDirection = direction.SqrMagnitude() > 1e-10f ? direction.Normalized() : eng::Vec3{};
    MissileSpeed = speed;
    MissileAcceleration = acceleration;
    const bool up = (MovementDirection - eng::Vec3::Up()).SqrMagnitude() < 1e-10f;
    // Turned about z only: nose up, or nose down.
    GetTransform().SetRotation(eng::Quat::Euler(0, 0, up ? 0.0f : 180.0f));
    if (eng::Transform* exhaust = missileParticles.Get()) {
        const eng::Vec3 p = exhaust->LocalPosition();
        exhaust->SetLocalPosition({p.x, p.y, up ? -0.5f : 0.5f});
    }
    // Every look goes off before one is drawn at random, so the look of an earlier run never stays
    // on beside the new one. An empty list is skipped, as there is no index to draw.
    for (const auto& look : missileMesh)
        if (eng::SceneObject* o = look.Get())
            o->SetActive(false);
    if (!missileMesh.empty())
        if (eng::SceneObject* o = missileMesh[static_cast<std::size_t>(eng::Random::Range(
                                                  0, static_cast<int>(missileMesh.size())))]
                                      .Get())
            o->SetActive(true);
}

// Does nothing until the coroutine sets StartMoving. With the camera at y 50, the exit is raised
// once the missile is below y 30; Missile's handler then clears StartMoving, which ends the
// raising.
void MissileObject::Update() {
    if (!StartMoving)
        return;
    const float dt = eng::Time::DeltaTime();
    eng::Transform& t = GetTransform();
    t.SetPosition(t.Position() +
                  MovementDirection * (MissileSpeed * dt + 0.5f * MissileAcceleration * dt * dt));
    const CameraController* camera = CameraController::Instance();
    if (camera && camera->cameraTransform &&
        t.Position().y < camera->cameraTransform->Position().y - kExitBelowCamera)
        OnOutOfBounds.Raise();
}

// The explosion has to be placed before OnOutOfBounds is raised, because Missile's handler moves
// this object back to its starting edge and deactivates it.
void MissileObject::OnBallEnter(Ball& ball) {
    ItemFeedback::ShowEffect(ParticleEffects::ParticleEffectType::Explosion,
                             GetTransform().Position());
    ItemFeedback::PlayOnce(&AudioManager::rocketHit);
    OnOutOfBounds.Raise();
    CoreGameController::FireEvent(CoreGameController::OnBallHitObstacle, ball);
    if (PlayerController* player = PlayerController::Instance())
        player->OnLevelFailed(BallDeathSource::Obstacle);
}

// --- MissileWarning -----------------------------------------------------------------------------

void MissileWarning::Initialize(Missile& owner) {
    Owner = &owner;
    eng::RectTransform* frame = warningTransform.Get();
    if (!frame)
        return;
    frame->SetAnchoredPosition({0, 0});
    const bool top = owner.missileDirection == MissileDirection::TopToBottom;
    // Both anchors sit on the same point at the middle of the top or bottom edge, so the offsets
    // set below are measured from that edge.
    const eng::Vec2 anchor{0.5f, top ? 1.0f : 0.0f};
    frame->SetAnchors(anchor, anchor);
    float x = 0;
    if (const eng::Camera* camera = MainCamera()) {
        // The lane's world x goes to screen pixels and then into the parent's local space, so the
        // icon lines up with the lane. Without a camera or parent, x stays 0, the middle.
        const eng::Vec3 screen = camera->WorldToScreenPoint({owner.xPosition, 0, 0});
        eng::Vec2 local;
        if (const eng::RectTransform* parent = frame->ParentRect())
            if (eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(*parent, screen.xy(),
                                                                              nullptr, local))
                x = local.x;
    }
    const float height = frame->Rect().height;
    // A frame 100 high is put at -300 from the top edge; from the bottom edge the offset is a
    // fixed 150.
    frame->SetAnchoredPosition(top ? eng::Vec2{x, -200 - height} : eng::Vec2{x, 150});
    EnableWarningIcon();
}

void MissileWarning::EnableWarningIcon() {
    // A shrink still running from an earlier warning would go on scaling the icon and hide the
    // canvas when it completes.
    hide_.Kill();
    if (eng::Image* icon = warningIconImage.Get())
        icon->color = defaultColour;
    if (eng::RectTransform* icon = warningIconTransform.Get())
        icon->GetTransform().SetLocalScale({1, 1, 1});
    pulse_ = 0;
    pulsing_ = true;
}

void MissileWarning::DisableWarningIcon() {
    if (eng::Image* icon = warningIconImage.Get())
        icon->color = eng::Color::White();
    // Pulsing must stop first, since Update would overwrite the scale that the shrink animates.
    pulsing_ = false;
    eng::RectTransform* icon = warningIconTransform.Get();
    if (!icon) {
        if (eng::SceneObject* canvas = warningCanvas.Get())
            canvas->SetActive(false);
        return;
    }
    hide_.Kill();
    // The callback holds its own reference to the canvas and checks it, so it does not depend on
    // this component.
    hide_ =
        eng::DOScale(icon->GetTransform(), 0.0f, kHideSeconds).OnComplete([canvas = warningCanvas] {
            if (eng::SceneObject* c = canvas.Get())
                c->SetActive(false);
        });
}

void MissileWarning::Update() {
    if (!pulsing_)
        return;
    pulse_ += eng::Time::DeltaTime();
    if (eng::RectTransform* icon = warningIconTransform.Get()) {
        // The scale swings between 0.88 and 1.12, 2.5 times a second, or once every 0.4 s.
        const float s = 1 + 0.12f * std::sin(pulse_ * 2 * eng::kPi * 2.5f);
        icon->GetTransform().SetLocalScale({s, s, 1});
    }
}

// --- Missile ------------------------------------------------------------------------------------

void Missile::OnEnable() {
    ballDestroyed_ = CoreGameController::OnBallDestroyed.Join(this, &Missile::CancelMissile);
    levelQuit_ = CoreGameController::OnLevelQuit.Join(this, &Missile::CancelMissile);
}

void Missile::OnDisable() {
    ballDestroyed_.Reset();
    levelQuit_.Reset();
}

void Missile::OnDestroy() {
    LevelObjectBase::OnDestroy();
    ballDestroyed_.Reset();
    levelQuit_.Reset();
}

void Missile::InitializeFromGameData(const GlobalGameData& gameData) {
    missileSpeed = gameData.missileData.missileSpeed;
    missileAcceleration = gameData.missileData.missileAcceleration;
    warningDuration = gameData.missileData.warnDuration;
}

void Missile::ParseParameters() {
    LevelObjectBase::ParseParameters();
    ReadSerializedParameters();
    // The fields must be read before this point: the timer takes the warning time, and the reset
    // uses lane, direction and speed.
    warningTimer.Reset(warningDuration);
    ResetMissileObject();
}

void Missile::ResetLevelObject() {
    LevelObjectBase::ResetLevelObject();
    if (eng::BoxCollider2D* zone = triggerCollider.Get())
        zone->SetEnabled(true);
    ResetMissileObject();
}

// Switching the zone off is what limits the missile to one launch per reset.
void Missile::OnBallEnter(Ball& /*ball*/) {
    if (eng::BoxCollider2D* zone = triggerCollider.Get())
        zone->SetEnabled(false);
    StopRoutine(missileCoroutine);
    missileCoroutine = StartRoutine(MissileCoroutine(), "MissileCoroutine");
}

// Stopping the routine keeps a pending warning from launching later. A missile in flight freezes
// where it is and stays visible until the next reset, and the canvas goes at once, without the
// shrink.
void Missile::CancelMissile() {
    StopRoutine(missileCoroutine);
    missileCoroutine = {};
    if (MissileObject* missile = missileObject.Get())
        missile->StartMoving = false;
    if (MissileWarning* warning = missileWarning.Get())
        if (eng::SceneObject* canvas = warning->warningCanvas.Get())
            canvas->SetActive(false);
}

void Missile::OnMissileReachedExitHandler() {
    ResetMissileObject();
}

// Only y comes from the camera: the top right screen corner for a falling missile, the bottom left
// for a rising one. Without a camera the zone's own y serves.
eng::Vec3 Missile::GetMissilePosition() const {
    float y = GetTransform().Position().y;
    if (const eng::Camera* camera = MainCamera()) {
        const bool top = missileDirection == MissileDirection::TopToBottom;
        const eng::Vec3 screen = top ? eng::Vec3{static_cast<float>(eng::Screen::Width()),
                                                 static_cast<float>(eng::Screen::Height()), 1}
                                     : eng::Vec3{};
        y = camera->ScreenToWorldPoint(screen).y;
    }
    return {xPosition, y, kLaneZ};
}

eng::Vec3 Missile::GetMovementDirection() const {
    return missileDirection == MissileDirection::BottomToTop ? eng::Vec3::Up() : eng::Vec3::Down();
}

void Missile::ResetMissileObject() {
    MissileObject* missile = missileObject.Get();
    if (!missile)
        return;
    missile->GetTransform().SetPosition(GetMissilePosition());
    missile->Initialize(GetMovementDirection(), missileSpeed, missileAcceleration);
    // This method runs on every parse, reset and exit, so the handler is removed before it is
    // added to keep a single subscription.
    missile->OnOutOfBounds.Remove(this, &Missile::OnMissileReachedExitHandler);
    missile->OnOutOfBounds.Add(this, &Missile::OnMissileReachedExitHandler);
    missile->StartMoving = false;
    missile->GetSceneObject().SetActive(false);
    warningTimer.Reset(warningDuration);
    // Above speed 10 the exhaust particles live for a shorter time; exactly 10 still counts as
    // slow.
    const bool fast = missileSpeed > 10;
    SetLifetime(yellowFireParticles, eng::MinMaxFloat::Constant(fast ? 0.175f : 0.3f));
    SetLifetime(redFireParticles, eng::MinMaxFloat::Constant(fast ? 0.175f : 0.3f));
    SetLifetime(smokeParticles,
                fast ? eng::MinMaxFloat::Range(0.15f, 0.3f) : eng::MinMaxFloat::Range(0.25f, 0.5f));
}

eng::Routine Missile::MissileCoroutine() {
    ItemFeedback::PlayOnce(&AudioManager::rocketWarning, 0.65f);
    if (MissileWarning* warning = missileWarning.Get()) {
        if (eng::SceneObject* canvas = warning->warningCanvas.Get())
            canvas->SetActive(true);
        warning->Initialize(*this);
    }
    // No time to warn (or a negative one, which would never expire): launch next frame.
    if (!(warningTimer.MaxTime() > 0)) {
        co_await eng::NextFrame{};
    } else {
        // The timer advances only here, once a frame, and was refilled by ResetMissileObject.
        while (!warningTimer.IsExpired()) {
            warningTimer.UpdateTimer();
            co_await eng::NextFrame{};
        }
    }
    // Fetched again instead of keeping the earlier pointer across the awaited frames.
    if (MissileWarning* warning = missileWarning.Get())
        warning->DisableWarningIcon();
    ItemFeedback::PlayOnce(&AudioManager::rocketFly);
    if (MissileObject* missile = missileObject.Get()) {
        // Placed anew because the camera may have moved since the reset, and the missile must
        // start at the edge as it lies now.
        missile->GetTransform().SetPosition(GetMissilePosition());
        missile->GetSceneObject().SetActive(true);
        missile->StartMoving = true;
    }
}

}  // namespace vindle
