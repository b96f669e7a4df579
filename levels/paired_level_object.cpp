/*
 * Carries the local positions of two ends between a parameter table and the scene: parsing fills
 * the two fields, and a reset copies them to the ends.
 */
#include "levels/paired_level_object.hpp"

#include "engine/scene/transform.hpp"

namespace vindle {
namespace {
constexpr std::string_view kFirstObject = "FirstObject";
constexpr std::string_view kSecondObject = "SecondObject";
}  // namespace

void PairedLevelObject::ParseParameters() {
    LevelObjectBase::ParseParameters();
    firstObjectPosition = GetValueFromParameter(kFirstObject, eng::Vec3::Zero());
    secondObjectPosition = GetValueFromParameter(kSecondObject, eng::Vec3::Zero());
}

void PairedLevelObject::ResetLevelObject() {
    LevelObjectBase::ResetLevelObject();
    FirstObject().SetLocalPosition(firstObjectPosition);
    SecondObject().SetLocalPosition(secondObjectPosition);
}

void PairedLevelObject::WriteCustomParameter(ParameterTable& table) const {
    // Read from the ends and not from the fields, so an end moved since the last reset is stored
    // where it now stands.
    table[std::string(kFirstObject)] = VindleUtils::SerializeVector(FirstObject().LocalPosition());
    table[std::string(kSecondObject)] =
        VindleUtils::SerializeVector(SecondObject().LocalPosition());
}

}  // namespace vindle
