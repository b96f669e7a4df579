#pragma once
// MovementBehavior: level data's back-and-forth movement of a placed object (or one end of a
// paired one) along one world axis, linear, for ever. Horizontal moves world x by the x of the
// object's right vector times the distance, Vertical moves world y by the y of its up vector
// times the distance, so a rotated object keeps to its axis. Every reset of its owner starts it
// again from where the object was placed.

#include <string_view>

#include "engine/anim/tween.hpp"
#include "engine/core/json.hpp"
#include "engine/core/math.hpp"
#include "levels/level_object_behavior_base.hpp"

namespace vindle {

/// MovementBehavior::Direction; numbered as level files store it.
enum class MovementBehaviorDirection : int { Horizontal = 0, Vertical = 1 };

}  // namespace vindle

template <>
struct eng::EnumNames<vindle::MovementBehaviorDirection> {
    using enum vindle::MovementBehaviorDirection;
    static constexpr std::string_view typeName = "Direction";
    static constexpr eng::EnumEntry<vindle::MovementBehaviorDirection> entries[] = {
        {Horizontal, "Horizontal"}, {Vertical, "Vertical"}};
};

namespace vindle {

class MovementBehavior final : public LevelObjectBehaviorBase {
public:
    using Direction = MovementBehaviorDirection;

    /// The name level files give it.
    static constexpr std::string_view kName = "Gameplay.LevelObjectBehaviors.MovementBehavior";

    Direction movementDirection = Direction::Horizontal;
    /// Units per second; 0 makes each way last 1 s.
    float movementSpeed = 0;
    /// Signed length of the travel.
    float distance = 0;
    /// Where the object stood when the parameters were read.
    eng::Vec3 startPosition;
    eng::Tween thisTween;

    void ParseParameters(const ParameterTable* table) override;
    void ResetBehavior() override;
    /// Stops where the object is (a hole took the ball, the collect radius took the coin).
    void StopMovement();

    Direction MovementDirection() const { return movementDirection; }
    float MovementSpeed() const { return movementSpeed; }
    float Distance() const { return distance; }
    /// Seconds of each way: |distance / speed|, 1 for a speed of 0.
    float Duration() const;

    static constexpr auto kMembers =
        eng::Members(eng::Member("MovementDirection", &MovementBehavior::movementDirection)
                         .Default(Direction::Horizontal),
                     eng::Member("MovementSpeed", &MovementBehavior::movementSpeed).Default(0.0f),
                     eng::Member("Distance", &MovementBehavior::distance).Default(0.0f));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<MovementBehavior>();
    }

protected:
    void OnDestroy() override;
};

}  // namespace vindle
