/*
 * Catches the ball, lets the player pull it back on a band and launches it the opposite way.
 * Activate takes control and starts the tweens; when the ball's tween ends, BallMovedToSlingshot
 * begins listening for drags. Each drag turns into a direction and a force in Pull, which the
 * band, the dots and the launch all read. Two flags keep the phases apart: isDragging means the
 * ball is held and follows the band, dragStarted means a pull has begun. The trigger is off from
 * the catch until CheckBallBounds or a reset turns it on.
 */
#include "items/slingshot.hpp"

#include "core/core_game_controller.hpp"
#include "core/vindle_utils.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/render/camera.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/time.hpp"
#include "items/item_feedback.hpp"
#include "menus/pause.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/input_manager.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

bool GamePaused() {
    const Pause* pause = Pause::Instance();
    // Without a Pause instance the game counts as running.
    return pause && pause->isPaused;
}

SlingshotData Tuning() {
    const auto data = CoreGameController::GetGameData();
    // With no game data loaded, callers get the defaults of SlingshotData rather than a null to
    // check.
    return data ? data->slingshotData : SlingshotData{};
}

}  // namespace

// --- TrajectoryNode -----------------------------------------------------------------------------

void TrajectoryNode::ReduceWidthBy(float width) {
    if (eng::SpriteRenderer* dot = spriteRenderer.Get())
        dot->GetTransform().SetLocalScale({width, width, width});
}

void TrajectoryNode::SetAlpha(float alpha) {
    if (eng::SpriteRenderer* dot = spriteRenderer.Get())
        dot->color.a = alpha;
}

// --- SlingshotTrajectoryVisualizer --------------------------------------------------------------

void SlingshotTrajectoryVisualizer::Initialize(int points, float spacing,
                                               const eng::AnimationCurve& widthCurve,
                                               const eng::AnimationCurve& alphaCurve) {
    totalPoints_ = points > 0 ? points : 0;
    nodeSpacing_ = spacing;
    widthCurve_ = widthCurve;
    alphaCurve_ = alphaCurve;
    alphaList_.clear();
    // The curve is sampled at i / total, so 10 points read it at 0, 0.1 and so on up to 0.9, and
    // its value at 1 is not used.
    for (int i = 0; i < totalPoints_; ++i)
        alphaList_.push_back(
            alphaCurve_.Evaluate(static_cast<float>(i) / static_cast<float>(totalPoints_)));
    points_.reserve(static_cast<std::size_t>(totalPoints_));
    eng::SceneObject* holder = nodeTransform.Get();
    // Nodes are made once. A later call refreshes the curves and counts, but the nodes already
    // there are kept and no more are added.
    if (!nodes_.empty() || !holder || !nodePrefab)
        return;
    for (int i = 0; i < totalPoints_; ++i) {
        TrajectoryNode& node = nodePrefab(holder->GetTransform());
        node.GetSceneObject().SetActive(false);
        nodes_.emplace_back(&node);
    }
}

void SlingshotTrajectoryVisualizer::DrawTrajectory(float mass, float gravityScale,
                                                   eng::Vec2 gravity, eng::Vec3 direction,
                                                   eng::Vec3 start, float force, float stepTime) {
    if (eng::SceneObject* holder = nodeTransform.Get())
        holder->SetActive(true);
    VindleUtils::GetPositions(mass, gravityScale, direction, start, force, totalPoints_, stepTime,
                              nodeSpacing_, gravity, points_);
    const int count = static_cast<int>(points_.size());
    // The first two points get no dot, and nodes 0 and 1 stay hidden. The loop stops at the
    // shorter of points and nodes, as the two lists are filled in different places.
    for (int i = 2; i < count && i < static_cast<int>(nodes_.size()); ++i) {
        TrajectoryNode* node = nodes_[static_cast<std::size_t>(i)].Get();
        if (!node)
            continue;
        node->GetTransform().SetPosition(points_[static_cast<std::size_t>(i)]);
        // The width follows the number of points computed this time, so with 10 points dot 2 reads
        // the curve at 0.2.
        node->ReduceWidthBy(
            widthCurve_.Evaluate(static_cast<float>(i) / static_cast<float>(count)));
        if (static_cast<std::size_t>(i) < alphaList_.size())
            node->SetAlpha(alphaList_[static_cast<std::size_t>(i)]);
        node->GetSceneObject().SetActive(true);
    }
}

