/*
 * Parses strings with size tags and compares the resulting runs, as pairs of text and size, with
 * the expected ones. Malformed or unknown tags must come back unchanged as text.
 */
#include "engine/render/rich_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

// Sizes are compared exactly, without a tolerance.
struct Piece {
    std::string text;
    float size;
    bool operator==(const Piece&) const = default;
};

// The base size applies to text outside any tag. Each run's text is copied, so a Piece owns its
// string.
std::vector<Piece> Parse(std::string_view text, float base = 1) {
    std::vector<RichTextRun> runs;
    ParseRichText(text, base, runs);
    std::vector<Piece> out;
    for (const auto& r : runs)
        out.push_back({std::string(r.text), r.size});
    return out;
}

// GoogleTest finds this by argument-dependent lookup and prints a failing piece as "x"@50.
void PrintTo(const Piece& r, std::ostream* os) {
    *os << "\"" << r.text << "\"@" << r.size;
}

}  // namespace

TEST(RichText, SizeTagsMakeRunsAndEverythingElseIsText) {
    struct Case {
        const char* text;
        std::vector<Piece> runs;
    };
    const Case cases[] = {
        // What the game writes.
        {"<size=50>x</size>1.5", {{"x", 50}, {"1.5", 1}}},
        {"12<size=0.55>ft</size>", {{"12", 1}, {"ft", 0.55f}}},
        {"<size=150>#</size>3", {{"#", 150}, {"3", 1}}},
        {"<size=40>x</size>", {{"x", 40}}},
        // Nesting and case.
        {"<size=2>a<size=3>b</size>c</size>d", {{"a", 2}, {"b", 3}, {"c", 2}, {"d", 1}}},
        {"<SIZE=5>x</Size>y", {{"x", 5}, {"y", 1}}},
        {"<size=0>hidden</size>", {{"hidden", 0}}},
        // Shown as written.
        {"<b>bold</b>", {{"<b>bold</b>", 1}}},
        {"<size=big>x", {{"<size=big>x", 1}}},
        {"<size=-1>x", {{"<size=-1>x", 1}}},
        {"<size=>x", {{"<size=>x", 1}}},
        {"</size>x", {{"</size>x", 1}}},
        {"a<size=5", {{"a<size=5", 1}}},
        {"1 < 2 > 0", {{"1 < 2 > 0", 1}}},
        // An unclosed tag runs to the end; empty runs are left out.
        {"<size=5>x", {{"x", 5}}},
        {"<size=5></size>", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.runs) << c.text;
}

TEST(RichText, NestingIsBounded) {
    std::string text;
    // Opens sizes 1 to 17 and closes none. Sixteen levels are accepted, so the x keeps size 16 and
    // the last tag stays in its text. The empty runs between tags are dropped, which leaves one
    // run.
    for (int i = 0; i < 17; ++i)
        text += "<size=" + std::to_string(i + 1) + ">";
    text += "x";
    const auto runs = Parse(text);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (Piece{"<size=17>x", 16}));  // the seventeenth is text
}
