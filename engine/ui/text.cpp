/*
 * Breaks text into lines, picks a font size that fits, cuts off what overflows and hands the
 * result to the draw list. Setters only advance a version number; the layout is rebuilt on the
 * next read or draw, when EnsureLayout finds that the settings, the measurer or a relevant side of
 * the rectangle changed. LayoutAt parses the text into runs and lets LineBuilder place them. The
 * drawn layout lives in shown_, while size probes and preferred sizes use scratch_ and leave it
 * alone.
 */
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/ui/text_measure.hpp"

namespace eng {

namespace {

// An infinite wrap width makes every overflow comparison false, so only newlines in the text break
// lines.
constexpr float kUnbounded = std::numeric_limits<float>::infinity();
// Slack for rounding when comparing laid-out sizes with a rectangle.
constexpr float kFitSlack = 1e-3f;

// Run makes each character in these ranges a word of its own, so a line may break on either side
// of it without a space.
bool IsBreakableWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60);
}

// A piece of one run: bytes [begin, end) of the source text.
struct Piece {
    std::size_t run;
    std::size_t begin, end;
};

// Builds one layout: words placed greedily on lines no wider than `wrapWidth`.
class LineBuilder {
public:
    // `word` and `spaces` are scratch lists kept by the caller, so laying out again allocates
    // nothing once they have grown.
    LineBuilder(std::span<const RichTextRun> runs, std::string_view source, float scale,
                float wrapWidth, TextMeasurer& measure, Text::Layout& out, std::vector<Piece>& word,
                std::vector<Piece>& spaces)
        : runs_(runs),
          source_(source),
          scale_(scale),
          wrap_(wrapWidth),
          measure_(measure),
          out_(out),
          word_(word),
          spaces_(spaces) {
        word_.clear();
        spaces_.clear();
    }

    // Spaces are held back until the next word is placed. They vanish if the line breaks there,
    // and trailing spaces at the end of the text are neither emitted nor counted in the width.
    void Run() {
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            const std::string_view text = runs_[r].text;
            // Recovers the run's byte offset by pointer subtraction, so each run's text must be a
            // view into source_ itself, not a copy.
            const std::size_t base = static_cast<std::size_t>(text.data() - source_.data());
            for (std::size_t i = 0; i < text.size();) {
                const std::size_t start = i;
                const char32_t c = NextCodePoint(text, i);
                const Piece p{r, base + start, base + i};
                if (c == '\n') {
                    EndWord();
                    spaces_.clear();
                    spaceWidth_ = 0;
                    // Gives a line holding nothing but its newline the height of the run that
                    // newline is in.
                    NoteSize(r);
                    BreakLine();
                } else if (c == ' ') {
                    EndWord();
                    AddTo(spaces_, p);
                    spaceWidth_ += Width(p);
                } else if (IsBreakableWide(c)) {
                    EndWord();
                    AddTo(word_, p);
                    EndWord();
                } else {
                    AddTo(word_, p);
                }
            }
        }
        EndWord();
        // The last line has no newline after it. Text ending in one therefore gets an empty last
        // line: "a\n" makes two lines.
        FinishLine();
        out_.width = 0;
        out_.height = 0;
        for (const Text::Line& l : out_.lines) {
            out_.width = std::max(out_.width, l.width);
            out_.height += l.height;
        }
    }