void SlingshotTrajectoryVisualizer::Hide() {
    // Only the holder is switched off; the nodes keep their own active state, and the next
    // DrawTrajectory turns the holder on again.
    if (eng::SceneObject* holder = nodeTransform.Get())
        holder->SetActive(false);
}

// --- Sling --------------------------------------------------------------------------------------

void Sling::UpdateBand() {
    eng::LineRenderer* band = lineRenderer.Get();
    if (!band)
        return;
    band->SetPositionCount(2);
    band->SetPosition(0, originPosition);
    // Without an end transform both points fall on the origin and the band has no length.
    band->SetPosition(1, endTransform ? endTransform->Position() : originPosition);
}

void Sling::ResetSling(eng::Vec3 origin) {
    // A release still playing would keep pulling the end and redraw the band over this position.
    StopRelease();
    originPosition = origin;
    if (eng::Transform* end = endTransform.Get())
        end->SetPosition(origin);
    UpdateBand();
}

void Sling::DrawSling(eng::Vec3 origin, eng::Vec3 direction, float force) {
    StopRelease();
    originPosition = origin;
    // The stretch grows in step with the force, so double the force moves the end twice as far
    // from the origin. A zero direction leaves it at the origin.
    if (eng::Transform* end = endTransform.Get())
        end->SetPosition(origin + direction * (force / kStretch));
    UpdateBand();
}

void Sling::SlingRelease() {
    eng::Transform* end = endTransform.Get();
    if (!end)
        return;
    StopRelease();
    // The tween can outlive the sling, so its callback goes through a Ref and does nothing once
    // the sling is gone.
    const eng::Ref<Sling> self = this;
    // originPosition is the last origin passed to DrawSling or ResetSling. While isDragging is
    // still set, Tick carries the ball along with this returning end.
    release_ =
        eng::DOMove(*end, originPosition, kReleaseSeconds).SetEase(animationCurve).OnUpdate([self] {
            if (Sling* s = self.Get())
                s->UpdateBand();
        });
}

void Sling::StopRelease() {
    release_.Kill();
    release_ = {};
}

// --- Slingshot ----------------------------------------------------------------------------------

eng::Vec3 Slingshot::Centre() const {
    return slingshotTransform ? slingshotTransform->Position() : GetTransform().Position();
}

void Slingshot::InitializeFromGameData(const GlobalGameData& gameData) {
    minForce = gameData.slingshotData.minLaunchForce;
    maxForce = gameData.slingshotData.maxLaunchForce;
    platformOffset = gameData.slingshotData.platformOffset;
}

void Slingshot::ParseParameters() {
    LevelObjectBase::ParseParameters();
    ReadSerializedParameters();
    // The tuning is copied after the level's own parameters are read, so for a field set by both
    // the tuning wins.
    const SlingshotData data = Tuning();
    minForce = data.minLaunchForce;
    maxForce = data.maxLaunchForce;
    platformOffset = data.platformOffset;
    trajectoryPoints = data.trajectoryPoints;
    trajectorySpacing = data.trajectorySpacing;
    widthReductionCurve = data.trajectoryWidthReductionCurve;
    alphaReductionCurve = data.trajectoryAlphaCurve;
    cameraMoveDuration = data.cameraMoveDuration;
    cameraOffset = data.cameraOffset;
    if (SlingshotTrajectoryVisualizer* dots = trajectoryVisualizer.Get())
        dots->Initialize(trajectoryPoints, trajectorySpacing, widthReductionCurve,
                         alphaReductionCurve);
}

