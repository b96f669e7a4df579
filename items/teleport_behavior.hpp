#pragma once
// TeleportBehavior: level data's periodic jump of a placed object (or one end of a paired one)
// between where it was placed and a destination: onDuration seconds at the start, offDuration
// at the destination, for ever, on game time. A duration of 0 lasts one frame, so both at 0
// switch every frame.
//
// The destination has a marker the editor can move ("Teleport Transform"). It stands beside
// the object, not under it, so saving while the object is away still writes the destination
// where the author put it.

#include <string_view>

#include "core/contact_contracts.hpp"
#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"
#include "levels/level_object_behavior_base.hpp"

namespace vindle {

class TeleportBehavior final : public LevelObjectBehaviorBase, public ICustomParameterWriter {
public:
    static constexpr std::string_view kName = "Gameplay.LevelObjectBehaviors.TeleportBehavior";
    static constexpr std::string_view kDestination = "destinationTransform";

    float onDuration = 0;
    float offDuration = 0;
    eng::Ref<eng::Transform> destinationTransform;
    eng::Vec3 teleportPosition;
    eng::Vec3 startPosition;
    eng::RoutineHandle teleportCoroutine;

    void ParseParameters(const ParameterTable* table) override;
    void ResetBehavior() override;
    /// "DestinationTransform": the marker's world position (the parsed destination without one).
    void WriteCustomParameter(ParameterTable& table) const override;

    static constexpr auto kMembers =
        eng::Members(eng::Member("OnDuration", &TeleportBehavior::onDuration).Default(0.0f),
                     eng::Member("OffDuration", &TeleportBehavior::offDuration).Default(0.0f));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<TeleportBehavior>();
    }

protected:
    void OnDestroy() override;

private:
    eng::Routine TeleportSequence();
};

}  // namespace vindle
