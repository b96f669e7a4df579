// The interface drawn by SDL's software renderer: what the window shows, without a window.

#include <gtest/gtest.h>

#include <memory>

#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl/sdl_render_backend.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/sdl/sdl_text_measurer.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"

namespace {

using eng::Vec2;

// 360 x 640 pixels: a third of the reference resolution, so a canvas unit is a third of a pixel.
constexpr int kWidth = 360;
constexpr int kHeight = 640;
// The images in these tests are red and green, so a pixel of exactly 0, 0, 255 can count as
// background in IsBackground.
const eng::Color kBackground{0, 0, 1, 1};

class UiSoftwareTest : public ::testing::Test {
protected:
    UiSoftwareTest() {
        eng::Screen::SetSize(kWidth, kHeight);
        auto made = eng::SdlRenderBackend::CreateSoftware(kWidth, kHeight);
        // Taken before `made` is moved into the render system below, so the tests can still read
        // pixels and counters. It is null when no renderer could be made.
        backend = made.get();
        engine.AddSystem<eng::UiSystem>();
        engine.AddSystem<eng::RenderSystem>(std::move(made));
        eng::SceneObject& cam = eng::CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetPosition({0, 0, -15});
        cam.AddComponent<eng::Camera>().SetBackgroundColor(kBackground);
        eng::SceneObject& c = eng::CreateUiObject("Canvas");
        canvas = &c.AddComponent<eng::Canvas>();
    }
    // The screen size and the text measurer are global and would carry over into the next test.
    // This body runs before the engine member is destroyed, so a measurer built on the backend's
    // fonts is replaced while the backend still exists.
    ~UiSoftwareTest() override {
        eng::Screen::ResetSize();
        eng::SetTextMeasurer(nullptr);
    }
    // A fatal failure in SetUp keeps the test body, which dereferences `backend`, from running;
    // one in the constructor would not.
    void SetUp() override { ASSERT_NE(backend, nullptr) << "no software renderer"; }

    template <class T>
    T& Add(const std::string& name, eng::Transform* parent, Vec2 position, Vec2 size) {
        // A null parent puts the element directly under the canvas. Position and size are canvas
        // units, so they shrink to a third on the bitmap.
        eng::SceneObject& o = eng::CreateUiObject(name, parent ? parent : &canvas->GetTransform());
        auto& r = *o.GetComponent<eng::RectTransform>();
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(position);
        return o.AddComponent<T>();
    }
    eng::Bitmap Frame() {
        engine.Frame(1.0f / 60.0f);
        return backend->ReadPixels();
    }
    /// The pixel at a screen point (from the bottom-left).
    static eng::Rgba8 At(const eng::Bitmap& b, Vec2 p) {
        // Bitmap rows count down from the top while screen points count up from the bottom: y 420
        // of 640 is row 219.
        return b.At(static_cast<int>(p.x), b.height - 1 - static_cast<int>(p.y));
    }
    static bool IsBackground(eng::Rgba8 c) { return c.r == 0 && c.g == 0 && c.b == 255; }

