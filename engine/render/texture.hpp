#pragma once
// Texture: image data the renderers draw. Either pixels made in code or an encoded PNG that the
// drawing backend decodes. The size is known without decoding (read from the PNG header), so
// layout code that asks for it runs headless.
//
// Textures are shared and immutable once made; hold them as TextureRef.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Texture;
using TextureRef = std::shared_ptr<const Texture>;

class Texture {
public:
    /// RGBA, 8 bits a channel, rows from the top. Nullptr and an error when the sizes are not
    /// positive or the byte count is not width x height x 4.
    static TextureRef FromPixels(std::string name, int width, int height,
                                 std::vector<std::uint8_t> rgba);
    /// A PNG file's bytes. Nullptr and an error when they do not start like a PNG.
    static TextureRef FromPng(std::string name, std::vector<std::uint8_t> bytes);
    /// The resource "<name>.png" ("Textures/Ball_0"). Nullptr and an error when it is missing,
    /// refused or not a PNG.
    static TextureRef Load(std::string_view name);

    /// Unique for the process; backends key their uploads on it.
    std::uint64_t Id() const { return id_; }
    const std::string& Name() const { return name_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsEncoded() const { return encoded_; }
    /// RGBA pixels, or PNG bytes when IsEncoded().
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

    /// Width and height from a PNG header; false when the bytes are no PNG or the size is absurd.
    static bool ReadPngSize(std::span<const std::uint8_t> bytes, int& width, int& height);

private:
    Texture() = default;

    std::uint64_t id_ = 0;
    std::string name_;
    int width_ = 0;
    int height_ = 0;
    bool encoded_ = false;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace eng
