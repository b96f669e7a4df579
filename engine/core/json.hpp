#pragma once
// JSON for the game's files: nlohmann_json with member order kept as written, number text that
// ignores the device's locale, enumerations by name, and readers whose errors say which member
// of which file was wrong.

#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace eng {

/// Objects keep their members in insertion order, so files are written in a stable order.
using Json = nlohmann::ordered_json;

// ---------------------------------------------------------------------------------------------
// Number text. Always a decimal point and never group separators, whatever the device's locale:
// a level written on one phone must read on every other.

/// Shortest digits that read back to the same float: "0", "12.5", "-0.25". Plain decimals from
/// 1e-4 up to 1e9, exponent form outside ("1e-07"); "nan", "inf" and "-inf" for the rest, which
/// are for messages only: no reader takes them back, so writers of files check IsFinite first.
std::string FormatFloat(float value);
std::string FormatInt(int value);

/// The whole text must be one finite number; surrounding white space and one leading '+' are
/// allowed, as an invariant-culture parser allows them. Out-of-range values, "nan" and "inf"
/// fail: no number the game reads may be one the physics cannot take.
std::optional<float> ParseFloat(std::string_view text);
/// Decimal digits only: "2.5" and "0x10" fail.
std::optional<int> ParseInt(std::string_view text);

namespace detail {

std::string_view TrimNumberText(std::string_view text);

template <std::integral T>
std::optional<T> ParseInteger(std::string_view text) {
    text = TrimNumberText(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return std::nullopt;
    }
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end)
        return std::nullopt;
    return value;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Enumeration names. Give an enumeration its names once and it reads and writes by name
// everywhere (files, parameters, logs):
//
//   template <>
//   struct eng::EnumNames<vindle::LevelType> {
//       using enum vindle::LevelType;
//       static constexpr std::string_view typeName = "LevelType";
//       static constexpr eng::EnumEntry<vindle::LevelType> entries[] = {
//           {MultiScreen, "MultiScreen"},
//           {SingleScreen, "SingleScreen"},
//       };
//   };
//
// Values may have gaps or repeats; for a repeated value the first name is the one written.

template <class E>
struct EnumEntry {
    E value;
    std::string_view name;
};

template <class E>
struct EnumNames;

/// Entries for an enumeration numbered 0, 1, 2 ... whose names are already listed in that
/// order: `static constexpr auto entries = eng::EnumEntriesFromNames<Ease>(kEaseNames);`.
template <class E, std::size_t N>
constexpr std::array<EnumEntry<E>, N> EnumEntriesFromNames(
    const std::array<std::string_view, N>& names) {
    std::array<EnumEntry<E>, N> entries{};
    for (std::size_t i = 0; i < N; ++i)
        entries[i] = {static_cast<E>(i), names[i]};
    return entries;
}

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    { EnumNames<E>::typeName } -> std::convertible_to<std::string_view>;
    std::size(EnumNames<E>::entries);
};

/// The value's name; empty for a value without one.
template <NamedEnum E>
constexpr std::string_view EnumToString(E value) {
    for (const auto& entry : EnumNames<E>::entries) {
        if (entry.value == value)
            return entry.name;
    }
    return {};
}

/// True when the value has a name: the only values a reader hands on, since code that
/// switches on an enumeration knows no others.
template <NamedEnum E>
constexpr bool IsNamedValue(E value) {
    return !EnumToString(value).empty();
}

