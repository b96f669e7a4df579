/*
 * Narrows and levels the board when it enters a zone and restores it when it leaves, lifting the
 * ball first. Each of the two contact callbacks starts its own routine, and IsEntering and
 * IsExiting keep the opposite one from starting meanwhile. Both routines take the ball through
 * TakeBall, await MoveBallUpCoroutine and then RotateAndScalePlatform, and set isFinished_ at the
 * end. When another override holds the ball they go straight to the board's animation and leave
 * the ball alone.
 */
#include "items/cutter.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/time.hpp"
#include "levels/level_manager.hpp"
#include "play/ball.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

bool LevelReady() {
    const LevelManager* levels = LevelManager::Instance();
    return levels && levels->LevelReady();
}

bool IsLevel(const eng::Quat& q) {
    const eng::Quat id = eng::Quat::Identity();
    // For unit quaternions this is |w|, the cosine of half the angle, so the limit lets through
    // about 0.16 degrees. The absolute value is needed because q and -q are the same rotation.
    return std::fabs(q.x * id.x + q.y * id.y + q.z * id.z + q.w * id.w) > 0.999999f;
}

bool SameScale(eng::Vec3 a, eng::Vec3 b) {
    // The limit is on the squared distance: scales within 0.00001 of each other count as equal.
    return (a - b).SqrMagnitude() < 1e-10f;
}

void Untouch() {
    if (PlayerController* player = PlayerController::Instance())
        player->Untouch();
}

void TakeBall(Cutter& cutter, Ball& ball, Platform& platform) {
    ball.OverrideControl(cutter);
    if (PlayerController* player = PlayerController::Instance())
        player->SetCanControl(false);
    platform.DisablePlatformPhysics();
}

}  // namespace

void Cutter::ParseParameters() {
    LevelObjectBase::ParseParameters();
    cutterHeight = GetValueFromParameter(kCutterHeight, 1.0f);
    if (eng::BoxCollider2D* zone = cutterZoneCollider.Get()) {
        // The parameter gives the height alone; the width stays as it was built. The picture takes
        // the zone's new size so that both cover the same area.
        zone->SetSize({zone->Size().x, cutterHeight});
        if (eng::SpriteRenderer* picture = cutterRenderer.Get())
            picture->size = zone->Size();
    }
}

void Cutter::ResetLevelObject() {
    LevelObjectBase::ResetLevelObject();
    isFinished_ = false;
}

void Cutter::WriteCustomParameter(ParameterTable& table) const {
    const eng::BoxCollider2D* zone = cutterZoneCollider.Get();
    // Read from the collider, so a height changed on the zone itself is what gets written; the
    // field stands in when there is no zone.
    table[std::string(kCutterHeight)] =
        VindleUtils::GetFromObject(zone ? zone->Size().y : cutterHeight);
}

void Cutter::OnPlatformEnter(Platform& platform) {
    Ball* ball = Ball::Instance();
    if (IsExiting || !LevelReady() || !ball)
        return;
    eng::Log::Error("Starting cutter");
    // A new entry replaces a running one, as two routines side by side would both move the same
    // ball and board.
    StopRoutine(entry_);
    entry_ = StartRoutine(CutterCoroutine(platform, *ball), "CutterCoroutine");
}

void Cutter::OnPlatformExit(Platform& platform) {
    if (IsEntering || !LevelReady())
        return;
    StopRoutine(exit_);
    exit_ = StartRoutine(ExitCutter(platform), "ExitCutter");
}

eng::Routine Cutter::CutterCoroutine(Platform& platform, Ball& ball) {
    IsEntering = true;
    Untouch();
    const auto data = CoreGameController::GetGameData();
    const CutterData cutter = data ? data->cutterData : CutterData{};
    eng::Transform& board =
        platform.platformTransform ? *platform.platformTransform : platform.GetTransform();
    // Worked out from the present width: with a factor of 2 an x scale of 1 becomes 0.5, while y
    // and z stay. A factor of 0 or less leaves the width alone and avoids a division by zero.
    eng::Vec3 targetScale = board.LocalScale();
    if (cutter.scaleDownFactor > 0)
        targetScale.x /= cutter.scaleDownFactor;
    if (eng::BoxCollider2D* zone = cutterZoneCollider.Get()) {
        const eng::Bounds2D bounds = zone->Bounds();
        const eng::Vec3 at = GetTransform().Position();
        // The middle of the zone's lower edge: a centre at y 5 with a height of 2 gives y 4. The
        // depth is the cutter's.
        zoneStartPoint = {bounds.center.x, bounds.center.y - bounds.Size().y * 0.5f, at.z};
    }
    const CutterAnimationData& enter = cutter.enterAnimationData;
    if (ball.AreAnyOverridesActiveIncludingCurrent(this)) {
        co_await RotateAndScalePlatform(platform, targetScale, enter.platformRotationDuration,
                                        false);
        // The flag must be cleared on this early way out too, or OnPlatformExit would go on
        // ignoring the board.
        IsEntering = false;
        co_return;
    }
    TakeBall(*this, ball, platform);
    const eng::Vec3 p = board.Position();
    board.SetPosition({zoneStartPoint.x, zoneStartPoint.y, p.z});
    const eng::Vec3 lift = zoneStartPoint + eng::Vec3{0, enter.ballMoveDistance, 0};
    co_await MoveBallUpCoroutine(ball, lift, enter.ballMoveDuration);
    co_await RotateAndScalePlatform(platform, targetScale, enter.platformRotationDuration, false);
    IsEntering = false;
    isFinished_ = true;
}

