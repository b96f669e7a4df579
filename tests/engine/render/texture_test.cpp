/*
 * Checks how textures are made from raw pixels, PNG bytes and resource files, and which inputs are
 * refused. The PNG data here is a bare header with no image behind it, so the tests rely on the
 * size being read from the header and on pixels not being decoded when a texture is made.
 */
#include "engine/render/texture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"
#include "engine/render/sprite.hpp"

using namespace eng;

namespace {

// The first 24 bytes of a PNG: signature, IHDR length and type, width, height.
std::vector<std::uint8_t> PngHeader(std::uint32_t w, std::uint32_t h) {
    // PNG stores numbers with the high byte first, so a width of 300 is written as 00 00 01 2C.
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(static_cast<std::uint8_t>(v >> shift));
    // 8 signature bytes plus a 25-byte chunk: length, type, 13 bytes of data and a checksum, left
    // at zero here.
    b.resize(33, 0);  // the rest of IHDR; only the size is read
    return b;
}

}  // namespace

TEST(TextureSize, IsReadFromThePngHeader) {
    int w = 0, h = 0;
    // The height comes to 4464, or 0x1170. Both sizes need two bytes, so a reader that mixed up
    // the byte order would fail.
    EXPECT_TRUE(Texture::ReadPngSize(PngHeader(300, 70000 % 65536), w, h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 4464);

    struct Bad {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> notPng = PngHeader(4, 4);
    notPng[1] = 'J';
    std::vector<std::uint8_t> notIhdr = PngHeader(4, 4);
    notIhdr[12] = 'X';
    std::vector<std::uint8_t> truncated = PngHeader(4, 4);
    // Cuts the data right after the width, which fills bytes 16 to 19, so the height is missing.
    truncated.resize(20);
    const Bad bad[] = {
        {"truncated", truncated},
        {"wrong signature", notPng},
        {"no header chunk first", notIhdr},
        {"zero width", PngHeader(0, 4)},
        {"absurd height", PngHeader(4, 0x7FFFFFFF)},
    };
    for (const Bad& b : bad)
        EXPECT_FALSE(Texture::ReadPngSize(b.bytes, w, h)) << b.what;
}

TEST(TextureMaking, RefusesBadInputWithAReason) {
    LogCapture log;
    // One byte short of the 2 * 2 * 4 = 16 needed.
    EXPECT_EQ(Texture::FromPixels("short", 2, 2, std::vector<std::uint8_t>(15)), nullptr);
    EXPECT_EQ(Texture::FromPixels("empty", 0, 0, {}), nullptr);
    EXPECT_EQ(Texture::FromPng("text", {'h', 'i'}), nullptr);
    EXPECT_EQ(log.Lines().size(), 3u);

    const TextureRef a = Texture::FromPixels("a", 2, 1, std::vector<std::uint8_t>(8, 1));
    // Accepted on its header alone, and kept encoded.
    const TextureRef b = Texture::FromPng("b", PngHeader(64, 32));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->Id(), b->Id());
    EXPECT_FALSE(a->IsEncoded());
    EXPECT_TRUE(b->IsEncoded());
    EXPECT_EQ(b->Width(), 64);

    // A sprite of part of it, sized by pixels per unit; a rectangle past the edge is clipped.
    Sprite s = Sprite::FromTexture(b, 32);
    EXPECT_EQ(s.Size().x, 2.0f);
    // Starts at 48 and would end at 80 in a texture 64 wide, so 16 pixels remain. The height of 16
    // at 32 pixels per unit gives 0.5.
    s.rect = {48, 0, 32, 16};
    EXPECT_EQ(s.TextureRect().width, 16);
    EXPECT_EQ(s.Size().y, 0.5f);
}

TEST(TextureLoading, ReadsAResourceAndReportsAMissingOne) {
    const auto root = std::filesystem::temp_directory_path() / "vindle_render_texture_test";
    std::filesystem::create_directories(root / "Textures");
    {
        // The stream lives in its own block so that the file is flushed and closed before Load
        // reads it.
        std::ofstream f(root / "Textures" / "Flag_0.png", std::ios::binary);
        const auto bytes = PngHeader(128, 256);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    Paths::SetResourceRoot(root.string());
    LogCapture log;
    const TextureRef flag = Texture::Load("Textures/Flag_0");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->Height(), 256);
    EXPECT_EQ(flag->Name(), "Textures/Flag_0");
    EXPECT_EQ(Texture::Load("Textures/Missing"), nullptr);
    // A path that climbs out of the resource root is reported as not found, just like a missing
    // file.
    EXPECT_EQ(Texture::Load("../outside"), nullptr);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "not found"), 2);
    Paths::SetResourceRoot("");
    std::filesystem::remove_all(root);
}
