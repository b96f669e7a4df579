/*
 * Pins down how eng turns floats, ints, enums and JSON into text and back. Fruit and Size get
 * their names through specialisations of eng::EnumNames, which the enum tests then use in both
 * directions. Inner and Outer have from_json overloads, so that reading a record can be checked
 * through two levels, with the path named in the error. Many tests run a table of cases through
 * one function and print the input that failed. The CommaLocale fixture changes the locale of the
 * whole process and must put it back for the tests that follow.
 */
#include "engine/core/json.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <locale>
#include <string>
#include <vector>

namespace {

// Values are spaced on purpose: a gap (1), a jump (5) and a second name for 2.
enum class Fruit { Apple = 0, Pear = 2, Plum = 5, Default = 2 };

}  // namespace

// A specialisation has to be declared in a namespace that encloses the primary template, so the
// unnamed namespace is closed before it and opened again after it. It must also come before the
// first use of the names of Fruit.
template <>
struct eng::EnumNames<Fruit> {
    using enum Fruit;
    // This text ends up in error messages, such as "9 is not a Fruit".
    static constexpr std::string_view typeName = "Fruit";
    // Order matters for the repeated value 2: the first match is the name written, so Pear must
    // stand before Default. Both names can still be read.
    static constexpr eng::EnumEntry<Fruit> entries[] = {
        {Apple, "Apple"},
        {Pear, "Pear"},
        {Plum, "Plum"},
        {Default, "Default"},
    };
};

namespace {

// The values run 0, 1, 2 without gaps, which lets the names be given as a plain list.
enum class Size { Small, Medium, Large };
// The position is the value: index 1 is "Medium" and Size::Medium is 1. A new enumerator needs its
// name at the same place here.
constexpr std::array<std::string_view, 3> kSizeNames = {"Small", "Medium", "Large"};

}  // namespace

template <>
struct eng::EnumNames<Size> {
    static constexpr std::string_view typeName = "Size";
    // Pairs each name with the value equal to its index, so no value is written out by hand as for
    // Fruit.
    static constexpr auto entries = eng::EnumEntriesFromNames<Size>(kSizeNames);
};

namespace {

using eng::Json;
using eng::JsonError;

// The text is the shortest run of digits that still names the same float: 0.1f is not exactly 0.1,
// yet "0.1" is enough to get it back. 100000 and 0.0001 stay plain although "1e+05" and "1e-04"
// have fewer characters; in this table exponents appear at 1e-05 and 1e+10.
TEST(NumberText, FormatsShortestDecimalText) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0"},      {12.5f, "12.5"},       {-0.25f, "-0.25"},
        {0.1f, "0.1"},    {100000.0f, "100000"}, {0.0001f, "0.0001"},
        {1e-5f, "1e-05"}, {1e10f, "1e+10"},      {-0.0f, "-0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eng::FormatFloat(c.value), c.text) << c.value;
    // The lowest int is built by subtraction because 2147483648 on its own does not fit an int.
    EXPECT_EQ(eng::FormatInt(-2147483647 - 1), "-2147483648");
}

TEST(NumberText, EveryFloatReadsBackExactly) {
    // Edge values of the format: from 16777216 (2^24) on, floats lie 2 apart, so 16777218 is the
    // very next one. The smallest subnormal and the neighbour of 1 would collapse into 0 and 1 if
    // too few digits were written.
    const float values[] = {0.1f,
                            1.0f / 3.0f,
                            -123.456f,
                            16777216.0f,
                            16777218.0f,
                            5.55f,
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::denorm_min(),
                            std::nextafter(1.0f, 2.0f),
                            -0.0f};
    for (float v : values) {
        std::string text = eng::FormatFloat(v);
        auto back = eng::ParseFloat(text);
        // Must stop the test here, since the next lines dereference the optional.
        ASSERT_TRUE(back.has_value()) << text;
        // The sign is compared on its own because -0.0f == 0.0f holds, so the equality below would
        // miss a lost minus.
        EXPECT_EQ(std::signbit(*back), std::signbit(v)) << text;
        EXPECT_EQ(*back, v) << text;
    }
}

// Spaces or tabs around the number and one leading plus are accepted; the rest of the text must be
// the number. A value too big for a float, such as 1e50, gives no value instead of infinity.
TEST(NumberText, ParsesOnlyWholeInvariantNumbers) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {
        {"2.5", 2.5f},
        {" 2.5\t", 2.5f},
        {"+2.5", 2.5f},
        {"-0.25", -0.25f},
        {"1E-05", 1e-5f},
        {".5", 0.5f},
        {"7", 7.0f},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"2,5", std::nullopt},
        {"2.5x", std::nullopt},
        {"++1", std::nullopt},
        {"+-1", std::nullopt},
        {"1 000", std::nullopt},
        {"0x10", std::nullopt},
        {"1e50", std::nullopt},
        // No number the game reads may be one the physics cannot take.
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"-nan", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"+infinity", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eng::ParseFloat(c.text), c.value) << '"' << c.text << '"';
}