eng::Routine Cutter::ExitCutter(Platform& platform) {
    IsExiting = true;
    // The board's stored scale is the goal, not the present one multiplied back, so the result
    // does not depend on how far the entry got.
    const eng::Vec3 targetScale = platform.originalScale;
    Untouch();
    isFinished_ = false;
    const auto data = CoreGameController::GetGameData();
    const CutterAnimationData exit =
        data ? data->cutterData.exitAnimationData : CutterAnimationData{};
    Ball* ball = Ball::Instance();
    if (!ball || ball->AreAnyOverridesActiveIncludingCurrent(this)) {
        co_await RotateAndScalePlatform(platform, targetScale, exit.platformRotationDuration, true);
        IsExiting = false;
        co_return;
    }
    TakeBall(*this, *ball, platform);
    eng::Transform& board =
        platform.platformTransform ? *platform.platformTransform : platform.GetTransform();
    const eng::Vec3 lift = board.Position() + eng::Vec3{0, exit.ballMoveDistance, 0};
    co_await MoveBallUpCoroutine(*ball, lift, exit.ballMoveDuration);
    co_await RotateAndScalePlatform(platform, targetScale, exit.platformRotationDuration, true);
    IsExiting = false;
    isFinished_ = true;
}

eng::Routine Cutter::MoveBallUpCoroutine(Ball& ball, eng::Vec3 target, float duration) {
    // The routine lives across frames, so the ball is held through a Ref and looked up again at
    // each step; once it is gone the lift just ends.
    const eng::Ref<Ball> kept = &ball;
    eng::Transform* moved = ball.ballTransform.Get();
    if (!moved)
        co_return;
    // No time to take: there at once (t / 0 would put the ball nowhere).
    if (!(duration > 0)) {
        moved->SetPosition(target);
        co_return;
    }
    float t = 0;
    for (;;) {
        if (!kept || !(moved = kept->ballTransform.Get()))
            co_return;
        if (t > duration || (moved->Position() - target).SqrMagnitude() < 1e-10f)
            co_return;
        // Each step starts from the present place, so the share of the gap covered grows with t.
        // With a duration of 0.5 s and frames of 0.25 s the shares are none, half, and then all
        // that is left.
        moved->SetPosition(eng::Lerp(moved->Position(), target, eng::Clamp01(t / duration)));
        co_await eng::NextFrame{};
        t += eng::Time::DeltaTime();
    }
}

eng::Routine Cutter::RotateAndScalePlatform(Platform& platform, eng::Vec3 targetScale,
                                            float rotationDuration, bool untilBoth) {
    const eng::Ref<Platform> kept = &platform;
    auto board = [&kept]() -> eng::Transform* {
        Platform* p = kept.Get();
        return p ? (p->platformTransform ? p->platformTransform.Get() : &p->GetTransform())
                 : nullptr;
    };
    // Written as a negated test so that a NaN duration also counts as no time.
    if (!(rotationDuration > 0)) {
        // No time to take: the end at once (t / 0 would turn the board to nothing). A level
        // board on the way in keeps its width, as it would over time.
        if (eng::Transform* b = board()) {
            if (untilBoth || !IsLevel(b->Rotation()))
                b->SetLocalScale(targetScale);
            b->SetRotation(eng::Quat::Identity());
        }
        co_return;
    }
    float t = 0;
    for (eng::Transform* b = board(); b; b = board()) {
        const bool level = IsLevel(b->Rotation());
        const bool scaled = SameScale(b->LocalScale(), targetScale);
        const bool timeLeft = t <= rotationDuration;
        const bool goOn =
            untilBoth ? timeLeft && !(level && scaled) : timeLeft && !level && !scaled;
        if (!goOn) {
            // The turn is finished exactly in both cases, the width just on the way out; on the
            // way in it stays at what it has reached.
            b->SetRotation(eng::Quat::Identity());
            if (untilBoth)
                b->SetLocalScale(targetScale);
            co_return;
        }
        const float f = eng::Clamp01(t / rotationDuration);
        b->SetRotation(eng::Slerp(b->Rotation(), eng::Quat::Identity(), f));
        b->SetLocalScale(eng::Lerp(b->LocalScale(), targetScale, f));
        t += eng::Time::DeltaTime();
        co_await eng::NextFrame{};
    }
}

}  // namespace vindle
