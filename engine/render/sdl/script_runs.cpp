/*
 * Decodes UTF-8, looks each code point up in a table of blocks, and joins neighbours into runs.
 * ItemizeScripts works on the last run in its output: a new code point extends it, gives it a
 * script, or starts the next run, so the runs follow each other without gaps. LineDirection uses
 * the same lookup but stops at the first letter. Both work in one pass and keep nothing between
 * calls.
 */
#include "engine/render/sdl/script_runs.hpp"

namespace eng {

namespace {

// Both ends belong to the range.
struct Range {
    char32_t first, last;
    Script script;
};

// Blocks of the languages the game offers; anything else is common.
constexpr Range kRanges[] = {
    {0x0041, 0x005A, Script::Latin},      {0x0061, 0x007A, Script::Latin},
    {0x00C0, 0x00D6, Script::Latin},      {0x00D8, 0x00F6, Script::Latin},
    {0x00F8, 0x024F, Script::Latin},      {0x0370, 0x03FF, Script::Greek},
    {0x0400, 0x052F, Script::Cyrillic},   {0x0590, 0x05FF, Script::Hebrew},
    {0x0600, 0x06FF, Script::Arabic},     {0x0750, 0x077F, Script::Arabic},
    {0x08A0, 0x08FF, Script::Arabic},     {0x0900, 0x097F, Script::Devanagari},
    {0x0E00, 0x0E7F, Script::Thai},       {0x1100, 0x11FF, Script::Korean},
    {0x1E00, 0x1EFF, Script::Latin},      {0x1F00, 0x1FFF, Script::Greek},
    {0x2DE0, 0x2DFF, Script::Cyrillic},   {0x2E80, 0x2FDF, Script::Chinese},
    {0x3000, 0x303F, Script::Chinese},    {0x3040, 0x30FF, Script::Japanese},
    {0x3130, 0x318F, Script::Korean},     {0x31F0, 0x31FF, Script::Japanese},
    {0x3400, 0x4DBF, Script::Chinese},    {0x4E00, 0x9FFF, Script::Chinese},
    {0xA640, 0xA69F, Script::Cyrillic},   {0xA720, 0xA7FF, Script::Latin},
    {0xA8E0, 0xA8FF, Script::Devanagari}, {0xAC00, 0xD7AF, Script::Korean},
    {0xF900, 0xFAFF, Script::Chinese},    {0xFB1D, 0xFB4F, Script::Hebrew},
    {0xFB50, 0xFDFF, Script::Arabic},     {0xFE70, 0xFEFF, Script::Arabic},
    {0xFF01, 0xFF65, Script::Chinese},    {0xFF66, 0xFF9F, Script::Japanese},
    {0xFFA0, 0xFFEF, Script::Chinese},    {0x20000, 0x2FFFF, Script::Chinese},
};

bool IsCjk(Script s) {
    return s == Script::Chinese || s == Script::Japanese || s == Script::Korean;
}

Script RawScript(char32_t cp) {
    // No range starts below 'A', so spaces, digits and the punctuation before it skip the table
    // scan.
    if (cp < 0x41)
        return Script::Common;
    for (const Range& r : kRanges)
        if (cp >= r.first && cp <= r.last)
            return r.script;
    return Script::Common;
}

// One code point from `text` at `i`; advances i. A malformed sequence gives U+FFFD for its
// first byte.
char32_t Decode(std::string_view text, std::size_t& i) {
    // Needs i < text.size(). The lead byte tells how many bytes follow and holds the top bits;
    // each following byte adds six. For E2 82 AC two bytes follow and cp goes 0x2, 0x82, 0x20AC.
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    char32_t cp;
    if (b < 0x80) {
        ++i;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        cp = b & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // i + extra is the index of the last byte needed. When the text ends before it, one byte is
    // consumed and the remaining ones are read on their own.
    if (i + extra >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += extra + 1;
    return cp;
}

bool IsDigit(char32_t cp) {
    return cp >= '0' && cp <= '9';
}

}  // namespace

bool IsRightToLeft(Script script) {
    return script == Script::Arabic || script == Script::Hebrew;
}

const char* ScriptTag(Script script) {
    switch (script) {
        case Script::Common:
            return "Zyyy";
        case Script::Latin:
            return "Latn";
        case Script::Greek:
            return "Grek";
        case Script::Cyrillic:
            return "Cyrl";
        case Script::Arabic:
            return "Arab";
        case Script::Hebrew:
            return "Hebr";
        case Script::Devanagari:
            return "Deva";
        case Script::Thai:
            return "Thai";
        case Script::Japanese:
        // The three share a tag; FontLibrary tells them apart by giving each its own face.
        case Script::Korean:
        case Script::Chinese:
            return "Hani";
    }
    return "Zyyy";
}

// For "12 ", two Hebrew letters, a space and "34", the runs are "12 " as Latin, the letters with
// their space as Hebrew, and "34" as Latin.
void ItemizeScripts(std::string_view text, std::vector<ScriptRun>& out) {
    out.clear();
    bool leadingDigits = false;  // digits in the common run that opens the text
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        const char32_t cp = Decode(text, i);
        const Script s = RawScript(cp);
        if (out.empty()) {
            // The first code point opens a run whatever it is, so out.back() is valid from here
            // on.
            out.push_back({at, i, s});
            leadingDigits = IsDigit(cp);
            continue;
        }
        ScriptRun& run = out.back();
        if (run.script == Script::Common) {
            if (s == Script::Common) {
                leadingDigits = leadingDigits || IsDigit(cp);
                run.end = i;
            } else if (IsRightToLeft(s) && leadingDigits) {
                run.script = Script::Latin;  // "12 ..." keeps its digits in order
                out.push_back({at, i, s});
            } else {
                run.script = s;  // leading spaces and marks join the first letters
                run.end = i;
            }
            continue;
        }
        // Later digits and spaces join this run through the branch below, since it is now Latin.
        // The next right-to-left letter starts another run.
        if (s == Script::Common && IsDigit(cp) && IsRightToLeft(run.script)) {
            out.push_back({at, i, Script::Latin});
            continue;
        }
        if (s == Script::Common || s == run.script) {
            run.end = i;
            continue;
        }
        // Chinese here means Han not yet decided. Han, kana, Han starts as Chinese, turns Japanese
        // at the kana and stays so; a run already Japanese or Korean keeps its script.
        if (IsCjk(s) && IsCjk(run.script)) {
            // One face for a line of Japanese or Korean: kana or Hangul anywhere decides it.
            if (run.script == Script::Chinese)
                run.script = s;
            run.end = i;
            continue;
        }
        out.push_back({at, i, s});
    }
}

// Digits are passed over: "12 " before a Hebrew letter gives 1, though ItemizeScripts marks those
// digits as Latin.
int LineDirection(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const Script s = RawScript(Decode(text, i));
        if (s != Script::Common)
            return IsRightToLeft(s) ? 1 : 0;
    }
    // DrawText takes this as undecided and asks again with the next part of the line.
    return -1;
}

}  // namespace eng