// Short decimals take a quicker way than the general parser; they must round the same, to the
// bit, including halfway cases and the longest digit strings that way takes.
TEST(NumberText, ShortDecimalsRoundAsTheGeneralParser) {
    // The reference result: std::from_chars ignores the locale and rounds to the nearest float. It
    // takes no leading plus, so the texts below must not have one.
    const auto general = [](const std::string& text) {
        float value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    // 16777217 lies halfway between the floats 16777216 and 16777218 and goes to the even one,
    // 16777216; 16777219 goes up to 16777220 by the same rule. The last text has 21 digits, more
    // than the 15 that the random texts reach, and lies just below the halfway point between 1 and
    // the next float.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.0",
                                      "007.50",
                                      "16777217",
                                      "16777219",
                                      "0.1",
                                      "131.125",
                                      "999999999999999",
                                      "9999999.99999999",
                                      "0.000000000000001",
                                      "3.4028235",
                                      "1.00000005960464477539"};
    // A fixed seed makes the same 20000 texts on each run, so a failure can be repeated.
    std::uint64_t seed = 12345;
    const auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods, so only the upper 31 bits
        // are used.
        return seed >> 33;
    };
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + static_cast<int>(next() % 15);
        std::string text = next() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d)
            text += static_cast<char>('0' + next() % 10);
        // Puts a point into about three of four texts, with at least one digit on either side.
        // With 5 digits the offset is 0 to 3, so the point lands anywhere from before the last
        // digit to after the first. The check for more than one digit must come first, as it also
        // keeps the remainder below from dividing by zero.
        if (digits > 1 && next() % 4 != 0)
            text.insert(text.size() - 1 - next() % static_cast<std::uint64_t>(digits - 1), ".");
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const std::optional<float> parsed = eng::ParseFloat(text);
        ASSERT_TRUE(parsed) << text;
        const float expected = general(text);
        // Comparing bit patterns tells -0 from 0, which a float comparison would not.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*parsed), std::bit_cast<std::uint32_t>(expected))
            << text;
    }
}

// A fraction is refused, not cut off, and a number too large for int gives no value instead of a
// wrapped one. Exponents are not read, even where the result would be whole, as in "1e3".
TEST(NumberText, ParsesOnlyWholeDecimalIntegers) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"42", 42},
        {" -7 ", -7},
        {"+3", 3},
        {"2.5", std::nullopt},
        {"", std::nullopt},
        {"0x10", std::nullopt},
        {"99999999999", std::nullopt},
        {"+-1", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eng::ParseInt(c.text), c.value) << '"' << c.text << '"';
}

// A device whose language writes "12,5" must still write and read "12.5".
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // With a null name setlocale only asks for the current setting. The answer is copied
        // because a later setlocale call may overwrite the string it points to.
        savedC_ = std::setlocale(LC_ALL, nullptr);
        // A failed call leaves the locale as it was, so the test can be skipped; TearDown still
        // runs and uses the saved name.
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "locale de_DE.UTF-8 is not installed "
                            "(localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
        // Streams take the global C++ locale and printf-like functions the C locale, so both have
        // to write a comma for the test to mean something.
        std::locale::global(std::locale("de_DE.UTF-8"));
        // Proves that the comma is really in force. Without this the tests could pass on a locale
        // that writes a point.
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 12.5);
        ASSERT_STREQ(probe, "12,5") << "the locale does not write a decimal comma";
    }
    void TearDown() override {
        // Setting the global C++ locale to the classic one also sets the C locale to "C", so the
        // saved C locale has to be restored after it, not before.
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, savedC_.c_str());
    }

