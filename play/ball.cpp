/*
 * Runs the ball's body, looks, hole sinking and contacts, and the overrides that take turns
 * controlling it. One override is current while others wait in activeOverrides_: OverrideControl
 * picks between the current one and a newcomer by priority, and OverrideWatcher finishes the
 * current one, then resumes a waiting one or gives control back. Contacts are passed on to the
 * object that was touched while isInteractable_ is set. EnableBall leaves the body out of the
 * simulation, so EnableBallPhysics has to run before the ball can fall or take a queued impulse.
 */
#include "play/ball.hpp"

#include <utility>

#include "core/contact_contracts.hpp"
#include "core/core_game_controller.hpp"
#include "core/manager_contracts.hpp"
#include "core/yielders.hpp"
#include "engine/core/random.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/time.hpp"
#include "feedback/audio_manager.hpp"
#include "feedback/haptic_manager.hpp"
#include "feedback/particle_effect_manager.hpp"
#include "play/camera_controller.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

constexpr float kEffectDepth = -6.0f;
constexpr float kBlinkSeconds = 0.2f;
// Half of kSinkMoveSeconds, so the ball reaches the hole's depth when it is halfway along its path
// down.
constexpr float kSinkDepthSeconds = 0.15f;
constexpr float kSinkMoveSeconds = 0.3f;

void PlaySound(eng::AudioClipRef AudioManager::*clip) {
    // A missing clip was reported when the sounds were loaded.
    AudioManager* audio = AudioManager::Instance();
    if (audio && audio->gameSource && audio->*clip)
        audio->gameSource->PlayOneShot(audio->*clip);
}

void ShowEffect(ParticleEffects::ParticleEffectType type, eng::Vec3 position) {
    if (auto* effects = ParticleEffects::ParticleEffectManager::Instance())
        effects->ShowParticleEffectAt(type, position);
}

}  // namespace

// Made here so that Start and EnableBall can use the camera target without a null check.
Ball::Ball() : ballCameraTarget_(std::make_shared<CameraTarget>()) {}

// --- overrides held by the ball -----------------------------------------------------------------

Ball::OverrideEntry Ball::OverrideEntry::Of(IBallControlOverride& o) {
    OverrideEntry entry;
    entry.target = &o;
    // An override that is also an engine object is remembered by handle as well, which lets Get
    // notice that it has been destroyed.
    if (auto* object = dynamic_cast<eng::Object*>(&o))
        entry.owner = object->Handle();
    return entry;
}

// Without an owner handle there is no way to tell whether the target still exists, so an override
// that is not an engine object must outlive its entry.
IBallControlOverride* Ball::OverrideEntry::Get() const {
    if (!target || (!owner.IsNull() && !eng::detail::Resolve(owner)))
        return nullptr;
    return target;
}

// --- hooks --------------------------------------------------------------------------------------

void Ball::Start() {
    auto data = CoreGameController::GetGameData();
    // The camera gets its target now but does not follow until EnableBall switches this on.
    ballCameraTarget_->shouldFollow = false;
    ballCameraTarget_->followTransform = ballTransform;
    ballCameraTarget_->offset = data ? data->ballCameraOffSet : 0.0f;
    if (CameraController* camera = CameraController::Instance())
        camera->currentTarget = ballCameraTarget_;

    CoreGameController::OnLevelReady.Add(this, &Ball::LevelReadyHandler);
    CoreGameController::OnPlayerControlChanged.Add(this, &Ball::PlayerControlChangedHandler);
    CoreGameController::OnGamePaused.Add(this, &Ball::OnCancelOverrideInput);

    if (data && ballRigidbody) {
        ballRigidbody->SetMass(data->ballData.mass);
        ballRigidbody->SetGravityScale(data->ballData.gravityScale);
        ballRigidbody->SetDrag(data->ballData.linearDrag);
        ballRigidbody->SetAngularDrag(data->ballData.angularDrag);
    }

    if (ballCollectibleAssist)
        ballCollectibleAssist->ball = this;
    if (ballRenderer) {
        ballRenderer->GetMaterial();
        ballMaterial = ballRenderer->SharedMaterial();
    }
}

void Ball::OnEnable() {
    // A mark left from before the ball was switched off would make IsOwnContact swallow a real
    // contact later.
    collectAreaContact_ = nullptr;
}

