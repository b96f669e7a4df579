#pragma once
// Readers for the optional members of a template's JSON data: an absent member gives the
// builder's fallback, a present one of the wrong kind (or out of its range) throws
// eng::JsonError naming it.

#include <string_view>

#include "engine/core/json.hpp"
#include "engine/core/math.hpp"

namespace eng {

template <class T>
T MemberOr(const Json& data, std::string_view name, T fallback) {
    ReadMember(data, name, fallback);
    return fallback;
}

/// A number member that must lie in [low, high]; a value outside throws a JsonError naming
/// the member, the value and the limits.
template <class T>
T MemberIn(const Json& data, std::string_view name, T fallback, T low, T high) {
    ReadMemberInRange(data, name, fallback, low, high);
    return fallback;
}

/// [x, y, z]
inline Vec3 Vec3MemberOr(const Json& data, std::string_view name, Vec3 fallback) {
    const Json* member = FindMember(data, name);
    if (!member)
        return fallback;
    return ReadIn(name, [&] {
        if (!member->is_array() || member->size() != 3)
            throw JsonError("expected an array of three numbers");
        return Vec3{JsonAs<float>((*member)[0]), JsonAs<float>((*member)[1]),
                    JsonAs<float>((*member)[2])};
    });
}

/// [r, g, b, a]
inline Color ColorMemberOr(const Json& data, std::string_view name, Color fallback) {
    const Json* member = FindMember(data, name);
    if (!member)
        return fallback;
    return ReadIn(name, [&] {
        if (!member->is_array() || member->size() != 4)
            throw JsonError("expected an array of four numbers (r, g, b, a)");
        return Color{JsonAs<float>((*member)[0]), JsonAs<float>((*member)[1]),
                     JsonAs<float>((*member)[2]), JsonAs<float>((*member)[3])};
    });
}

}  // namespace eng
