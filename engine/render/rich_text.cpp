/*
 * Scans the text once from left to right, with a fixed stack of the sizes now open. An accepted
 * tag ends the current run, changes the stack and restarts the run after its '>'. Rejected markup
 * only moves the scan on, so it stays part of the run.
 */
#include "engine/render/rich_text.hpp"

#include <array>
#include <cctype>
#include <cmath>

#include "engine/core/json.hpp"

namespace eng {

namespace {

// Nesting deeper than this is shown as text rather than grown without bound.
constexpr std::size_t kMaxDepth = 16;

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

}  // namespace

void ParseRichText(std::string_view text, float baseSize, std::vector<RichTextRun>& out) {
    out.clear();
    std::array<float, kMaxDepth> sizes{};
    std::size_t depth = 0;
    std::size_t runStart = 0;
    auto current = [&] { return depth == 0 ? baseSize : sizes[depth - 1]; };
    // Uses the size still on the stack, so it has to run before the depth changes.
    auto flush = [&](std::size_t end) {
        if (end > runStart)
            out.push_back({text.substr(runStart, end - runStart), current()});
    };

    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::size_t close = text.find('>', i);
        // Without another '>' no later tag can be complete; the last flush takes the rest.
        if (close == std::string_view::npos)
            break;
        const std::string_view tag = text.substr(i, close - i + 1);
        if (StartsWithNoCase(tag, "<size=") && depth < kMaxDepth) {
            // Drops the six characters of "<size=" and the '>': "<size=2.5>" has ten, so three
            // remain, "2.5".
            const auto value = ParseFloat(tag.substr(6, tag.size() - 7));
            if (value && std::isfinite(*value) && *value >= 0) {
                flush(i);
                sizes[depth++] = *value;
                runStart = i = close + 1;
                continue;
            }
        } else if (tag.size() == 7 && StartsWithNoCase(tag, "</size>") && depth > 0) {
            flush(i);
            --depth;
            runStart = i = close + 1;
            continue;
        }
        // Only the '<' is passed, so in "<b<size=2>" the inner tag is still found.
        ++i;  // not ours: shown as written
    }
    flush(text.size());
}

}  // namespace eng
