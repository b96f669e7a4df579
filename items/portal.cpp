/*
 * Carries the ball between two entries with one routine, PortalSequence, which both entries start
 * through the same event handler. The routine takes control from the player, draws the ball in,
 * moves board and camera, grows the ball back and returns control. It waits across many frames, so
 * it holds its objects in Refs and checks them again after waiting. portalCoroutine is the one
 * handle to it; a new entry, a reset and StopOverride stop it through that handle.
 */
#include "items/portal.hpp"

#include <cmath>

#include "core/core_game_controller.hpp"
#include "core/vindle_consts.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "feedback/haptic_manager.hpp"
#include "items/item_feedback.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

// Compares squared distance, so 1e-10 means points closer than 0.00001 units count as equal.
bool Same(eng::Vec3 a, eng::Vec3 b) {
    return (a - b).SqrMagnitude() < 1e-10f;
}

bool IsIdentity(const eng::Quat& q) {
    // w is the cosine of half the angle, so this accepts turns up to about 0.16 degrees. The
    // absolute value is needed because q and -q are the same rotation.
    return std::fabs(q.w) > 0.999999f;
}

void HeavyPulses() {
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->StartRoutine(haptics->HapticSequence(HapticIntensity::Heavy, 2, 0.2f));
}

}  // namespace

// --- PortalEntry --------------------------------------------------------------------------------

void PortalEntry::Awake() {
    portalScale = GetTransform().LocalScale();
}

void PortalEntry::OnBallEnter(Ball& ball) {
    OnBallEnteredPortal.Raise(ball, *this);
}

void PortalEntry::ResetPortalEntry() {
    GetSceneObject().SetActive(true);
    if (eng::Collider2D* collider = portalCollider.Get())
        collider->SetEnabled(true);
    GetTransform().SetLocalScale({1, 1, 1});
    // The sequence turns the wobble off, so a stopped one starts again from no rotation; one still
    // running keeps its place.
    if (LoopRotation* wobble = loopRotation.Get(); wobble && !wobble->IsActiveAndEnabled()) {
        wobble->GetTransform().SetLocalRotation(eng::Quat::Identity());
        wobble->SetEnabled(true);
    }
    if (eng::ParticleSystem* swirl = particleSystem.Get()) {
        // The swirl gets the entry's local x and y as its own local position, which is the same
        // spot only if both have the same parent.
        const eng::Vec3 p = GetTransform().LocalPosition();
        swirl->GetTransform().SetLocalPosition({p.x, p.y, -0.05f});
        swirl->Play();
    }
}

eng::Routine PortalEntry::PortalOutSequence() {
    // The entry may be destroyed between frames; the loop tests this Ref before it touches a
    // member again.
    const eng::Ref<PortalEntry> self = this;
    if (eng::ParticleSystem* swirl = particleSystem.Get())
        swirl->Stop();
    if (LoopRotation* wobble = loopRotation.Get())
        wobble->SetEnabled(false);
    float t = 0;
    while (self) {
        eng::Transform& entry = GetTransform();
        // Tested before the step, so the entry is drawn once at zero scale and hidden on the
        // following frame.
        if (entry.LocalScale().SqrMagnitude() < 1e-10f) {
            GetSceneObject().SetActive(false);
            co_return;
        }
        t += eng::Time::DeltaTime() * 4;
        entry.SetLocalScale(eng::Lerp(portalScale, eng::Vec3{}, eng::Clamp01(t)));
        entry.Rotate({0, 0, eng::Time::DeltaTime() * kCloseSpin});
        co_await eng::NextFrame{};
    }
}

// --- Portal -------------------------------------------------------------------------------------

eng::Transform& Portal::FirstObject() const {
    return sourcePortal ? sourcePortal->GetTransform() : GetTransform();
}

eng::Transform& Portal::SecondObject() const {
    return destPortal ? destPortal->GetTransform() : GetTransform();
}

void Portal::Awake() {
    PairedLevelObject::Awake();
    // One handler serves both ends; it tells them apart by the entry passed with the event.
    for (const auto& entry : {sourcePortal, destPortal})
        if (PortalEntry* e = entry.Get())
            e->OnBallEnteredPortal.Add(this, &Portal::BallEnteredPortalHandler);
}

