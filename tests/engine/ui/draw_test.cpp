/*
 * Builds small interface trees, runs a frame and checks the draw list that comes out: command
 * order, left-out graphics, vertices, clips and text runs. A test changes components, calls
 * Frame() and then finds a graphic's command by its owner id, so a change must be followed by a
 * frame before it is checked. Expected positions are pixels of a 1080 x 1920 screen with y going
 * up, which puts centred elements around (540, 960).
 */
#include <algorithm>
#include <set>

#include "engine/render/material.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace ui_test {
namespace {

using eng::Vec2;

eng::TextureRef Pixels(int w, int h) {
    return eng::Texture::FromPixels("t", w, h,
                                    std::vector<std::uint8_t>(std::size_t(w * h * 4), 255));
}

class DrawTest : public UiFixture {
protected:
    /// Owners of the interface's commands, in draw order.
    std::vector<std::uint64_t> Owners() const {
        std::vector<std::uint64_t> out;
        for (const eng::DrawCommand* c : InterfaceCommands())
            out.push_back(c->key.owner);
        return out;
    }
    /// The distinct screen x (or y) coordinates of a command's vertices, sorted.
    std::vector<float> ScreenCoords(const eng::DrawCommand& c, bool x) const {
        std::set<float> seen;
        for (std::uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
            const Vec2 v = List().vertices[List().indices[i]].position;
            // World units per pixel, as the orthographic size is half the view's height. Dividing
            // by it turns camera-centred positions into pixels, and 540 or 960 moves the origin to
            // the bottom-left corner. Rounding to a hundredth absorbs float error, so tests can
            // compare with ==.
            const float k = 2 * camera->OrthographicSize() / 1920.0f;
            seen.insert(std::round((x ? v.x / k + 540 : v.y / k + 960) * 100) / 100);
        }
        return {seen.begin(), seen.end()};
    }
    // First command the component owns in the latest list. nullptr means it drew nothing, which is
    // how tests check that a graphic is hidden.
    const eng::DrawCommand* CommandOf(const eng::Component& c) const {
        for (const eng::DrawCommand* d : InterfaceCommands())
            if (d->key.owner == c.Id())
                return d;
        return nullptr;
    }
};

TEST_F(DrawTest, CanvasesDrawAfterTheWorldWithChildrenInSiblingOrder) {
    eng::SceneObject& world = eng::CreateObject("Sprite");
    auto& sprite = world.AddComponent<eng::SpriteRenderer>();
    sprite.sprite = eng::Sprite::Circle(1);
    sprite.SetSortingOrder(30000);
    auto& a = Add<eng::Image>("A");
    auto& b = Add<eng::Image>("B");
    auto& c = Add<eng::Image>("C", &b.GetTransform());
    eng::Canvas& worldCanvas = MakeCanvas("WorldCanvas", eng::RenderMode::WorldSpace);
    worldCanvas.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
    auto& inWorld = Add<eng::Image>("InWorld", &worldCanvas.GetTransform());
    eng::Canvas& under = MakeCanvas("Under");
    // The negative order puts Low before A, B and C, although this canvas is created after theirs.
    under.SetSortingOrder(-1);
    auto& low = Add<eng::Image>("Low", &under.GetTransform());
    Frame();

    ASSERT_FALSE(List().commands.empty());
    EXPECT_EQ(List().commands.front().key.owner, sprite.Id());
    EXPECT_EQ(Owners(),
              (std::vector<std::uint64_t>{inWorld.Id(), low.Id(), a.Id(), b.Id(), c.Id()}));

    // Moving B first among its siblings takes its child C along, so both now draw before A.
    b.GetTransform().SetSiblingIndex(0);
    Frame();
    EXPECT_EQ(Owners(),
              (std::vector<std::uint64_t>{inWorld.Id(), low.Id(), b.Id(), c.Id(), a.Id()}));
    // A's whole object goes inactive, while C only has its Image disabled. Both lose their
    // commands, but C's element stays in the shown list below.
    a.GetSceneObject().SetActive(false);
    c.SetEnabled(false);
    Frame();
    EXPECT_EQ(Owners(), (std::vector<std::uint64_t>{inWorld.Id(), low.Id(), b.Id()}));

    // What is on screen, in the same order (a disabled graphic's element still counts).
    std::vector<eng::RectTransform*> shown;
    ui.CollectShown(shown);
    std::vector<std::string> names;
    for (const eng::RectTransform* r : shown)
        names.push_back(r->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"WorldCanvas", "InWorld", "Under", "Low", "Canvas",
                                               "B", "C"}));
}

