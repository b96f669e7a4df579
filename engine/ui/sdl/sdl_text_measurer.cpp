/*
 * Measures text at 64 pixels, run by run, and scales the sum to the asked size; without usable
 * fonts the estimate answers.
 */
#include "engine/ui/sdl/sdl_text_measurer.hpp"

#include <SDL_ttf.h>

namespace eng {

float SdlTextMeasurer::Width(std::string_view text, float size) {
    ItemizeScripts(text, scripts_);
    float pixels = 0;
    for (const ScriptRun& run : scripts_) {
        const std::string_view part = text.substr(run.begin, run.end - run.begin);
        TTF_Font* font = fonts_.Get(run.script, kReferencePixels);
        int w = 0, h = 0;
        // The run is a slice without a terminating null, which TTF_SizeUTF8 needs, hence the copy.
        scratch_.assign(part);
        // One failing run discards the sum, so font and estimate widths never mix.
        if (!font || TTF_SizeUTF8(font, scratch_.c_str(), &w, &h) != 0)
            return estimate_.Width(text, size);
        pixels += static_cast<float>(w);
    }
    return pixels * size / static_cast<float>(kReferencePixels);
}

float SdlTextMeasurer::LineHeight(float size) {
    TTF_Font* font = fonts_.Get(Script::Latin, kReferencePixels);
    if (!font)
        return estimate_.LineHeight(size);
    return static_cast<float>(TTF_FontLineSkip(font)) * size / static_cast<float>(kReferencePixels);
}

}  // namespace eng
