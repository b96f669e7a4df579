/*
 * Keeps a bar stretched between two end nodes and turns it over time. Parsing and resetting both
 * place it at its authored angle, and ResetLevelObject decides from rotationSpeed whether it turns
 * at all. Update then adds the running rotation to the authored angle and goes through the same
 * PlaceBarrier, so nodes and bar stay in step.
 */
#include "items/barrier.hpp"

#include <algorithm>

#include "engine/scene/time.hpp"
#include "items/item_feedback.hpp"
#include "play/platform.hpp"

namespace vindle {

eng::Transform& Barrier::FirstObject() const {
    return firstNode ? firstNode->GetTransform() : GetTransform();
}

eng::Transform& Barrier::SecondObject() const {
    return secondNode ? secondNode->GetTransform() : GetTransform();
}

void Barrier::ParseParameters() {
    PairedLevelObject::ParseParameters();
    ReadSerializedParameters();
    // Needs the length and angle just read, so it comes after them.
    PlaceBarrier(angle);
}

void Barrier::ResetLevelObject() {
    PairedLevelObject::ResetLevelObject();
    currentRotation = 0;
    isRotating = rotationSpeed != 0;
    PlaceBarrier(angle);
}

void Barrier::PlaceBarrier(float a) {
    eng::Transform& first = FirstObject();
    eng::Transform& second = SecondObject();
    const eng::Quat turn = eng::Quat::Euler(0, 0, a);
    // Angle 0 points up and 90 to the left: with length 4 the second node then lies at (-4, 0)
    // from the first.
    second.SetLocalPosition(first.LocalPosition() + (turn * eng::Vec3::Up()) * length);
    const eng::Vec3 p = first.Position();
    const eng::Vec3 q = second.Position();
    eng::SceneObject* bar = barrier.Get();
    if (!bar)
        return;
    eng::Transform& t = bar->GetTransform();
    const eng::Vec3 e = t.LocalEulerAngles();
    t.SetLocalEulerAngles({e.x, e.y, a});
    const eng::Vec3 s = t.LocalScale();
    // Half the distance, as the bar is 2 units tall at scale 1: ends 6 apart give 3. Depth is left
    // out of the measure.
    t.SetLocalScale({s.x, eng::Distance(p.xy(), q.xy()) * 0.5f, s.z});
    t.SetPosition((p + q) * 0.5f);
}

void Barrier::Update() {
    if (!isRotating)
        return;
    currentRotation += rotationSpeed * eng::Time::DeltaTime();
    // A limit of 0 means a free spin. With a limit of 45, a rotation of 46 is set back to 45 as
    // the speed changes sign; left at 46, a shorter next frame could still be past the limit and
    // reverse it again.
    if (maxRotationAngle > 0 &&
        (currentRotation < -maxRotationAngle || currentRotation > maxRotationAngle)) {
        rotationSpeed = -rotationSpeed;
        currentRotation = currentRotation > 0 ? maxRotationAngle : -maxRotationAngle;
    }
    PlaceBarrier(angle + currentRotation);
}

void Barrier::OnPlatformEnter(Platform& platform) {
    ItemFeedback::Haptic(HapticIntensity::Medium);
    platform.SetOverrideMovementConstraint(true);
}

void Barrier::OnPlatformExit(Platform& platform) {
    platform.SetOverrideMovementConstraint(false);
}

}  // namespace vindle
