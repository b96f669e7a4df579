#pragma once
// Text: an interface text in its RectTransform's rectangle.
//
// - `<size=N>...</size>` markup sets the size of what it encloses (N canvas units; see
//   render/rich_text.hpp), unless richText is off (names typed by players).
// - Lines break at '\n' and, with HorizontalWrapMode::Wrap, between words where the next word
//   would pass the rectangle's width (CJK text may break between any two characters; a word
//   wider than the rectangle is cut where it must). With VerticalWrapMode::Truncate lines that
//   do not fit the rectangle's height are left out.
// - Best fit picks the largest whole size from minSize to maxSize at which the text fits the
//   rectangle (wrapping as set), scaling markup sizes with it; minSize when none fits.
// - Alignment places the block of lines in the rectangle and each line within it.
// - Each run is drawn in the face of its writing system (the backend picks it per script).
//
// Layout is cached: the text is laid out again only when its content, a setting, the
// rectangle's size it depends on or the installed measurer changes, and the drawing backend
// keeps the rasters of unchanged lines, so a steady text costs one copy per frame.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/draw_list.hpp"
#include "engine/render/rich_text.hpp"
#include "engine/ui/graphic.hpp"

namespace eng {

enum class HorizontalWrapMode : std::uint8_t { Wrap, Overflow };
enum class VerticalWrapMode : std::uint8_t { Truncate, Overflow };

class Text final : public Graphic {
public:
    Text();

    const std::string& GetText() const { return text_; }
    void SetText(std::string_view text);
    float FontSize() const { return fontSize_; }
    /// Positive and finite (else refused with an error).
    void SetFontSize(float size);
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment);
    HorizontalWrapMode HorizontalOverflow() const { return horizontal_; }
    void SetHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode VerticalOverflow() const { return vertical_; }
    void SetVerticalOverflow(VerticalWrapMode mode);
    bool RichText() const { return richText_; }
    void SetRichText(bool rich);
    bool BestFit() const { return bestFit_; }
    float MinSize() const { return minSize_; }
    float MaxSize() const { return maxSize_; }
    /// Sizes are whole numbers of at least 1, min <= max (swapped otherwise).
    void SetBestFit(bool on, float minSize = 10, float maxSize = 40);

    /// The size drawn (best fit's choice, else FontSize()).
    float ShownFontSize() const;
    /// What is drawn: markup removed, a '\n' at every line break.
    std::string_view ShownText() const;
    int LineCount() const;
    /// How many times the text was laid out (tests watch it stay put).
    std::uint64_t LayoutCount() const { return layouts_; }

    void Populate(UiDrawContext& context) const override;
    LayoutSizes LayoutInput(int axis) const override;
    bool StaysInsideRect() const override;

    struct Line {
        std::uint32_t end = 0;  // into the shown text, before its '\n'
        float width = 0;
        float height = 0;
    };
    struct Layout {
        std::string chars;
        std::vector<TextRun> runs;
        std::vector<Line> lines;
        float width = 0;   // widest line
        float height = 0;  // all lines
        float size = 0;    // the base size laid out at
    };

private:
    void Changed();
    /// Lays out for a rectangle of `size` when anything it depends on changed.
    void EnsureLayout(Vec2 size) const;
    void LayoutAt(float size, float wrapWidth, Layout& out) const;

    std::string text_;
    float fontSize_ = 40;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontal_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode vertical_ = VerticalWrapMode::Truncate;
    bool richText_ = true;
    bool bestFit_ = false;
    float minSize_ = 10;
    float maxSize_ = 40;

    std::uint64_t settings_ = 1;  // bumped by every change
    mutable std::uint64_t layouts_ = 0;
    mutable std::vector<RichTextRun> parsed_;
    mutable std::uint64_t parsedFor_ = 0;
    // The shown layout and what it was made for.
    mutable Layout shown_;
    mutable std::uint64_t shownSettings_ = 0;
    mutable std::uint64_t shownMeasurer_ = 0;
    mutable Vec2 shownRect_{-1, -1};
    // Preferred sizes and what they were made for.
    mutable Layout scratch_;
    mutable float preferredWidth_ = 0;
    mutable std::uint64_t widthFor_ = 0;
    mutable std::uint64_t widthMeasurer_ = 0;
    mutable float preferredHeight_ = 0;
    mutable std::uint64_t heightFor_ = 0;
    mutable std::uint64_t heightMeasurer_ = 0;
    mutable float heightWidth_ = -1;
};

}  // namespace eng
