/*
 * Draws small scenes through the software backend and checks the pixels, which exercises
 * renderers, sorting, materials, fonts and PNG files together. A test adds renderers to the
 * fixture's engine, calls Frame to draw and read back the picture, then samples it at world points
 * with At or counts bright pixels with LitPixels. A screenshot has to be requested before the
 * Frame that writes it, and a LogCapture has to exist before the message it should count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/log.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "sdl_fixture.hpp"

using namespace eng;
using namespace render_sdl_test;

namespace {

// LitPixels reads the red channel alone, so green and blue shapes do not count as lit.
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 1};

using SoftwareRender = SoftwareFixture;

}  // namespace

TEST_F(SoftwareRender, ARedCircleLandsAtItsProjectedCentreAndInTheCapturedPng) {
    // At 64 pixels per unit this is 96 pixels right of the middle and 128 below it, so At reads
    // column 276, row 447.
    const Vec3 centre{1.5f, -2, 0};
    auto& ball = Add<SpriteRenderer>("ball", centre);
    ball.sprite = Sprite::Circle(1);
    ball.color = kRed;
    const std::string file = TempFolder("circle") + "/frame.png";
    render->CaptureScreenshot(file);
    const Bitmap frame = Frame();

    const std::optional<Bitmap> png = LoadPng(file);
    ASSERT_TRUE(png.has_value());
    ASSERT_EQ(png->width, kWidth);
    ASSERT_EQ(png->height, kHeight);
    // The file gets the same checks as the pixels read back, so rows flipped or channels swapped
    // while saving would show.
    for (const Bitmap* b : {&frame, &*png}) {
        EXPECT_TRUE(Near(At(*b, centre), kRed)) << Show(At(*b, centre));
        // Inside the rim in every direction, outside it the background.
        for (Vec3 dir : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, -1, 0}}) {
            // The circle's radius is 0.5 units, or 32 pixels. The samples lie about 29 and 36
            // pixels from the centre, which leaves the rim a few pixels for smoothing.
            EXPECT_TRUE(Near(At(*b, centre + dir * 0.45f), kRed));
            EXPECT_TRUE(Near(At(*b, centre + dir * 0.56f), kBackground));
        }
    }
    EXPECT_TRUE(Near(At(frame, {0, 0, 0}), kBackground));
}

TEST_F(SoftwareRender, TheWipeRingIsDrawnFromItsRadiusProperty) {
    const MaterialRef wipe = Material::Create(ShaderKind::Ring, "CircleWipe");
    wipe->SetColor(ShaderProperty::kBarMaxColor, kBlue);
    auto& ring = Add<SpriteRenderer>("ring", {0, 1, -6});
    ring.sprite = Sprite::Circle(1);
    // The ring shares this material, so the later SetFloat calls on wipe change the next frame
    // without assigning it again.
    ring.SetSharedMaterial(wipe);
    ring.GetTransform().SetLocalScale({4, 4, 1});  // outer radius 2 units, 128 px

    // The hole shrinks as the property grows. With an outer radius of 2, a value of 0.5 leaves a
    // hole of radius 1, 1 closes it, and 0 makes it as wide as the disc, so nothing is drawn.
    wipe->SetFloat(ShaderProperty::kRadius, 0.5f);  // inner radius 1
    Bitmap b = Frame();
    const Vec3 c{0, 1, -6};
    EXPECT_TRUE(Near(At(b, c), kBackground)) << Show(At(b, c));
    EXPECT_TRUE(Near(At(b, c + Vec3{0.9f, 0, 0}), kBackground));
    EXPECT_TRUE(Near(At(b, c + Vec3{1.5f, 0, 0}), kBlue));
    EXPECT_TRUE(Near(At(b, c + Vec3{0, -1.9f, 0}), kBlue));
    EXPECT_TRUE(Near(At(b, c + Vec3{2.1f, 0, 0}), kBackground));

    wipe->SetFloat(ShaderProperty::kRadius, 1);
    b = Frame();
    EXPECT_TRUE(Near(At(b, c), kBlue));

    wipe->SetFloat(ShaderProperty::kRadius, 0);
    b = Frame();
    EXPECT_TRUE(Near(At(b, c + Vec3{1.5f, 0, 0}), kBackground));
}

TEST_F(SoftwareRender, LayersDecideWhatIsOnTop) {
    auto& ball = Add<SpriteRenderer>("ball", {0, 0, 0});
    ball.sprite = Sprite::Circle(1);
    ball.color = kGreen;
    // Made later and nearer the camera, but on the back layer.
    auto& backdrop = Add<SpriteRenderer>("backdrop", {0, 0, -5});
    backdrop.sprite = Sprite::RoundedRect({4, 4}, 0.5f);
    backdrop.color = kRed;
    backdrop.SetSortingLayerName("Background");
    // An upright rectangle is filled on its own path; it must still land over what came before.
    auto& dot = Add<SpriteRenderer>("dot", {0, -3, 0});
    dot.sprite = Sprite::Circle(1);
    dot.color = kRed;
    auto& patch = Add<SpriteRenderer>("patch", {0, -3, 0});
    patch.sprite = Sprite::RoundedRect({0.5f, 0.5f}, 0);
    patch.color = kBlue;
    // Both shapes share a layer and a position, so the sorting order alone puts the patch on top.
    patch.SetSortingOrder(1);
    const Bitmap b = Frame();
    EXPECT_TRUE(Near(At(b, {0, 0, 0}), kGreen));
    // This point is about 2.1 units from the ball's centre, outside the ball but still inside the
    // backdrop.
    EXPECT_TRUE(Near(At(b, {1.5f, 1.5f, 0}), kRed));
    EXPECT_TRUE(Near(At(b, {0, -3, 0}), kBlue)) << Show(At(b, {0, -3, 0}));
    // Here 0.4 units below the centre is inside the dot's radius of 0.5 but past the patch's half
    // height of 0.25.
    EXPECT_TRUE(Near(At(b, {0, -3.4f, 0}), kRed));
}

TEST_F(SoftwareRender, TexturesShowTheRightWayUpAndAdditiveLightens) {
    // 2 x 2 pixels: red, green on the top row; blue, white below.
    const TextureRef checker = Texture::FromPixels(
        "checker", 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    auto& quad = Add<SpriteRenderer>("quad", {-2, 2, 0});
    // At one pixel per unit the quad spans x from -3 to -1 and y from 1 to 3, so the four samples
    // below hit the texel centres.
    quad.sprite = Sprite::FromTexture(checker, 1);  // 2 x 2 units
    Bitmap b = Frame();
    EXPECT_TRUE(Near(At(b, {-2.5f, 2.5f, 0}), kRed)) << Show(At(b, {-2.5f, 2.5f, 0}));
    EXPECT_TRUE(Near(At(b, {-1.5f, 2.5f, 0}), kGreen));
    EXPECT_TRUE(Near(At(b, {-2.5f, 1.5f, 0}), kBlue));
    EXPECT_TRUE(Near(At(b, {-1.5f, 1.5f, 0}), Color::White()));

    // The same picture as a PNG file, decoded by the backend.
    const std::string file = TempFolder("texture") + "/checker.png";
    Bitmap source;
    source.width = source.height = 2;
    source.rgba.assign(checker->Bytes().begin(), checker->Bytes().end());
    ASSERT_TRUE(SavePng(source, file));
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    quad.sprite.texture = Texture::FromPng("checker.png", std::move(bytes));
    ASSERT_NE(quad.sprite.texture, nullptr);
    quad.GetMaterial().shader = ShaderKind::Additive;
    // At z 1 this is farther from the camera than the quad, so it is drawn first although it was
    // added later.
    auto& under = Add<SpriteRenderer>("under", {-2, 2, 1});
    under.sprite = Sprite::RoundedRect({2, 2}, 0);
    under.color = kBlue;
    b = Frame();
    // Adding red to blue gives magenta, and green to blue gives cyan. With alpha blending the
    // opaque texels would hide the blue.
    EXPECT_TRUE(Near(At(b, {-2.5f, 2.5f, 0}), {1, 0, 1, 1})) << Show(At(b, {-2.5f, 2.5f, 0}));
    EXPECT_TRUE(Near(At(b, {-1.5f, 2.5f, 0}), {0, 1, 1, 1}));
}

TEST_F(SoftwareRender, LinesShowTheirColourAlongTheirLength) {
    auto& band = Add<LineRenderer>("band");
    band.positions = {{-2, -3, 0}, {2, -3, 0}};
    band.SetWidth(0.3f, 0.3f);
    band.SetColors(kRed, kBlue);
    const Bitmap b = Frame();
    // The samples are 0.1 units in from the ends of a 4 unit line, so the blend has moved 2.5
    // percent, about 6 of 255. The limits of 230 and 25 leave room for that.
    const Rgba8 left = At(b, {-1.9f, -3, 0});
    const Rgba8 right = At(b, {1.9f, -3, 0});
    EXPECT_GT(left.r, 230);
    EXPECT_LT(left.b, 25);
    EXPECT_GT(right.b, 230);
    EXPECT_TRUE(Near(At(b, {0, -3.3f, 0}), kBackground));
}

TEST_F(SoftwareRender, TextIsDrawnWhereItStandsAtItsSize) {
    auto& label = Add<TextRenderer>("coins", {0, 3, 0});
    label.text = "1234";
    label.fontSize = 1;  // 64 px
    label.color = Color::White();
    Bitmap b = Frame();
    // The text's middle is at (180, 128) in the image; its box is about 150 x 64.
    const int lit = LitPixels(b, 80, 80, 280, 176);
    EXPECT_GT(lit, 800);
    EXPECT_EQ(LitPixels(b, 0, 200, kWidth, kHeight), 0);
    EXPECT_GT(backend->CachedTexts(), 0u);

    // Left-aligned text starts at the anchor; right-aligned ends there.
    label.alignment = TextAlignment::Left;
    b = Frame();
    // The anchor is at column 180. The limits 176 and 184 allow a glyph to reach four pixels past
    // it.
    EXPECT_EQ(LitPixels(b, 0, 80, 176, 176), 0);
    EXPECT_GT(LitPixels(b, 180, 80, kWidth, 176), 800);
    label.alignment = TextAlignment::Right;
    b = Frame();
    EXPECT_EQ(LitPixels(b, 184, 80, kWidth, 176), 0);

    // A smaller size run takes less room.
    label.alignment = TextAlignment::Left;
    label.text = "<size=0.5>1234</size>";
    b = Frame();
    const int small = LitPixels(b, 0, 0, kWidth, kHeight);
    EXPECT_GT(small, 100);
    // Half the size covers about a quarter of the area, so half the lit pixels is a loose upper
    // limit.
    EXPECT_LT(small, lit / 2);
    EXPECT_EQ(LitPixels(b, 180 + 80, 0, kWidth, kHeight), 0);
}

TEST_F(SoftwareRender, EveryScriptOfTheGamesLanguagesHasAFont) {
    struct Case {
        const char* what;
        const char* text;
    };
    const Case cases[] = {
        {"Latin", "Größe"},       {"Greek", "Επίπεδο"},   {"Cyrillic", "Уровень"},
        {"Arabic", "المستوى 12"}, {"Hebrew", "שלב 3"},    {"Devanagari", "स्तर"},
        {"Thai", "ระดับ"},         {"Japanese", "レベル"}, {"Korean", "레벨"},
        {"Chinese", "关卡"},
    };
    LogCapture log;
    auto& label = Add<TextRenderer>("label", {0, 0, 0});
    label.fontSize = 1;
    for (const Case& c : cases) {
        label.text = c.text;
        const Bitmap b = Frame();
        EXPECT_GT(LitPixels(b, 0, 0, kWidth, kHeight), 200) << c.what;
    }
    // Lit pixels alone do not prove that a script has its font, since text can fall back to the
    // Latin one. The log tells the two apart.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "No font found"), 0);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "No font found"), 0);
}

TEST_F(SoftwareRender, MissingFontsAreReportedOnceAndTextIsSkipped) {
    const std::string empty = TempFolder("nofonts");
    backend->Fonts().SetSearchFolders({empty});
    auto& label = Add<TextRenderer>("label", {0, 0, 0});
    label.text = "Level 1";
    auto& dot = Add<SpriteRenderer>("dot", {0, -3, 0});
    dot.sprite = Sprite::Circle(1);
    dot.color = kRed;
    LogCapture log;
    // The second frame would repeat the error if the failed lookup were not remembered.
    Bitmap b = Frame();
    b = Frame();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "fonts-noto-core"), 1);
    // The dot is red and would count as lit. It lies around row 512, so the count stops at row
    // 400.
    EXPECT_EQ(LitPixels(b, 0, 0, kWidth, 400), 0);
    EXPECT_TRUE(Near(At(b, {0, -3, 0}), kRed));  // the rest of the frame still draws

    // With the Latin font alone, other scripts are drawn with it after one warning.
    const std::string latinOnly = TempFolder("latinfont");
    const std::string noto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
    if (!std::filesystem::exists(noto))
        GTEST_SKIP() << "no " << noto << "; run scripts/setup";
    std::filesystem::copy_file(noto, latinOnly + "/NotoSans-Regular.ttf");
    // The new folders must take effect even though the earlier lookup failed.
    backend->Fonts().SetSearchFolders({latinOnly});
    label.text = "\u30EC\u30D9\u30EB 1";
    Frame();
    b = Frame();
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "No font found for Japanese text"), 1);
    EXPECT_GT(LitPixels(b, 0, 0, kWidth, 400), 0);
}

TEST_F(SoftwareRender, CapturesScaleTheFrame) {
    auto& ball = Add<SpriteRenderer>("ball", {0, 0, 0});
    ball.sprite = Sprite::Circle(1);
    ball.color = kRed;
    const std::string dir = TempFolder("scaled");
    render->CaptureScreenshot(dir + "/x2.png", 2);
    LogCapture log;
    render->CaptureScreenshot(dir + "/x0.png", 0);
    render->CaptureScreenshot("", 1);
    // Both bad requests are refused at the call itself, before any frame runs.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "refused"), 2);
    Frame();
    const auto png = LoadPng(dir + "/x2.png");
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 2 * kWidth);
    EXPECT_EQ(png->height, 2 * kHeight);
    // In the doubled picture of 720 x 1280 the origin falls at (360, 640).
    EXPECT_TRUE(Near(png->At(kWidth, kHeight), kRed));
    EXPECT_FALSE(std::filesystem::exists(dir + "/x0.png"));

    // A folder that cannot be written: an error, and the game goes on.
    render->CaptureScreenshot(dir + "/missing/shot.png");
    Frame();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "not written"), 1);
}
