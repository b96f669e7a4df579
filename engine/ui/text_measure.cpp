/*
 * Estimates text widths from code points alone and holds the single measurer that the whole
 * process shares. Callers fetch it through GetTextMeasurer, and a cache can compare
 * TextMeasurerVersion with the number it stored to learn that its widths are stale. The UTF-8
 * decoder moves on by at least one byte per call, which is what ends the loop in Width.
 */
#include "engine/ui/text_measure.hpp"

#include <utility>

namespace eng {

namespace {

// A function-local static is built on first use, so a call made during another file's static
// initialisation still finds a measurer.
std::unique_ptr<TextMeasurer>& Installed() {
    static std::unique_ptr<TextMeasurer> measurer = std::make_unique<EstimatedTextMeasurer>();
    return measurer;
}

std::uint64_t g_version = 1;

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) ||  // Hangul jamo
           (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals to unified ideographs, kana
           (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // CJK compatibility ideographs
           (c >= 0xFF00 && c <= 0xFF60) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);
}

bool IsCombining(char32_t c) {
    // U+0E32 lies inside the Thai range but is a spacing vowel, so it is excluded and gets the
    // ordinary advance.
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0610 && c <= 0x061A) ||
           (c >= 0x064B && c <= 0x065F) || (c >= 0x0E31 && c <= 0x0E3A && c != 0x0E32) ||
           (c >= 0x0E47 && c <= 0x0E4E) || (c >= 0x0900 && c <= 0x0903) ||
           (c >= 0x093A && c <= 0x094F) || c == 0x200D || c == 0x200C;
}

}  // namespace

// Requires i < text.size(), since the first byte is read unchecked. Later bytes are checked
// against the end, so a sequence cut short falls through to the single-byte case. Bytes E2 82 AC
// give (2 << 12) | (2 << 6) | 0x2C = 0x20AC and move i by 3.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    auto cont = [&](std::size_t k) {
        return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    };
    auto at = [&](std::size_t k) { return static_cast<char32_t>(text[i + k] & 0x3F); };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0 && cont(1)) {
        const char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | at(1);
        i += 2;
        return c;
    }
    if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        const char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (at(1) << 6) | at(2);
        i += 3;
        return c;
    }
    if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        const char32_t c =
            (static_cast<char32_t>(b0 & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
        i += 4;
        return c;
    }
    ++i;
    return b0;
}

// Sums advances in ems and scales once at the end: "A b" at size 10 is (0.56 + 0.26 + 0.56) * 10 =
// 13.8.
float EstimatedTextMeasurer::Width(std::string_view text, float size) {
    float ems = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        if (c == ' ')
            ems += 0.26f;
        else if (IsCombining(c))
            continue;
        else if (IsWide(c))
            ems += 1.0f;
        else
            ems += 0.56f;
    }
    return ems * size;
}

TextMeasurer& GetTextMeasurer() {
    return *Installed();
}

void SetTextMeasurer(std::unique_ptr<TextMeasurer> measurer) {
    // Null is replaced here so that GetTextMeasurer can dereference without a check. The previous
    // measurer is destroyed, so no reference to it may be kept across this call.
    Installed() = measurer ? std::move(measurer) : std::make_unique<EstimatedTextMeasurer>();
    ++g_version;
}

std::uint64_t TextMeasurerVersion() {
    return g_version;
}

}  // namespace eng
