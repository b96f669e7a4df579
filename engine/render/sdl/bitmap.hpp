#pragma once
// Bitmap: a captured frame or a loaded picture as plain RGBA bytes, rows from the top, and its
// PNG form through SDL2_image. Tests read its pixels; the developer screenshot writes it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(Rgba8, Rgba8) = default;
};

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    /// x from the left, y from the top; outside the picture gives transparent black.
    Rgba8 At(int x, int y) const;
    /// Each pixel repeated `scale` times in each direction.
    Bitmap Scaled(int scale) const;
};

/// False (and an error line) when the file cannot be written.
bool SavePng(const Bitmap& bitmap, const std::string& path);
/// Any picture SDL2_image reads, as RGBA; none (and an error line) when it cannot.
std::optional<Bitmap> LoadPng(const std::string& path);

}  // namespace eng
