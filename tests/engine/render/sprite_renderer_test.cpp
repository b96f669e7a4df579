/*
 * Checks the geometry that sprite renderers put into a frame's draw list: where vertices land, how
 * finely outlines are cut, and which texture, UVs and colour go with them. A test adds a renderer
 * through the fixture, runs Frame(), then looks up that object's command and measures its
 * vertices. A change to a sprite, material or transform needs another Frame() before it can be
 * measured. Expected numbers are in world units, worked out from sprite size, pivot and scale.
 */
#include "engine/render/sprite_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render_fixture.hpp"

using namespace eng;
using render_test::Covers;
using render_test::MaxDistance;
using render_test::MinDistance;
using render_test::RenderFixture;

namespace {

// Four bytes per pixel, all 255, so a 50 x 100 texture takes 20000 bytes. The tests look at sizes
// and UVs, not at pixel values, so a plain fill is enough.
TextureRef Blank(int w, int h) {
    return Texture::FromPixels("blank", w, h,
                               std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), 255));
}

struct Extent {
    // Starts inside out so that the first vertex replaces both bounds. With no vertices it stays
    // infinite, and a comparison with an expected size then fails instead of passing as zero.
    Vec2 min{INFINITY, INFINITY}, max{-INFINITY, -INFINITY};
};

Extent ExtentOf(const std::vector<DrawVertex>& vs) {
    Extent e;
    for (const auto& v : vs) {
        e.min = {std::min(e.min.x, v.position.x), std::min(e.min.y, v.position.y)};
        e.max = {std::max(e.max.x, v.position.x), std::max(e.max.y, v.position.y)};
    }
    return e;
}

using SpriteRendering = RenderFixture;

}  // namespace

TEST_F(SpriteRendering, ShapesFollowTheFullPose) {
    auto& ball = Add<SpriteRenderer>("ball", {2, 1, -1});
    ball.sprite = Sprite::Circle(1);
    ball.color = {1, 0, 0, 1};
    ball.GetTransform().SetLocalScale({3, 3, 1});
    Frame();
    auto vs = Vertices(Only(ball));
    // Circle takes a diameter: 1 scaled by 3 reaches 1.5 from the centre.
    EXPECT_NEAR(MaxDistance(vs, {2, 1}), 1.5f, 1e-4f);
    EXPECT_NEAR(Only(ball).key.depth, 14.0f, 1e-4f);
    for (const auto& v : vs)
        EXPECT_EQ(v.color, (Color{1, 0, 0, 1}));

    // A coin spinning about y: 60 degrees squashes it to half its width.
    ball.GetTransform().SetEulerAngles({0, 60, 0});
    Frame();
    const Extent e = ExtentOf(Vertices(Only(ball)));
    EXPECT_NEAR(e.max.x - e.min.x, 1.5f, 1e-3f);
    // Points on the axis of the turn stay put, so the height keeps its full 3 units.
    EXPECT_NEAR(e.max.y - e.min.y, 3.0f, 1e-3f);
}

TEST_F(SpriteRendering, BuiltInShapesFillTheirSize) {
    struct Case {
        const char* what;
        Sprite sprite;
        Vec2 halfExtent;  // of the drawn outline
        float hole;       // radius left empty in the middle
    };
    // The ring's band of 0.25 inside an outer radius of 1 leaves a hole of 0.75. The triangle has
    // its corners on a radius of 1 with one pointing up, so its half width is sin 60 = 0.866 and
    // its base lies at y = -0.5; that is why the loop checks the top edge but not the bottom one.
    const Case cases[] = {
        {"circle", Sprite::Circle(2), {1, 1}, 0},
        {"ring", Sprite::Ring(2, 0.25f), {1, 1}, 0.75f},
        {"rounded rectangle", Sprite::RoundedRect({3, 1}, 0.25f), {1.5f, 0.5f}, 0},
        {"triangle", Sprite::Polygon(3, 2), {0.8660254f, 1}, 0},
    };
    for (const Case& c : cases) {
        auto& r = Add<SpriteRenderer>(c.what);
        r.sprite = c.sprite;
        const DrawList& list = Frame();
        const DrawCommand& command = Only(r);
        const Extent e = ExtentOf(Vertices(command));
        EXPECT_NEAR(e.max.x, c.halfExtent.x, 1e-3f) << c.what;
        EXPECT_NEAR(-e.min.x, c.halfExtent.x, 1e-3f) << c.what;
        EXPECT_NEAR(e.max.y, c.halfExtent.y, 1e-3f) << c.what;
        EXPECT_EQ(Covers(list, command, {0, 0}), c.hole == 0) << c.what;
        // A point inside the filled part of each shape. For the ring it is 0.45 + 0.375 = 0.825,
        // between the hole at 0.75 and the edge at 1; for the rounded rectangle it is 0.225, below
        // the top at 0.5.
        EXPECT_TRUE(Covers(list, command, {0, 0.45f * c.halfExtent.y + 0.5f * c.hole})) << c.what;
        EXPECT_FALSE(Covers(list, command, {0, c.halfExtent.y * 1.01f})) << c.what;
        if (c.hole > 0) {
            EXPECT_NEAR(MinDistance(Vertices(command), {0, 0}), c.hole, 1e-3f) << c.what;
        }
        Destroy(r.GetSceneObject());
    }
}

