#pragma once
// Splitting a line of text into runs of one writing system, so each run is shaped with a font
// that has its letters and in its direction. Spaces, punctuation and digits join the run they
// stand in, except that digits inside right-to-left text start a left-to-right run of their
// own (numbers read left to right in Arabic and Hebrew too). A line whose first letter is
// right-to-left shows its runs in reverse order.
//
// This covers the game's texts (single-direction lines with numbers); it is not a full
// bidirectional algorithm.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

enum class Script : std::uint8_t {
    Common,  // no letters yet: spaces, digits, punctuation
    Latin,
    Greek,
    Cyrillic,
    Arabic,
    Hebrew,
    Devanagari,
    Thai,
    Japanese,  // Han with kana
    Korean,    // Hangul, with any Han
    Chinese,   // Han without kana or Hangul
};

struct ScriptRun {
    std::size_t begin = 0;  // byte offsets into the text
    std::size_t end = 0;
    Script script = Script::Common;
};

bool IsRightToLeft(Script script);
/// ISO 15924 name for shaping ("Latn", "Arab", "Hani"...).
const char* ScriptTag(Script script);
/// Clears `out`, then adds the runs of `text` in reading order. Bytes that are not UTF-8 count
/// as common characters.
void ItemizeScripts(std::string_view text, std::vector<ScriptRun>& out);
/// 1 when the text's first letter is right-to-left, 0 when it is left-to-right, -1 when the
/// text has no letters.
int LineDirection(std::string_view text);

}  // namespace eng