private:
    static void AddTo(std::vector<Piece>& list, const Piece& p) {
        // Adjoining bytes of one run merge into one piece, so a word is measured by one call per
        // run instead of one per character.
        if (!list.empty() && list.back().run == p.run && list.back().end == p.begin)
            list.back().end = p.end;
        else
            list.push_back(p);
    }
    float SizeOf(std::size_t run) const { return runs_[run].size * scale_; }
    float Width(const Piece& p) const {
        return measure_.Width(source_.substr(p.begin, p.end - p.begin), SizeOf(p.run));
    }
    void NoteSize(std::size_t run) { lineSize_ = std::max(lineSize_, SizeOf(run)); }

    void Emit(const Piece& p) {
        const float size = SizeOf(p.run);
        NoteSize(p.run);
        const auto offset = static_cast<std::uint32_t>(out_.chars.size());
        out_.chars.append(source_.substr(p.begin, p.end - p.begin));
        const auto length = static_cast<std::uint32_t>(p.end - p.begin);
        // Output runs carry only a size, so a neighbour of equal size extends the last run.
        // Offsets count bytes in out_.chars, not in the source.
        if (!out_.runs.empty() && out_.runs.back().size == size &&
            out_.runs.back().offset + out_.runs.back().length == offset)
            out_.runs.back().length += length;
        else
            out_.runs.push_back({offset, length, size});
    }
    void EmitNewline() {
        const float size =
            out_.runs.empty() ? runs_.empty() ? 0 : SizeOf(0) : out_.runs.back().size;
        const auto offset = static_cast<std::uint32_t>(out_.chars.size());
        out_.chars.push_back('\n');
        if (!out_.runs.empty() && out_.runs.back().size == size &&
            out_.runs.back().offset + out_.runs.back().length == offset)
            out_.runs.back().length += 1;
        else
            out_.runs.push_back({offset, 1, size});
    }

    void FinishLine() {
        // Nothing was emitted on this line, so its height comes from the run of the last completed
        // word, or is taken at size 0 when there are no runs at all.
        if (lineSize_ == 0)
            lineSize_ = runs_.empty() ? 0 : SizeOf(std::min(currentRun_, runs_.size() - 1));
        out_.lines.push_back({static_cast<std::uint32_t>(out_.chars.size()), lineWidth_,
                              measure_.LineHeight(lineSize_)});
    }
    void BreakLine() {
        // Finishing first records an end that excludes the newline: "ab\ncd" gives line ends 2 and
        // 5. Truncation relies on this to cut without leaving a newline behind.
        FinishLine();
        EmitNewline();
        lineWidth_ = 0;
        lineSize_ = 0;
        hasContent_ = false;
    }

    void EndWord() {
        if (word_.empty())
            return;
        currentRun_ = word_.back().run;
        float w = 0;
        for (const Piece& p : word_)
            w += Width(p);
        // With wrap 100, a line at 60, a space of 5 and a word of 40 would reach 105, so the line
        // closes at 60 and the space is dropped. The hasContent_ test prevents an empty line
        // before a first word that is too wide.
        if (hasContent_ && lineWidth_ + spaceWidth_ + w > wrap_ + kFitSlack) {
            spaces_.clear();
            spaceWidth_ = 0;
            BreakLine();
        }
        for (const Piece& p : spaces_)
            Emit(p);
        lineWidth_ += spaceWidth_;
        spaces_.clear();
        spaceWidth_ = 0;
        // Tested again because the break above may have reset lineWidth_; a word that still does
        // not fit has to be split.
        if (lineWidth_ + w <= wrap_ + kFitSlack) {
            for (const Piece& p : word_)
                Emit(p);
            lineWidth_ += w;
            hasContent_ = true;
        } else {
            PlaceByCharacters();
        }
        word_.clear();
    }

    // A word wider than the line: as many characters on each line as fit, at least one.
    void PlaceByCharacters() {
        for (const Piece& p : word_) {
            const std::string_view text = source_.substr(p.begin, p.end - p.begin);
            for (std::size_t i = 0; i < text.size();) {
                const std::size_t start = i;
                NextCodePoint(text, i);
                const Piece one{p.run, p.begin + start, p.begin + i};
                const float w = Width(one);
                // With wrap 10 and characters 4 wide, two fit (8) and the third would reach 12, so
                // it moves down. An empty line accepts its character whatever the width, which
                // guarantees progress even at wrap 0.
                if (hasContent_ && lineWidth_ + w > wrap_ + kFitSlack)
                    BreakLine();
                Emit(one);
                lineWidth_ += w;
                hasContent_ = true;
            }
        }
    }

    std::span<const RichTextRun> runs_;
    std::string_view source_;
    float scale_;
    float wrap_;
    TextMeasurer& measure_;
    Text::Layout& out_;

    std::vector<Piece>& word_;
    std::vector<Piece>& spaces_;
    // Width of the held-back spaces; it joins lineWidth_ only once a word follows them on the same
    // line.
    float spaceWidth_ = 0;
    float lineWidth_ = 0;
    float lineSize_ = 0;
    // Set once a word or character is on the line; leading spaces alone do not count.
    bool hasContent_ = false;
    std::size_t currentRun_ = 0;
};

TextAlignment HorizontalOf(TextAnchor a) {
    // Relies on the anchors being numbered row by row from the top, three to a row: 5 gives 5 % 3
    // = 2, right, and in VerticalOf 5 / 3 = 1, middle.
    switch (static_cast<int>(a) % 3) {
        case 0:
            return TextAlignment::Left;
        case 1:
            return TextAlignment::Center;
        default:
            return TextAlignment::Right;
    }
}

TextVerticalAlignment VerticalOf(TextAnchor a) {
    switch (static_cast<int>(a) / 3) {
        case 0:
            return TextVerticalAlignment::Top;
        case 1:
            return TextVerticalAlignment::Middle;
        default:
            return TextVerticalAlignment::Bottom;
    }
}

}  // namespace