TEST_F(DrawTest, CanvasGroupAlphaMultipliesDownTheTree) {
    auto& outer = Element("Outer", nullptr).GetSceneObject().AddComponent<eng::CanvasGroup>();
    auto& inner =
        Element("Inner", &outer.GetTransform()).GetSceneObject().AddComponent<eng::CanvasGroup>();
    auto& image = Add<eng::Image>("Image", &inner.GetTransform());
    // 0.8 here times 0.5 from each group gives the 0.2 checked below.
    image.color = {1, 0, 0, 0.8f};
    outer.alpha = 0.5f;
    inner.alpha = 0.5f;
    Frame();
    const eng::DrawCommand* c = CommandOf(image);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(List().vertices[List().indices[c->firstIndex]].color.a, 0.2f, 1e-5f);
    // Zero alpha leaves the command out instead of drawing it invisibly.
    outer.alpha = 0;
    Frame();
    EXPECT_EQ(CommandOf(image), nullptr);
}

TEST_F(DrawTest, NinePatchKeepsItsCorners) {
    auto& image = Add<eng::Image>("Panel", nullptr,
                                  {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {300, 100}});
    image.sprite = eng::Sprite::FromTexture(Pixels(30, 30), 100);
    // The border is in texture pixels. At 100 pixels per unit, 10 pixels make 10 canvas units, so
    // a 300 wide panel spans 390 to 690 with inner edges at 400 and 680.
    image.sprite.border = {10, 10, 10, 10};
    image.type = eng::ImageType::Sliced;
    struct Case {
        Vec2 size;
        std::vector<float> xs, ys;
    };
    const Case cases[] = {
        {{300, 100}, {390, 400, 680, 690}, {910, 920, 1000, 1010}},
        {{60, 400}, {510, 520, 560, 570}, {760, 770, 1150, 1160}},
        // Smaller than both borders: they share what there is.
        {{16, 16}, {532, 540, 548}, {952, 960, 968}},
    };
    // In the 16 x 16 case the borders want 10 + 10, get 8 each and meet at 540, which leaves three
    // distinct coordinates instead of four.
    for (const Case& k : cases) {
        image.GetRectTransform().SetSizeDelta(k.size);
        Frame();
        const eng::DrawCommand* c = CommandOf(image);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(ScreenCoords(*c, true), k.xs) << k.size.x;
        EXPECT_EQ(ScreenCoords(*c, false), k.ys) << k.size.x;
    }
    // The sprite's pixels per unit count: at 200 its border is half as wide.
    image.sprite.pixelsPerUnit = 200;
    image.GetRectTransform().SetSizeDelta({300, 100});
    Frame();
    EXPECT_EQ(ScreenCoords(*CommandOf(image), true), (std::vector<float>{390, 395, 685, 690}));
}

TEST_F(DrawTest, HorizontalFillShowsPartFromOneEdge) {
    auto& image =
        Add<eng::Image>("Bar", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 100}});
    image.sprite = eng::Sprite::FromTexture(Pixels(8, 8), 100);
    image.type = eng::ImageType::Filled;
    // A quarter of 200 is 50, so the bar runs from its left edge at 440 to 490.
    image.fillAmount = 0.25f;
    Frame();
    const eng::DrawCommand* c = CommandOf(image);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ScreenCoords(*c, true), (std::vector<float>{440, 490}));
    // The texture must be cut along with the rectangle: squeezing the whole picture into the
    // visible part would give a largest u of 1.
    float uMax = 0;
    for (std::uint32_t i = c->firstIndex; i < c->firstIndex + c->indexCount; ++i)
        uMax = std::max(uMax, List().vertices[List().indices[i]].uv.x);
    EXPECT_FLOAT_EQ(uMax, 0.25f);

    // Origin 1 fills from the right edge, so the quarter spans 590 to 640.
    image.fillOrigin = 1;
    Frame();
    EXPECT_EQ(ScreenCoords(*CommandOf(image), true), (std::vector<float>{590, 640}));
    image.fillAmount = 0;
    Frame();
    EXPECT_EQ(CommandOf(image), nullptr);
}