void Ball::Update() {
    // Without a level flow nothing below runs, while a missing pause contract counts as not
    // paused.
    const ILevelFlow* level = Contract<ILevelFlow>::Get();
    const IPause* pause = Contract<IPause>::Get();
    if (!level || !level->LevelLoaded() || (pause && pause->IsPaused()))
        return;

    blinkTimer += eng::Time::DeltaTime();
    // Drawn anew every frame, so a blink comes between 4 and 5 seconds after the last.
    const int blinkAfter = eng::Random::Range(4, 6);
    if (blinkTimer > static_cast<float>(blinkAfter))
        StartBlink();

    UpdatePlatformTest();

    // A finished override gets no more ticks, even if OverrideWatcher has not yet cleared it away.
    if (IBallControlOverride* current = currentOverride_.Get(); current && !current->IsFinished())
        current->Tick(*this);
}

void Ball::UpdatePlatformTest() {
    if (!ballTransform)
        return;
    const int count = eng::Physics2D::RaycastAll(ballTransform->Position().xy(), eng::Vec2::Down(),
                                                 kPlatformRayLength, hits);
    // Looks through the hits in turn, not just the first, since something else on the ray may come
    // before the platform.
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = hits[i].transform && hits[i].transform->GetSceneObject().CompareTag("Platform");
    if (found == onPlatform)
        return;
    // Stored before the event is raised, so a handler that reads onPlatform sees the new state.
    // The early return above keeps the events to changes, not one per frame.
    onPlatform = found;
    if (found)
        CoreGameController::FireEvent(CoreGameController::OnBallLandedOnPlatform);
    else
        CoreGameController::FireEvent(CoreGameController::OnBallLeftPlatform);
}

void Ball::LevelReadyHandler(Level* /*level*/) {
    isInteractable_ = true;
    if (auto data = CoreGameController::GetGameData())
        SetCollectibleRadius(data->defaultCollectibleRadius);
}

void Ball::PlayerControlChangedHandler(bool canControl) {
    SetCanCollectItems(canControl);
}

// --- physics, placement and looks ---------------------------------------------------------------

void Ball::EnableBallPhysics() {
    if (ballCollider)
        ballCollider->SetEnabled(true);
    if (ballRigidbody) {
        ballRigidbody->SetBodyType(eng::RigidbodyType2D::Dynamic);
        ballRigidbody->SetSimulated(true);
    }
}

// With false the body is kinematic but still simulated; with true it leaves the simulation
// altogether. Either way a queued impulse is dropped, so ApplyForceOnceSimulated must be called
// after this, not before.
void Ball::DisableBallPhysics(bool disableSimulation) {
    hasPendingImpulse_ = false;
    if (!ballRigidbody)
        return;
    ballRigidbody->SetBodyType(eng::RigidbodyType2D::Kinematic);
    ballRigidbody->SetSimulated(!disableSimulation);
    ballRigidbody->SetVelocity({});
    ballRigidbody->SetAngularVelocity(0);
}

// There is one slot: a second impulse queued before the first is applied replaces it, and the two
// are not added up.
void Ball::ApplyForceOnceSimulated(eng::Vec2 impulse) {
    pendingImpulse_ = impulse;
    hasPendingImpulse_ = true;
}

// The impulse waits through as many physics steps as it takes for the body to be dynamic and
// simulated, then is applied once.
void Ball::FixedUpdate() {
    eng::Rigidbody2D* body = ballRigidbody.Get();
    if (!hasPendingImpulse_ || !body || body->BodyType() != eng::RigidbodyType2D::Dynamic ||
        !body->IsSimulated())
        return;
    hasPendingImpulse_ = false;
    body->AddForce(pendingImpulse_, eng::ForceMode2D::Impulse);
}

void Ball::EnableBall() {
    if (ballTransform)
        ballTransform->SetLocalScale({kScale, kScale, kScale});
    // An empty texture from the source leaves the material's present one in place.
    if (ballMaterial && ballTextureSource)
        if (eng::TextureRef texture = ballTextureSource())
            ballMaterial->SetTexture(eng::ShaderProperty::kMainTex, std::move(texture));
    ballCameraTarget_->shouldFollow = true;
    if (magnets)
        magnets->SetActive(false);
    if (ballTransform)
        ballTransform->SetRotation(eng::Quat::Identity());
    inHole = false;
    // The ball is shown but held still here; this also discards an impulse queued before
    // EnableBall.
    DisableBallPhysics(true);
    if (ballRenderer)
        ballRenderer->SetEnabled(true);
    if (ballAnim)
        ballAnim->Play();
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->Play(HapticIntensity::Medium);
    PlaySound(&AudioManager::ballIn);
    collisionFlags_ = BallCollisionFlags::Default;
}

