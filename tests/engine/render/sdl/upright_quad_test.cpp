// Upright quads are copied (textured) or filled (flat) instead of rasterised as triangles. The
// pictures must match what the triangles draw, keep the list's order, and leave no seam where
// tiles meet edge to edge.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/sdl/bitmap.hpp"
#include "engine/render/sdl/sdl_render_backend.hpp"

using namespace eng;

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
const Color kBackground{0.1f, 0.1f, 0.1f, 1};

// Pixel bounds, y down from the output's top.
struct PixelBox {
    float x0, y0, x1, y1;
};

// Texture coordinates at the top-left, top-right, bottom-right and bottom-left corners.
using Corners = std::array<Vec2, 4>;
Corners Upright(Vec2 topLeft, Vec2 bottomRight) {
    return {topLeft, Vec2{bottomRight.x, topLeft.y}, bottomRight, Vec2{topLeft.x, bottomRight.y}};
}

// `blocks` x `blocks` cells of `texels` texels each, every cell its own colour, so a texel
// shown in the wrong place shows. `alpha` for every other cell.
TextureRef Cells(int blocks, int texels, std::uint8_t alpha = 255) {
    const int size = blocks * texels;
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int i = x / texels, j = y / texels;
            rgba.push_back(static_cast<std::uint8_t>(30 + 210 * i / (blocks - 1)));
            rgba.push_back(static_cast<std::uint8_t>(30 + 210 * j / (blocks - 1)));
            rgba.push_back(static_cast<std::uint8_t>((i + j) % 2 ? 60 : 200));
            rgba.push_back((i + j) % 2 ? alpha : 255);
        }
    return Texture::FromPixels("cells", size, size, std::move(rgba));
}

TextureRef Solid(int width, const std::vector<std::uint32_t>& colours) {
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t c : colours)
        for (int shift : {24, 16, 8, 0})
            rgba.push_back(static_cast<std::uint8_t>(c >> shift));
    return Texture::FromPixels("solid", width, static_cast<int>(colours.size()) / width,
                               std::move(rgba));
}

// A software backend and lists whose camera space is the output's pixels (a unit a pixel, y up
// from the middle), so quads land at exact, fractional pixel coordinates.
class UprightQuad : public ::testing::Test {
protected:
    void SetUp() override {
        backend_ = SdlRenderBackend::CreateSoftware(kWidth, kHeight);
        ASSERT_NE(backend_, nullptr);
        Reset();
    }

    void Reset() {
        list_.Clear();
        list_.hasCamera = true;
        list_.background = kBackground;
        list_.orthographicSize = kHeight / 2.0f;
    }

