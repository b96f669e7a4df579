/*
 * Moves an object back and forth with one endless tween. Reading the parameters records the start
 * position, and each reset returns there, kills the old tween and builds a new one.
 */
#include "items/movement_behavior.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/scene/transform.hpp"

namespace vindle {

void MovementBehavior::ParseParameters(const ParameterTable* table) {
    LevelObjectBehaviorBase::ParseParameters(table);
    // The owner has been placed already.
    startPosition = GetTransform().Position();
}

// The sign is dropped, so distance -6 at speed 3 takes 2 s.
float MovementBehavior::Duration() const {
    return std::fabs(distance / (movementSpeed == 0 ? 1.0f : movementSpeed));
}

void MovementBehavior::ResetBehavior() {
    eng::Transform& transform = GetTransform();
    // Must precede reading the position below, or the travel would start from wherever the last
    // run stopped.
    transform.SetPosition(startPosition);
    StopMovement();
    const bool vertical = movementDirection == Direction::Vertical;
    const eng::Vec3 axis = vertical ? transform.Up() : transform.Right();
    const eng::Vec3 at = transform.Position();
    // Only x or y is used. Turned 180 degrees, a horizontal distance of 4 from x 1 ends at -3.
    const eng::Vec3 destination = at + eng::Vec3{axis.x, axis.y, at.z} * distance;
    eng::Log::Info("Direction {},{},{} distance {} start pos {},{},{}", axis.x, axis.y, axis.z,
                   distance, at.x, at.y, at.z);
    thisTween = (vertical ? eng::DOMoveY(transform, destination.y, Duration())
                          : eng::DOMoveX(transform, destination.x, Duration()))
                    .SetEase(eng::Ease::Linear)
                    .SetLoops(-1, eng::LoopType::Yoyo);
}

void MovementBehavior::StopMovement() {
    thisTween.Kill();
    thisTween = {};
}

void MovementBehavior::OnDestroy() {
    LevelObjectBehaviorBase::OnDestroy();
    StopMovement();
}

}  // namespace vindle
