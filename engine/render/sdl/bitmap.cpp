/*
 * Moves pictures between SDL surfaces and a packed byte vector of four bytes a pixel, with no
 * padding between rows. SavePng lends the vector to a surface for the length of the call, while
 * LoadPng converts what it read and copies it out. Each function frees the surfaces it made before
 * returning.
 */
#include "engine/render/sdl/bitmap.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/core/log.hpp"

namespace eng {

Rgba8 Bitmap::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {};
    // Widened before multiplying, so a large picture does not overflow an int. At width 10, pixel
    // (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Bitmap Bitmap::Scaled(int scale) const {
    // Zero and negative scales also give a plain copy, which keeps the divisions below valid.
    if (scale <= 1)
        return *this;
    Bitmap out;
    out.width = width * scale;
    out.height = height * scale;
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    // Integer division picks the source pixel: at scale 3, output columns 0 to 2 read column 0 and
    // columns 3 to 5 read column 1.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            std::memcpy(
                &out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                           static_cast<std::size_t>(x)) *
                          4],
                &rgba[(static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x / scale)) *
                      4],
                4);
    return out;
}

bool SavePng(const Bitmap& bitmap, const std::string& path) {
    if (bitmap.width <= 0 || bitmap.height <= 0) {
        Log::Error("PNG '{}' not written: the picture is empty", path);
        return false;
    }
    // The surface borrows the bitmap's bytes, so it must be freed while the bitmap is alive.
    // RGBA32 means bytes in the order r, g, b, a on either endianness.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(bitmap.rgba.data()), bitmap.width, bitmap.height, 32,
        bitmap.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Error("PNG '{}' not written: {}", path, SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok)
        Log::Error("PNG '{}' not written: {}", path, IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

std::optional<Bitmap> LoadPng(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        Log::Error("Picture '{}' not read: {}", path, IMG_GetError());
        return std::nullopt;
    }
    // Whatever format the file had, the copy below can count on four bytes a pixel.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Error("Picture '{}' not read: {}", path, SDL_GetError());
        return std::nullopt;
    }
    Bitmap b;
    b.width = rgba->w;
    b.height = rgba->h;
    b.rgba.resize(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height) * 4);
    SDL_LockSurface(rgba);
    // Copied by row because a surface's pitch may be larger than width * 4.
    for (int y = 0; y < b.height; ++y)
        std::memcpy(&b.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) * 4],
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(b.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return b;
}

}  // namespace eng
