/*
 * Positions and sizes the play camera from two sides: LateUpdate eases it toward the current
 * target, while the preview, the win zoom and the scroll back run as routines that set the view
 * themselves. The manual control flag keeps the two apart, so each routine that moves the camera
 * takes it before its first step. The level-loaded handler comes first, because it sets the top
 * limit and the follow switch and places the view on the hole where the preview begins. Shaking
 * moves a separate child transform and so adds to either.
 */
#include "play/camera_controller.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/contact_contracts.hpp"
#include "core/core_game_controller.hpp"
#include "core/manager_contracts.hpp"
#include "core/yielders.hpp"
#include "engine/anim/tween.hpp"
#include "engine/input/screen.hpp"
#include "engine/routine/scope_guard.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/time.hpp"
#include "play/input_manager.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

// The two rates are multiplied by the frame time to give a lerp share: at 60 frames per second the
// shake covers half the gap to its target each frame, and settling covers a sixth.
constexpr float kShakeFollowRate = 30;
constexpr float kShakeSettleRate = 10;
constexpr int kShakeVibrato = 10;
constexpr float kShakeRandomness = 90;
constexpr float kScrollBackSeconds = 0.4f;
constexpr float kSizeResetRate = 2;
/// A checkpoint's camera stands this far above the checkpoint, on top of the ball's offset.
constexpr float kCheckPointLift = 0.7f;

// Compares all three axes, so a move whose end has a different z from the camera's path would not
// count as arrived.
bool Reached(eng::Vec3 a, eng::Vec3 b) {
    return (a - b).SqrMagnitude() < eng::kPointEpsilonSq;
}

bool InArcade() {
    return CoreGameController::CurrentMode() == GameMode::Arcade;
}

float BallCameraOffSet() {
    const auto data = CoreGameController::GetGameData();
    return data ? data->ballCameraOffSet : 0.0f;
}

}  // namespace

// The orthographic size is half the view's height. For 12 units across on a 1080 by 2640 screen:
// 12 / 1080 * 2640 * 0.5 = 14.67, which beats an authored 13.5 in PlaySize. The floor of 1 avoids
// a division by zero when the screen reports no size.
float OrthographicSizeForWidth(float worldWidth) {
    const float w = static_cast<float>(std::max(1, eng::Screen::Width()));
    const float h = static_cast<float>(std::max(1, eng::Screen::Height()));
    return worldWidth / w * h * 0.5f;
}

float CameraController::PlaySize() const {
    return std::max(cameraSize, OrthographicSizeForWidth(kMinPlayWidth));
}

void CameraController::Start() {
    CoreGameController::OnPostLevelLoaded.Add(this, &CameraController::PostLevelLoadedHandler);
}

void CameraController::OnDisable() {
    LeaveTapDown();
}

// --- the camera's state -------------------------------------------------------------------------

float CameraController::Size() const {
    // Without a camera this reads as the play size, so the preview's size test already passes and
    // the top correction still has a usable height.
    return mainCam ? mainCam->OrthographicSize() : PlaySize();
}

void CameraController::SetSize(float size) {
    if (mainCam)
        mainCam->SetOrthographicSize(size);
}

eng::Vec3 CameraController::Position() const {
    return cameraTransform ? cameraTransform->Position() : eng::Vec3{0, 0, kDepth};
}

void CameraController::SetPosition(eng::Vec3 position) {
    if (cameraTransform)
        cameraTransform->SetPosition(position);
}

void CameraController::PostLevelLoadedHandler(Level* level) {
    // The level is opaque here: the flow that built it reads it for the camera.
    const ILevelFlow* levels = Contract<ILevelFlow>::Get();
    // The endless run follows even when the level is null or no level flow is registered.
    shouldMove = (level && levels && levels->ScreenTypeOf(*level) == LevelType::MultiScreen) ||
                 CoreGameController::CurrentMode() == GameMode::Endless;
    const auto data = CoreGameController::GetGameData();
    maxPosition =
        (levels ? levels->MaxPosition() : 0.0f) + (data ? data->maxPositionCameraOffset : 0.0f);
    const ILevelTarget* target = level && levels ? levels->TargetOf(*level) : nullptr;
    // Without a target the view stays where it is, but the follow switch and top limit above are
    // already updated.
    if (!target)
        return;
    // Ready for the preview, which opens out of the hole.
    const eng::Vec3 hole = target->TargetTransform().Position();
    SetPosition({hole.x, hole.y, Position().z});
    SetSize(kHoleSize);
}

void CameraController::CorrectPositionForCamera(eng::Vec3& position) const {
    const float size = Size();
    // With a limit of 40 and a size of 13.5, a y of 30 would put the top edge at 43.5, so y
    // becomes 26.5. Only y changes.
    if (position.y + size > maxPosition)
        position.y = maxPosition - size;
}

float CameraController::GetCamerasLowestPosition() const {
    eng::Vec3 position{0, 0, kDepth};
    const ICheckPoints* checkPoints = Contract<ICheckPoints>::Get();
    if (const eng::Transform* checkPoint = checkPoints && checkPoints->CheckPointExists()
                                               ? checkPoints->GetCurrentCheckPoint()
                                               : nullptr)
        position.y = checkPoint->Position().y + BallCameraOffSet() + kCheckPointLift;
    CorrectPositionForCamera(position);
    return position.y;
}

void CameraController::ResetCameraSize() {
    SetSize(PlaySize());
    const eng::Vec3 p = Position();
    SetPosition({0, 0, p.z});
}

void CameraController::ResetCameraForMenus() {
    GetManualControl();
    ResetCameraSize();
}

void CameraController::EnableKillTrigger() {
    if (killTrigger)
        killTrigger->SetActive(true);
}

void CameraController::DisableKillTrigger() {
    if (killTrigger)
        killTrigger->SetActive(false);
}

// --- following and shaking ----------------------------------------------------------------------

void CameraController::LateUpdate() {
    Follow();
}

void CameraController::Follow() {
    CameraTarget* target = currentTarget.get();
    if (!shouldMove || isManuallyControlled_ || !target || !target->shouldFollow ||
        !cameraTransform)
        return;
    const bool arcade = InArcade();
    const eng::Vec3 position = cameraTransform->Position();
    // Held at the top: the level ends there.
    if (arcade && position.y + Size() > maxPosition)
        return;
    float targetY = 0;
    if (target->followOverridePosition)
        targetY = target->overridePosition.y;
    else if (target->followTransform)
        targetY = target->followTransform->Position().y + target->offset;
    else
        return;
    // The x of 0 also draws the camera back to the board's centre line while it follows.
    targetPosition = {0, targetY, kDepth};
    if (arcade)
        CorrectPositionForCamera(targetPosition);
    // Tests the height before correction. In arcade the corrected target cannot lie below the
    // camera either, since the check above has already established that the camera's own top edge
    // is within the limit.
    if (targetY < position.y && !target->canFollowIfBelow)
        return;
    // Closes a share of the remaining gap each frame, so the camera slows as it nears the target:
    // a followSpeed of 5 at 0.02 s per frame covers a tenth of it.
    cameraTransform->SetPosition(
        eng::Lerp(position, targetPosition, target->followSpeed * eng::Time::DeltaTime()));
}

void CameraController::Update() {
    UpdateShake();
}

void CameraController::UpdateShake() {
    if (!shakeTransform)
        return;
    const float dt = eng::Time::DeltaTime();
    if (shakeIntensity > 0) {
        const float s = std::sin(eng::Time::TimeSinceStart() * shakeSpeed);
        // x runs opposite to y and z, so the shake swings along one diagonal instead of circling.
        shakeTarget = {-shakeIntensity * s, shakeIntensity * s, shakeIntensity * s};
        shakeTransform->SetLocalPosition(
            eng::Lerp(shakeTransform->LocalPosition(), shakeTarget, kShakeFollowRate * dt));
        // The decay is linear: an intensity of 1 with a decreaseRate of 2 lasts half a second. A
        // rate of 0 keeps the shake going.
        shakeIntensity = eng::MoveTowards(shakeIntensity, 0, decreaseRate * dt);
    } else {
        shakeTransform->SetLocalPosition(
            eng::Lerp(shakeTransform->LocalPosition(), eng::Vec3::Zero(), kShakeSettleRate * dt));
    }
}

void CameraController::ShakeCamera(float intensity, float duration) {
    if (shakeTransform)
        eng::DOShakePosition(*shakeTransform, duration, intensity, kShakeVibrato, kShakeRandomness,
                             true);
}

void CameraController::PulseCamera() {
    if (!cameraAnim)
        return;
    cameraAnim->Stop();
    cameraAnim->Play();
}

// --- sequences ----------------------------------------------------------------------------------

void CameraController::SkipPreviewScroll(TapSides /*tapSide*/) {
    // One tap is enough, so the listener goes at once. The scroll loop reads the speed every frame
    // and picks up the new one at its next step.
    LeaveTapDown();
    previewScrollSpeed = kSkippedScrollSpeed;
}

void CameraController::LeaveTapDown() {
    // The skip tap, the disable and the preview's own guard can each get here; the flag makes the
    // later calls do nothing.
    if (!listeningForSkip_)
        return;
    listeningForSkip_ = false;
    if (InputManager* input = InputManager::Instance())
        input->OnTapDown.Remove(this, &CameraController::SkipPreviewScroll);
}