TEST_F(SpriteRendering, CurvesAreCutFinerTheLargerTheyShow) {
    auto& dot = Add<SpriteRenderer>("dot");
    dot.sprite = Sprite::Circle(0.05f);  // under 10 pixels across
    Frame();
    const std::size_t small = Vertices(Only(dot)).size();
    // Takes the dot from 0.05 to 5 units across. Only the transform changes, so the finer cut has
    // to come from the drawn size and not from the sprite's own.
    dot.GetTransform().SetLocalScale({100, 100, 1});
    Frame();
    const std::size_t large = Vertices(Only(dot)).size();
    EXPECT_EQ(small, 12u);
    EXPECT_EQ(large, 64u);
}

TEST_F(SpriteRendering, TexturesSitOnTheirPivotAndFlipAboutThePosition) {
    auto& flag = Add<SpriteRenderer>("flag", {1, 0, 0});
    // The pivot is the middle of the left edge, so the quad runs right from x = 1 to 1.5 and from
    // -0.5 to 0.5 in y.
    flag.sprite = Sprite::FromTexture(Blank(50, 100), 100, {0, 0.5f});  // 0.5 x 1 units
    Frame();
    Extent e = ExtentOf(Vertices(Only(flag)));
    EXPECT_NEAR(e.min.x, 1.0f, 1e-5f);
    EXPECT_NEAR(e.max.x, 1.5f, 1e-5f);
    EXPECT_NEAR(e.min.y, -0.5f, 1e-5f);
    EXPECT_EQ(Only(flag).texture, flag.sprite.texture);

    // Mirrors about the object's x = 1, not about the quad's centre, so 1 to 1.5 becomes 0.5 to 1.
    flag.flipX = true;
    Frame();
    const auto vs = Vertices(Only(flag));
    e = ExtentOf(vs);
    EXPECT_NEAR(e.min.x, 0.5f, 1e-5f);
    EXPECT_NEAR(e.max.x, 1.0f, 1e-5f);
    // The picture's left edge (u = 0) is now on the right.
    for (const auto& v : vs)
        if (v.uv.x == 0) {
            EXPECT_NEAR(v.position.x, 1.0f, 1e-5f);
        }
}

TEST_F(SpriteRendering, TheRingKindDrawsItsRadiusAndColour) {
    const MaterialRef wipe = Material::Create(ShaderKind::Ring, "CircleWipe");
    wipe->SetColor(ShaderProperty::kBarMaxColor, {0.2f, 0.4f, 1, 1});
    auto& ring = Add<SpriteRenderer>("ring", {0, 2, 0});
    ring.sprite = Sprite::FromTexture(Blank(100, 100));  // a quad of 1 unit
    ring.SetSharedMaterial(wipe);
    ring.color = {1, 1, 1, 0.5f};
    ring.GetTransform().SetLocalScale({4, 4, 1});  // outer radius 2

    struct Case {
        float fill;
        bool drawn;
        float inner;  // radius of the hole in the middle
    };
    // The hole's radius is 2 * (1 - fill): a fill of 0.25 gives 1.5 and 0.001 gives 1.998. Above 1
    // the fill is clamped, and at 0 or below nothing is drawn.
    const Case cases[] = {
        {1, true, 0},                                                // a disc
        {1.5f, true, 0},                                             // held at a disc
        {0.25f, true, 1.5f}, {0.001f, true, 1.998f}, {0, false, 0},  // gone
        {-1, false, 0},
    };
    for (const Case& c : cases) {
        wipe->SetFloat(ShaderProperty::kRadius, c.fill);
        const DrawList& list = Frame();
        const auto commands = list.CommandsOf(ring.Id());
        // Stops the test on a wrong count, because commands[0] is read below whenever a ring is
        // expected.
        ASSERT_EQ(commands.size(), c.drawn ? 1u : 0u) << "fill " << c.fill;
        if (!c.drawn)
            continue;
        const auto vs = Vertices(*commands[0]);
        EXPECT_NEAR(MaxDistance(vs, {0, 2}), 2.0f, 1e-4f);
        EXPECT_EQ(render_test::Covers(list, *commands[0], {0, 2}), c.inner == 0)
            << "fill " << c.fill;
        if (c.inner > 0) {
            EXPECT_NEAR(MinDistance(vs, {0, 2}), c.inner, 1e-3f) << "fill " << c.fill;
        }
        // 1.9995 from the centre lies inside even the thinnest band, 1.998 to 2, so one probe
        // serves all the drawn cases.
        EXPECT_TRUE(render_test::Covers(list, *commands[0], {1.9995f, 2})) << "fill " << c.fill;
        // The ring is made of geometry alone; the sprite's texture gives the quad its size but is
        // not passed on.
        EXPECT_EQ(commands[0]->texture, nullptr);
        // Material colour times renderer colour, channel by channel: the alpha is 1 * 0.5.
        EXPECT_EQ(vs.front().color, (Color{0.2f, 0.4f, 1, 0.5f}));
    }
}