private:
    std::string savedC_;
};

TEST_F(CommaLocale, NumberTextIgnoresTheLocale) {
    EXPECT_EQ(eng::FormatFloat(12.5f), "12.5");
    // German also groups thousands, so a number with seven digits shows that no separators slip
    // in.
    EXPECT_EQ(eng::FormatFloat(-1234567.0f), "-1234567");
    EXPECT_EQ(eng::ParseFloat("12.5"), 12.5f);
    EXPECT_EQ(eng::ParseFloat("12,5"), std::nullopt);
    for (float v : {0.1f, 5.55f, -0.25f, 1e-7f})
        EXPECT_EQ(eng::ParseFloat(eng::FormatFloat(v)), v);
}

TEST_F(CommaLocale, JsonNumbersIgnoreTheLocale) {
    Json j = Json::parse(R"({"a": 1.5, "b": [2.25]})");
    EXPECT_EQ(eng::JsonAs<float>(j["a"]), 1.5f);
    EXPECT_EQ(j.dump(), R"({"a":1.5,"b":[2.25]})");
}

TEST(EnumNames, NamesBothWays) {
    EXPECT_EQ(eng::EnumToString(Fruit::Plum), "Plum");
    EXPECT_EQ(eng::EnumToString(Fruit::Default), "Pear");  // first name of a repeated value
    // 9 has no entry, which gives an empty text and not an error.
    EXPECT_EQ(eng::EnumToString(static_cast<Fruit>(9)), "");

    struct Case {
        const char* text;
        std::optional<Fruit> value;
    };
    // Names must match exactly, in case and without spaces around them. Text that holds a whole
    // number is also taken, with spaces allowed, but only if the number is a listed value: " 2 "
    // is Pear and "9" is nothing.
    const Case cases[] = {
        {"Pear", Fruit::Pear},    {"Default", Fruit::Pear}, {"5", Fruit::Plum},
        {" 2 ", Fruit::Pear},     {"9", std::nullopt},      {"pear", std::nullopt},
        {"Apple ", std::nullopt}, {"", std::nullopt},       {"2.5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eng::EnumFromString<Fruit>(c.text), c.value) << '"' << c.text << '"';
}

TEST(EnumNames, NamesListedInValueOrder) {
    EXPECT_EQ(eng::EnumToString(Size::Large), "Large");
    EXPECT_EQ(eng::EnumFromString<Size>("Medium"), Size::Medium);
    EXPECT_EQ(Json(Size::Small), "Small");
}

// Writing is more lenient than reading: an unnamed value is written as its number, yet the same
// number 9 is refused when read.
TEST(EnumNames, JsonByName) {
    EXPECT_EQ(Json(Fruit::Plum), "Plum");
    EXPECT_EQ(Json(static_cast<Fruit>(9)), 9);  // no name: the number, so nothing is lost

    EXPECT_EQ(Json("Plum").get<Fruit>(), Fruit::Plum);
    EXPECT_EQ(Json(5).get<Fruit>(), Fruit::Plum);
    EXPECT_EQ(Json("5").get<Fruit>(), Fruit::Plum);

    struct Case {
        Json json;
        const char* message;
    };
    // The messages are compared in full. Texts are quoted in them and numbers are not, which tells
    // a wrong "9" from a wrong 9.
    const Case bad[] = {
        {"Kiwi", "\"Kiwi\" is not a Fruit"},
        {"plum", "\"plum\" is not a Fruit"},
        {true, "expected a Fruit name, got boolean true"},
        {2.5, "expected a Fruit name, got number 2.5"},
        {3000000000LL, "number 3000000000 is out of range"},
        // A number that names no value would reach switches that do not know it.
        {9, "9 is not a Fruit"},
        {-1, "-1 is not a Fruit"},
        {"9", "\"9\" is not a Fruit"},
    };
    for (const auto& c : bad) {
        try {
            (void)c.json.get<Fruit>();
            ADD_FAILURE() << c.json.dump() << " read as a Fruit";
        } catch (const JsonError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(JsonRead, StrictConversions) {
    // Only JsonError counts as a refusal; an exception of another type leaves the lambda and fails
    // the test.
    auto fails = [](auto read) {
        try {
            read();
        } catch (const JsonError&) {
            return true;
        }
        return false;
    };
    // No conversion is made between kinds: 1 is not true, true is not 1 and the text "1" is not a
    // number. Numbers must also fit: 2.5 and 3000000000 are no int, and 1e300 is beyond the range
    // of float.
    EXPECT_TRUE(fails([] { eng::JsonAs<bool>(Json(1)); }));
    EXPECT_TRUE(fails([] { eng::JsonAs<int>(Json(2.5)); }));
    EXPECT_TRUE(fails([] { eng::JsonAs<int>(Json(true)); }));
    EXPECT_TRUE(fails([] { eng::JsonAs<int>(Json(3000000000LL)); }));
    EXPECT_TRUE(fails([] { eng::JsonAs<float>(Json("1")); }));
    EXPECT_TRUE(fails([] { eng::JsonAs<float>(Json(1e300)); }));
    EXPECT_TRUE(fails([] { eng::JsonAs<float>(Json(std::nan(""))); }));
    // HUGE_VAL is infinity, so a double is refused for not being finite even though the type could
    // hold it.
    EXPECT_TRUE(fails([] { eng::JsonAs<double>(Json(HUGE_VAL)); }));
    EXPECT_TRUE(fails([] { eng::JsonAs<double>(Json(-HUGE_VAL)); }));
    EXPECT_TRUE(fails([] { eng::JsonAs<std::string>(Json(3)); }));
    // A whole number may be read as a float; this direction is allowed.
    EXPECT_EQ(eng::JsonAs<float>(Json(3)), 3.0f);
    EXPECT_EQ(eng::JsonAs<int>(Json(-3)), -3);
}

struct Inner {
    // A default other than zero lets the tests tell a member that was left alone from one that was
    // set to 0.
    float speed = 7;
};
struct Outer {
    std::vector<Inner> items;
};
// The JSON library finds from_json by the namespace of its arguments, so the overload must stay in
// the same namespace as Inner. The reader gets a default Inner, and a missing Speed leaves the 7
// in place.
void from_json(const Json& j, Inner& r) {
    eng::ExpectObject(j);
    eng::ReadMember(j, "Speed", r.speed);
}
// Each ReadIn adds its part of the path to an error thrown inside it. A bad Speed in the second
// item passes through "[1]" and then "Items", which gives "Items[1].Speed". Items are appended, so
// r is expected to start empty.
void from_json(const Json& j, Outer& r) {
    eng::ExpectObject(j);
    if (const Json* items = eng::FindMember(j, "Items")) {
        eng::ReadIn("Items", [&] {
            for (std::size_t i = 0; i < items->size(); ++i)
                r.items.push_back(eng::ReadIn("[" + std::to_string(i) + "]",
                                              [&] { return (*items)[i].get<Inner>(); }));
        });
    }
}

TEST(JsonRead, ErrorsNameTheSourceAndTheMember) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"Items": [{}, {"Speed": "fast"}]})",
         "tuning.json: Items[1].Speed: expected a number, got string \"fast\""},
        {R"({"Items": [{}, 4]})", "tuning.json: Items[1]: expected an object, got number 4"},
        {R"([])", "tuning.json: expected an object, got array"},
        {R"({"Items": [)", "tuning.json: parse error"},
    };
    for (const auto& c : cases) {
        try {
            (void)eng::ReadJsonText<Outer>(c.text, "tuning.json");
            ADD_FAILURE() << c.text << " was read";
        } catch (const JsonError& e) {
            // Only the start is compared, because after "parse error" comes more detail that the
            // table does not fix.
            EXPECT_TRUE(std::string_view(e.what()).starts_with(c.message)) << e.what();
            EXPECT_EQ(e.Source(), "tuning.json");
        }
    }
}

