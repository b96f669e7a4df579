#pragma once
// Level parameters to and from text, their typed look-up, launch trajectories, transform
// helpers and random choice.

#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/json.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"

namespace eng {
class Transform;
class BoxCollider2D;
}  // namespace eng

namespace vindle {

/// The parameters of a placed object or behaviour: a JSON object from key to value (texts as
/// the writer makes them, though any JSON value that converts is read), or null when the level
/// file has none. Look-ups take a pointer; no table and a null table both mean "use defaults".
using ParameterTable = eng::Json;

namespace VindleUtils {

/// "x,y,z" with a decimal point and no spaces: (0, 12.5, 0) gives "0,12.5,0". Throws
/// std::invalid_argument for a part that is not finite: no reader would take it back.
std::string SerializeVector(eng::Vec3 v);
/// FormatFloat, throwing std::invalid_argument for a value that is not finite.
std::string SerializeFloat(float value);

/// Reads "x,y" or "x,y,z"; z is read only when there are exactly three parts, so "1,2,3,4"
/// gives (1, 2, 0). Throws std::invalid_argument for fewer than two parts or a part that is not
/// a finite number.
eng::Vec3 GetFromString(std::string_view text);

/// The key a parameter is stored under: the first letter upper-cased, the rest unchanged
/// ("rotationSpeed" -> "RotationSpeed"). ASCII only, never the device's language: a Turkish
/// phone would turn "isTutorial" into "İsTutorial" and miss every stored key.
std::string SanitizeName(std::string_view name);

/// The text a parameter value is stored as: vector text, an enumeration's name, "True" or
/// "False", numbers with a decimal point. Throws std::invalid_argument for a float that is not
/// finite.
template <class T>
std::string GetFromObject(const T& value);

/// The value under `key` converted to T, or `defaultValue`. No table or no such key gives the
/// default quietly; a value that does not convert logs "Failed to cast" and gives the default.
/// T is bool, int, float, eng::Vec3, std::string or an enumeration with eng::EnumNames.
/// Accepted: bool from true/false or the texts "True"/"False" (any case); int from a whole
/// number or its text; float from a number or its text; a vector from vector text; an
/// enumeration from its exact name or a number that names a value (as text or not); a text from a
/// string, or a number or bool in its stored text form.
template <class T>
T GetValue(std::string_view key, const ParameterTable* table, T defaultValue);

/// Points of a launch: the velocity after a push of `force` for `initialStepTime`, then
/// `steps` points `stepDistance * initialStepTime` seconds apart under `gravity` (the physics
/// world's, x and y), the first at `startPosition`. The gravity term is divided by
/// `gravityScale`, which matches the flight only for a scale of 1, the authored one.
/// Fills `points` (cleared first) so an aiming line drawn every frame reuses its storage.
void GetPositions(float mass, float gravityScale, eng::Vec3 direction, eng::Vec3 startPosition,
                  float force, int steps, float initialStepTime, float stepDistance,
                  eng::Vec2 gravity, std::vector<eng::Vec3>& points);
std::vector<eng::Vec3> GetPositions(float mass, float gravityScale, eng::Vec3 direction,
                                    eng::Vec3 startPosition, float force, int steps,
                                    float initialStepTime, float stepDistance, eng::Vec2 gravity);

/// a + b held within int: a stored count near the top (2147483647 stars) stays at the top
/// instead of wrapping round to a negative one.
int AddClamped(int a, int b);

/// The transform's world position with z replaced.
eng::Vec3 GetPositionWithNewZ(const eng::Transform& transform, float newZ);

/// Whether the transform's world position and `position` agree in x and y: squared distance
/// below 9.9999994e-11, the single-precision square of 0.00001.
bool ComparePositionsWithoutZ(const eng::Transform& transform, eng::Vec3 position);

/// Sets the world z angle (degrees), keeping the x and y angles.
void SetZRotation(eng::Transform& transform, float zValue);
/// The world z angle in degrees, in [0, 360).
float GetZRotation(const eng::Transform& transform);

/// Sizes and places a box collider between two points: its size becomes (the x-y distance
/// between the local positions of `start` and `end`, its current height), its local position
/// their midpoint (z 0), and its world rotation the angle of the direction from end to start.
/// `parent` is not consulted.
void StretchColliderBetween(eng::BoxCollider2D& collider, const eng::Transform& start,
                            const eng::Transform& end, const eng::Transform& parent);

/// An index drawn with probability in proportion to its weight, from the cosmetic generator
/// or from `random`. The draw covers [0, sum] with both ends, and a draw of exactly the sum
/// falls through to the last index whatever its weight. Throws std::invalid_argument for no
/// weights.
int GetWeightedRandom(std::span<const float> weights);
int GetWeightedRandom(std::span<const float> weights, eng::Rng& random);

/// A copy of an element drawn uniformly, from the cosmetic generator or from `random`. Throws
/// std::invalid_argument for an empty range.
template <class Range>
auto GetRandomElement(const Range& elements, eng::Rng& random);
template <class Range>
auto GetRandomElement(const Range& elements) {
    return GetRandomElement(elements, eng::Random::Generator());
}

// ---------------------------------------------------------------------------------------------
// Implementation.

namespace detail {

const eng::Json* FindParameter(std::string_view key, const ParameterTable* table);
void LogFailedCast();
std::optional<bool> ToBool(const eng::Json& value);
std::optional<int> ToInt(const eng::Json& value);
std::optional<float> ToFloat(const eng::Json& value);
std::optional<eng::Vec3> ToVector(const eng::Json& value);
std::optional<std::string> ToText(const eng::Json& value);
/// A number for an enumeration: a JSON whole number or a text that is one.
std::optional<long long> ToEnumNumber(const eng::Json& value);
std::string EnumNumberText(long long value);

template <class>
inline constexpr bool kUnsupported = false;

template <class T>
std::optional<T> Convert(const eng::Json& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return ToBool(value);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(eng::NamedEnum<T>, "give the enumeration an eng::EnumNames specialisation");
        using U = std::underlying_type_t<T>;
        if (value.is_string()) {
            if (auto e = eng::EnumFromString<T>(value.template get_ref<const std::string&>()))
                return e;
            return std::nullopt;
        }
        if (auto n = ToEnumNumber(value); n && std::in_range<U>(*n)) {
            const auto e = static_cast<T>(static_cast<U>(*n));
            if (eng::IsNamedValue(e))
                return e;
        }
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, int>) {
        return ToInt(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return ToFloat(value);
    } else if constexpr (std::is_same_v<T, eng::Vec3>) {
        return ToVector(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ToText(value);
    } else {
        static_assert(kUnsupported<T>, "no parameter conversion to this type");
    }
}

}  // namespace detail

template <class T>
T GetValue(std::string_view key, const ParameterTable* table, T defaultValue) {
    const eng::Json* value = detail::FindParameter(key, table);
    if (!value)
        return defaultValue;
    std::optional<T> converted = detail::Convert<T>(*value);
    if (!converted) {
        detail::LogFailedCast();
        return defaultValue;
    }
    return *std::move(converted);
}

template <class T>
std::string GetFromObject(const T& value) {
    if constexpr (std::is_same_v<T, eng::Vec3>) {
        return SerializeVector(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(eng::NamedEnum<T>, "give the enumeration an eng::EnumNames specialisation");
        std::string_view name = eng::EnumToString(value);
        if (name.empty())
            return detail::EnumNumberText(static_cast<long long>(value));
        return std::string(name);
    } else if constexpr (std::is_same_v<T, float>) {
        return SerializeFloat(value);
    } else if constexpr (std::is_same_v<T, int>) {
        return eng::FormatInt(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else {
        static_assert(detail::kUnsupported<T>, "no parameter text for this type");
    }
}

template <class Range>
auto GetRandomElement(const Range& elements, eng::Rng& random) {
    const auto count = std::size(elements);
    if (count == 0)
        throw std::invalid_argument("GetRandomElement needs at least one element");
    const int index = random.Range(0, static_cast<int>(count));
    auto it = std::begin(elements);
    std::advance(it, index);
    return *it;
}

}  // namespace VindleUtils
}  // namespace vindle
