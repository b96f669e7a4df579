/*
 * Converts level parameters to and from text, and holds helpers for launch points, transforms and
 * weighted draws. Writing goes through SerializeFloat and SerializeVector, which throw on a value
 * that is not finite. Typed reading stays quiet until the end: FindParameter fetches the stored
 * value, a To function tries to convert it, and an empty optional sends GetValue to its default.
 * GetFromString shares its parser with ToVector but throws where ToVector returns nothing. No
 * state is kept here apart from the generator that a draw advances.
 */
#include "core/vindle_utils.hpp"

#include "engine/physics/box_collider_2d.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/log.hpp"
#include "engine/scene/transform.hpp"

namespace vindle::VindleUtils {
namespace {

// Splits at every comma; `why` says what is wrong when nothing comes back.
std::optional<eng::Vec3> ParseVector(std::string_view text, std::string& why) {
    std::string_view parts[3];
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        // With no comma left, comma is npos and the length is huge; substr cuts it at the end of
        // the text, so the last part needs no case of its own.
        std::string_view part = text.substr(start, comma - start);
        if (count < 3)
            parts[count] = part;
        // Counting goes on past the three stored parts, so "1,2,3,4" ends with 4 and can be told
        // from a true x,y,z.
        ++count;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    // Empty text still yields one empty part, so it is refused here with a count of 1.
    if (count < 2) {
        why = "needs at least two numbers";
        return std::nullopt;
    }
    // z only from exactly three parts; a fourth part means the text is not x,y,z at all.
    std::size_t used = count == 3 ? 3 : 2;
    // Parts that are not read stay 0: "5,7" gives (5, 7, 0).
    float xyz[3] = {0, 0, 0};
    for (std::size_t i = 0; i < used; ++i) {
        auto value = eng::ParseFloat(parts[i]);
        if (!value) {
            why = "part \"" + std::string(parts[i]) + "\" is not a finite number";
            return std::nullopt;
        }
        xyz[i] = *value;
    }
    return eng::Vec3{xyz[0], xyz[1], xyz[2]};
}

// Folds only A to Z by hand, so the result does not depend on the locale; other bytes must match
// exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + ('a' - 'A')) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + ('a' - 'A')) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

std::string_view TrimSpace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    // A character that is not space exists by now, so the second search cannot fail. For "  true "
    // first is 2 and the last is 5, giving 4 characters.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

int AddClamped(int a, int b) {
    // The sum is taken in long long because int overflow is undefined: 2147483647 + 1 becomes
    // 2147483648 here and is then clamped to 2147483647.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

std::string SerializeFloat(float value) {
    if (!std::isfinite(value))
        throw std::invalid_argument("the number " + eng::FormatFloat(value) +
                                    " is not finite and is not written");
    return eng::FormatFloat(value);
}

std::string SerializeVector(eng::Vec3 v) {
    // The text is made before the check so that the exception can show the offending parts.
    std::string text =
        eng::FormatFloat(v.x) + "," + eng::FormatFloat(v.y) + "," + eng::FormatFloat(v.z);
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        throw std::invalid_argument("the vector " + text + " is not finite and is not written");
    return text;
}

eng::Vec3 GetFromString(std::string_view text) {
    std::string why;
    if (auto v = ParseVector(text, why))
        return *v;
    throw std::invalid_argument("vector text \"" + std::string(text) + "\": " + why);
}

std::string SanitizeName(std::string_view name) {
    std::string key(name);
    // An empty name, or one that does not start with a to z, comes back unchanged, so applying
    // this twice gives the same key as once.
    if (!key.empty() && key[0] >= 'a' && key[0] <= 'z')
        key[0] = static_cast<char>(key[0] - ('a' - 'A'));
    return key;
}

void GetPositions(float mass, float gravityScale, eng::Vec3 direction, eng::Vec3 startPosition,
                  float force, int steps, float initialStepTime, float stepDistance,
                  eng::Vec2 gravity, std::vector<eng::Vec3>& points) {
    // Cleared before the early return, so a count of zero or less leaves no points from an earlier
    // call. The return also keeps a negative count from becoming a huge size in reserve.
    points.clear();
    if (steps <= 0)
        return;
    points.reserve(static_cast<std::size_t>(steps));
    // Force over mass is the acceleration, and the push time turns it into speed. Force 100, mass
    // 2 and a push of 0.02 s along x give 1 unit per second. The mass must not be zero.
    eng::Vec3 velocity = direction * force / mass * initialStepTime;
    eng::Vec3 g{gravity.x, gravity.y, 0};
    for (int i = 0; i < steps; ++i) {
        // Time is computed from the index, not summed, so rounding does not build up. With
        // stepDistance 5 and a step time of 0.02 the points lie at 0, 0.1 and 0.2 s.
        float t = static_cast<float>(i) * stepDistance * initialStepTime;
        points.push_back(startPosition + velocity * t + g * (t * t / 2.0f / gravityScale));
    }
}

std::vector<eng::Vec3> GetPositions(float mass, float gravityScale, eng::Vec3 direction,
                                    eng::Vec3 startPosition, float force, int steps,
                                    float initialStepTime, float stepDistance, eng::Vec2 gravity) {
    std::vector<eng::Vec3> points;
    GetPositions(mass, gravityScale, direction, startPosition, force, steps, initialStepTime,
                 stepDistance, gravity, points);
    return points;
}

eng::Vec3 GetPositionWithNewZ(const eng::Transform& transform, float newZ) {
    eng::Vec3 position = transform.Position();
    position.z = newZ;
    return position;
}

bool ComparePositionsWithoutZ(const eng::Transform& transform, eng::Vec3 position) {
    const eng::Vec3 own = transform.Position();
    const float dx = own.x - position.x;
    const float dy = own.y - position.y;
    return dx * dx + dy * dy < 9.9999994e-11f;
}

void SetZRotation(eng::Transform& transform, float zValue) {
    eng::Vec3 angles = transform.EulerAngles();
    angles.z = zValue;
    transform.SetEulerAngles(angles);
}

float GetZRotation(const eng::Transform& transform) {
    return transform.EulerAngles().z;
}

void StretchColliderBetween(eng::BoxCollider2D& collider, const eng::Transform& start,
                            const eng::Transform& end, const eng::Transform& /*parent*/) {
    // The midpoint of these local positions is written back as the collider's own local position,
    // so the collider and both ends must share one parent space for it to fit between them.
    const eng::Vec3 a = start.LocalPosition();
    const eng::Vec3 b = end.LocalPosition();
    collider.SetSize({eng::Distance(a.xy(), b.xy()), collider.Size().y});
    eng::Transform& transform = collider.GetTransform();
    transform.SetLocalPosition({(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f});
    const eng::Vec3 d = (a - b).Normalized();
    // Swapping start and end turns the box by half a turn but leaves its size and centre as they
    // were. The x and y angles are reset to 0.
    transform.SetEulerAngles({0.0f, 0.0f, eng::SignedAngle(eng::Vec2::Right(), d.xy())});
}

int GetWeightedRandom(std::span<const float> weights) {
    return GetWeightedRandom(weights, eng::Random::Generator());
}

int GetWeightedRandom(std::span<const float> weights, eng::Rng& random) {
    if (weights.empty())
        throw std::invalid_argument("GetWeightedRandom needs at least one weight");
    float sum = 0;
    for (float w : weights)
        sum += w;
    float r = random.Range(0.0f, sum);
    // Walks the weights as adjoining slices of the sum. For weights 1 and 3, a draw of 2.5 becomes
    // 1.5 after the first and -1.5 after the second, so index 1 is chosen. Weights are expected to
    // be zero or more.
    for (std::size_t i = 0; i < weights.size(); ++i) {
        r -= weights[i];
        // Strictly below zero, so a leading weight of 0 is not chosen when the draw is exactly 0.
        if (r < 0)
            return static_cast<int>(i);
    }
    return static_cast<int>(weights.size() - 1);
}

namespace detail {

// The key is matched exactly as given; SanitizeName is not applied here. The pointer leads into
// the table, so it must not outlive the table or the entry.
const eng::Json* FindParameter(std::string_view key, const ParameterTable* table) {
    if (!table || !table->is_object())
        return nullptr;
    auto it = table->find(key);
    return it == table->end() ? nullptr : &*it;
}

// Kept out of line so that the GetValue template can report a failure without the header including
// the log.
void LogFailedCast() {
    eng::Log::Error("Failed to cast");
}

// Numbers are not taken as truth values: 1 gives nothing, while " TRUE " gives true.
std::optional<bool> ToBool(const eng::Json& value) {
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_string()) {
        std::string_view text = TrimSpace(value.get_ref<const std::string&>());
        if (EqualsIgnoringAsciiCase(text, "true"))
            return true;
        if (EqualsIgnoringAsciiCase(text, "false"))
            return false;
    }
    return std::nullopt;
}

std::optional<int> ToInt(const eng::Json& value) {
    // Unsigned must be tested first, because nlohmann also reports unsigned values as integers.
    // Read as int64, 18446744073709551615 would turn into -1 and pass the range test.
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (std::in_range<int>(u))
            return static_cast<int>(u);
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        auto i = value.get<std::int64_t>();
        if (std::in_range<int>(i))
            return static_cast<int>(i);
        return std::nullopt;
    }
    if (value.is_number_float()) {
        // 2.0 is a whole number; 2.5 is not an int.
        double d = value.get<double>();
        // The range is tested before the cast because converting a double that does not fit is
        // undefined. NaN fails the first comparison, infinity the range, and 2147483648.0 is
        // refused.
        if (std::trunc(d) == d && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
        return std::nullopt;
    }
    if (value.is_string())
        return eng::ParseInt(value.get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<float> ToFloat(const eng::Json& value) {
    if (value.is_number()) {
        double d = value.get<double>();
        // A finite double too large for float, such as 1e39, is refused before the narrowing cast.
        // Smaller ones may lose precision.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            return std::nullopt;
        return static_cast<float>(d);
    }
    if (value.is_string())
        return eng::ParseFloat(value.get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<eng::Vec3> ToVector(const eng::Json& value) {
    if (!value.is_string())
        return std::nullopt;
    // The reason is dropped, since GetValue reports every failed conversion with the same message.
    std::string why;
    return ParseVector(value.get_ref<const std::string&>(), why);
}

std::optional<std::string> ToText(const eng::Json& value) {
    if (value.is_string())
        return value.get<std::string>();
    // The same spelling that GetFromObject writes, so a bool stored as JSON and one stored as text
    // read alike.
    if (value.is_boolean())
        return value.get<bool>() ? "True" : "False";
    if (value.is_number())
        return value.dump();  // nlohmann writes numbers with a point whatever the locale
    return std::nullopt;
}

std::optional<long long> ToEnumNumber(const eng::Json& value) {
    // Unsigned comes first for the same reason as in ToInt. Whether the number fits the
    // enumeration and names a value is left to Convert.
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (std::in_range<long long>(u))
            return static_cast<long long>(u);
        return std::nullopt;
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

std::string EnumNumberText(long long value) {
    return std::to_string(value);
}

}  // namespace detail
}  // namespace vindle::VindleUtils