void Ball::StartBlink() {
    blinkTimer = 0;
    // A blink still running would put the default mesh back too early: started 0.1 seconds before
    // this one, it would cut the new blink to half its 0.2 seconds.
    StopRoutine(blinkCoroutine);
    blinkCoroutine = StartRoutine(Blink());
}

eng::Routine Ball::Blink() {
    if (ballMeshFilter)
        ballMeshFilter->mesh = blinkMesh;
    co_await Yielders::Get(kBlinkSeconds);
    if (ballMeshFilter)
        ballMeshFilter->mesh = defaultMesh;
    blinkCoroutine = {};
}

void Ball::OnCollectedItem(const eng::Transform& collectedItem) {
    const eng::Vec3 item = collectedItem.Position();
    ShowEffect(ParticleEffects::ParticleEffectType::Flash, {item.x, item.y, kEffectDepth});
    if (ballTransform) {
        const eng::Vec3 p = ballTransform->Position();
        ShowEffect(ParticleEffects::ParticleEffectType::Spark, {p.x, p.y, kEffectDepth});
    }
    // This also resets blinkTimer, so the next idle blink is timed from the pickup.
    StartBlink();
}

void Ball::SetCanCollectItems(bool canCollect) {
    canCollectItems = canCollect;
    if (ballCollectibleAssist)
        ballCollectibleAssist->EnableCollectibleAssist(canCollect);
}

void Ball::SetCollectibleRadius(float radius) {
    if (ballCollectibleAssist)
        ballCollectibleAssist->SetRadius(radius);
}

// --- holes --------------------------------------------------------------------------------------

void Ball::HitTargetHole(eng::Transform& target) {
    HitHole(target, true);
}

void Ball::HitTrapHole(eng::Transform& target) {
    HitHole(target, false);
}

void Ball::HitHole(eng::Transform& target, bool success) {
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->StartRoutine(haptics->HapticSequence(HapticIntensity::Medium, 2, 0.1f));
    // Set before SinkIntoHole starts, because the routine reads the hole's position from it.
    // Success matters only to PlayerController; the ball sinks the same way in both kinds of hole.
    targetHolePoint = &target;
    if (PlayerController* player = PlayerController::Instance())
        player->OnHoleEntered(success);
    inHole = true;
    StartRoutine(SinkIntoHole());
}

// Moves the ball frame by frame from where it is to the hole's height and depth, then hides it.
// The renderer stays off until EnableBall turns it on again.
eng::Routine Ball::SinkIntoHole() {
    if (magnets)
        magnets->SetActive(false);
    PlaySound(&AudioManager::hole);
    if (!ballTransform || !targetHolePoint)
        co_return;
    const eng::Vec3 start = ballTransform->Position();
    const eng::Vec3 hole = targetHolePoint->Position();
    // Straight down: the ball keeps its own x.
    const eng::Vec3 end{start.x, hole.y, hole.z};
    float depthTimer = 0;
    float moveTimer = 0;
    for (;;) {
        const eng::Vec3 p = ballTransform->Position();
        // Also ends once both timers are through, whatever float rounding left between the two.
        const bool there = (p - end).SqrMagnitude() < eng::kPointEpsilonSq;
        if (there || (depthTimer >= 1 && moveTimer >= 1)) {
            if (ballRenderer)
                ballRenderer->SetEnabled(false);
            co_return;
        }
        const float dt = eng::Time::DeltaTime();
        // Both timers are fractions of their own duration: a frame of 0.03 seconds adds 0.2 to the
        // depth and 0.1 to the move, so depth is through after about five such frames and the move
        // after about ten.
        depthTimer += dt / kSinkDepthSeconds;
        const float z = eng::Lerp(start.z, end.z, depthTimer);
        moveTimer += dt / kSinkMoveSeconds;
        ballTransform->SetPosition(
            {eng::Lerp(start.x, end.x, moveTimer), eng::Lerp(start.y, end.y, moveTimer), z});
        co_await eng::NextFrame{};
    }
}

// --- contacts -----------------------------------------------------------------------------------

bool Ball::IsOwnContact(const eng::Collider2D& other) {
    // The mark is used up by the first contact that matches it, so the next one with the same
    // collider counts as the ball's own.
    if (collectAreaContact_ == &other) {
        collectAreaContact_ = nullptr;
        return false;
    }
    return true;
}

