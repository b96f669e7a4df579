/*
 * Moves the object between two world positions with one endless routine. Parsing records both
 * positions and places the marker, and a reset starts the routine, so parsing has to come first.
 */
#include "items/teleport_behavior.hpp"

#include "core/yielders.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace vindle {

void TeleportBehavior::ParseParameters(const ParameterTable* table) {
    // Must run while the object stands where it was placed, because its current position becomes
    // the start of every cycle.
    LevelObjectBehaviorBase::ParseParameters(table);
    eng::Transform& transform = GetTransform();
    const eng::Vec3 here = transform.Position();
    teleportPosition = GetFromParameters(kDestination, here);
    // The jump keeps the object's depth, whatever z the parameter holds.
    teleportPosition.z = here.z;
    startPosition = here;
    if (!destinationTransform) {
        eng::SceneObject& marker = eng::CreateObject("Teleport Transform", transform.Parent());
        destinationTransform = &marker.GetTransform();
    }
    destinationTransform->SetPosition(teleportPosition);
}

void TeleportBehavior::ResetBehavior() {
    GetTransform().SetPosition(startPosition);
    // Without this stop, a second reset would leave two loops moving the same object.
    StopRoutine(teleportCoroutine);
    teleportCoroutine = StartRoutine(TeleportSequence(), "TeleportSequence");
}

eng::Routine TeleportBehavior::TeleportSequence() {
    for (;;) {
        GetTransform().SetPosition(startPosition);
        co_await Yielders::Get(onDuration);
        GetTransform().SetPosition(teleportPosition);
        co_await Yielders::Get(offDuration);
    }
}

void TeleportBehavior::WriteCustomParameter(ParameterTable& table) const {
    const eng::Transform* marker = destinationTransform.Get();
    table[VindleUtils::SanitizeName(kDestination)] =
        VindleUtils::SerializeVector(marker ? marker->Position() : teleportPosition);
}

void TeleportBehavior::OnDestroy() {
    LevelObjectBehaviorBase::OnDestroy();
    // The marker is a sibling, so destroying this object would not take it along.
    if (eng::Transform* marker = destinationTransform.Get())
        eng::Destroy(marker->GetSceneObject());
}

}  // namespace vindle