TEST_F(DrawTest, MasksClipTheirChildrenAndOffScreenGraphicsAreLeftOut) {
    auto& viewport = Add<eng::Image>("Viewport", nullptr,
                                     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 200}});
    auto& mask = viewport.GetSceneObject().AddComponent<eng::Mask>();
    // Inside spans 570 to 670 and crosses the mask's right edge at 640. Outside starts at 890, on
    // the screen but past the mask.
    auto& inside = Add<eng::Image>("Inside", &viewport.GetTransform(),
                                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 0}, {100, 100}});
    auto& outside =
        Add<eng::Image>("Outside", &viewport.GetTransform(),
                        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 0}, {100, 100}});
    auto& offScreen = Add<eng::Image>(
        "OffScreen", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {2000, 0}, {100, 100}});
    Frame();

    const eng::DrawCommand* v = CommandOf(viewport);
    const eng::DrawCommand* in = CommandOf(inside);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(in, nullptr);
    // -1 means no clip, as the mask does not cut its own graphic; the child holds an index into
    // the clip list.
    EXPECT_EQ(v->clip, -1);
    ASSERT_GE(in->clip, 0);
    const eng::ClipRect clip = List().clips[std::size_t(in->clip)];
    ExpectNear(clip.min, View({440, 860}), 1e-4f);
    ExpectNear(clip.max, View({640, 1060}), 1e-4f);
    EXPECT_EQ(CommandOf(outside), nullptr);
    EXPECT_EQ(CommandOf(offScreen), nullptr);

    // Touches outside the mask miss what it hides.
    inside.raycastTarget = true;
    viewport.raycastTarget = false;
    EXPECT_EQ(ui.Raycast({620, 960}), &inside);
    // x = 660 is within Inside's own rectangle but past the mask's edge at 640.
    EXPECT_EQ(ui.Raycast({660, 960}), nullptr);

    mask.showMaskGraphic = false;
    Frame();
    EXPECT_EQ(CommandOf(viewport), nullptr);
    EXPECT_NE(CommandOf(inside), nullptr);
}

TEST_F(DrawTest, RingMaterialDrawsTheWipeInTheRectangle) {
    auto& image = Add<eng::Image>("Wipe", nullptr,
                                  {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 400}});
    image.material = eng::Material::Create(eng::ShaderKind::Ring);
    // A fraction of the half width: 0.5 of 200 puts the ring's inner edge at 100 pixels.
    image.material->SetFloat("_Radius", 0.5f);
    image.material->SetColor("_Barmaxcolor", {0, 1, 0, 1});
    Frame();
    const eng::DrawCommand* c = CommandOf(image);
    ASSERT_NE(c, nullptr);
    // The image is centred on the view, so a vertex's distance from the origin is its radius.
    float near = 1e9f, far = 0;
    for (std::uint32_t i = c->firstIndex; i < c->firstIndex + c->indexCount; ++i) {
        const eng::DrawVertex& v = List().vertices[List().indices[i]];
        const float d = v.position.Magnitude();
        near = std::min(near, d);
        far = std::max(far, d);
        EXPECT_FLOAT_EQ(v.color.g, 1);
        EXPECT_FLOAT_EQ(v.color.r, 0);
    }
    const float k = 2 * camera->OrthographicSize() / 1920.0f;
    EXPECT_NEAR(far, 200 * k, 1e-3f);
    EXPECT_NEAR(near, 100 * k, 0.02f);
}

TEST_F(DrawTest, TextIsPlacedByItsAlignmentWithItsSizeRuns) {
    auto& text = Add<eng::Text>("Label", nullptr,
                                {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 200}});
    // The tag's size covers x alone, and the rest falls back to the font size, which makes two
    // runs without the tags.
    text.SetText("<size=50>x</size>1.5");
    text.SetFontSize(80);
    text.SetAlignment(eng::TextAnchor::UpperLeft);
    text.color = {1, 1, 0, 1};
    Frame();
    const eng::DrawCommand* c = CommandOf(text);
    ASSERT_NE(c, nullptr);
    ASSERT_GE(c->text, 0);
    const eng::TextDraw& t = List().texts[std::size_t(c->text)];
    // The origin is the corner the alignment names: the rectangle spans 340 to 740 and 860 to
    // 1060, so upper left is (340, 1060).
    ExpectNear(t.origin, View({340, 1060}), 1e-4f);
    EXPECT_EQ(t.alignment, eng::TextAlignment::Left);
    EXPECT_EQ(t.verticalAlignment, eng::TextVerticalAlignment::Top);
    const auto runs = List().RunsOf(t);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(List().RunText(runs[0]), "x");
    EXPECT_FLOAT_EQ(runs[0].size, 50);
    EXPECT_EQ(List().RunText(runs[1]), "1.5");
    EXPECT_FLOAT_EQ(runs[1].size, 80);

    text.SetAlignment(eng::TextAnchor::LowerRight);
    Frame();
    const eng::TextDraw& t2 = List().texts[std::size_t(CommandOf(text)->text)];
    ExpectNear(t2.origin, View({740, 860}), 1e-4f);
    EXPECT_EQ(t2.alignment, eng::TextAlignment::Right);
    EXPECT_EQ(t2.verticalAlignment, eng::TextVerticalAlignment::Bottom);
}

}  // namespace
}  // namespace ui_test
