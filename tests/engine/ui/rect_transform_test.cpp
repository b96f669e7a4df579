#include <cmath>

#include "engine/scene/transform.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace ui_test {
namespace {

using eng::Vec2;
using eng::Vec3;

Vec2 Xy(Vec3 v) {
    return {v.x, v.y};
}

float ExpectedScale(float w, float h, float match) {
    return std::exp2(std::log2(w / 1080) + (std::log2(h / 1920) - std::log2(w / 1080)) * match);
}

struct ScreenCase {
    int width, height;
    const char* what;
};

class ResizeTest : public UiFixture, public ::testing::WithParamInterface<ScreenCase> {};

// Corners of elements anchored to different parts of the screen, after the screen changes
// size: each keeps its distance from its anchors in canvas units, scaled to the screen.
TEST_P(ResizeTest, AnchorsAndPivotsFollowTheScreen) {
    auto& corner = Element("TopRight", nullptr, {{1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100}});
    auto& stretch = Element("Stretch", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}});
    stretch.SetOffsetMin({10, 20});
    stretch.SetOffsetMax({-30, -40});
    auto& bottom =
        Element("Bottom", nullptr, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 50}, {300, 80}});
    // A child hanging from its parent's left edge, half outside it.
    auto& child = Element("Child", &corner.GetTransform(),
                          {{0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40}});
    Frame();

    const ScreenCase c = GetParam();
    eng::Screen::SetSize(c.width, c.height);
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    const float s = ExpectedScale(w, h, 0.5f);
    EXPECT_NEAR(canvas->ScaleFactor(), s, 1e-5f);
    // Read at once, before any frame: rectangles answer for the current screen.
    auto cornerBox = corner.GetWorldCorners();
    ExpectNear(Xy(cornerBox[2]), {w - 20 * s, h - 30 * s});
    ExpectNear(Xy(cornerBox[0]), {w - 220 * s, h - 130 * s});
    auto stretchBox = stretch.GetWorldCorners();
    ExpectNear(Xy(stretchBox[0]), {10 * s, 20 * s});
    ExpectNear(Xy(stretchBox[2]), {w - 30 * s, h - 40 * s});
    ExpectNear(stretch.Rect().Size(), {w / s - 40, h / s - 60});
    auto bottomBox = bottom.GetWorldCorners();
    ExpectNear(Xy(bottomBox[0]), {w * 0.5f - 150 * s, 50 * s});
    auto childBox = child.GetWorldCorners();
    ExpectNear(Xy(childBox[0]), {w - 220 * s - 20 * s, h - 80 * s - 20 * s});

    // And the frame's layout leaves them there.
    Frame();
    ExpectNear(Xy(corner.GetWorldCorners()[2]), {w - 20 * s, h - 30 * s});
    ExpectNear(corner.AnchoredPosition(), {-20, -30}, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ResizeTest,
    ::testing::Values(ScreenCase{1080, 1920, "reference"}, ScreenCase{720, 1280, "small phone"},
                      ScreenCase{1080, 2400, "tall phone"}, ScreenCase{600, 2600, "very tall"},
                      ScreenCase{1920, 1080, "landscape"}, ScreenCase{2048, 1536, "tablet"}),
    [](const auto& p) {
        return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
    });

TEST_F(UiFixture, MatchPicksTheSideThatScales) {
    eng::Screen::SetSize(540, 1920);  // half as wide, as tall
    canvas->SetMatchWidthOrHeight(0);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    ExpectNear(canvas->GetRectTransform().Rect().Size(), {1080, 3840});
    canvas->SetMatchWidthOrHeight(1);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
    ExpectNear(canvas->GetRectTransform().Rect().Size(), {540, 1920});
    canvas->SetScaleMode(eng::CanvasScaleMode::ConstantPixelSize);
    canvas->SetConstantScaleFactor(2);
    ExpectNear(canvas->GetRectTransform().Rect().Size(), {270, 960});
}

TEST_F(UiFixture, PivotIsWhereTheElementTurnsAndScales) {
    auto& e = Element("E", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}});
    e.GetTransform().SetLocalScale({2, 2, 1});
    auto box = e.GetWorldCorners();
    ExpectNear(Xy(box[0]), {540, 960});  // the pivot stays put
    ExpectNear(Xy(box[2]), {740, 1060});
    e.GetTransform().SetLocalScale({1, 1, 1});
    e.GetTransform().SetLocalEulerAngles({0, 0, 90});
    box = e.GetWorldCorners();
    ExpectNear(Xy(box[0]), {540, 960});
    ExpectNear(Xy(box[3]), {540, 1060});  // the bottom edge now points up
}

