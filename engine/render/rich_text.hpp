#pragma once
// The text markup the game writes: "<size=N>...</size>" sets the em height of what it encloses
// to N in the text's own unit (world units for world text), and nests. Every other tag, a
// malformed size ("<size=big>", a negative one) and a closing tag with nothing open are shown
// as written. Tag names are case-insensitive.

#include <string_view>
#include <vector>

namespace eng {

struct RichTextRun {
    std::string_view text;  // a piece of the parsed text
    float size = 0;
};

/// Clears `out`, then adds the runs of `text` in order, each of one size, none empty. Runs view
/// `text`, which must outlive them.
void ParseRichText(std::string_view text, float baseSize, std::vector<RichTextRun>& out);

}  // namespace eng
