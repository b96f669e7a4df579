/*
 * Makes textures from raw pixels or PNG bytes, and checks the input before creating anything. Load
 * fetches a resource and passes it to FromPng, which takes the size from ReadPngSize and keeps the
 * bytes encoded. Each failure along the way logs an error and gives nullptr.
 */
#include "engine/render/texture.hpp"

#include <atomic>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/platform/resources.hpp"

namespace eng {

namespace {

// Counting starts at 1, so the default id 0 marks no finished texture. Relaxed order is enough,
// since threads need only distinct numbers and no other data is published through the counter.
std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Larger than any texture a GPU takes; a header claiming more is corrupt.
constexpr int kMaxSide = 16384;

// The caller must make sure that at + 3 is inside the span. Bytes 0, 0, 1, 0 give 256.
std::uint32_t ReadBigEndian(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

}  // namespace

bool Texture::ReadPngSize(std::span<const std::uint8_t> bytes, int& width, int& height) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature, then the IHDR chunk: length, type, width, height.
    if (bytes.size() < 24)
        return false;
    for (std::size_t i = 0; i < 8; ++i)
        if (bytes[i] != kSignature[i])
            return false;
    if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R')
        return false;
    // The signature takes 8 bytes, the chunk length and type 4 each, so width starts at 16 and
    // height ends at 24, the minimum size checked above.
    const std::uint32_t w = ReadBigEndian(bytes, 16);
    const std::uint32_t h = ReadBigEndian(bytes, 20);
    // Checked while still unsigned, so a huge value cannot turn negative in the casts below. The
    // outputs are written only on success.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

TextureRef Texture::FromPixels(std::string name, int width, int height,
                               std::vector<std::uint8_t> rgba) {
    // The side limits come first and keep the product small: at most 16384 x 16384 x 4, or 1 GiB.
    // A 2x3 image needs exactly 24 bytes.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Log::Error("Texture '{}': {} bytes do not make {}x{} RGBA pixels", name, rgba.size(), width,
                   height);
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<Texture> t(new Texture());
    t->id_ = NextTextureId();
    t->name_ = std::move(name);
    t->width_ = width;
    t->height_ = height;
    t->bytes_ = std::move(rgba);
    return t;
}

TextureRef Texture::FromPng(std::string name, std::vector<std::uint8_t> bytes) {
    int width = 0, height = 0;
    if (!ReadPngSize(bytes, width, height)) {
        Log::Error("Texture '{}' is not a readable PNG", name);
        return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture());
    t->id_ = NextTextureId();
    t->name_ = std::move(name);
    t->width_ = width;
    t->height_ = height;
    t->encoded_ = true;
    t->bytes_ = std::move(bytes);
    return t;
}

TextureRef Texture::Load(std::string_view name) {
    std::string file(name);
    file += ".png";
    auto bytes = Resources::LoadBytes(file);
    if (!bytes) {
        Log::Error("Texture '{}' not found", name);
        return nullptr;
    }
    return FromPng(std::string(name), std::move(*bytes));
}

}  // namespace eng
