/*
 * Splits text into script runs and compares each run's text and script with a table, then checks
 * the line direction and the per-script helpers. Runs turns the byte ranges from ItemizeScripts
 * back into strings, so a wrong boundary shows up as wrong text.
 */
#include "engine/render/sdl/script_runs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

struct Piece {
    std::string text;
    Script script;
    bool operator==(const Piece&) const = default;
};

// The offsets count bytes and end is exclusive, so end - begin is the length for substr.
std::vector<Piece> Runs(std::string_view text) {
    std::vector<ScriptRun> runs;
    ItemizeScripts(text, runs);
    std::vector<Piece> out;
    for (const auto& r : runs)
        out.push_back({std::string(text.substr(r.begin, r.end - r.begin)), r.script});
    return out;
}

}  // namespace

TEST(ScriptRuns, SplitTextWhereTheFontOrDirectionChanges) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<Piece> runs;
    };
    // Digits and spaces have no script of their own. In "12 coins" they join the Latin letters,
    // but beside Arabic or Hebrew the digits form a Latin run, which takes the space after them
    // too.
    const Case cases[] = {
        {"one script", "Level 12", {{"Level 12", Script::Latin}}},
        {"leading digits join the letters", "12 coins", {{"12 coins", Script::Latin}}},
        {"Latin and Cyrillic",
         "Vindle \xD0\xA3\xD1\x80",
         {{"Vindle ", Script::Latin}, {"\xD0\xA3\xD1\x80", Script::Cyrillic}}},
        {"digits inside Arabic stay left to right",
         "\xD8\xB9\xD8\xAF 12 \xD8\xB9",
         {{"\xD8\xB9\xD8\xAF ", Script::Arabic},
          {"12 ", Script::Latin},
          {"\xD8\xB9", Script::Arabic}}},
        {"digits before Hebrew",
         "12 \xD7\xA9",
         {{"12 ", Script::Latin}, {"\xD7\xA9", Script::Hebrew}}},
        {"kanji with kana is Japanese",
         "\xE6\xBC\xA2\xE3\x83\xAC",
         {{"\xE6\xBC\xA2\xE3\x83\xAC", Script::Japanese}}},
        {"kanji alone is Chinese",
         "\xE5\x85\xB3\xE5\x8D\xA1",
         {{"\xE5\x85\xB3\xE5\x8D\xA1", Script::Chinese}}},
        {"Hangul is Korean",
         "\xEB\xA0\x88\xEB\xB2\xA8 1",
         {{"\xEB\xA0\x88\xEB\xB2\xA8 1", Script::Korean}}},
        {"Thai", "\xE0\xB8\xA3 x", {{"\xE0\xB8\xA3 ", Script::Thai}, {"x", Script::Latin}}},
        {"no letters", "12:30", {{"12:30", Script::Common}}},
        {"broken UTF-8 is kept as common text", "a\xFF\xC3", {{"a\xFF\xC3", Script::Latin}}},
        {"empty", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Runs(c.text), c.runs) << c.what;
}

TEST(ScriptRuns, TheFirstLetterSetsTheLineDirection) {
    // The result is 1 for right to left, 0 for left to right and -1 when there is no letter. The
    // leading digits are passed over, so the Arabic letter decides here.
    EXPECT_EQ(LineDirection("12 \xD8\xB9\xD8\xAF"), 1);
    EXPECT_EQ(LineDirection("Vindle \xD8\xB9"), 0);
    EXPECT_EQ(LineDirection("12 - 3"), -1);
    EXPECT_TRUE(IsRightToLeft(Script::Hebrew));
    EXPECT_FALSE(IsRightToLeft(Script::Thai));
    EXPECT_STREQ(ScriptTag(Script::Devanagari), "Deva");
}
