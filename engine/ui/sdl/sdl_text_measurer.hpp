#pragma once
// SdlTextMeasurer: text widths from the fonts the SDL backend draws with, so that interface
// texts wrap and fit where they will show. Each writing system is measured in its own face at
// one reference size and scaled; without fonts it answers with the estimate. Install it with
// SetTextMeasurer(std::make_unique<SdlTextMeasurer>(backend.Fonts())); the font library must
// outlive it. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/sdl/font_library.hpp"
#include "engine/render/sdl/script_runs.hpp"
#include "engine/ui/text_measure.hpp"

namespace eng {

class SdlTextMeasurer final : public TextMeasurer {
public:
    /// The em height measured at; widths scale from it.
    static constexpr int kReferencePixels = 64;

    explicit SdlTextMeasurer(FontLibrary& fonts) : fonts_(fonts) {}

    float Width(std::string_view text, float size) override;
    float LineHeight(float size) override;

private:
    FontLibrary& fonts_;
    EstimatedTextMeasurer estimate_;
    std::vector<ScriptRun> scripts_;
    std::string scratch_;
};

}  // namespace eng