TEST_F(UiFixture, DirectTransformWritesBecomeTheAnchoredPosition) {
    auto& e = Element("E", nullptr, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 200}, {50, 50}});
    Frame();
    // The canvas's origin is the screen centre: local (-540, -960) is the bottom-left corner.
    const Vec3 local = e.GetTransform().LocalPosition();
    ExpectNear(Xy(local), {-440, -760});
    e.GetTransform().SetLocalPosition({local.x + 5, local.y - 7, 0});
    ExpectNear(e.AnchoredPosition(), {105, 193});
    Frame();
    ExpectNear(e.AnchoredPosition(), {105, 193});
    // ...and still follow the anchors afterwards.
    e.SetAnchors({1, 1}, {1, 1});
    Frame();
    ExpectNear(Xy(e.GetTransform().LocalPosition()), {540 + 105, 960 + 193});
}

TEST_F(UiFixture, ReparentingKeepsTheWorldPlaceOrTheAnchoredPosition) {
    auto& a = Element("A", nullptr, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200}});
    auto& b = Element("B", nullptr, {{1, 1}, {1, 1}, {1, 1}, {-50, -50}, {300, 300}});
    auto& e = Element("E", &a.GetTransform(),
                      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {20, 20}});
    Frame();
    const Vec2 before = Xy(e.GetWorldCorners()[0]);
    ExpectNear(before, {100 + 100 + 10 - 10, 100 + 100 - 10});

    // Through the Transform: the element stays where it is on screen.
    e.GetTransform().SetParent(&b.GetTransform());
    Frame();
    ExpectNear(Xy(e.GetWorldCorners()[0]), before);
    // B's centre is at (1080 - 50 - 150, 1920 - 50 - 150).
    ExpectNear(e.AnchoredPosition(), {before.x + 10 - 880, before.y + 10 - 1720});

    // The wipe's trick: onto a button, zeroed, back keeping its place.
    e.SetParent(&a.GetTransform(), false);
    ExpectNear(e.AnchoredPosition(), {before.x + 10 - 880, before.y + 10 - 1720});
    e.GetTransform().SetParent(&b.GetTransform(), false);
    e.GetTransform().SetLocalPosition({0, 0, 0});
    e.GetTransform().SetParent(&a.GetTransform(), true);
    e.GetTransform().SetSiblingIndex(0);
    Frame();
    // B's origin is its pivot, its top-right corner.
    ExpectNear(Xy(e.GetWorldCorners()[0]), {1030 - 10, 1870 - 10});
    EXPECT_EQ(e.GetTransform().GetSiblingIndex(), 0);
}

TEST_F(UiFixture, WorldCanvasPointsMeetTheCamera) {
    eng::Canvas& world = MakeCanvas("World", eng::RenderMode::WorldSpace);
    auto& root = world.GetRectTransform();
    root.SetSizeDelta({600, 400});
    world.GetTransform().SetPosition({1, 2, 0});
    world.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
    auto& e = Element("E", &world.GetTransform(), {{1, 1}, {1, 1}, {1, 1}, {}, {100, 100}});
    Frame();
    // The root is centred on its position: its top-right corner is 3 right, 2 up of it.
    const auto box = e.GetWorldCorners();
    ExpectNear(Xy(box[2]), {4, 4}, 1e-4f);
    ExpectNear(Xy(box[0]), {3, 3}, 1e-4f);

    // Rect -> screen -> back into the rectangle.
    const Vec2 screen = eng::RectTransformUtility::WorldToScreenPoint(camera, box[2]);
    ExpectNear(screen, Xy(camera->WorldToScreenPoint(box[2])));
    Vec2 local;
    ASSERT_TRUE(
        eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(e, screen, camera, local));
    ExpectNear(local, {0, 0}, 1e-2f);  // the pivot is that corner
    EXPECT_TRUE(
        eng::RectTransformUtility::RectangleContainsScreenPoint(e, screen - Vec2{10, 10}, camera));
    EXPECT_FALSE(
        eng::RectTransformUtility::RectangleContainsScreenPoint(e, screen + Vec2{10, 10}, camera));
    Vec3 back;
    ASSERT_TRUE(
        eng::RectTransformUtility::ScreenPointToWorldPointInRectangle(e, screen, camera, back));
    ExpectNear(Xy(back), {4, 4}, 1e-3f);
    ExpectNear(ui.ScreenRect(e).Max(), screen, 0.05f);
}

TEST_F(UiFixture, OffsetsAndSizesKeepTheOtherEdge) {
    auto& e = Element("E", nullptr, {{0, 0}, {1, 0}, {0.5f, 0}, {}, {0, 100}});
    e.SetOffsetMin({20, 0});
    ExpectNear(e.Rect().Size(), {1060, 100});
    ExpectNear(e.OffsetMax(), {0, 100});
    e.SetSizeWithCurrentAnchors(eng::RectAxis::Vertical, 40);
    ExpectNear(e.SizeDelta(), {-20, 40});
    e.SetSizeWithCurrentAnchors(eng::RectAxis::Horizontal, 500);
    ExpectNear(e.Rect().Size(), {500, 40});
}

}  // namespace
}  // namespace ui_test