eng::Routine CameraController::ZoomOutHoleSequence(eng::Vec3 targetHolePosition,
                                                   LevelType levelType) {
    // Awaited by the level start, which may outlive this camera.
    const eng::Ref<CameraController> self(this);
    GetManualControl();
    previewScrollSpeed = kPreviewScrollSpeed;
    const PlayerController* player = PlayerController::Instance();
    const eng::Vec3 end = player ? player->camStartPosition : eng::Vec3{0, 0, kDepth};
    // Starts at the end's depth, so the zoom moves only in x and y and the arrival test can
    // succeed.
    const eng::Vec3 start{targetHolePosition.x, targetHolePosition.y, end.z};
    targetPosition.z = end.z;
    const bool multiScreen = levelType == LevelType::MultiScreen;
    // For a hole at y 60 and a start at the origin, the zoom ends at y 54. The scroll then covers
    // 54 units in 2.7 s, or about 0.5 s if tapped at once.
    const eng::Vec3 zoomEnd =
        multiScreen ? eng::Vec3{0, targetHolePosition.y - kPreviewDrop, end.z} : end;

    const float playSize = PlaySize();
    float timer = 0;
    while (Size() < playSize || !Reached(Position(), zoomEnd)) {
        timer += eng::Time::DeltaTime() / kPreviewZoomSeconds;
        SetSize(eng::Lerp(kHoleSize, playSize, timer));
        SetPosition(eng::Lerp(start, zoomEnd, timer));
        co_await eng::NextFrame{};
        // The clamped lerps land exactly on their ends, but a camera without its pieces never
        // reaches them.
        if (!self)
            co_return;
        if (timer >= 1)
            break;
    }

    if (multiScreen) {
        // Runs when the coroutine frame is destroyed too, so a preview dropped in mid-scroll does
        // not leave its tap listener behind. It goes through the Ref because the camera may be
        // gone by then.
        auto leave = eng::Finally([self] {
            if (CameraController* camera = self.Get())
                camera->LeaveTapDown();
        });
        if (InputManager* input = InputManager::Instance()) {
            input->OnTapDown.Add(this, &CameraController::SkipPreviewScroll);
            listeningForSkip_ = true;
        }
        // The cameraTransform test is needed to end the loop: without the transform, Position()
        // returns a fixed point that no step can change.
        while (!Reached(Position(), end) && cameraTransform) {
            SetPosition(
                eng::MoveTowards(Position(), end, previewScrollSpeed * eng::Time::DeltaTime()));
            co_await eng::NextFrame{};
            if (!self)
                co_return;
        }
    }
    ReturnControl();
}

eng::Routine CameraController::ZoomInHoleSequence(eng::Vec3 targetHolePosition, float duration) {
    const eng::Ref<CameraController> self(this);
    GetManualControl();
    const eng::Vec3 start = Position();
    const eng::Vec3 end{targetHolePosition.x, targetHolePosition.y, start.z};
    const float playSize = PlaySize();
    float timer = 0;
    // A view already at the hole and at its size skips the loop and finishes without waiting a
    // frame.
    while (Size() > kHoleSize || !Reached(Position(), end)) {
        // A zero duration jumps there.
        timer = duration > 0 ? timer + eng::Time::DeltaTime() / duration : 1.0f;
        SetPosition(eng::Lerp(start, end, timer));
        // Starts from the play size, not the current one, so a view at another size jumps on the
        // first step.
        SetSize(eng::Lerp(playSize, kHoleSize, timer));
        co_await eng::NextFrame{};
        if (!self)
            co_return;
        if (timer >= 1)
            break;
    }
}

eng::Routine CameraController::ResetCameraSizeSequence() {
    const eng::Ref<CameraController> self(this);
    const float start = Size();
    const float playSize = PlaySize();
    float timer = 0;
    // The exact comparison can succeed because the clamped lerp ends on playSize itself. At rate 2
    // the change takes half a second.
    while (mainCam && Size() != playSize) {
        timer += kSizeResetRate * eng::Time::DeltaTime();
        SetSize(eng::Lerp(start, playSize, timer));
        co_await eng::NextFrame{};
        if (!self)
            co_return;
        if (timer >= 1)
            break;
    }
}

void CameraController::ResetScrollingCamera(std::function<void()> onComplete) {
    // ScrollBack uses members after its waits without checking a Ref, so it is started here as the
    // camera's own routine and not awaited by others.
    StartRoutine(ScrollBack(std::move(onComplete)), "ResetScrollingCamera");
}

// The callback is taken by value so that it lives in the coroutine frame until the scroll ends.
eng::Routine CameraController::ScrollBack(std::function<void()> onComplete) {
    GetManualControl();
    const eng::Vec3 start = Position();
    eng::Vec3 target{0, 0, kDepth};
    const ICheckPoints* checkPoints = Contract<ICheckPoints>::Get();
    if (const eng::Transform* checkPoint = checkPoints && checkPoints->CheckPointExists()
                                               ? checkPoints->GetCurrentCheckPoint()
                                               : nullptr)
        target = {start.x, checkPoint->Position().y + BallCameraOffSet() + kCheckPointLift,
                  start.z};
    CorrectPositionForCamera(target);
    float timer = 0;
    // A camera at or below the target skips the loop and keeps its position, x included.
    while (Position().y > target.y && cameraTransform) {
        timer += eng::Time::DeltaTime() / kScrollBackSeconds;
        SetPosition(eng::Lerp(start, target, timer));
        co_await eng::NextFrame{};
        if (timer >= 1)
            break;
    }
    // Waits even when nothing was scrolled, so onComplete does not run before the first
    // suspension.
    co_await Yielders::endOfFrame;
    // Control goes back before the callback, so an onComplete that takes manual control again
    // keeps it.
    ReturnControl();
    if (onComplete)
        onComplete();
}

}  // namespace vindle
