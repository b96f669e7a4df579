/*
 * Checks the colour scheme reader on the authored data and on JSON built in memory. Scheme() makes
 * one complete entry with at most one member changed, File() wraps entries in the top-level list,
 * and the tests pass the text to ReadColourSchemes. Malformed data must raise a JsonError naming
 * the file and the fault, while a picture that cannot be found is only logged and leaves a null in
 * its scheme.
 */
#include "app/colour_schemes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"

using namespace vindle;
using namespace vindle::app;

namespace {

// One complete scheme, with `replace` swapped in for the member it names (or added).
std::string Scheme(const std::string& member = {}, const std::string& value = {}) {
    eng::Json s = eng::Json::parse(R"({
        "Name": "Test",
        "Background": "Textures/Background_0",
        "Flag": "Textures/Flag_0",
        "HoleBorderColour": [1, 0.8, 0.25],
        "PauseButtonColour": [1, 1, 1, 1],
        "CheckpointTextColour": [1, 1, 1, 1],
        "BackgroundRingColour": [0.5, 0.8, 1, 1],
        "HoleColours": [[1, 0, 0, 1], [0, 1, 0, 1]],
        "CheckpointColours": [[1, 1, 0, 1]]
    })");
    // An empty value erases the member, which is how the "is missing" cases are built. Any other
    // value is parsed as JSON, so a string has to bring its own quotes: "\"white\"", not "white".
    if (!member.empty()) {
        if (value.empty())
            s.erase(member);
        else
            s[member] = eng::Json::parse(value);
    }
    return s.dump();
}

// Takes the entries already joined by commas; an empty string gives an empty list, which the
// reader must refuse.
std::string File(const std::string& schemes) {
    return R"({"ColourSchemes": [)" + schemes + "]}";
}

}  // namespace

// What the levels are drawn with: every scheme's pictures are there, and each scheme's hole
// border differs from the others so consecutive levels look apart.
TEST(ColourSchemes, TheAuthoredSchemesAreCompleteAndDistinct) {
    eng::LogCapture log;
    const std::vector<ColourScheme> schemes = LoadColourSchemes();
    // Fatal, because schemes[0] is read at the end and would be out of bounds in an empty list.
    ASSERT_GE(schemes.size(), 3u);
    for (std::size_t i = 0; i < schemes.size(); ++i) {
        ASSERT_NE(schemes[i].background, nullptr) << i;
        ASSERT_NE(schemes[i].flag, nullptr) << i;
        EXPECT_EQ(schemes[i].background->Width(), schemes[i].background->Height())
            << "a background tiles as a square";
        // Comparing only with earlier schemes takes each pair once: three schemes give the pairs
        // 1-0, 2-0 and 2-1.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(schemes[i].holeBorderColour == schemes[j].holeBorderColour) << i << j;
    }
    EXPECT_TRUE(log.Lines().empty());
    // The file's first scheme is scheme 0.
    EXPECT_EQ(schemes[0].holeBorderColour, (eng::Color{1, 0.78f, 0.251f, 1}));
}

TEST(ColourSchemes, ReadsEachSchemeInOrder) {
    const auto schemes = ReadColourSchemes(
        File(Scheme() + "," + Scheme("HoleBorderColour", "[0, 0.5, 1, 0.5]")), "test.json");
    ASSERT_EQ(schemes.size(), 2u);
    EXPECT_EQ(schemes[0].holeBorderColour, (eng::Color{1, 0.8f, 0.25f, 1}))
        << "alpha defaults to 1";
    EXPECT_EQ(schemes[1].holeBorderColour, (eng::Color{0, 0.5f, 1, 0.5f}));
    EXPECT_EQ(schemes[0].pauseButtonColour, eng::Color::White());
    EXPECT_EQ(schemes[0].backgroundRingColour, (eng::Color{0.5f, 0.8f, 1, 1}));
    ASSERT_EQ(schemes[0].holeColours.size(), 2u);
    EXPECT_EQ(schemes[0].holeColours[1], (eng::Color{0, 1, 0, 1}));
    ASSERT_EQ(schemes[0].checkpointColours.size(), 1u);
    EXPECT_EQ(schemes[0].checkpointColours[0], (eng::Color{1, 1, 0, 1}));
}

TEST(ColourSchemes, ABrokenFileSaysWhereItIsBroken) {
    struct Case {
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"{", "test.json"},
        {"{}", "ColourSchemes: is missing"},
        {File(""), "at least one scheme"},
        {File(Scheme("HoleBorderColour")), "ColourSchemes[0].HoleBorderColour: is missing"},
        {File(Scheme() + "," + Scheme("CheckpointColours")), "ColourSchemes[1].CheckpointColours"},
        {File(Scheme("HoleBorderColour", "[1, 1]")), "2 numbers"},
        {File(Scheme("PauseButtonColour", "[1, 1.5, 1]")), "PauseButtonColour[1]"},
        {File(Scheme("PauseButtonColour", "\"white\"")), "PauseButtonColour"},
        {File(Scheme("HoleColours", "[]")), "HoleColours"},
        {File(Scheme("Flag", "3")), "Flag"},
    };
    // Each message must hold both the file name passed in and the case's own text. A read that
    // wrongly succeeds is recorded without ending the loop, so the later cases still run.
    for (const Case& c : cases) {
        try {
            ReadColourSchemes(c.text, "test.json");
            ADD_FAILURE() << "read: " << c.text;
        } catch (const eng::JsonError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("test.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

TEST(ColourSchemes, AMissingPictureIsLoggedAndTheSchemeKept) {
    eng::LogCapture log;
    const auto schemes =
        ReadColourSchemes(File(Scheme("Flag", "\"Textures/NoSuchFlag\"")), "test.json");
    ASSERT_EQ(schemes.size(), 1u);
    EXPECT_EQ(schemes[0].flag, nullptr);
    EXPECT_NE(schemes[0].background, nullptr);
    // Exactly one error, so the lost flag is reported once and not repeated.
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "NoSuchFlag"), 1);
}