    eng::Engine engine;
    eng::SdlRenderBackend* backend = nullptr;
    eng::Canvas* canvas = nullptr;
};

TEST_F(UiSoftwareTest, ImagesShowWhereTheirRectanglesAreOnScreen) {
    auto& button = Add<eng::Image>("Button", nullptr, {0, 300}, {300, 150});
    button.color = {1, 0, 0, 1};
    const eng::Bitmap b = Frame();
    // A third of the canvas units: 100 x 50 pixels, centred 100 pixels above the middle.
    const eng::UiRect r = eng::UiSystem::Current()->ScreenRect(button.GetRectTransform());
    // The centre is at (180, 320 + 100), and half of 100 x 50 taken off gives the corner (130,
    // 395).
    EXPECT_NEAR(r.x, 130, 0.01f);
    EXPECT_NEAR(r.y, 395, 0.01f);
    EXPECT_NEAR(r.width, 100, 0.01f);
    EXPECT_EQ(At(b, {180, 420}), (eng::Rgba8{255, 0, 0, 255}));
    // Two pixels inside the lower left corner. The background points below lie three pixels beyond
    // the left edge at 130 and the top edge at 445.
    EXPECT_EQ(At(b, {132, 397}), (eng::Rgba8{255, 0, 0, 255}));
    EXPECT_TRUE(IsBackground(At(b, {127, 420})));
    EXPECT_TRUE(IsBackground(At(b, {180, 448})));
}

TEST_F(UiSoftwareTest, AMaskShowsNothingOfItsChildrenOutsideIt) {
    auto& view = Add<eng::Image>("View", nullptr, {0, 0}, {300, 300});
    view.GetSceneObject().AddComponent<eng::Mask>().showMaskGraphic = false;
    auto& wide = Add<eng::Image>("Wide", &view.GetTransform(), {0, 0}, {900, 150});
    wide.color = {0, 1, 0, 1};
    const eng::Bitmap b = Frame();
    // The mask is 100 pixels wide around x 180.
    EXPECT_EQ(At(b, {180, 320}), (eng::Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(At(b, {131, 320}), (eng::Rgba8{0, 255, 0, 255}));
    EXPECT_TRUE(IsBackground(At(b, {128, 320})));
    EXPECT_TRUE(IsBackground(At(b, {240, 320})));
    // Inside the mask, which reaches up to y 370, but above the green strip, which ends at 345.
    // Background here shows that the mask's own image is not drawn.
    EXPECT_TRUE(IsBackground(At(b, {180, 360})));
}

TEST_F(UiSoftwareTest, ATextIsRasterisedOnceWhileItDoesNotChange) {
    if (backend->Fonts().Get(eng::Script::Latin, 32) == nullptr)
        GTEST_SKIP() << "no fonts installed";
    auto& label = Add<eng::Text>("Label", nullptr, {0, 0}, {900, 300});
    label.SetText("Play level 12");
    label.SetFontSize(90);
    label.SetAlignment(eng::TextAnchor::MiddleCenter);
    eng::Bitmap b = Frame();
    const auto first = backend->TextRenders();
    EXPECT_GT(first, 0u);
    int lit = 0;
    for (int x = 40; x < 320; ++x)
        lit += IsBackground(At(b, {static_cast<float>(x), 320})) ? 0 : 1;
    EXPECT_GT(lit, 20);  // the glyphs cross the middle line
    for (int i = 0; i < 20; ++i)
        Frame();
    // Neither the glyph images nor the layout may be redone for an unchanged text; one changed
    // character below must cause a new rendering.
    EXPECT_EQ(backend->TextRenders(), first);
    EXPECT_EQ(label.LayoutCount(), 1u);
    label.SetText("Play level 13");
    Frame();
    EXPECT_GT(backend->TextRenders(), first);
}

TEST_F(UiSoftwareTest, TheFontMeasurerWrapsWhereTheFontsDraw) {
    if (backend->Fonts().Get(eng::Script::Latin, 32) == nullptr)
        GTEST_SKIP() << "no fonts installed";
    auto measurer = std::make_unique<eng::SdlTextMeasurer>(backend->Fonts());
    const float w64 = measurer->Width("Hello", 64);
    EXPECT_GT(w64, 100);
    EXPECT_NEAR(measurer->Width("Hello", 128), 2 * w64, 1e-3f);
    EXPECT_NEAR(measurer->LineHeight(100), 136, 6);
    // Mixed scripts are measured piece by piece.
    EXPECT_GT(measurer->Width("Hello שלום", 64), w64);
    // Ownership passes to the global measurer on the next line and leaves `measurer` empty, so
    // this reference is what the loop below measures with.
    eng::SdlTextMeasurer& m = *measurer;
    eng::SetTextMeasurer(std::move(measurer));

    auto& label = Add<eng::Text>("Label", nullptr, {0, 0}, {600, 1000});
    label.SetFontSize(60);
    label.SetText("The quick brown fox jumps over the lazy dog again and again");
    const std::string shown(label.ShownText());
    EXPECT_GT(label.LineCount(), 2);
    std::size_t start = 0;
    while (start <= shown.size()) {
        // On the last line find returns npos, which min turns into the text's length; `start` then
        // passes the end and the loop stops.
        const std::size_t end = std::min(shown.find('\n', start), shown.size());
        EXPECT_LE(m.Width(std::string_view(shown).substr(start, end - start), 60), 600.01f);
        start = end + 1;
    }
}

}  // namespace
