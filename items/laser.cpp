/*
 * Drives a laser stretched between two nodes, through a cycle of off, warning and on, or steadily
 * on. A reset squares up the root, lays the beam between the nodes and then starts the coroutine,
 * which switches the beam's parts through Disabled, Warn and Activate. Update runs beside it,
 * flickering the beam while it is active and turning the root if a rotation speed is set. The
 * beam's collider is on only in the active state; a ball entering it is reported as an obstacle
 * hit and, if its flags allow, fails the level.
 */
#include "items/laser.hpp"

#include <cmath>

#include "core/core_game_controller.hpp"
#include "core/vindle_utils.hpp"
#include "core/yielders.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/time.hpp"
#include "items/item_feedback.hpp"
#include "play/ball.hpp"
#include "play/player_controller.hpp"

namespace vindle {

namespace {

void SetActive(const eng::Ref<eng::SceneObject>& object, bool active) {
    if (eng::SceneObject* o = object.Get())
        o->SetActive(active);
}

/// The local z angle `z`, keeping the x and y angles.
void SetLocalZ(eng::Transform& transform, float z) {
    const eng::Vec3 e = transform.LocalEulerAngles();
    transform.SetLocalEulerAngles({e.x, e.y, z});
}

void SetLocalScaleX(eng::Transform& transform, float x) {
    const eng::Vec3 s = transform.LocalScale();
    transform.SetLocalScale({x, s.y, s.z});
}

}  // namespace

// --- LaserNode ----------------------------------------------------------------------------------

void LaserNode::Awake() {
    // The node's marker is hidden as soon as the game wakes it.
    if (eng::Renderer* marker = nodeRenderer.Get())
        marker->SetEnabled(false);
}

// --- LaserBeam ----------------------------------------------------------------------------------

void LaserBeam::Awake() {
    // The rotations are kept as they were before any placing, so ResetBeam can return to them;
    // PlaceBeam changes only the z angle and relies on x and y being right.
    if (sourceNode)
        sourceNodeRotation = sourceNode->GetTransform().LocalRotation();
    if (destNode)
        destNodeRotation = destNode->GetTransform().LocalRotation();
    if (beam)
        beamRotation = beam->GetTransform().LocalRotation();
}

void LaserBeam::StopPulses() {
    for (eng::Tween& pulse : pulses_) {
        pulse.Kill();
        pulse = {};
    }
    // A killed pulse leaves its head at whatever size it had reached, so the scale is put back to
    // 1 by hand.
    for (const auto& head : {sourceNode, destNode})
        if (eng::SceneObject* o = head.Get())
            o->GetTransform().SetLocalScale({1, 1, 1});
    for (const auto& sparks : {sourceNodeParticles, destNodeParticles})
        if (eng::ParticleSystem* ps = sparks.Get())
            ps->Stop();
}

void LaserBeam::ResetBeam() {
    if (sourceNode)
        sourceNode->GetTransform().SetLocalRotation(sourceNodeRotation);
    if (destNode)
        destNode->GetTransform().SetLocalRotation(destNodeRotation);
    if (beam)
        beam->GetTransform().SetLocalRotation(beamRotation);
    // The warning strip has no stored rotation of its own; it shares the beam's, as it does in
    // PlaceBeam.
    if (warning)
        warning->GetTransform().SetLocalRotation(beamRotation);
    StopPulses();
}

void LaserBeam::PlaceBeam(const eng::Transform& firstNode, const eng::Transform& secondNode,
                          float offset) {
    const eng::Vec3 a = firstNode.Position();
    const eng::Vec3 b = secondNode.Position();
    if (sourceNode)
        sourceNode->GetTransform().SetPosition(a);
    if (destNode)
        destNode->GetTransform().SetPosition(b);
    // The angle is measured from straight up, while the heads and strip are turned a quarter from
    // it. With the second node straight above the first the angle is 0, the source head gets -90,
    // the other head +90, so they face opposite ways, and the strip -90.
    const eng::Vec3 direction = (b - a).Normalized();
    // Zero for a zero direction.
    angle_ = eng::SignedAngle(eng::Vec2::Up(), direction.xy());
    if (direction.x == 0 && direction.y == 0)
        angle_ = 0;
    if (sourceNode)
        SetLocalZ(sourceNode->GetTransform(), angle_ - 90);
    if (destNode)
        SetLocalZ(destNode->GetTransform(), angle_ + 90);
    // Only x and y count: nodes at (0, 0) and (3, 4) give 5 plus the overhang, whatever their
    // depths.
    length_ = eng::Distance(a.xy(), b.xy()) + kOverhang;
    if (eng::SceneObject* strip = beam.Get()) {
        eng::Transform& t = strip->GetTransform();
        SetLocalZ(t, angle_ - 90);
        SetLocalScaleX(t, length_);
        // The midpoint is set in world space first; then only the local z is replaced by the
        // offset, which sets the depth of the strip.
        t.SetPosition((a + b) * 0.5f);
        const eng::Vec3 local = t.LocalPosition();
        t.SetLocalPosition({local.x, local.y, offset});
        // Copied from the finished strip, after its depth is set, so the warning lies exactly
        // where the beam will appear.
        if (eng::SceneObject* warn = warning.Get()) {
            eng::Transform& w = warn->GetTransform();
            SetLocalScaleX(w, length_);
            w.SetPosition(t.Position());
            w.SetLocalRotation(t.LocalRotation());
        }
    }
    if (eng::BoxCollider2D* box = boxCollider.Get()) {
        const eng::Transform* parent = box->GetTransform().Parent();
        VindleUtils::StretchColliderBetween(*box, firstNode, secondNode,
                                            parent ? *parent : box->GetTransform());
    }
    GetSceneObject().SetActive(true);
}

// The collider is off during the warning, so the ball can still cross.
void LaserBeam::Warn() {
    SetActive(warning, true);
    if (boxCollider)
        boxCollider->GetSceneObject().SetActive(false);
}

void LaserBeam::Activate() {
    SetActive(warning, false);
    SetActive(beam, true);
    if (boxCollider)
        boxCollider->GetSceneObject().SetActive(true);
    for (const auto& sparks : {sourceNodeParticles, destNodeParticles})
        if (eng::ParticleSystem* ps = sparks.Get())
            ps->Play();
    // Old pulses are killed and the heads set to 1 first, so a repeated call neither stacks tweens
    // nor starts from a half-grown size. The loop count of -1 with Yoyo swings between 1 and the
    // pulse scale until StopPulses.
    const std::array<eng::Ref<eng::SceneObject>, 2> heads{sourceNode, destNode};
    for (std::size_t i = 0; i < heads.size(); ++i) {
        pulses_[i].Kill();
        pulses_[i] = {};
        if (eng::SceneObject* head = heads[i].Get()) {
            head->GetTransform().SetLocalScale({1, 1, 1});
            pulses_[i] = eng::DOScale(head->GetTransform(), kPulseScale, kPulseSeconds)
                             .SetEase(eng::Ease::InOutSine)
                             .SetLoops(-1, eng::LoopType::Yoyo);
        }
    }
    if (flashRenderer) {
        flash_.Kill();
        flash_ =
            eng::DOColor(*flashRenderer, flashTargetColor, kFlashSeconds).SetDelay(kFlashDelay);
    }
}

void LaserBeam::Disabled() {
    SetActive(beam, false);
    SetActive(warning, false);
    if (boxCollider)
        boxCollider->GetSceneObject().SetActive(false);
    StopPulses();
    // The flash is killed before the colour is set, or it would go on tinting the renderer after
    // the reset to white.
    flash_.Kill();
    if (flashRenderer)
        flashRenderer->color = eng::Color::White();
}

void LaserBeam::FlashFrom(eng::Color from, float duration, float delay) {
    eng::SpriteRenderer* renderer = flashRenderer.Get();
    if (!renderer)
        return;
    // One flash at a time: an earlier tween would keep writing the same colour and fight the new
    // one.
    flash_.Kill();
    renderer->color = from;
    flash_ = eng::DOColor(*renderer, flashTargetColor, duration).SetDelay(delay);
}

void LaserBeam::Flash() {
    FlashFrom(eng::Color::White(), kFlashSeconds, kFlashDelay);
}

void LaserBeam::ShortFlash() {
    // Random length and delay keep repeated flickers from looking alike.
    FlashFrom(halfFlashColor, eng::Random::Range(0.25f, 0.4f), eng::Random::Range(0.05f, 0.15f));
}

// --- Laser --------------------------------------------------------------------------------------

eng::Transform& Laser::FirstObject() const {
    return sourceNode ? sourceNode->GetTransform() : GetTransform();
}

eng::Transform& Laser::SecondObject() const {
    return destNode ? destNode->GetTransform() : GetTransform();
}

void Laser::Start() {
    if (LaserCollider* collider = laserCollider.Get())
        beamEntered_ = collider->OnBallEntered.Join(this, &Laser::OnBallEnter);
    parentTransform = &GetTransform();
}

void Laser::ParseParameters() {
    PairedLevelObject::ParseParameters();
    ReadSerializedParameters();
}

void Laser::InitializeFromGameData(const GlobalGameData& gameData) {
    disableTime = gameData.laserData.disabledTime;
    warningTime = gameData.laserData.warningTime;
    activeTime = gameData.laserData.activeTime;
}

void Laser::ResetLevelObject() {
    PairedLevelObject::ResetLevelObject();
    // Set here as well as in Start, so turning does not depend on which of the two runs first.
    parentTransform = &GetTransform();
    isRotating = false;
    currentRotation = 0;
    // The root's turn is cleared before PlaceBeam, which takes its angle from world positions but
    // writes it as local angles; a root still turned would add its own rotation on top.
    GetTransform().SetRotation(eng::Quat::Identity());
    if (LaserBeam* beam = laserBeam.Get()) {
        beam->ResetBeam();
        beam->PlaceBeam(FirstObject(), SecondObject(), offset);
    }
    isActive = false;
    isRotating = rotationSpeed != 0;
    // The old cycle must end before a new one starts, or two coroutines would switch the same beam
    // on and off at different times.
    StopRoutine(laserCoroutine);
    laserCoroutine = {};
    if (alwaysActive) {
        SetActiveState();
        return;
    }
    laserCoroutine = StartRoutine(LaserCoroutine(), "LaserCoroutine");
}

void Laser::SetActiveState() {
    isActive = true;
    if (LaserBeam* beam = laserBeam.Get())
        beam->Activate();
}

void Laser::SetDisabledState() {
    // Starts the flicker count afresh for the next active phase.
    flashTimer = 0;
    isActive = false;
    if (LaserBeam* beam = laserBeam.Get())
        beam->Disabled();
}

eng::Routine Laser::LaserCoroutine() {
    for (;;) {
        // A negative active time means endlessly on: the beam lights without the off and warning
        // phases and the coroutine ends. Otherwise each round waits through the off, warning and
        // active times in turn.
        if (activeTime < 0) {
            SetActiveState();
            co_return;
        }
        SetDisabledState();
        co_await Yielders::Get(disableTime);
        ItemFeedback::PlayAt(GetTransform(), &AudioManager::laserWarning);
        if (LaserBeam* beam = laserBeam.Get())
            beam->Warn();
        co_await Yielders::Get(warningTime);
        ItemFeedback::PlayAt(GetTransform(), &AudioManager::laserEnabled);
        SetActiveState();
        co_await Yielders::Get(activeTime);
    }
}

void Laser::Update() {
    const float dt = eng::Time::DeltaTime();
    if (isActive) {
        flashTimer += dt;
        // The threshold is drawn anew every frame, so a flicker comes at an irregular moment once
        // the timer has passed the lowest value, and at the latest when it reaches the highest.
        const int threshold = eng::Random::Range(kFlickerMin, kFlickerMax + 1);
        if (flashTimer >= static_cast<float>(threshold)) {
            if (LaserBeam* beam = laserBeam.Get())
                beam->ShortFlash();
            flashTimer = 0;
        }
    }
    if (!isRotating)
        return;
    // The sign is set from the side passed, not flipped. With a limit of 30 and a speed of 60,
    // reaching 31 gives -60; if a short frame of 0.01 s only brings it back to 30.4, it stays -60,
    // where a flip would send it outwards again. A limit of 0 or less lets the laser turn round
    // and round.
    if (rotationAngle > 0) {
        if (currentRotation > rotationAngle)
            rotationSpeed = -std::fabs(rotationSpeed);
        else if (currentRotation < -rotationAngle)
            rotationSpeed = std::fabs(rotationSpeed);
    }
    currentRotation += rotationSpeed * dt;
    if (eng::Transform* turned = parentTransform.Get())
        turned->Rotate({0, 0, rotationSpeed * dt});
}

void Laser::OnBallEnter(Ball& ball) {
    // Read before the event is raised, so what its listeners do to the ball cannot change the
    // outcome of this hit.
    const BallCollisionFlags flags = ball.CollisionFlags();
    CoreGameController::FireEvent(CoreGameController::OnBallHitObstacle, ball);
    // A ball whose control override lacks this flag passes through: the hit is still reported, but
    // there is no flash and no failure.
    if (!HasFlag(flags, BallCollisionFlags::CanDieToObstacles))
        return;
    if (LaserBeam* beam = laserBeam.Get())
        beam->Flash();
    if (PlayerController* player = PlayerController::Instance())
        player->OnLevelFailed(BallDeathSource::Laser);
}

}  // namespace vindle