TEST(JsonRead, MissingAndNullMembersKeepDefaults) {
    auto outer = eng::ReadJsonText<Outer>(R"({"Items": [{}, {"Speed": null}, {"Speed": 2}]})",
                                          "tuning.json");
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ(outer.items.size(), 3u);
    EXPECT_EQ(outer.items[0].speed, 7.0f);
    EXPECT_EQ(outer.items[1].speed, 7.0f);
    EXPECT_EQ(outer.items[2].speed, 2.0f);
    EXPECT_TRUE(eng::ReadJsonText<Outer>(R"({"Items": null})", "t").items.empty());
}

// Builds depth levels that alternate between object and array, beginning with an object, and
// closes them in reverse order. Nested(3) is {"a":[{"a":1}]}.
std::string Nested(int depth, std::string_view inner = "1") {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += i % 2 ? "[" : "{\"a\":";
    text += inner;
    for (int i = depth - 1; i >= 0; --i)
        text += i % 2 ? "]" : "}";
    return text;
}

TEST(JsonRead, EveryDocumentNestsAtMostTheLimit) {
    struct Case {
        std::string text;
        bool reads;
    };
    // The bound itself still reads and one level more does not. The text with 1000 brackets inside
    // a string is only one level deep, and the last case starts with a UTF-8 byte order mark,
    // which is accepted.
    const Case cases[] = {
        {Nested(eng::kMaxJsonDepth), true},
        {Nested(eng::kMaxJsonDepth + 1), false},
        {Nested(80000), false},
        // Brackets inside texts are not nesting, escaped quotes included.
        {"[\"" + std::string(1000, '[') + "\\\"{{{\"]", true},
        {"\xEF\xBB\xBF" + Nested(3), true},
    };
    for (const Case& c : cases) {
        // Only the beginning is shown: the text for 80000 levels is about 320000 characters long.
        SCOPED_TRACE(c.text.substr(0, 40));
        try {
            const Json json = eng::ParseJson(c.text, "deep.json");
            EXPECT_TRUE(c.reads);
        } catch (const JsonError& e) {
            EXPECT_FALSE(c.reads) << e.what();
            EXPECT_EQ(e.Source(), "deep.json");
            // The cases follow kMaxJsonDepth but this text holds the number itself, so both must
            // change together.
            EXPECT_NE(std::string(e.what()).find("nested deeper than 128 levels"),
                      std::string::npos)
                << e.what();
        }
    }
    // The record readers go through the same gate.
    EXPECT_THROW((void)eng::ReadJsonText<Outer>("{\"Items\": " + Nested(200) + "}", "t"),
                 JsonError);
    // The limit also holds when the caller picks another JSON type to parse into.
    EXPECT_THROW((void)eng::ParseJson<nlohmann::json>(Nested(200), "t"), JsonError);
}

TEST(JsonWrite, TextsThatAreNotUtf8AreWrittenWithReplacements) {
    // \xff and \xfe can't occur in UTF-8 at all, while \xE2\x82 is a three-byte character cut off
    // after two bytes. The library's own dump throws on either by default.
    const Json report = {{"error", "touch script line 2: unknown instruction '\xff\xfe'"},
                         {"cut", "\xE2\x82"}};
    std::string written;
    ASSERT_NO_THROW(written = eng::DumpJson(report));
    // Each of the two bad bytes becomes one U+FFFD, and the cut character becomes a single one.
    // The member "error" stays before "cut", so members keep the order in which they were added
    // and are not sorted.
    EXPECT_EQ(written,
              "{\"error\":\"touch script line 2: unknown instruction "
              "'\xEF\xBF\xBD\xEF\xBF\xBD'\",\"cut\":\"\xEF\xBF\xBD\"}");
    EXPECT_EQ(eng::ParseJson(written, "again")["cut"], "\xEF\xBF\xBD");
    // The second argument is the indent; without it the text is a single line.
    EXPECT_EQ(eng::DumpJson(Json{{"a", 1}}, 2), "{\n  \"a\": 1\n}");
}

}  // namespace