    void Begin(const TextureRef& texture, BlendMode blend = BlendMode::Alpha) {
        DrawCommand c;
        c.texture = texture;
        c.blend = blend;
        c.firstIndex = static_cast<std::uint32_t>(list_.indices.size());
        list_.commands.push_back(c);
    }
    std::uint32_t Vertex(float x, float y, Color color, Vec2 uv) {
        list_.vertices.push_back({{x - kWidth / 2.0f, kHeight / 2.0f - y}, color, uv});
        return static_cast<std::uint32_t>(list_.vertices.size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        list_.indices.insert(list_.indices.end(), {a, b, c});
        list_.commands.back().indexCount += 3;
    }
    // As the shapes make them: two triangles sharing the top-left to bottom-right diagonal.
    void Quad(PixelBox p, const Corners& uv, Color color) {
        const std::uint32_t a = Vertex(p.x0, p.y0, color, uv[0]);
        const std::uint32_t b = Vertex(p.x1, p.y0, color, uv[1]);
        const std::uint32_t c = Vertex(p.x1, p.y1, color, uv[2]);
        const std::uint32_t d = Vertex(p.x0, p.y1, color, uv[3]);
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    Bitmap Draw() {
        backend_->Draw(list_);
        return backend_->ReadPixels();
    }

    std::unique_ptr<SdlRenderBackend> backend_;
    DrawList list_;
};

int Channel(float v) {
    return static_cast<int>(std::lround(v * 255.0f));
}

bool Same(Rgba8 a, Rgba8 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

bool IsBackground(Rgba8 p) {
    const int c = Channel(kBackground.r);
    return Same(p,
                {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c),
                 static_cast<std::uint8_t>(c), 255},
                3);
}

// The same picture: every pixel of each has one of its colour within one pixel in the other,
// so edges and texel boundaries may move by a pixel, nothing more.
::testing::AssertionResult SamePicture(const Bitmap& drawn, const Bitmap& expected) {
    constexpr int kTolerance = 4;  // the blenders' rounding
    for (int pass = 0; pass < 2; ++pass) {
        const Bitmap& from = pass == 0 ? drawn : expected;
        const Bitmap& to = pass == 0 ? expected : drawn;
        for (int y = 0; y < from.height; ++y)
            for (int x = 0; x < from.width; ++x) {
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        found = nx >= 0 && ny >= 0 && nx < to.width && ny < to.height &&
                                Same(from.At(x, y), to.At(nx, ny), kTolerance);
                    }
                if (!found) {
                    const Rgba8 p = from.At(x, y), q = to.At(x, y);
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") "
                           << (pass == 0 ? "drawn " : "expected ") << int(p.r) << ',' << int(p.g)
                           << ',' << int(p.b) << " is nowhere near in the other picture, which has "
                           << int(q.r) << ',' << int(q.g) << ',' << int(q.b) << " there";
                }
            }
    }
    return ::testing::AssertionSuccess();
}

struct Look {
    Color tint = Color::White();
    BlendMode blend = BlendMode::Alpha;
};

// What a quad should show: at each pixel whose centre is inside it, the texel under that centre,
// tinted, over the background as the blend mode says.
Bitmap Expected(const Texture& texture, PixelBox box, const Corners& uv, Look look) {
    Bitmap b;
    b.width = kWidth;
    b.height = kHeight;
    const auto bg = static_cast<std::uint8_t>(Channel(kBackground.r));
    for (int i = 0; i < kWidth * kHeight; ++i)
        b.rgba.insert(b.rgba.end(), {bg, bg, bg, 255});
    const auto texels = texture.Bytes();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            if (cx < box.x0 || cx >= box.x1 || cy < box.y0 || cy >= box.y1)
                continue;
            const float fx = (cx - box.x0) / (box.x1 - box.x0);
            const float fy = (cy - box.y0) / (box.y1 - box.y0);
            const Vec2 top = uv[0] + (uv[1] - uv[0]) * fx;
            const Vec2 bottom = uv[3] + (uv[2] - uv[3]) * fx;
            const Vec2 at = top + (bottom - top) * fy;
            const int tx = std::clamp(static_cast<int>(std::floor(at.x * texture.Width())), 0,
                                      texture.Width() - 1);
            const int ty = std::clamp(static_cast<int>(std::floor(at.y * texture.Height())), 0,
                                      texture.Height() - 1);
            const std::uint8_t* t =
                &texels[static_cast<std::size_t>(ty * texture.Width() + tx) * 4];
            const float a = t[3] / 255.0f * look.tint.a;
            const float tint[3] = {look.tint.r, look.tint.g, look.tint.b};
            std::uint8_t* out = &b.rgba[static_cast<std::size_t>(y * kWidth + x) * 4];
            for (int k = 0; k < 3; ++k) {
                const float src = t[k] / 255.0f * tint[k], dst = out[k] / 255.0f;
                const float v = look.blend == BlendMode::Additive ? std::min(1.0f, dst + src * a)
                                                                  : src * a + dst * (1 - a);
                out[k] = static_cast<std::uint8_t>(Channel(v));
            }
        }
    return b;
}

TEST_F(UprightQuad, CopiesShowTheTexelUnderEachPixelCentre) {
    struct Case {
        const char* what;
        PixelBox box;
        Corners uv;
        Look look;
        int texture = 0;  // 0: 4 x 4 texels, 1: 64 x 64 (drawn smaller), 2: see-through cells
    };
    const Corners whole = Upright({0, 0}, {1, 1});
    const Corners mirrored = Upright({1, 0}, {0, 1});
    const PixelBox fractional{8.3f, 6.7f, 41.6f, 37.2f};
    const Case cases[] = {
        {"whole pixels", {8, 8, 40, 40}, whole, {}},
        {"fractional edges", fractional, whole, {}},
        {"mirrored left to right", fractional, mirrored, {}},
        {"upside down", {10.75f, 4.25f, 50.5f, 44}, Upright({0, 1}, {1, 0}), {}},
        {"turned half round", {10.75f, 4.25f, 50.5f, 44}, Upright({1, 1}, {0, 0}), {}},
        {"part of the texture, as a part tile",
         {10.5f, 4.25f, 70.75f, 50},
         Upright({0.3f, 0.1f}, {1, 0.85f}),
         {}},
        {"less than one texel", {20, 20, 44, 44}, Upright({0.3f, 0.55f}, {0.4f, 0.7f}), {}},
        {"drawn smaller than the texture", {5.6f, 3.2f, 46.1f, 43.9f}, whole, {}, 1},
        {"tinted", fractional, whole, {{1, 0.5f, 0.25f, 1}}},
        {"tinted and see-through", fractional, mirrored, {{0.8f, 1, 0.6f, 0.5f}}},
        {"see-through texture", fractional, whole, {}, 2},
        {"additive", fractional, whole, {{0.5f, 0.5f, 1, 1}, BlendMode::Additive}},
        // Texels ten pixels wide and more, so a texel cut in the wrong place shows.
        {"cut by the left and top edges", {-13.4f, -9.6f, 30.2f, 28.8f}, whole, {}},
        {"cut by the right and bottom edges, mirrored",
         {60.3f, 30.6f, 130.2f, 90.1f},
         mirrored,
         {}},
        {"wider than the output, part tile",
         {-50.5f, 10, 150.5f, 50},
         Upright({0.15f, 0}, {0.9f, 1}),
         {}},
        {"cut, upside down, tinted",
         {20.2f, -30.7f, 70.4f, 40.3f},
         Upright({0, 1}, {1, 0}),
         {{0.5f, 1, 1, 0.75f}}},
    };
    const TextureRef textures[] = {Cells(4, 1), Cells(4, 16), Cells(4, 1, 128)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Texture& texture = *textures[c.texture];
        Reset();
        Begin(textures[c.texture], c.look.blend);
        Quad(c.box, c.uv, c.look.tint);
        EXPECT_TRUE(SamePicture(Draw(), Expected(texture, c.box, c.uv, c.look)));
    }
}