Text::Text() {
    raycastTarget = true;
}

void Text::Changed() {
    // Each cache stores the version it was built for, so one increment makes the parsed runs, the
    // shown layout and both preferred sizes stale.
    ++settings_;
}

void Text::SetText(std::string_view text) {
    if (text == text_)
        return;
    text_.assign(text);
    // Must follow every change of text_: the parsed runs point into its bytes, and the new version
    // makes LayoutAt parse again before using them.
    Changed();
}

void Text::SetFontSize(float size) {
    // Written as a negation so that NaN is refused too. LayoutAt divides by fontSize_, so it must
    // stay above zero; a refused size leaves the old one in place.
    if (!(size > 0) || !std::isfinite(size)) {
        Log::Error("Text '{}': font size {} refused", Name(), size);
        return;
    }
    if (size == fontSize_)
        return;
    fontSize_ = size;
    Changed();
}

void Text::SetAlignment(TextAnchor alignment) {
    alignment_ = alignment;  // placement only: no new layout
}

void Text::SetHorizontalOverflow(HorizontalWrapMode mode) {
    if (mode != horizontal_) {
        horizontal_ = mode;
        Changed();
    }
}

void Text::SetVerticalOverflow(VerticalWrapMode mode) {
    if (mode != vertical_) {
        vertical_ = mode;
        Changed();
    }
}

void Text::SetRichText(bool rich) {
    if (rich != richText_) {
        richText_ = rich;
        Changed();
    }
}

void Text::SetBestFit(bool on, float minSize, float maxSize) {
    // Best fit searches in whole steps, so the limits become whole numbers of at least 1: 10.4
    // gives 10, while 0.2 and infinity give 1.
    auto whole = [](float v) { return std::isfinite(v) ? std::max(1.0f, std::round(v)) : 1.0f; };
    minSize = whole(minSize);
    maxSize = whole(maxSize);
    if (minSize > maxSize)
        std::swap(minSize, maxSize);
    if (on == bestFit_ && minSize == minSize_ && maxSize == maxSize_)
        return;
    bestFit_ = on;
    minSize_ = minSize;
    maxSize_ = maxSize;
    Changed();
}

void Text::LayoutAt(float size, float wrapWidth, Layout& out) const {
    // Parsing happens once per version, at fontSize_. Other sizes reuse the runs through a scale:
    // with fontSize_ 20, a run of 30 laid out at size 10 is scaled by 0.5 to 15.
    if (parsedFor_ != settings_) {
        parsed_.clear();
        if (richText_)
            ParseRichText(text_, fontSize_, parsed_);
        else if (!text_.empty())
            parsed_.push_back({text_, fontSize_});
        parsedFor_ = settings_;
    }
    out.chars.clear();
    out.runs.clear();
    out.lines.clear();
    out.size = size;
    ++layouts_;
    thread_local std::vector<Piece> word, spaces;
    LineBuilder(parsed_, text_, size / fontSize_, wrapWidth, GetTextMeasurer(), out, word, spaces)
        .Run();
}

