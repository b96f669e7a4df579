#pragma once
// TextRasterCache: pieces of text of one script drawn once in white by SDL2_ttf (HarfBuzz
// shapes them) and kept as textures, so a steady frame renders no glyphs. Sizes come in a fixed
// ladder of pixel heights and the quad is scaled to the exact size, so a zooming camera does not
// render a new picture every frame. Pieces unused for a few seconds are dropped.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/render/sdl/font_library.hpp"

namespace eng {

class TextRasterCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;  // none for blank pieces
        int width = 0;
        int height = 0;
        int ascent = 0;   // pixels above the baseline
        int descent = 0;  // pixels below it
        int lineSkip = 0;
    };

    static constexpr int kMinPixels = 6;
    static constexpr int kMaxPixels = 256;
    /// The ladder step at or above `pixels`, within kMinPixels..kMaxPixels; 0 for sizes too small
    /// to show.
    static int QuantizePixels(float pixels);

    TextRasterCache(SDL_Renderer* renderer, FontLibrary& fonts);
    ~TextRasterCache();
    TextRasterCache(const TextRasterCache&) = delete;
    TextRasterCache& operator=(const TextRasterCache&) = delete;

    /// `text` in `script` at `pixels` em height; nullptr when there is no font. The entry stays
    /// valid until the next Evict.
    const Entry* Get(std::string_view text, Script script, int pixels, std::uint64_t frame);
    /// Drops the pieces not used for `unusedFrames` frames.
    void Evict(std::uint64_t frame, std::uint64_t unusedFrames);
    void Clear();
    std::size_t Size() const { return entries_.size(); }
    /// Pieces drawn by SDL2_ttf so far (every miss); a steady frame adds none.
    std::uint64_t Renders() const { return renders_; }

private:
    // Looked up by a view of the text, so a hit allocates nothing; the hash only speeds the
    // comparison, the text decides.
    struct KeyView {
        std::uint64_t hash;
        Script script;
        int pixels;
        std::string_view text;
    };
    struct Key {
        std::uint64_t hash;
        Script script;
        int pixels;
        std::string text;
    };
    struct Less {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return std::tie(a.hash, a.script, a.pixels) < std::tie(b.hash, b.script, b.pixels) ||
                   (std::tie(a.hash, a.script, a.pixels) == std::tie(b.hash, b.script, b.pixels) &&
                    std::string_view(a.text) < std::string_view(b.text));
        }
    };
    struct Stored {
        Entry entry;
        std::uint64_t lastUsed = 0;
    };
    bool Render(std::string_view text, Script script, int pixels, Entry& out);

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    std::map<Key, Stored, Less> entries_;
    std::string scratch_;
    std::uint64_t renders_ = 0;
};

}  // namespace eng