// Quads a copy cannot show go to the triangles: they look exactly as SDL draws them.
TEST_F(UprightQuad, QuadsACopyCannotShowAreLeftToTheTriangles) {
    struct Case {
        const char* what;
        Corners uv;
    };
    const Case cases[] = {
        {"turned a quarter", {Vec2{0, 1}, Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}}},
        {"sheared", {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0.5f, 1}}},
        // SDL refuses these triangles, so nothing shows; a copy would show the texture.
        {"beyond the texture", Upright({-0.5f, 0}, {1.5f, 1})},
        {"no texels across", Upright({0.5f, 0}, {0.5f, 1})},
    };
    const TextureRef texture = Cells(4, 1);
    std::vector<std::uint8_t> rgba(texture->Bytes().begin(), texture->Bytes().end());
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), 4, 4, 32, 16, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Texture* direct = SDL_CreateTextureFromSurface(backend_->Renderer(), surface);
    SDL_FreeSurface(surface);
    ASSERT_NE(direct, nullptr);
    SDL_SetTextureBlendMode(direct, SDL_BLENDMODE_NONE);  // opaque, as the backend draws it
    const PixelBox box{8.3f, 6.7f, 41.6f, 37.2f};
    LogCapture log;  // SDL's refusal is reported
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Begin(texture);
        Quad(box, c.uv, Color::White());
        const Bitmap drawn = Draw();

        Reset();
        Draw();  // the background alone
        SDL_Vertex v[4];
        const float xs[4] = {box.x0, box.x1, box.x1, box.x0};
        const float ys[4] = {box.y0, box.y0, box.y1, box.y1};
        for (int k = 0; k < 4; ++k)
            v[k] = {{xs[k], ys[k]}, {255, 255, 255, 255}, {c.uv[k].x, c.uv[k].y}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(backend_->Renderer(), direct, v, 4, indices, 6);
        const Bitmap expected = backend_->ReadPixels();
        EXPECT_EQ(drawn.rgba, expected.rgba);
    }
    SDL_DestroyTexture(direct);
}

TEST_F(UprightQuad, CopiesKeepTheirPlaceAmongBatchedTriangles) {
    // Left texel red, right texel blue: the diamond shows red, the quad blue. Both use the one
    // texture, so the diamond waits in the batch while the quad is copied.
    const TextureRef texture = Solid(2, {0xff0000ff, 0x0000ffff});
    struct Case {
        const char* what;
        bool quadFirst;
        bool oneCommand;
    };
    const Case cases[] = {
        {"diamond then quad, one command", false, true},
        {"quad then diamond, one command", true, true},
        {"diamond then quad, two commands", false, false},
        {"quad then diamond, two commands", true, false},
    };
    const Vec2 red{0.25f, 0.5f};
    auto quad = [&] { Quad({20, 10, 50, 40}, Upright({0.5f, 0}, {1, 1}), Color::White()); };
    auto diamond = [&] {
        // Centred on the quad's right edge, so it overlaps it and sticks out.
        const std::uint32_t top = Vertex(50, 5, Color::White(), red);
        const std::uint32_t right = Vertex(70, 25, Color::White(), red);
        const std::uint32_t bottom = Vertex(50, 45, Color::White(), red);
        const std::uint32_t left = Vertex(30, 25, Color::White(), red);
        Triangle(top, right, bottom);
        Triangle(top, bottom, left);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Begin(texture);
        if (c.quadFirst)
            quad();
        else
            diamond();
        if (!c.oneCommand)
            Begin(texture);
        if (c.quadFirst)
            diamond();
        else
            quad();
        const Bitmap b = Draw();
        const Rgba8 overlap = b.At(44, 25);
        const Rgba8 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};
        EXPECT_TRUE(Same(overlap, c.quadFirst ? kRed : kBlue, 3))
            << int(overlap.r) << ',' << int(overlap.g) << ',' << int(overlap.b);
        EXPECT_TRUE(Same(b.At(25, 15), kBlue, 3));  // the quad alone
        EXPECT_TRUE(Same(b.At(60, 25), kRed, 3));   // the diamond alone
    }
}