/// The value of that exact name (case matters), or of a number in text that names a value
/// ("2"); a number that names none ("7") does not parse.
template <NamedEnum E>
std::optional<E> EnumFromString(std::string_view text) {
    for (const auto& entry : EnumNames<E>::entries) {
        if (entry.name == text)
            return entry.value;
    }
    if (auto number = detail::ParseInteger<std::underlying_type_t<E>>(text)) {
        if (IsNamedValue(static_cast<E>(*number)))
            return static_cast<E>(*number);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Reading records. A reader throws JsonError; each level of a record adds its member to the
// error's path, so the message reads "LevelObjects[3].TransformData.Position: ...".

class JsonError : public std::runtime_error {
public:
    /// what() reads "<source>: <path>: <reason>", leaving out the parts that are empty.
    JsonError(std::string path, std::string reason, std::string source = {});
    explicit JsonError(std::string reason) : JsonError({}, std::move(reason)) {}

    /// The file or text the error is in, once known.
    const std::string& Source() const { return source_; }
    /// Members from the outermost record inward; empty when the error is about the whole text.
    const std::string& Path() const { return path_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string source_;
    std::string path_;
    std::string reason_;
};

/// Turns the exception in flight into a JsonError whose path starts with `member` (a member
/// name, or "[3]" for an array element). Call it only inside a catch block.
[[noreturn]] void RethrowIn(std::string_view member);

/// Turns the exception in flight into a JsonError of `source` (a file name, "level file").
/// Call it only inside a catch block.
[[noreturn]] void RethrowInDocument(std::string_view source);

/// Runs `read`; whatever it throws comes out as a JsonError inside `member`.
template <class F>
decltype(auto) ReadIn(std::string_view member, F&& read) {
    try {
        return std::forward<F>(read)();
    } catch (...) {
        RethrowIn(member);
    }
}

/// "object", "string", "number" and so on, for messages.
std::string_view JsonTypeName(const Json& value);

/// Throws a JsonError unless `value` is an object.
void ExpectObject(const Json& value);

/// The member, or none when `object` lacks it or it is null: both mean "keep the default".
const Json* FindMember(const Json& object, std::string_view name);

/// Strict conversions for records: a bool only from true or false, an integer only from a whole
/// number in range, a float only from a number, a text only from a string, an enumeration from
/// its name or a number that names a value. Anything else throws a JsonError saying what was
/// found.
template <class T>
T JsonAs(const Json& value);

/// Reads member `name` into `out` when it is present and not null.
template <class T>
void ReadMember(const Json& object, std::string_view name, T& out) {
    if (const Json* member = FindMember(object, name))
        ReadIn(name, [&] { out = JsonAs<T>(*member); });
}

/// Throws a JsonError ("1e+38 is outside 0.001 to 10") unless low <= value <= high: sizes
/// and counts a file may hold are bounded to what the game can take.
template <class T>
void CheckRange(T value, T low, T high);

/// ReadMember, then CheckRange on what was read, naming the member.
template <class T>
void ReadMemberInRange(const Json& object, std::string_view name, T& out, T low, T high) {
    if (const Json* member = FindMember(object, name))
        ReadIn(name, [&] {
            out = JsonAs<T>(*member);
            CheckRange(out, low, high);
        });
}

/// How deep arrays and objects may nest in any JSON the game reads. Reading does not recurse,
/// but copying, comparing and writing a value do, so a deeper file would overflow the stack.
inline constexpr int kMaxJsonDepth = 128;

/// Throws a JsonError when arrays and objects in `text` nest deeper than kMaxJsonDepth (only
/// brackets outside strings count, as the parser counts them).
void CheckJsonDepth(std::string_view text);

/// Parses `text` as one JSON document nested at most kMaxJsonDepth deep; a leading UTF-8
/// byte-order mark is skipped. Every failure is a JsonError whose message starts with `source`.
/// J is Json, or nlohmann::json where members should sort by name.
template <class J = Json>
J ParseJson(std::string_view text, std::string_view source);

/// The JSON text of `value` (indent -1: one line). Texts that are not valid UTF-8 are written
/// with U+FFFD in place of each bad sequence, so a report quoting a broken file still writes.
template <class J = Json>
std::string DumpJson(const J& value, int indent = -1) {
    return value.dump(indent, ' ', false, J::error_handler_t::replace);
}

/// Parses `text` as one JSON document (as ParseJson) and reads a T from it. Every failure,
/// malformed text included, is a JsonError whose message starts with `source` (a file name, "level
/// file").
template <class T>
T ReadJsonText(std::string_view text, std::string_view source);

// ---------------------------------------------------------------------------------------------
// Implementation.

namespace detail {

[[noreturn]] void ThrowWrongType(std::string_view expected, const Json& found);
[[noreturn]] void ThrowUnknownEnum(std::string_view typeName, const Json& found);
template <class T>
T JsonToInteger(const Json& value) {
    if (value.is_number_integer()) {
        // number_unsigned and number_integer both land here; compare in the matching sign.
        if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                return static_cast<T>(u);
        } else {
            auto i = value.get<std::int64_t>();
            if (std::in_range<T>(i))
                return static_cast<T>(i);
        }
        throw JsonError("number " + value.dump() + " is out of range");
    }
    ThrowWrongType("a whole number", value);
}

}  // namespace detail

template <class T>
T JsonAs(const Json& value) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean())
            detail::ThrowWrongType("true or false", value);
        return value.get<bool>();
    } else if constexpr (NamedEnum<T>) {
        if (value.is_string()) {
            if (auto e = EnumFromString<T>(value.get_ref<const std::string&>()))
                return *e;
            detail::ThrowUnknownEnum(EnumNames<T>::typeName, value);
        }
        if (value.is_number_integer()) {
            const auto e = static_cast<T>(detail::JsonToInteger<std::underlying_type_t<T>>(value));
            if (IsNamedValue(e))
                return e;
        }
        detail::ThrowUnknownEnum(EnumNames<T>::typeName, value);
    } else if constexpr (std::is_integral_v<T>) {
        return detail::JsonToInteger<T>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number())
            detail::ThrowWrongType("a number", value);
        auto d = value.get<double>();
        if (!std::isfinite(d))
            throw JsonError("expected a finite number");
        if (d > std::numeric_limits<T>::max() || d < std::numeric_limits<T>::lowest())
            throw JsonError("number " + value.dump() + " is out of range");
        return static_cast<T>(d);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string())
            detail::ThrowWrongType("a string", value);
        return value.get<std::string>();
    } else {
        return value.get<T>();
    }
}

template <class T>
void CheckRange(T value, T low, T high) {
    static_assert(std::is_arithmetic_v<T>);
    if (value >= low && value <= high)
        return;
    const auto text = [](T v) {
        if constexpr (std::is_floating_point_v<T>)
            return FormatFloat(static_cast<float>(v));
        else
            return std::to_string(v);
    };
    throw JsonError(text(value) + " is outside " + text(low) + " to " + text(high));
}

template <class J>
J ParseJson(std::string_view text, std::string_view source) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    try {
        CheckJsonDepth(text);
        return J::parse(text);
    } catch (...) {
        RethrowInDocument(source);
    }
}

template <class T>
T ReadJsonText(std::string_view text, std::string_view source) {
    const Json json = ParseJson(text, source);
    try {
        return json.get<T>();
    } catch (...) {
        RethrowInDocument(source);
    }
}

}  // namespace eng

// Enumerations with names are written as their names and read from a name or a number.
template <eng::NamedEnum E>
struct nlohmann::adl_serializer<E> {
    template <class BasicJson>
    static void to_json(BasicJson& json, E value) {
        std::string_view name = eng::EnumToString(value);
        if (name.empty())
            json = static_cast<std::underlying_type_t<E>>(value);  // no name: keep the number
        else
            json = std::string(name);
    }
    static void from_json(const eng::Json& json, E& value) { value = eng::JsonAs<E>(json); }
};