void Ball::OnTriggerEnter2D(eng::Collider2D& other) {
    // IsOwnContact is asked first on purpose of order: it must use up its mark even while the ball
    // is not interactable. The same holds for the stay and exit hooks.
    if (!IsOwnContact(other) || !isInteractable_)
        return;
    if (auto* target = other.GetSceneObject().GetComponentInParent<IBallInteractable>())
        target->OnBallEnter(*this);
}

void Ball::OnTriggerStay2D(eng::Collider2D& other) {
    if (!IsOwnContact(other) || !isInteractable_)
        return;
    if (auto* target = other.GetSceneObject().GetComponentInParent<IBallInteractable>())
        target->OnBallStay(*this);
}

void Ball::OnTriggerExit2D(eng::Collider2D& other) {
    if (!IsOwnContact(other) || !isInteractable_)
        return;
    // The other object may be leaving because it was just switched off.
    if (auto* target = other.GetSceneObject().GetComponentInParent<IBallInteractable>(true))
        target->OnBallExit(*this);
}

void Ball::OnCollisionEnter2D(const eng::Collision2D& collision) {
    if (!isInteractable_ || !collision.collider)
        return;
    auto* target = collision.collider->GetSceneObject().GetComponentInParent<IBallCollidable>();
    if (!target)
        return;
    // Old overrides are stopped before the target is told, so one that the target starts in
    // OnBallCollisionEnter is not stopped along with them.
    if (target->ClearOverridesOnCollision())
        StopAllOverrides();
    target->OnBallCollisionEnter(*this);
}

// --- the override driver ------------------------------------------------------------------------

void Ball::OverrideControl(IBallControlOverride& newcomer) {
    using namespace BallControlExtensions;
    // Handing itself over again: the one running keeps running; one waiting on the stack
    // comes back as a newcomer rather than being held twice.
    if (currentOverride_.Get() == &newcomer)
        return;
    std::erase_if(activeOverrides_,
                  [&newcomer](const OverrideEntry& e) { return e.target == &newcomer; });

    // The newcomer has to wait only when the current priority is strictly higher: 5 against 4
    // keeps the current one, 5 against 5 hands over to the newcomer.
    IBallControlOverride* current = currentOverride_.Get();
    if (!current) {
        currentOverride_ = OverrideEntry::Of(newcomer);
        ApplyBallControl(newcomer);
        ResumeBallControl(newcomer);
    } else if (current->Priority() > newcomer.Priority()) {
        // Its control options are not applied yet, so waiting changes nothing in the ball's setup
        // here; that comes when OverrideWatcher pops it. One that is already finished after the
        // pause is dropped.
        PauseBallControl(newcomer);
        if (!newcomer.IsFinished())
            activeOverrides_.push_back(OverrideEntry::Of(newcomer));
    } else {
        // The old override is paused, and finished if it is done, before the newcomer's options
        // are applied, so its own clean-up cannot undo them. If unfinished, it goes on top of the
        // stack and is the first to come back.
        PauseBallControl(*current);
        if (current->IsFinished())
            current->FinishOverride(*this);
        else
            activeOverrides_.push_back(currentOverride_);
        currentOverride_ = OverrideEntry::Of(newcomer);
        ApplyBallControl(newcomer);
        ResumeBallControl(newcomer);
    }
    // A running watcher rereads currentOverride_ and picks up the change by itself; a second one
    // would finish the same override again.
    if (!overrideCoroutine_.IsRunning())
        overrideCoroutine_ = StartRoutine(OverrideWatcher());
}

void Ball::ApplyBallControl(IBallControlOverride& o) {
    // Starts from the defaults so that nothing carries over: after an override that disabled
    // physics, one that only disables collecting gets physics back.
    ReturnControl();
    const BallControlOptions options = o.ControlOptions();
    if (HasFlag(options, BallControlOptions::DisableCollectible))
        SetCanCollectItems(false);
    // DisableCollisions has an effect here only together with DisablePhysics, where it takes the
    // body out of the simulation.
    if (HasFlag(options, BallControlOptions::DisablePhysics))
        DisableBallPhysics(HasFlag(options, BallControlOptions::DisableCollisions));
    collisionFlags_ = o.CollisionFlags();
}

void Ball::ReturnControl() {
    SetCanCollectItems(true);
    collisionFlags_ = BallCollisionFlags::Default;
    EnableBallPhysics();
    if (PlayerController* player = PlayerController::Instance())
        player->SetCanControl(true);
}