TEST_F(SpriteRendering, TiledAndSlicedTexturesKeepTheirUvsInsideTheTexture) {
    auto& tiles = Add<SpriteRenderer>("tiles");
    tiles.sprite = Sprite::FromTexture(Blank(100, 100), 100, {0, 0});
    tiles.drawMode = SpriteDrawMode::Tiled;
    tiles.size = {2.5f, 1};
    Frame();
    // Six indices make one quad, two triangles.
    EXPECT_EQ(Only(tiles).indexCount / 6, 3u);  // two whole tiles and half of one
    float widest = 0;
    for (const auto& v : Vertices(Only(tiles))) {
        EXPECT_GE(v.uv.x, 0.0f);
        EXPECT_LE(v.uv.x, 1.0f);
        if (v.position.x > widest)
            widest = v.position.x;
        // The cut tile ends halfway through the texture. Its UV is trimmed along with its width,
        // rather than the whole picture being squeezed into half a tile.
        if (v.position.x == 2.5f) {
            EXPECT_NEAR(v.uv.x, 0.5f, 1e-5f);
        }
    }
    EXPECT_NEAR(widest, 2.5f, 1e-5f);

    // A 30 px frame with 10 px borders stretched to 2 x 1 units keeps 0.1-unit borders.
    auto& panel = Add<SpriteRenderer>("panel");
    // At 100 pixels per unit a 10 px border is 0.1 units wide, and its inner edge sits at u = 10 /
    // 30. Only the middle column and row stretch, giving 3 x 3 quads.
    panel.sprite = Sprite::FromTexture(Blank(30, 30), 100, {0, 0});
    panel.sprite.border = {10, 10, 10, 10};
    panel.drawMode = SpriteDrawMode::Sliced;
    panel.size = {2, 1};
    Frame();
    EXPECT_EQ(Only(panel).indexCount / 6, 9u);
    // Gathers the distinct column edges. Neighbouring quads meet at the same x, so values within
    // 1e-5 count as one.
    std::vector<float> xs;
    for (const auto& v : Vertices(Only(panel))) {
        if (std::find_if(xs.begin(), xs.end(),
                         [&](float x) { return std::fabs(x - v.position.x) < 1e-5f; }) == xs.end())
            xs.push_back(v.position.x);
        if (std::fabs(v.position.x - 0.1f) < 1e-5f) {
            EXPECT_NEAR(v.uv.x, 1.0f / 3.0f, 1e-5f);
        }
    }
    std::sort(xs.begin(), xs.end());
    // The edges are 0, 0.1, 1.9 and 2; the right border starts at 2 - 0.1.
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_NEAR(xs[1], 0.1f, 1e-5f);
    EXPECT_NEAR(xs[2], 1.9f, 1e-5f);
}

TEST_F(SpriteRendering, TheBackgroundKindRepeatsItsBaseMap) {
    const MaterialRef bg = Material::Create(ShaderKind::Background, "Background");
    bg->SetTexture(ShaderProperty::kBaseMap, Blank(64, 64));
    bg->SetTextureScale(ShaderProperty::kBaseMap, {1.5f, 2});
    bg->SetTextureOffset(ShaderProperty::kBaseMap, {0.5f, 0});
    auto& quad = Add<SpriteRenderer>("background");
    quad.sprite = Sprite::FromTexture(Blank(100, 100), 100, {0, 0});
    quad.SetSharedMaterial(bg);
    quad.GetTransform().SetLocalScale({3, 4, 1});
    Frame();
    const DrawCommand& c = Only(quad);
    EXPECT_EQ(c.texture, bg->GetTexture(ShaderProperty::kBaseMap));
    // Columns: the second half of one repeat, then a whole one: 1 unit, then 2 units wide.
    EXPECT_EQ(c.indexCount / 6, 4u);
    // UVs stay within 0 to 1 because the quad is split where the map repeats. Across, u runs from
    // 0.5 to 2 and splits at 1; upwards, v runs from 0 to 2 and splits at 1 too, so two columns by
    // two rows make the four quads.
    for (const auto& v : Vertices(c)) {
        EXPECT_GE(v.uv.x, 0.0f);
        EXPECT_LE(v.uv.x, 1.0f);
        EXPECT_GE(v.uv.y, 0.0f);
        EXPECT_LE(v.uv.y, 1.0f);
        if (v.position.x == 0) {
            EXPECT_NEAR(v.uv.x, 0.5f, 1e-5f);
        }
    }

    // An absurd offset or scale still draws at once.
    bg->SetTextureOffset(ShaderProperty::kBaseMap, {1e9f, -3e8f});
    // One quad per repeat would mean a million columns here. The test asks only that something is
    // drawn, not how many quads it takes.
    bg->SetTextureScale(ShaderProperty::kBaseMap, {1e6f, 1});
    Frame();
    EXPECT_GT(Only(quad).indexCount, 0u);
}
