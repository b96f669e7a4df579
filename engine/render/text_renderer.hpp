#pragma once
// TextRenderer: text on the stage (checkpoint distances, level hints). `fontSize` is the em
// height in local units, and "<size=N>" markup sets N local units for what it encloses (see
// rich_text.hpp; off with richText = false, for text typed by players). The object's position
// is the anchor that the alignment refers to: Center/Middle puts the text's middle there.
// Lines break at '\n'.
//
// Layout needs fonts, so it happens in the drawing backend; headless runs keep the runs in the
// draw list, and game logic never reads a layout.

#include <string>
#include <vector>

#include "engine/anim/color_target.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/rich_text.hpp"

namespace eng {

class TextRenderer final : public Renderer, public IColorTarget {
public:
    std::string text;
    Color color = Color::White();
    float fontSize = 1;
    bool richText = true;
    TextAlignment alignment = TextAlignment::Center;
    TextVerticalAlignment verticalAlignment = TextVerticalAlignment::Middle;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    void Draw(DrawBuilder& out) const override;

private:
    mutable std::vector<RichTextRun> parsed_;  // reused every frame
    mutable std::vector<TextRun> runs_;
};

}  // namespace eng