TEST_F(UprightQuad, TilesMeetingEdgeToEdgeLeaveNoGap) {
    // Three tiles in a row and three in a column, each command as the shapes make them: one
    // command of textured quads, or one flat rectangle a command.
    const TextureRef white = Solid(1, {0xffffffff});
    const float starts[] = {0, 0.25f, 0.5f, 0.75f, 0.3f, 0.9f};
    const float sizes[] = {10.3f, 7.5f, 12.7f, 11};
    for (const bool textured : {true, false})
        for (float start : starts)
            for (float size : sizes) {
                SCOPED_TRACE((textured ? "textured, start " : "flat, start ") +
                             std::to_string(start) + ", size " + std::to_string(size));
                Reset();
                const float x0 = 20 + start, y0 = 10 + start;
                for (int k = 0; k < 3; ++k) {
                    if (!textured || k == 0)
                        Begin(textured ? white : nullptr);
                    const float a = x0 + size * static_cast<float>(k);
                    Quad({a, 2, a + size, 6}, Upright({0, 0}, {1, 1}), Color::White());
                }
                for (int k = 0; k < 3; ++k) {
                    if (!textured || k == 0)
                        Begin(textured ? white : nullptr);
                    const float a = y0 + size * static_cast<float>(k);
                    Quad({4, a, 8, a + size}, Upright({0, 0}, {1, 1}), Color::White());
                }
                const Bitmap b = Draw();
                // Covered: the pixels whose centres are inside the row (the column), every one.
                auto inside = [size](int pixel, float from) {
                    const float centre = static_cast<float>(pixel) + 0.5f;
                    return centre >= from && centre < from + 3 * size;
                };
                for (int x = 10; x < 70; ++x)
                    EXPECT_NE(IsBackground(b.At(x, 4)), inside(x, x0)) << "column " << x;
                for (int y = 8; y < 60; ++y)
                    EXPECT_NE(IsBackground(b.At(6, y)), inside(y, y0)) << "row " << y;
            }
}

}  // namespace

// A background of opaque tiles scaled to the output, drawn frame after frame as it scrolls and
// rests: the scaled parts kept from earlier frames, the fill skipped under full cover and the
// shapes left out off the output must give exactly the pixels a first draw gives.
TEST_F(UprightQuad, ABackgroundDrawnFrameAfterFrameShowsWhatAFirstDrawShows) {
    const TextureRef tile = Cells(4, 16);  // 64 x 64 texels, drawn 23.7 pixels wide
    const TextureRef flat = Solid(1, {0xff8040ff});
    auto scene = [&](float shift, bool gap) {
        Reset();
        Begin(tile);
        for (int row = -1; row < 4; ++row)
            for (int column = -1; column < 5; ++column) {
                const float x = static_cast<float>(column) * 23.7f + shift;
                const float y = static_cast<float>(row) * 23.7f + shift * 0.5f;
                // With a gap, the tiles stop a pixel short of the right edge.
                const float right = gap ? std::min(x + 23.7f, kWidth - 1.0f) : x + 23.7f;
                if (right > x)
                    Quad({x, y, right, y + 23.7f}, Upright({0, 0}, {(right - x) / 23.7f, 1}),
                         Color::White());
            }
        Begin(flat);  // on the output, then off it
        Quad({30.5f, 20.5f, 50.5f, 40.5f}, Upright({0, 0}, {1, 1}), {1, 1, 1, 0.5f});
        Begin(nullptr);
        Quad({-80, -60, -20, -10}, Upright({0, 0}, {1, 1}), {0, 1, 0, 1});
    };
    // Resting (the same frame again and again), then moving, then resting elsewhere.
    const float shifts[] = {0, 0, 0, 0, 0.4f, 1.3f, 2, 2, 2, 2, 7.25f, 7.25f, 7.25f};
    for (const bool gap : {false, true}) {
        for (float shift : shifts) {
            SCOPED_TRACE((gap ? "with a gap, shift " : "shift ") + std::to_string(shift));
            scene(shift, gap);
            const Bitmap kept = Draw();
            auto fresh = SdlRenderBackend::CreateSoftware(kWidth, kHeight);
            fresh->Draw(list_);
            const Bitmap first = fresh->ReadPixels();
            ASSERT_EQ(kept.rgba, first.rgba);
            // The clear colour shows only in the gap.
            EXPECT_EQ(IsBackground(kept.At(kWidth - 1, 30)), gap);
            EXPECT_FALSE(IsBackground(kept.At(kWidth - 2, 30)));
        }
    }
}
