/*
 * Keeps rendered pieces of text as SDL textures and hands out pointers to the stored results. Get
 * finds a piece by text, script and size, has Render draw it on a miss, and stamps it with the
 * caller's frame; Evict frees pieces whose stamp is too old. The cache owns its textures and must
 * be destroyed before the SDL_Renderer, which frees its remaining textures itself.
 */
#include "engine/render/sdl/text_raster_cache.hpp"

#include <SDL_ttf.h>

#include <cmath>
#include <iterator>

#include "engine/core/log.hpp"

namespace eng {

namespace {

// About 10% apart, so a scaled quad is never more than that off its raster size.
constexpr int kLadder[] = {6,  7,  8,   9,   10,  11,  12,  13,  14,  16,  18,  20, 22,
                           24, 26, 28,  32,  36,  40,  44,  48,  54,  60,  66,  72, 80,
                           88, 96, 108, 120, 132, 144, 160, 176, 192, 216, 240, 256};

std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

int TextRasterCache::QuantizePixels(float pixels) {
    // Written as a negation so that NaN also gives 0.
    if (!(pixels >= 1.0f))
        return 0;
    // The 2% slack lets a size just over a step keep that step: 12.2 counts as 11.96 and takes 12,
    // 12.3 counts as 12.05 and takes 13.
    for (int step : kLadder)
        if (static_cast<float>(step) >= pixels * 0.98f)
            return step;
    return kMaxPixels;
}

TextRasterCache::TextRasterCache(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer), fonts_(fonts) {}

TextRasterCache::~TextRasterCache() {
    Clear();
}

void TextRasterCache::Clear() {
    for (auto& [key, stored] : entries_)
        if (stored.entry.texture)
            SDL_DestroyTexture(stored.entry.texture);
    entries_.clear();
}

bool TextRasterCache::Render(std::string_view text, Script script, int pixels, Entry& out) {
    TTF_Font* font = fonts_.Get(script, pixels);
    if (!font)
        return false;
    // SDL_ttf needs a terminated string, which a view does not promise.
    scratch_.assign(text);
    out = Entry{};
    out.ascent = TTF_FontAscent(font);
    // SDL_ttf reports the descent as a negative number.
    out.descent = -TTF_FontDescent(font);
    out.lineSkip = TTF_FontLineSkip(font);
    out.height = TTF_FontHeight(font);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, scratch_.c_str(), &w, &h) == 0)
        out.width = w;
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(font, scratch_.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface)
        return true;  // blank: it still takes its width
    out.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    if (out.texture) {
        SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
        out.width = surface->w;
        out.height = surface->h;
    } else {
        Log::Error("Text texture not made: {}", SDL_GetError());
    }
    SDL_FreeSurface(surface);
    return true;
}

const TextRasterCache::Entry* TextRasterCache::Get(std::string_view text, Script script, int pixels,
                                                   std::uint64_t frame) {
    const KeyView key{Fnv1a(text), script, pixels, text};
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        Entry entry;
        ++renders_;
        // A missing font is not remembered: nothing is stored, so the next Get tries again and
        // counts another render.
        if (!Render(text, script, pixels, entry))
            return nullptr;
        it =
            entries_.emplace(Key{key.hash, script, pixels, std::string(text)}, Stored{entry, frame})
                .first;
    }
    it->second.lastUsed = frame;
    // Map nodes do not move, so later insertions leave this pointer valid; Evict and Clear can end
    // it.
    return &it->second.entry;
}

void TextRasterCache::Evict(std::uint64_t frame, std::uint64_t unusedFrames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With unusedFrames at 60, a piece last used in frame 100 survives frame 160 and goes in
        // frame 161.
        if (it->second.lastUsed + unusedFrames < frame) {
            if (it->second.entry.texture)
                SDL_DestroyTexture(it->second.entry.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng
