/*
 * Converts floats and ints to and from text, builds the errors that JSON readers throw, and does
 * the checks that come before or around parsing. An error starts with a reason alone; as it
 * unwinds, RethrowIn puts one more member in front of its path per level, and RethrowInDocument
 * finally sets its source. Since what() is composed once in the constructor, both throw a new
 * JsonError instead of editing the old one. ParseFloat tries a quick path for short decimals and
 * leaves other text to std::from_chars. Nothing here keeps state between calls.
 */
#include "engine/core/json.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <new>

namespace eng {
namespace {

std::string Compose(std::string_view source, std::string_view path, std::string_view reason) {
    std::string text;
    for (std::string_view part : {source, path}) {
        if (!part.empty()) {
            text += part;
            text += ": ";
        }
    }
    text += reason;
    return text;
}

// An index attaches without a dot: "LevelObjects" and "[3].Position" give
// "LevelObjects[3].Position", while "[3]" and "Position" give "[3].Position".
std::string JoinPath(std::string_view outer, std::string_view inner) {
    std::string path(outer);
    if (!inner.empty()) {
        if (!path.empty() && inner.front() != '[')
            path += '.';
        path += inner;
    }
    return path;
}

// nlohmann's messages start with "[json.exception.type_error.302] "; the tag helps nobody.
std::string_view StripLibraryTag(std::string_view message) {
    if (message.starts_with("[json.exception.")) {
        auto close = message.find("] ");
        if (close != std::string_view::npos)
            message.remove_prefix(close + 2);
    }
    return message;
}

// A short picture of a value for messages: scalars with their value, the rest by kind.
std::string Describe(const Json& value) {
    if (value.is_string() || value.is_number() || value.is_boolean()) {
        // With the replace handler, a string holding bad UTF-8 still dumps; the default handler
        // would throw in the middle of building an error message.
        std::string dumped = value.dump(-1, ' ', false, Json::error_handler_t::replace);
        if (dumped.size() > 60)
            dumped = dumped.substr(0, 57) + "...";
        return std::string(JsonTypeName(value)) + " " + dumped;
    }
    return std::string(JsonTypeName(value));
}

}  // namespace

std::string FormatFloat(float value) {
    std::array<char, 64> buffer;
    char* first = buffer.data();
    char* last = first + buffer.size();
    // NaN fails both comparisons below and infinity fails the upper one, so both take the general
    // overload, which writes "nan" or "inf".
    float magnitude = std::fabs(value);
    // Fixed notation keeps level files readable ("100000", not "1e+05"); it is still the
    // shortest set of digits that reads back exactly.
    bool plain = magnitude == 0.0f || (magnitude >= 1e-4f && magnitude < 1e9f);
    auto result = plain ? std::to_chars(first, last, value, std::chars_format::fixed)
                        : std::to_chars(first, last, value);
    // std::to_chars writes no terminating zero, so the end has to come from result.ptr.
    return std::string(first, result.ptr);
}

std::string FormatInt(int value) {
    std::array<char, 16> buffer;
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

namespace {

// Short plain decimals ("-4.5", "131.125"), the numbers level files are made of, without the
// general parser: up to 15 digits are exact in a double, as is a power of ten up to 1e15, so
// the quotient is the nearest double, and rounding that to a float gives the nearest float
// (a double holds more than twice a float's digits, which makes the second rounding harmless).
std::optional<float> ParseShortDecimal(std::string_view text) {
    constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++at;
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    // Marks the place after the sign, so a point needs a digit before it: ".5" and "-.5" are left
    // to the general parser.
    const std::size_t start = at;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            // Leading zeros count too. The limit keeps `digits` below 1e15, and `decimals` within
            // the table of powers.
            if (++count > 15)
                return std::nullopt;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point && at > start) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // Refuses empty text, a lone "-" and a trailing point such as "5."; nullopt here means "not
    // handled", and ParseFloat then tries std::from_chars.
    if (count == 0 || (point && decimals == 0))
        return std::nullopt;
    // "-4.5" arrives as digits 45 and decimals 1: 45 / 10 = 4.5, negated below. The sign goes on
    // last, so "-0" keeps its negative zero.
    const float value = static_cast<float>(static_cast<double>(digits) / kPowersOfTen[decimals]);
    return negative ? -value : value;
}

}  // namespace

std::optional<float> ParseFloat(std::string_view text) {
    text = detail::TrimNumberText(text);
    // std::from_chars takes no leading plus, so it is removed here. The second sign is checked
    // because "+-5" would otherwise read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return std::nullopt;
    }
    if (const std::optional<float> plain = ParseShortDecimal(text))
        return plain;
    float value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // ptr short of the end means trailing characters, as in "1.5x". std::from_chars accepts "nan"
    // and "inf", hence the finite check.
    if (ec != std::errc{} || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> ParseInt(std::string_view text) {
    return detail::ParseInteger<int>(text);
}

namespace detail {

// Returns a view into the caller's characters, empty when all are white space. The fixed list
// avoids std::isspace, which depends on the locale.
std::string_view TrimNumberText(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && space(text[first]))
        ++first;
    while (last > first && space(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

void ThrowWrongType(std::string_view expected, const Json& found) {
    throw JsonError("expected " + std::string(expected) + ", got " + Describe(found));
}

void ThrowUnknownEnum(std::string_view typeName, const Json& found) {
    if (found.is_string())
        throw JsonError("\"" + found.get<std::string>() + "\" is not a " + std::string(typeName));
    if (found.is_number_integer())
        throw JsonError(found.dump() + " is not a " + std::string(typeName));
    throw JsonError("expected a " + std::string(typeName) + " name, got " + Describe(found));
}

}  // namespace detail

// The base class is initialized first, so Compose reads the three strings before the members move
// them away.
JsonError::JsonError(std::string path, std::string reason, std::string source)
    : std::runtime_error(Compose(source, path, reason)),
      source_(std::move(source)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

// The bare throw raises the current exception again so the handlers can sort it by type; with none
// in flight it ends the program. JsonError must be caught before std::exception, its base, or its
// path would be lost. Running out of memory is passed on unchanged, as it says nothing about the
// member.
void RethrowIn(std::string_view member) {
    try {
        throw;
    } catch (const JsonError& e) {
        throw JsonError(JoinPath(member, e.Path()), e.Reason(), e.Source());
    } catch (const Json::exception& e) {
        throw JsonError(std::string(member), std::string(StripLibraryTag(e.what())));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw JsonError(std::string(member), e.what());
    }
}

void RethrowInDocument(std::string_view source) {
    try {
        throw;
    } catch (const JsonError& e) {
        // Keeps the path gathered so far and replaces any earlier source.
        throw JsonError(e.Path(), e.Reason(), std::string(source));
    } catch (const Json::exception& e) {
        throw JsonError({}, std::string(StripLibraryTag(e.what())), std::string(source));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw JsonError({}, e.what(), std::string(source));
    }
}

// Scans without recursion and judges depth alone: brackets are not matched by kind, and malformed
// text is left for the parser that ParseJson runs next.
void CheckJsonDepth(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string and brackets
            // after it still count as text.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The 128th open bracket passes and the 129th throws; the reported byte counts from 1.
            if (++depth > kMaxJsonDepth)
                throw JsonError("nested deeper than " + std::to_string(kMaxJsonDepth) +
                                " levels (at byte " + std::to_string(i + 1) + ")");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

std::string_view JsonTypeName(const Json& value) {
    return value.type_name();
}

void ExpectObject(const Json& value) {
    if (!value.is_object())
        detail::ThrowWrongType("an object", value);
}

// The pointer refers into `object`, so it is good only while that value lives and is not changed.
// A value that is not an object gives none instead of an error; callers that mind use ExpectObject
// first.
const Json* FindMember(const Json& object, std::string_view name) {
    if (!object.is_object())
        return nullptr;
    auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

}  // namespace eng
