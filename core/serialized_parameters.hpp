#pragma once
// Stored parameters: the fields of a level object or behaviour that a level file keeps.
//
// A class declares them as its member table (eng::Members), each member with its stored name
// and its default, and hands the table out through SerializedParameters:
//
//     float rotationSpeed = 0;
//     bool alwaysActive = false;
//     static constexpr auto kMembers = eng::Members(
//         eng::Member("RotationSpeed", &Laser::rotationSpeed).Default(0.0f),
//         eng::Member("AlwaysActive", &Laser::alwaysActive).Default(false));
//     SerializedParameterList SerializedParameters() const override {
//         return SerializedParametersOf<Laser>();
//     }
//
// The same table serves both ways. ReadSerializedParameters sets every field from a parameter
// table, the default standing in for a missing or unreadable value (never the field's current
// value: a pooled object would carry one level's settings into the next). The level editor's
// writer (LevelLoader::UpdateParametersFromLevelObject) turns the fields back into text.
// Field types: bool, int, float, eng::Vec3, std::string and enumerations with eng::EnumNames.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/vindle_utils.hpp"
#include "engine/core/json_members.hpp"
#include "engine/scene/component.hpp"

namespace vindle {

/// One stored field of some component class.
struct SerializedParameter {
    /// The key it is stored under.
    std::string_view name;
    /// The field's value as stored text.
    std::string (*text)(const eng::Component& object);
    /// Sets the field from the table, or to its default.
    void (*read)(eng::Component& object, const ParameterTable* table);
};

using SerializedParameterList = std::span<const SerializedParameter>;

/// Implemented through SerializedParametersOf; a class without stored fields has none.
class ISerializedParameters {
public:
    virtual ~ISerializedParameters() = default;
    /// The stored fields of the object's class, in table order.
    virtual SerializedParameterList SerializedParameters() const { return {}; }
};

/// Sets every stored field of `object` from `table` (none: every field takes its default).
inline void ReadSerializedParameters(eng::Component& object, const ParameterTable* table) {
    if (const auto* marked = dynamic_cast<const ISerializedParameters*>(&object))
        for (const SerializedParameter& parameter : marked->SerializedParameters())
            parameter.read(object, table);
}

namespace detail {

template <class Class, std::size_t I>
constexpr const auto& StoredMember() {
    return std::get<I>(Class::kMembers.members);
}

template <class Class, std::size_t I>
std::string ParameterText(const eng::Component& object) {
    return VindleUtils::GetFromObject(
        StoredMember<Class, I>().Of(static_cast<const Class&>(object)));
}

template <class Class, std::size_t I>
void ReadParameter(eng::Component& object, const ParameterTable* table) {
    const auto& member = StoredMember<Class, I>();
    member.Of(static_cast<Class&>(object)) =
        VindleUtils::GetValue(member.name, table, member.MakeDefault());
}

template <class Class, std::size_t... I>
SerializedParameterList SerializedParameterArray(std::index_sequence<I...>) {
    static_assert((std::remove_cvref_t<decltype(StoredMember<Class, I>())>::kHasDefault && ...),
                  "every stored parameter needs a default");
    static constexpr SerializedParameter kList[] = {
        {StoredMember<Class, I>().name, &ParameterText<Class, I>, &ReadParameter<Class, I>}...};
    return kList;
}

}  // namespace detail

/// The stored fields of `Class`, from its member table. The object handed to them must be a
/// `Class`.
template <class Class>
SerializedParameterList SerializedParametersOf() {
    return detail::SerializedParameterArray<Class>(
        std::make_index_sequence<std::remove_cvref_t<decltype(Class::kMembers)>::kSize>());
}

}  // namespace vindle
