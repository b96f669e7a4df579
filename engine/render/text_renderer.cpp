/*
 * Splits the text into sized runs and passes them to the draw list with the mapped origin and
 * axes.
 */
#include "engine/render/text_renderer.hpp"

namespace eng {

void TextRenderer::Draw(DrawBuilder& out) const {
    if (text.empty())
        return;
    runs_.clear();
    if (richText) {
        ParseRichText(text, fontSize, parsed_);
        // Pointer subtraction gives each run's offset into text, so the parsed views must point
        // into that same string, not a copy.
        for (const RichTextRun& r : parsed_)
            runs_.push_back({static_cast<std::uint32_t>(r.text.data() - text.data()),
                             static_cast<std::uint32_t>(r.text.size()), r.size});
    } else {
        runs_.push_back({0, static_cast<std::uint32_t>(text.size()), fontSize});
    }

    const LocalToView map = out.MappingFor(GetTransform());
    TextDraw layout;
    layout.origin = map.origin.xy();
    layout.axisX = map.ax.xy();
    layout.axisY = map.ay.xy();
    layout.color = color * SharedMaterial()->GetColor();
    layout.alignment = alignment;
    layout.verticalAlignment = verticalAlignment;
    // The layout keeps only x and y; depth goes into the key.
    out.Text(KeyAt(map.origin.z), layout, runs_, text);
}

}  // namespace eng