void Slingshot::ResetLevelObject() {
    LevelObjectBase::ResetLevelObject();
    // Ends the catch first, so that the ball's tween cannot finish later and start listening in a
    // slingshot that was reset.
    KillCatch();
    // A bounds check from an earlier launch would otherwise still be waiting to change the trigger
    // and isFinished_, which are set again below.
    StopRoutine(bounds_);
    bounds_ = {};
    isDragging = false;
    dragStarted = false;
    if (Sling* band = sling.Get()) {
        band->GetSceneObject().SetActive(true);
        band->ResetSling(Centre());
    }
    if (eng::Collider2D* collider = slingshotCollider.Get())
        collider->SetEnabled(true);
    isFinished_ = false;
    if (SlingshotTrajectoryVisualizer* dots = trajectoryVisualizer.Get())
        dots->Hide();
    if (isTutorial && tutorialVisuals)
        if (PlayerController* player = PlayerController::Instance()) {
            // The hint is held by the player and made once; each tutorial slingshot that resets
            // moves the same object to itself and hides it.
            if (!player->slingshotTutorial)
                player->slingshotTutorial = &tutorialVisuals();
            eng::SceneObject& hint = *player->slingshotTutorial;
            hint.GetTransform().SetPosition(GetTransform().Position() + kHintOffset);
            hint.SetActive(false);
        }
    LeaveDrags();
}

void Slingshot::OnBallEnter(Ball& ball) {
    Activate(ball);
}

void Slingshot::Activate(Ball& ball) {
    Platform* platform = Platform::Instance();
    if (platform)
        platform->isActive = false;
    dragStarted = false;
    ball.StartBlink();
    ItemFeedback::PlayOnce(&AudioManager::slingshotEnter);
    ItemFeedback::Haptic(HapticIntensity::Heavy);
    isDragging = false;
    if (eng::Animation* clip = slingshotAnim.Get())
        clip->Play();
    // The ball is about to sit inside this trigger, so it must be off or the catch could fire
    // again.
    if (eng::Collider2D* collider = slingshotCollider.Get())
        collider->SetEnabled(false);
    CameraController* camera = CameraController::Instance();
    // Manual control is taken before the camera tween below starts, so that the camera's own
    // following does not compete with it.
    if (camera)
        camera->GetManualControl();
    ball.OverrideControl(*this);
    if (PlayerController* player = PlayerController::Instance())
        player->SetCanControl(false);

    eng::Vec3 ballTarget = Centre();
    ballTarget.z = kBallZ;
    // The camera aims cameraOffset above the held ball; in arcade mode the target may then be
    // corrected before its height is used.
    eng::Vec3 cameraTarget = ballTarget + eng::Vec3{0, cameraOffset, 0};
    if (camera && CoreGameController::CurrentMode() == GameMode::Arcade)
        camera->CorrectPositionForCamera(cameraTarget);

    const SlingshotData data = Tuning();
    // Clears tweens of an earlier catch, so two of them do not drive the same transform.
    KillCatch();
    // Listening for drags hangs on this tween's completion; with no ball transform it is not
    // started and the slingshot takes no pulls.
    if (eng::Transform* moved = ball.ballTransform.Get()) {
        const eng::Ref<Slingshot> self = this;
        ballMove_ = eng::DOMove(*moved, ballTarget, data.ballMoveDuration).OnComplete([self] {
            if (Slingshot* s = self.Get())
                s->BallMovedToSlingshot();
        });
    }
    if (platform) {
        eng::Transform& board =
            platform->platformTransform ? *platform->platformTransform : platform->GetTransform();
        const eng::Vec3 at = board.Position();
        // The board is centred at x 0 below the slingshot and keeps its z: with the slingshot at y
        // 12 and a platformOffset of 3, it goes to y 9.
        boardMove_ = eng::DOMove(board, {0, GetTransform().Position().y - platformOffset, at.z},
                                 data.platformMoveDuration);
        boardTurn_ = eng::DORotate(board, eng::Vec3::Zero(), data.platformRotationDuration);
    }
    // Only the height is tweened; the camera keeps its x and z.
    if (camera && camera->cameraTransform)
        cameraMove_ = eng::DOMoveY(*camera->cameraTransform, cameraTarget.y, cameraMoveDuration);
}

