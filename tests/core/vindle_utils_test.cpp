/*
 * Checks the text form of vectors and parameters, typed lookup in a parameter table, key names and
 * trajectory points. Values go out as text through GetFromObject and SerializeVector and come back
 * through GetValue and GetFromString, and the two directions have to agree whatever the device's
 * locale. GetFromString throws on bad text, while GetValue logs one error and returns the caller's
 * default. Log captures count those errors while they are in scope.
 */
#include "core/vindle_utils.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "core/game_mode.hpp"
#include "engine/core/log.hpp"
#include "tests/core/scoped_locale.hpp"

namespace {

enum class Direction { Up = 0, Down = 1, Left = 2, Right = 3 };

}  // namespace

// Lists the names that the enum conversions read and write. A specialisation has to be declared in
// a namespace that encloses eng, so the unnamed namespace is closed around it, and it must come
// before the first use of Direction in GetValue or GetFromObject.
template <>
struct eng::EnumNames<Direction> {
    using enum Direction;
    static constexpr std::string_view typeName = "Direction";
    static constexpr eng::EnumEntry<Direction> entries[] = {
        {Up, "Up"}, {Down, "Down"}, {Left, "Left"}, {Right, "Right"}};
};

namespace {

using eng::Json;
using eng::LogLevel;
using eng::Vec3;
using vindle::ParameterTable;
using namespace vindle::VindleUtils;

// Compares without a tolerance, because text that is written and read back must give the very same
// floats.
void ExpectExactly(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_TRUE(eng::ExactlyEqual(actual, expected))
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

TEST(VectorText, ReadsTwoOrThreeParts) {
    struct Case {
        const char* text;
        Vec3 expected;
    };
    const Case cases[] = {
        {"1.5,2", {1.5f, 2, 0}},
        {"1,2,3", {1, 2, 3}},
        {"1,2,3,4", {1, 2, 0}},    // not x,y,z: z stays 0
        {"1,2,abc,4", {1, 2, 0}},  // and the unused parts are not read
        {" -0.5 , +2 ,1E-05", {-0.5f, 2, 1e-5f}},
        {"0,12.5,0", {0, 12.5f, 0}},
    };
    for (const auto& c : cases)
        ExpectExactly(GetFromString(c.text), c.expected, c.text);
}

TEST(VectorText, RefusesTextThatIsNotAVector) {
    // With exactly three parts each one is read, so "1,2,abc" and "1,2," are refused here, while
    // the four-part "1,2,abc,4" above is accepted.
    for (const char* text : {"1", "", "1,", ",2", "1,abc", "1,2,", "1;2", "1,2,abc"}) {
        try {
            GetFromString(text);
            ADD_FAILURE() << '"' << text << "\" was read";
        } catch (const std::invalid_argument& e) {
            // The message has to quote the whole offending text, so that a bad value can be found
            // in its level file.
            EXPECT_THAT(e.what(), ::testing::HasSubstr('"' + std::string(text) + '"'));
        }
    }
}

TEST(VectorText, WritesShortInvariantText) {
    EXPECT_EQ(SerializeVector({0, 12.5f, 0}), "0,12.5,0");
    // Numbers take the short form that still reads back to the same float: 0.1f gives "0.1", not
    // "0.100000001", and 100000 gets no exponent.
    EXPECT_EQ(SerializeVector({-0.25f, 100000, 0.1f}), "-0.25,100000,0.1");
}

TEST(VectorText, RoundTripsOnADeviceWithADecimalComma) {
    vindle::test::ScopedLocale german("de_DE.UTF-8");
    if (!german.Active())
        GTEST_SKIP() << "de_DE.UTF-8 missing (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
    // Proves that the C locale really prints a decimal comma; without this the round trip could
    // pass with nothing tested.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");

    // The small and large values need an exponent or many digits, where a fixed number of decimals
    // would lose precision.
    const Vec3 vectors[] = {{1.5f, -2.25f, 0.1f}, {5.55f, 1e-7f, 123456.789f}, {0, 0, 0}};
    for (Vec3 v : vectors) {
        std::string text = SerializeVector(v);
        EXPECT_EQ(text.find(';'), std::string::npos);
        ExpectExactly(GetFromString(text), v, text);
    }
    // With a decimal comma this would be "1,5,2,0", four parts, which reads back as (1, 5, 0)
    // without any error.
    EXPECT_EQ(SerializeVector({1.5f, 2, 0}), "1.5,2,0");
}

TEST(ParameterKeys, UpperCasesTheFirstLetterOnly) {
    struct Case {
        const char* name;
        const char* key;
    };
    // Only a letter in first place changes. Empty text and names that start with an underscore or
    // a digit come back as they are.
    const Case cases[] = {
        {"rotationSpeed", "RotationSpeed"},
        {"FirstObject", "FirstObject"},
        {"isTutorial", "IsTutorial"},
        {"x", "X"},
        {"", ""},
        {"_offset", "_offset"},
        {"2d", "2d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SanitizeName(c.name), c.key) << c.name;
}

TEST(ParameterKeys, StayAsciiOnATurkishDevice) {
    vindle::test::ScopedLocale turkish("tr_TR.UTF-8");
    if (!turkish.Active())
        GTEST_SKIP() << "tr_TR.UTF-8 missing (localedef -i tr_TR -f UTF-8 tr_TR.UTF-8)";
    // The Turkish capital of i is a dotted I, so upper-casing by locale would give a key that no
    // longer equals "IsTutorial".
    EXPECT_EQ(SanitizeName("isTutorial"), "IsTutorial");
    EXPECT_EQ(SanitizeName("initialZRotation"), "InitialZRotation");
}

// One table with one key per kind of stored value.
class GetValueTest : public ::testing::Test {
protected:
    // Numbers and booleans appear both as JSON values and as text, since a lookup has to take
    // either form. Big is above 2147483647, the top of a 32-bit int.
    ParameterTable table = Json::parse(R"({
        "Speed": "2.5", "Count": "3", "Whole": 4, "Half": 4.5, "Negative": -2,
        "Word": "abc", "Nothing": null, "Flag": "True", "LowerFlag": "false", "RealFlag": true,
        "Yes": "yes", "One": 1,
        "Name": "Left", "Lower": "left", "NumberText": "3", "Number": 1, "Unnamed": "9",
        "Vector": "1,2,3", "ShortVector": "1", "Text": "hello", "Big": 3000000000,
        "NanText": "nan", "InfText": "-Infinity", "NanVector": "1,nan,3"
    })");

    template <class T>
    T Get(const char* key, T fallback) {
        return GetValue<T>(key, &table, fallback);
    }
};

TEST_F(GetValueTest, ConvertsStoredValues) {
    // Opened before the first lookup, so the zero count at the end covers every conversion in this
    // test.
    eng::LogCapture log;
    EXPECT_EQ(Get<float>("Speed", 0), 2.5f);
    EXPECT_EQ(Get<float>("Whole", 0), 4.0f);
    EXPECT_EQ(Get<float>("Half", 0), 4.5f);
    EXPECT_EQ(Get<int>("Count", 0), 3);
    EXPECT_EQ(Get<int>("Whole", 0), 4);
    EXPECT_EQ(Get<int>("Negative", 0), -2);
    EXPECT_EQ(Get<bool>("Flag", false), true);
    EXPECT_EQ(Get<bool>("LowerFlag", true), false);
    EXPECT_EQ(Get<bool>("RealFlag", false), true);
    // An enum can be stored as its name, as digits in text ("3" is Right) or as a number (1 is
    // Down).
    EXPECT_EQ(Get<Direction>("Name", Direction::Up), Direction::Left);
    EXPECT_EQ(Get<Direction>("NumberText", Direction::Up), Direction::Right);
    EXPECT_EQ(Get<Direction>("Number", Direction::Up), Direction::Down);
    ExpectExactly(Get<Vec3>("Vector", {}), {1, 2, 3}, "Vector");
    EXPECT_EQ(Get<std::string>("Text", ""), "hello");
    EXPECT_EQ(Get<std::string>("Whole", ""), "4");
    EXPECT_EQ(Get<std::string>("RealFlag", ""), "True");
    EXPECT_EQ(log.Count(LogLevel::Error, "Failed to cast"), 0);
}

TEST_F(GetValueTest, EveryFailedConversionLogsOnceAndGivesTheDefault) {
    struct Case {
        const char* what;
        std::function<bool()> givesDefault;
    };
    // Each entry runs one lookup and tells whether the default came back. The default 7 differs
    // from every stored value, so getting it means the conversion was refused. For the bool
    // entries the default is true, so there the log count below is what shows the refusal.
    const Case cases[] = {
        {"float from a word", [&] { return Get<float>("Word", 7) == 7; }},
        {"float from null", [&] { return Get<float>("Nothing", 7) == 7; }},
        {"float from a bool", [&] { return Get<float>("RealFlag", 7) == 7; }},
        {"int from 4.5", [&] { return Get<int>("Half", 7) == 7; }},
        {"int from text 2.5", [&] { return Get<int>("Speed", 7) == 7; }},
        {"int out of range", [&] { return Get<int>("Big", 7) == 7; }},
        {"bool from yes", [&] { return Get<bool>("Yes", true) == true; }},
        {"bool from 1", [&] { return Get<bool>("One", true) == true; }},
        {"enum from another case",
         [&] { return Get<Direction>("Lower", Direction::Up) == Direction::Up; }},
        {"enum from a word",
         [&] { return Get<Direction>("Word", Direction::Up) == Direction::Up; }},
        {"enum from a number that names no value",
         [&] { return Get<Direction>("Unnamed", Direction::Up) == Direction::Up; }},
        {"float from nan", [&] { return Get<float>("NanText", 7) == 7; }},
        {"float from an infinity", [&] { return Get<float>("InfText", 7) == 7; }},
        {"vector with a nan",
         [&] {
             return ExactlyEqual(Get<Vec3>("NanVector", {7, 7, 7}), {7, 7, 7});
         }},
        {"vector from one part",
         [&] {
             return ExactlyEqual(Get<Vec3>("ShortVector", {7, 7, 7}), {7, 7, 7});
         }},
        {"vector from a number",
         [&] {
             return ExactlyEqual(Get<Vec3>("Whole", {7, 7, 7}), {7, 7, 7});
         }},
        {"text from null", [&] { return Get<std::string>("Nothing", "d") == "d"; }},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the counts from adding up, so exactly one error
        // belongs to this lookup.
        eng::LogCapture log;
        EXPECT_TRUE(c.givesDefault()) << c.what;
        EXPECT_EQ(log.Count(LogLevel::Error, "Failed to cast"), 1) << c.what;
    }
}

TEST_F(GetValueTest, MissingTableOrKeyIsQuiet) {
    eng::LogCapture log;
    ParameterTable none;  // a level file's "Parameters": null
    EXPECT_EQ(GetValue<float>("Speed", nullptr, 7), 7);
    EXPECT_EQ(GetValue<float>("Speed", &none, 7), 7);
    EXPECT_EQ(Get<float>("Absent", 7), 7);
    EXPECT_EQ(Get<float>("speed", 7), 7);  // keys are exact; callers sanitise
    // The whole log must be empty, not just free of cast errors: an absent parameter is normal and
    // must not fill the log.
    EXPECT_TRUE(log.Lines().empty());
}

TEST(ParameterText, TheGameModeIsStoredByName) {
    using vindle::GameMode;
    ParameterTable table = Json::object();
    table["Mode"] = GetFromObject(GameMode::Endless);
    EXPECT_EQ(table["Mode"], "Endless");
    EXPECT_EQ(GetValue<GameMode>("Mode", &table, GameMode::Arcade), GameMode::Endless);
    table["Mode"] = "Pachinko";
    EXPECT_EQ(GetValue<GameMode>("Mode", &table, GameMode::Arcade), GameMode::Pachinko);
    table["Mode"] = 1;
    EXPECT_EQ(GetValue<GameMode>("Mode", &table, GameMode::Arcade), GameMode::Endless);
    // Opened only now, so the count covers just the "3" below, which names no mode and falls back
    // to Arcade.
    eng::LogCapture log;
    table["Mode"] = "3";
    EXPECT_EQ(GetValue<GameMode>("Mode", &table, GameMode::Arcade), GameMode::Arcade);
    EXPECT_EQ(log.Count(LogLevel::Error, "Failed to cast"), 1);
}

TEST(ParameterText, WritesWhatTheReaderTakesBack) {
    EXPECT_EQ(GetFromObject(Vec3{1.5f, 0, -2}), "1.5,0,-2");
    EXPECT_EQ(GetFromObject(false), "False");
    EXPECT_EQ(GetFromObject(true), "True");
    EXPECT_EQ(GetFromObject(Direction::Right), "Right");
    // A value without a name is written as its number. GetValue refuses such a number, as the
    // "Unnamed" case above shows, so it does not survive a round trip.
    EXPECT_EQ(GetFromObject(static_cast<Direction>(9)), "9");
    EXPECT_EQ(GetFromObject(0.1f), "0.1");
    EXPECT_EQ(GetFromObject(-12), "-12");
    EXPECT_EQ(GetFromObject(std::string("text")), "text");
    // No reader takes a number back that is not finite, so none is written.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_THROW(GetFromObject(nan), std::invalid_argument);
    EXPECT_THROW(GetFromObject(-inf), std::invalid_argument);
    // One component that is not finite is enough to refuse the whole vector.
    EXPECT_THROW(GetFromObject(Vec3{0, inf, 0}), std::invalid_argument);
    EXPECT_THROW(SerializeVector({0, 0, nan}), std::invalid_argument);

    // Sends written text through a table into the typed readers. The flag's fallback is the
    // opposite of the stored value, so a failed read cannot pass as a good one.
    ParameterTable table = Json::object();
    table["Flag"] = GetFromObject(false);
    table["Side"] = GetFromObject(Direction::Right);
    table["Speed"] = GetFromObject(0.1f);
    table["Where"] = GetFromObject(Vec3{1.5f, 0, -2});
    EXPECT_EQ(GetValue<bool>("Flag", &table, true), false);
    EXPECT_EQ(GetValue<Direction>("Side", &table, Direction::Up), Direction::Right);
    EXPECT_EQ(GetValue<float>("Speed", &table, 0), 0.1f);
    ExpectExactly(GetValue<Vec3>("Where", &table, {}), {1.5f, 0, -2}, "Where");
}

TEST(Trajectory, StartsAtTheStartAndFallsUnderGravity) {
    // Mass 2, force 8, step 0.5: v = (1, 0, 0) * 8 / 2 * 0.5 = (2, 0, 0); points every
    // t = i * 2 * 0.5 = i seconds.
    auto points = GetPositions(2, 1, {1, 0, 0}, {1, 1, 5}, 8, 3, 0.5f, 2, {0, -10});
    // Each point is start + v * t + gravity * t * t / 2. At t = 2 that is x = 1 + 2 * 2 = 5 and y
    // = 1 - 10 * 4 / 2 = -19, while z keeps the start's 5.
    ASSERT_EQ(points.size(), 3u);
    ExpectExactly(points[0], {1, 1, 5}, "t=0");
    ExpectExactly(points[1], {3, -4, 5}, "t=1");
    ExpectExactly(points[2], {5, -19, 5}, "t=2");

    // The gravity term is divided by the scale.
    auto halved = GetPositions(2, 2, {1, 0, 0}, {1, 1, 5}, 8, 3, 0.5f, 2, {0, -10});
    // The fall of 20 is halved to 10, so y = 1 - 10 = -9. x is still 5, so the scale leaves the
    // launch velocity alone.
    ExpectExactly(halved[2], {5, -9, 5}, "scale 2");
}

TEST(Trajectory, NoStepsNoPointsAndStorageIsReused) {
    EXPECT_TRUE(GetPositions(1, 1, {0, 1, 0}, {}, 1, 0, 0.02f, 1, {0, -9.81f}).empty());
    // A negative step count gives no points, just like zero.
    EXPECT_TRUE(GetPositions(1, 1, {0, 1, 0}, {}, 1, -3, 0.02f, 1, {0, -9.81f}).empty());

    std::vector<Vec3> points;
    GetPositions(1, 1, {0, 1, 0}, {}, 10, 20, 0.02f, 1, {0, -9.81f}, points);
    // Taken after the first call, because filling the empty vector has to allocate.
    const Vec3* storage = points.data();
    // The second call must replace the old points, not append to them: 20 points, not 40. The same
    // count fits the existing capacity, so the address stays.
    GetPositions(1, 1, {1, 1, 0}, {}, 10, 20, 0.02f, 1, {0, -9.81f}, points);
    EXPECT_EQ(points.size(), 20u);
    EXPECT_EQ(points.data(), storage);
}

}  // namespace