void Text::EnsureLayout(Vec2 rect) const {
    const bool wraps = horizontal_ == HorizontalWrapMode::Wrap;
    const bool truncates = vertical_ == VerticalWrapMode::Truncate;
    // Only the sides the layout depends on count.
    const Vec2 key{wraps || bestFit_ ? rect.x : 0.0f, truncates || bestFit_ ? rect.y : 0.0f};
    // With overflow on both axes and no best fit the key stays (0, 0), so resizing the rectangle
    // costs no new layout. A changed measurer version still forces one, as the widths may differ.
    if (shownSettings_ == settings_ && shownMeasurer_ == TextMeasurerVersion() &&
        ExactlyEqual(shownRect_, key))
        return;
    shownSettings_ = settings_;
    shownMeasurer_ = TextMeasurerVersion();
    shownRect_ = key;

    const float wrap = wraps ? std::max(rect.x, 0.0f) : kUnbounded;
    float size = fontSize_;
    if (bestFit_) {
        auto fits = [&](const Layout& l) {
            // Wrapped lines were already broken to the width, so only their height decides.
            return l.height <= rect.y + kFitSlack && (wraps || l.width <= rect.x + kFitSlack);
        };
        // The largest whole size that fits; the smallest when none does.
        float lo = minSize_, hi = maxSize_;
        size = minSize_;
        // Bisection, assuming that a larger size never fits better. With limits 10 to 14 and 12
        // the largest that fits: 12 fits, 13 does not, and the search ends at 12.
        while (lo <= hi) {
            const float mid = std::floor((lo + hi) * 0.5f);
            LayoutAt(mid, wrap, scratch_);
            if (fits(scratch_)) {
                size = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    // Laid out afresh because the last probe may have been a size that did not fit.
    LayoutAt(size, wrap, shown_);

    if (truncates && !shown_.lines.empty()) {
        // Whole lines that fit the height; the rest is not shown.
        float used = 0;
        std::size_t kept = 0;
        for (const Line& l : shown_.lines) {
            // Stops at the first line that does not fit, even if a later one is shorter. Lines of
            // 20 in a height of 50 keep two, using 40.
            if (used + l.height > rect.y + kFitSlack)
                break;
            used += l.height;
            ++kept;
        }
        if (kept < shown_.lines.size()) {
            const std::uint32_t end = kept == 0 ? 0 : shown_.lines[kept - 1].end;
            shown_.lines.resize(kept);
            shown_.chars.resize(end);
            // Runs starting at or past the cut go, and the one crossing it is shortened: offset 4,
            // length 10 and a cut at 9 leave length 5. With no line kept, no run remains and
            // Populate draws nothing.
            while (!shown_.runs.empty() && shown_.runs.back().offset >= end)
                shown_.runs.pop_back();
            if (!shown_.runs.empty()) {
                TextRun& last = shown_.runs.back();
                last.length = std::min(last.length, end - last.offset);
            }
            shown_.height = used;
            shown_.width = 0;
            for (const Line& l : shown_.lines)
                shown_.width = std::max(shown_.width, l.width);
        }
    }
}

float Text::ShownFontSize() const {
    EnsureLayout(GetRectTransform().Rect().Size());
    return shown_.size;
}

std::string_view Text::ShownText() const {
    // Brings the layout up to date first, so this can be asked before any drawing. The returned
    // view points into shown_ and holds only until the next layout.
    EnsureLayout(GetRectTransform().Rect().Size());
    return shown_.chars;
}

int Text::LineCount() const {
    EnsureLayout(GetRectTransform().Rect().Size());
    return static_cast<int>(shown_.lines.size());
}

LayoutSizes Text::LayoutInput(int axis) const {
    LayoutSizes s;
    const std::uint64_t measurer = TextMeasurerVersion();
    if (axis == 0) {
        if (widthFor_ != settings_ || widthMeasurer_ != measurer) {
            // The preferred width is that of the unwrapped text at fontSize_; neither wrapping nor
            // best fit affects it.
            LayoutAt(fontSize_, kUnbounded, scratch_);
            preferredWidth_ = scratch_.width;
            widthFor_ = settings_;
            widthMeasurer_ = measurer;
        }
        s.preferred = preferredWidth_;
        return s;
    }
    // A wrapped height depends on the rectangle's current width, so the width must be settled
    // before axis 1 is asked; a later width change causes a new measurement.
    const float width = horizontal_ == HorizontalWrapMode::Wrap
                            ? std::max(GetRectTransform().Rect().width, 0.0f)
                            : kUnbounded;
    if (heightFor_ != settings_ || heightMeasurer_ != measurer || heightWidth_ != width) {
        LayoutAt(fontSize_, width, scratch_);
        preferredHeight_ = scratch_.height;
        heightFor_ = settings_;
        heightMeasurer_ = measurer;
        heightWidth_ = width;
    }
    s.preferred = preferredHeight_;
    return s;
}

bool Text::StaysInsideRect() const {
    return horizontal_ == HorizontalWrapMode::Wrap && vertical_ == VerticalWrapMode::Truncate;
}

void Text::Populate(UiDrawContext& ctx) const {
    const UiRect r = ctx.rect;
    EnsureLayout(r.Size());
    if (shown_.runs.empty())
        return;
    const Color shownColor = DrawColor(ctx.alpha);
    if (shownColor.a <= 0)
        return;
    const float fx = HorizontalFraction(alignment_);
    // The fraction counts down from the top while the rectangle's y counts up from its bottom, so
    // 0 from the top becomes r.y + r.height.
    const float fy = 1.0f - VerticalFractionFromTop(alignment_);
    TextDraw layout;
    // The origin is the anchor's point in the rectangle, and it must agree with the alignments set
    // below, which place the text block relative to it.
    layout.origin = ctx.map.Apply(Vec2{r.x + r.width * fx, r.y + r.height * fy});
    layout.axisX = ctx.map.ax.xy();
    layout.axisY = ctx.map.ay.xy();
    layout.color = shownColor;
    layout.alignment = HorizontalOf(alignment_);
    layout.verticalAlignment = VerticalOf(alignment_);
    ctx.out.Text(ctx.key, layout, shown_.runs, shown_.chars);
}

}  // namespace eng