void Slingshot::BallMovedToSlingshot() {
    // A catch that was called off (a quit, a restart, a death) must not start listening.
    const Ball* ball = Ball::Instance();
    if (!ball || ball->CurrentOverride() != this || isFinished_)
        return;
    // From here on Tick ties the ball to the band's end, even before a finger touches the screen.
    isDragging = true;
    if (InputManager* input = InputManager::Instance())
        input->AddDragListener(*this);
}

void Slingshot::KillCatch() {
    // Iterates over pointers so that the members themselves are emptied, not copies of them.
    for (eng::Tween* tween : {&ballMove_, &boardMove_, &boardTurn_, &cameraMove_}) {
        tween->Kill();
        *tween = {};
    }
}

void Slingshot::LeaveDrags() {
    if (InputManager* input = InputManager::Instance())
        input->RemoveDragListener(*this);
}

void Slingshot::Tick(Ball& ball) {
    if (!isDragging)
        return;
    // The hint appears after one second of holding without a pull. Time is counted only while the
    // hint is hidden, and OnBeginDrag hides it and restarts the count.
    if (isTutorial && !dragStarted)
        if (PlayerController* player = PlayerController::Instance())
            if (eng::SceneObject* hint = player->slingshotTutorial.Get();
                hint && !hint->ActiveSelf()) {
                timer += eng::Time::DeltaTime();
                if (timer >= 1) {
                    hint->SetActive(true);
                    timer = 0;
                }
            }
    eng::Transform* moved = ball.ballTransform.Get();
    const Sling* band = sling.Get();
    if (!moved || !band || !band->endTransform)
        return;
    // This is how a pull moves the ball: DrawSling places the band's end and the ball copies its x
    // and y, keeping its own depth.
    const eng::Vec3 end = band->endTransform->Position();
    const eng::Vec3 at = moved->Position();
    moved->SetPosition({end.x, end.y, at.z});
}

void Slingshot::Pull(eng::Vec2 screenPosition) {
    // Without a camera the last end position is kept, and the force is worked out from that.
    if (const CameraController* camera = CameraController::Instance(); camera && camera->mainCam)
        _dragEndPosition =
            camera->mainCam->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0}).xy();
    const eng::Vec2 pull = _dragEndPosition - _dragStartPosition;
    // A pull too short to normalise gives a zero direction instead of a division by almost
    // nothing.
    _forceDirection = pull.Magnitude() > 1e-5f ? pull.Normalized() : eng::Vec2{};
    // With a minForce of 5 and a maxForce of 20, a pull of 4 units gives 8, one of 1 unit is
    // raised to 5, and one of 15 is cut to 20.
    _forceApplied = eng::Clamp(2 * pull.Magnitude(), minForce, maxForce);
}

void Slingshot::OnBeginDrag(eng::Vec2 position) {
    if (GamePaused())
        return;
    dragStarted = true;
    if (isTutorial) {
        if (PlayerController* player = PlayerController::Instance())
            if (eng::SceneObject* hint = player->slingshotTutorial.Get())
                hint->SetActive(false);
        timer = 0;
    }
    ItemFeedback::PlayOnce(&AudioManager::slingshotPull);
    ItemFeedback::Haptic(HapticIntensity::Light);
    if (const CameraController* camera = CameraController::Instance(); camera && camera->mainCam)
        _dragStartPosition = camera->mainCam->ScreenToWorldPoint({position.x, position.y, 0}).xy();
    // Both ends start at the same point, so the pull has zero length until the finger moves.
    _dragEndPosition = _dragStartPosition;
}

void Slingshot::OnDrag(eng::Vec2 position) {
    if (!dragStarted)
        return;
    Pull(position);
    const Ball* ball = Ball::Instance();
    SlingshotTrajectoryVisualizer* dots = trajectoryVisualizer.Get();
    if (ball && ball->ballRigidbody && ball->ballTransform && dots) {
        // The direction is negated because the ball flies against the pull. As an example, an
        // impulse of 10 on a mass of 2 starts the dots at 5 units a second.
        const eng::Rigidbody2D& body = *ball->ballRigidbody;
        // The push over the first step that gives the impulse's velocity: the dots follow the
        // flight the launch will make.
        dots->DrawTrajectory(body.Mass(), body.GravityScale(), eng::Physics2D::Gravity(),
                             {-_forceDirection.x, -_forceDirection.y, 0},
                             ball->ballTransform->Position(), _forceApplied / INITIAL_STEP_TIME,
                             INITIAL_STEP_TIME);
    }
    // The band takes the direction unnegated, so it stretches towards the finger.
    if (Sling* band = sling.Get())
        band->DrawSling(Centre(), {_forceDirection.x, _forceDirection.y, 0}, _forceApplied);
}