// Overrides get StopOverride here, not FinishOverride, and ReturnControl is not called by this
// method itself.
void Ball::StopAllOverrides() {
    StopRoutine(overrideCoroutine_);
    overrideCoroutine_ = {};
    // The current entry and the stack are moved into locals before any override is called, so one
    // that calls back into the ball finds them empty, and an override handed over meanwhile is not
    // wiped out.
    const OverrideEntry current = std::exchange(currentOverride_, {});
    std::vector<OverrideEntry> stacked = std::move(activeOverrides_);
    activeOverrides_.clear();
    if (IBallControlOverride* o = current.Get())
        o->StopOverride();
    // Newest first, the same order in which PopStacked would have resumed them.
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it)
        if (IBallControlOverride* o = it->Get())
            o->StopOverride();
}

// Skips entries whose override was destroyed but leaves them in the stack; PopStacked removes
// them. The pointer holds only until the stack changes.
const Ball::OverrideEntry* Ball::TopStacked() const {
    for (auto it = activeOverrides_.rbegin(); it != activeOverrides_.rend(); ++it)
        if (it->Get())
            return &*it;
    return nullptr;
}

// Looks at waiting overrides only; the current one is covered by
// AreAnyOverridesActiveIncludingCurrent.
bool Ball::AreAnyOverridesActive() const {
    const OverrideEntry* top = TopStacked();
    return top && !top->Get()->IsFinished();
}

bool Ball::AreAnyOverridesActiveIncludingCurrent(
    const IBallControlOverride* overrideToExclude) const {
    // The exclusion is compared with the current override alone, not with the waiting ones.
    const IBallControlOverride* current = currentOverride_.Get();
    if (current && current != overrideToExclude && !current->IsFinished())
        return true;
    return AreAnyOverridesActive();
}

bool Ball::CheckCurrentOverrideDeathOptions(BallDeathOptions option) const {
    const IBallControlOverride* current = currentOverride_.Get();
    return current && current->DeathOptions() == option && !current->IsFinished();
}

// Start also registers this for OnGamePaused, so pausing the game cancels the input of a running
// override.
void Ball::OnCancelOverrideInput() {
    if (IBallControlOverride* current = currentOverride_.Get(); current && !current->IsFinished())
        current->OnCancelInput();
}

// Takes the most recently stacked override that still exists, throwing away destroyed ones on the
// way. Priority plays no part here.
IBallControlOverride* Ball::PopStacked() {
    while (!activeOverrides_.empty()) {
        const OverrideEntry entry = activeOverrides_.back();
        activeOverrides_.pop_back();
        if (IBallControlOverride* o = entry.Get())
            return o;
    }
    return nullptr;
}

// Each round waits for the current override to end, finishes it and resumes the next waiting one.
// It ends once control has been returned with nothing left to watch.
eng::Routine Ball::OverrideWatcher() {
    using namespace BallControlExtensions;
    while (!currentOverride_.Empty()) {
        // Read afresh every frame: a newcomer may take over while we wait.
        co_await eng::WaitUntil([this] {
            const IBallControlOverride* current = currentOverride_.Get();
            return !current || current->IsFinished();
        });
        // An override destroyed while running is dropped without being finished.
        IBallControlOverride* finished = currentOverride_.Get();
        bool movePlatform = false;
        if (finished) {
            finished->FinishOverride(*this);
            movePlatform = finished->MovePlatformAfterFinish();
        }
        currentOverride_ = {};

        // A waiting override goes before the platform move: movePlatform counts only when the
        // stack has run out.
        if (IBallControlOverride* next = PopStacked()) {
            currentOverride_ = OverrideEntry::Of(*next);
            ApplyBallControl(*next);
            ResumeBallControl(*next);
            continue;
        }
        Platform* platform = Platform::Instance();
        if (!movePlatform || !platform) {
            ReturnControl();
            co_return;
        }
        // No override is current during the pop-in, so one that arrives meanwhile becomes
        // current and is watched from the top instead of being lost or finished twice.
        eng::RoutineHandle popIn =
            platform->StartRoutine(platform->MoveToBall(*this, [this] { ReturnControl(); }));
        if (!popIn) {
            // The board is switched off and cannot pop in: control comes back all the same.
            ReturnControl();
            co_return;
        }
        // Control comes back through the callback given to MoveToBall. The loop condition is then
        // checked again, so an override that arrived during the pop-in is watched next; otherwise
        // the routine ends.
        co_await popIn;
    }
}

}  // namespace vindle