void Portal::ParseParameters() {
    PairedLevelObject::ParseParameters();
    ReadSerializedParameters();
}

void Portal::ResetLevelObject() {
    PairedLevelObject::ResetLevelObject();
    for (const auto& entry : {sourcePortal, destPortal})
        if (PortalEntry* e = entry.Get())
            e->ResetPortalEntry();
    // A sequence left running would go on to move the ball and close an entry that was just
    // reopened.
    StopRoutine(portalCoroutine);
    portalCoroutine = {};
    isFinished_ = false;
}

void Portal::BallEnteredPortalHandler(Ball& ball, PortalEntry& current) {
    // The target is the end the ball did not touch. With that end missing, nothing starts and the
    // ball keeps its normal control.
    PortalEntry* target = &current == sourcePortal.Get() ? destPortal.Get() : sourcePortal.Get();
    if (!target)
        return;
    StopRoutine(portalCoroutine);
    portalCoroutine = StartRoutine(PortalSequence(ball, *target, current), "PortalSequence");
}

void Portal::StopOverride() {
    StopRoutine(portalCoroutine);
    portalCoroutine = {};
}

eng::Routine Portal::PortalSequence(Ball& ballIn, PortalEntry& targetIn, PortalEntry& currentIn) {
    const eng::Ref<Ball> ball = &ballIn;
    const eng::Ref<PortalEntry> target = &targetIn;
    const eng::Ref<PortalEntry> current = &currentIn;
    auto ballTransform = [&ball]() -> eng::Transform* {
        return ball ? ball->ballTransform.Get() : nullptr;
    };

    // 1. Take over.
    isFinished_ = false;
    ballIn.OverrideControl(*this);
    // With this trigger left on, the arriving ball could raise the target's own event, and the
    // handler would restart the trip in the opposite direction.
    if (eng::Collider2D* collider = targetIn.portalCollider.Get())
        collider->SetEnabled(false);
    HeavyPulses();
    ItemFeedback::PlayOnce(&AudioManager::portalIn);
    PlayerController* player = PlayerController::Instance();
    if (player)
        player->SetCanControl(false);
    if (Platform* platform = Platform::Instance())
        platform->DisablePlatformPhysics();
    if (player)
        player->Untouch();
    eng::Transform* moved = ballTransform();
    if (!moved)
        co_return;
    // Kept for the whole trip: the z is reused at both entries, and the scale is what step 6 grows
    // back to.
    const eng::Vec3 startPosition = moved->Position();
    const eng::Vec3 startScale = moved->LocalScale();
    if (LoopRotation* wobble = currentIn.loopRotation.Get())
        wobble->SetEnabled(false);

    // 2. Draw in; the ball keeps its depth.
    float t = 0;
    for (;;) {
        if (!current || !(moved = ballTransform()))
            co_return;
        const eng::Vec3 into =
            VindleUtils::GetPositionWithNewZ(current->GetTransform(), startPosition.z);
        // Lerp lands on the entry once t reaches 1, so this holds a frame later. Waiting for the
        // closing routine here keeps the ball from moving on before the entry is gone.
        if (Same(moved->Position(), into)) {
            co_await current->PortalOutSequence();
            break;
        }
        t += eng::Time::DeltaTime() * 4;
        moved->SetPosition(eng::Lerp(startPosition, into, eng::Clamp01(t)));
        moved->SetLocalScale(eng::Lerp(startScale, eng::Vec3{}, eng::Clamp01(t)));
        current->GetTransform().Rotate({0, 0, eng::Time::DeltaTime() * PortalEntry::kCloseSpin});
        co_await eng::NextFrame{};
    }

    // 3. Arrive.
    if (!target || !(moved = ballTransform()))
        co_return;
    moved->SetPosition(VindleUtils::GetPositionWithNewZ(target->GetTransform(), startPosition.z));
    t = 0;
    const eng::Ref<Platform> platformRef = Platform::Instance();
    const eng::Ref<CameraController> cameraRef = CameraController::Instance();
    Platform* platform = platformRef.Get();
    CameraController* camera = cameraRef.Get();
    // Without a board or a camera the glide is skipped, and the ball grows at once at the target
    // entry.
    if (!ball->AreAnyOverridesActive() && platform && camera && camera->cameraTransform) {
        // 4. Plan the glide.
        camera->GetManualControl();
        movePlatformAfterFinish_ = false;
        eng::Transform& board =
            platform->platformTransform ? *platform->platformTransform : platform->GetTransform();
        eng::Vec3 boardStart = board.Position();
        eng::Quat boardStartRotation = board.Rotation();
        // Only the height changes: for an entry at y 20 the board goes to 17.5, keeping its x and
        // z.
        const eng::Vec3 boardTarget{
            boardStart.x, target->GetTransform().Position().y - kBoardBelowEntry, boardStart.z};
        const eng::Vec3 cameraStart = camera->cameraTransform->Position();
        eng::Vec3 cameraTarget = cameraStart;
        const float ballY = moved->Position().y;
        const auto data = CoreGameController::GetGameData();
        // The offset counts only when the ball comes out below the camera. With an offset of 3 and
        // the camera at 10, a ball at 4 gives 7, while a ball at 15 gives 15.
        cameraTarget.y = ballY + (ballY < cameraStart.y && data ? data->ballCameraOffSet : 0.0f);
        // A camera at or below height 0 does not glide; its target is where it already stands.
        if (cameraStart.y <= 0)
            cameraTarget = cameraStart;
        if (CoreGameController::CurrentMode() == GameMode::Arcade)
            camera->CorrectPositionForCamera(cameraTarget);
        const bool boardParked = !platform->isActive;
        // An inactive board is not shown gliding. It is put at the target with its look scaled to
        // nothing, and the start values are set to match so that the lerps below leave it there.
        if (boardParked) {
            board.SetPosition(boardTarget);
            board.SetRotation(eng::Quat::Identity());
            if (eng::Animation* look = platform->platformAnim.Get())
                look->GetTransform().SetLocalScale({});
            boardStart = boardTarget;
            boardStartRotation = eng::Quat::Identity();
        }

        // 5. Glide.
        for (;;) {
            if (!ball || !platformRef || !cameraRef || !camera->cameraTransform)
                co_return;
            // Board position, board rotation and camera must all have arrived. A parked board
            // meets the first two from the start, so the camera alone decides.
            if (Same(board.Position(), boardTarget) && IsIdentity(board.Rotation()) &&
                Same(camera->cameraTransform->Position(), cameraTarget)) {
                // Started on the platform rather than on the portal, so it is not tied to
                // portalCoroutine.
                if (boardParked)
                    platform->StartRoutine(platform->MoveToBall(*ball, {}, boardTarget.y, 0));
                camera->ReturnControl();
                t = 0;
                break;
            }
            // A glide of no time is there at once.
            t = portalTime > 0 ? t + eng::Time::DeltaTime() / portalTime : 1.0f;
            // Board and camera share one fraction and arrive together: with portalTime 0.5, f is
            // 0.2 after 0.1 s.
            const float f = eng::Clamp01(t);
            board.SetPosition(eng::Lerp(boardStart, boardTarget, f));
            board.SetRotation(eng::Slerp(boardStartRotation, eng::Quat::Identity(), f));
            camera->cameraTransform->SetPosition(eng::Lerp(cameraStart, cameraTarget, f));
            co_await eng::NextFrame{};
        }
    }

    // 6. Grow.
    for (;;) {
        if (!(moved = ballTransform()))
            co_return;
        if (Same(moved->LocalScale(), startScale)) {
            HeavyPulses();
            ItemFeedback::PlayOnce(&AudioManager::portalOut);
            // Control comes back only after this entry has closed, a further quarter second after
            // the ball reached full size.
            if (target)
                co_await target->PortalOutSequence();
            break;
        }
        t += eng::Time::DeltaTime() * 4;
        moved->SetLocalScale(eng::Lerp(eng::Vec3{}, startScale, eng::Clamp01(t)));
        co_await eng::NextFrame{};
    }

    // 7. Finish.
    if (CameraController* view = CameraController::Instance()) {
        // This also covers the path that skipped the glide and its own ReturnControl.
        view->ReturnControl();
        if (ball)
            view->currentTarget = ball->BallCameraTarget();
    }
    isFinished_ = true;
    if (PlayerController* control = PlayerController::Instance())
        control->SetCanControl(true);
    // The routine is ending, so the handle is cleared and a later StopRoutine finds nothing of it.
    portalCoroutine = {};
}

}  // namespace vindle