void Slingshot::OnEndDrag(eng::Vec2 position) {
    if (!dragStarted)
        return;
    // The release point is measured afresh, so the launch uses the final finger position and not
    // that of the last OnDrag.
    Pull(position);
    if (Sling* band = sling.Get())
        band->SlingRelease();
    if (SlingshotTrajectoryVisualizer* dots = trajectoryVisualizer.Get())
        dots->Hide();
    // Below the threshold the ball stays caught: isDragging and the drag listener remain, and the
    // ball rides the band back for another try.
    if (_forceApplied >= _forceThreshold)
        LaunchBall();
}

void Slingshot::LaunchBall() {
    ItemFeedback::PlayOnce(&AudioManager::slingshotRelease, 0.6f);
    Ball* ball = Ball::Instance();
    if (ball)
        ball->StartBlink();
    ItemFeedback::Haptic(HapticIntensity::Medium);
    if (CameraController* camera = CameraController::Instance())
        camera->ReturnControl();
    // Both flags change before control goes back: the ball must stop following the band, which is
    // still springing home.
    isFinished_ = true;
    isDragging = false;
    if (ball)
        ball->ReturnControl();
    LeaveDrags();
    // The push comes after ReturnControl, so it acts on a ball this override no longer holds.
    if (ball)
        ball->ApplyForceOnceSimulated(-_forceDirection * _forceApplied);
    StopRoutine(bounds_);
    bounds_ = StartRoutine(CheckBallBounds(), "CheckBallBounds");
}

eng::Routine Slingshot::CheckBallBounds() {
    for (;;) {
        const Ball* ball = Ball::Instance();
        const eng::Collider2D* bounds = boundsCollider.Get();
        // The wait ends when the ball has left the bounds, and also when the ball or the bounds
        // are missing, so the trigger is not left off for want of them.
        if (!ball || !ball->ballTransform || !bounds ||
            !bounds->OverlapPoint(ball->ballTransform->Position().xy()))
            break;
        co_await eng::NextFrame{};
    }
    // One more frame passes before the trigger returns, which gives the ball further distance from
    // it.
    co_await eng::NextFrame{};
    if (eng::Collider2D* collider = slingshotCollider.Get())
        collider->SetEnabled(true);
    // Needed for the next catch, as BallMovedToSlingshot refuses to listen while this is true.
    isFinished_ = false;
}

void Slingshot::OnCancelInput() {
    dragStarted = false;
    // The band must be reset first, since the ball is placed at its end below. isDragging is left
    // alone, so the ball stays held and can be pulled again.
    if (Sling* band = sling.Get())
        band->ResetSling(Centre());
    if (SlingshotTrajectoryVisualizer* dots = trajectoryVisualizer.Get())
        dots->Hide();
    if (Ball* ball = Ball::Instance();
        ball && ball->ballTransform && sling && sling->endTransform) {
        const eng::Vec3 end = sling->endTransform->Position();
        const eng::Vec3 at = ball->ballTransform->Position();
        ball->ballTransform->SetPosition({end.x, end.y, at.z});
    }
}

void Slingshot::StopOverride() {
    dragStarted = false;
    isDragging = false;
    // Stops the catch midway: the tweens must not keep moving ball, board and camera after another
    // owner has taken over.
    KillCatch();
    // The trigger stays off after the override ends, so the ball is not caught again on the spot;
    // ResetLevelObject turns it on.
    if (eng::Collider2D* collider = slingshotCollider.Get())
        collider->SetEnabled(false);
    isFinished_ = false;
    LeaveDrags();
    if (SlingshotTrajectoryVisualizer* dots = trajectoryVisualizer.Get())
        dots->Hide();
}

}  // namespace vindle
