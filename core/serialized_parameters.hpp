#pragma once
// Stored parameters: the fields of a level object or behaviour that a level file keeps.
//
// A class marks them once, after declaring them, as (field, default) pairs in field order:
//
//     float rotationSpeed = 0;
//     bool alwaysActive = false;
//     VINDLE_SERIALIZED_PARAMETERS(Laser, (rotationSpeed, 0.0f), (alwaysActive, false));
//
// The same list serves both ways. ReadSerializedParameters sets every marked field from a
// parameter table, the default standing in for a missing or unreadable value (never the
// field's current value: a pooled object would carry one level's settings into the next).
// The level editor's writer (LevelLoader::UpdateParametersFromLevelObject) turns the fields
// back into text. A field is stored under its name with the first letter upper-cased.
// Field types: bool, int, float, eng::Vec3, std::string and enumerations with eng::EnumNames.
// A default with commas goes in parentheses, not braces: (direction, eng::Vec3(0, 1, 0)).

#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/vindle_utils.hpp"
#include "engine/scene/component.hpp"

namespace vindle {

/// One marked field of some component class.
struct SerializedParameter {
    /// The field's name as declared.
    std::string_view name;
    /// The field's value as stored text.
    std::string (*text)(const eng::Component& object);
    /// Sets the field from the table, or to its default.
    void (*read)(eng::Component& object, const ParameterTable* table);
};

using SerializedParameterList = std::span<const SerializedParameter>;

/// Implemented through VINDLE_SERIALIZED_PARAMETERS; a class without marked fields has none.
class ISerializedParameters {
public:
    virtual ~ISerializedParameters() = default;
    /// The marked fields of the object's class, in field order.
    virtual SerializedParameterList SerializedParameters() const { return {}; }
};

/// Sets every marked field of `object` from `table` (none: every field takes its default).
inline void ReadSerializedParameters(eng::Component& object, const ParameterTable* table) {
    if (const auto* marked = dynamic_cast<const ISerializedParameters*>(&object))
        for (const SerializedParameter& parameter : marked->SerializedParameters())
            parameter.read(object, table);
}

}  // namespace vindle

// The list must belong to the object's own class: entries cast the object to `Class`.
#define VINDLE_DETAIL_PARAMETER(Class, field, defaultValue)                                       \
    ::vindle::SerializedParameter{                                                                \
        #field,                                                                                   \
        [](const ::eng::Component& object) -> std::string {                                       \
            return ::vindle::VindleUtils::GetFromObject(static_cast<const Class&>(object).field); \
        },                                                                                        \
        [](::eng::Component& object, const ::vindle::ParameterTable* table) {                     \
            auto& value = static_cast<Class&>(object).field;                                      \
            using Value = std::remove_cvref_t<decltype(value)>;                                   \
            value = ::vindle::VindleUtils::GetValue<Value>(                                       \
                ::vindle::VindleUtils::SanitizeName(#field), table, Value(defaultValue));         \
        }},

#define VINDLE_DETAIL_STRIP(...) __VA_ARGS__
#define VINDLE_DETAIL_APPLY(macro, ...) macro(__VA_ARGS__)
#define VINDLE_DETAIL_ENTRY(Class, pair) \
    VINDLE_DETAIL_APPLY(VINDLE_DETAIL_PARAMETER, Class, VINDLE_DETAIL_STRIP pair)

// One entry per (field, default) pair, up to 40 of them.
#define VINDLE_DETAIL_PARENS ()
#define VINDLE_DETAIL_EXPAND(...) \
    VINDLE_DETAIL_EXPAND3(VINDLE_DETAIL_EXPAND3(VINDLE_DETAIL_EXPAND3(__VA_ARGS__)))
#define VINDLE_DETAIL_EXPAND3(...) \
    VINDLE_DETAIL_EXPAND2(VINDLE_DETAIL_EXPAND2(VINDLE_DETAIL_EXPAND2(__VA_ARGS__)))
#define VINDLE_DETAIL_EXPAND2(...) \
    VINDLE_DETAIL_EXPAND1(VINDLE_DETAIL_EXPAND1(VINDLE_DETAIL_EXPAND1(__VA_ARGS__)))
#define VINDLE_DETAIL_EXPAND1(...) __VA_ARGS__
#define VINDLE_DETAIL_FOR_EACH(Class, ...) \
    __VA_OPT__(VINDLE_DETAIL_EXPAND(VINDLE_DETAIL_FOR_EACH_STEP(Class, __VA_ARGS__)))
#define VINDLE_DETAIL_FOR_EACH_STEP(Class, pair, ...) \
    VINDLE_DETAIL_ENTRY(Class, pair)                  \
    __VA_OPT__(VINDLE_DETAIL_FOR_EACH_AGAIN VINDLE_DETAIL_PARENS(Class, __VA_ARGS__))
#define VINDLE_DETAIL_FOR_EACH_AGAIN() VINDLE_DETAIL_FOR_EACH_STEP

/// Marks fields of `Class` as stored parameters; see the top of this file. Goes inside the
/// class body, after the fields, in any access section.
#define VINDLE_SERIALIZED_PARAMETERS(Class, ...)                                   \
    ::vindle::SerializedParameterList SerializedParameters() const override {      \
        static constexpr ::vindle::SerializedParameter kSerializedParameters[] = { \
            VINDLE_DETAIL_FOR_EACH(Class, __VA_ARGS__)};                           \
        return kSerializedParameters;                                              \
    }                                                                              \
    static_assert(true, "")
