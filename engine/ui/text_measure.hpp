#pragma once
// TextMeasurer: how wide a piece of text is, which the interface needs to wrap lines and fit
// sizes. Headless runs use an estimate from the characters alone (the same on every machine);
// a run that draws installs one reading the real fonts (ui/sdl/), so lines break where they
// will show. Installing one makes every text lay itself out again.

#include <cstdint>
#include <memory>
#include <string_view>

namespace eng {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    /// Width of one line of plain text (no markup, no line break) at em height `size`, in the
    /// unit of `size`.
    virtual float Width(std::string_view text, float size) = 0;
    /// Distance between baselines of lines at em height `size`.
    virtual float LineHeight(float size) = 0;
};

/// The estimate: advances by kind of character (a space about a quarter em, Latin and most
/// scripts a little over half, CJK and Hangul a full em, combining marks nothing) and the
/// Noto Sans line height.
class EstimatedTextMeasurer final : public TextMeasurer {
public:
    static constexpr float kLineHeight = 1.362f;
    float Width(std::string_view text, float size) override;
    float LineHeight(float size) override { return size * kLineHeight; }
};

/// The installed measurer (the estimate until another is set).
TextMeasurer& GetTextMeasurer();
/// Nullptr goes back to the estimate.
void SetTextMeasurer(std::unique_ptr<TextMeasurer> measurer);
/// Changes with every SetTextMeasurer.
std::uint64_t TextMeasurerVersion();

/// The next code point of UTF-8 text from `i`, advancing `i`; bytes that are not UTF-8 count
/// as one character each.
char32_t NextCodePoint(std::string_view text, std::size_t& i);

}  // namespace eng
