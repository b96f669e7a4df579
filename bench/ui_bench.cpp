// One frame of a busy menu at 720 x 1280: over 400 interface elements (sliced panels, icons,
// texts with size markup and best fit, buttons, toggles, a scroll view of 60 rows in a layout
// group with a size fitter) while a finger drags the list. Timed apart: the layout, the draw
// list (layout included, as the render phase does it), the pointer events, the software draw,
// and the whole frame. Before the timings it counts the allocations of steady frames, which
// should be none.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_system.hpp"
#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl/sdl_render_backend.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/sdl/sdl_text_measurer.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/support/allocation_counter.hpp"

namespace {

using namespace eng;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// A finger held on the list, sliding up and down a little every frame.
class SlidingFinger final : public InputSource {
public:
    // Puts one event out per call: a press on the first, then moves, and never a release, so the
    // drag lasts as long as the engine runs. The integer division holds each height for two calls.
    // Call 1 gives y = 540, call 200 gives 640, call 399 gives 739, and call 400 starts again at
    // 540.
    void Poll(std::vector<InputEvent>& out) override {
        ++frame_;
        const float y = 640 + static_cast<float>((frame_ / 2) % 200 - 100);
        out.push_back(frame_ == 1 ? InputEvent::FingerDown(0, {360, y})
                                  : InputEvent::FingerMove(0, {360, y}));
    }

private:
    long frame_ = 0;
};

// The rim is 6 pixels on each side, which leaves a 12 x 12 middle. Its width has to match the
// border given to the sliced sprite in BusyMenu, or slicing would cut through the rim or take in
// part of the middle.
TextureRef Panel() {
    // 24 x 24 with a lighter 6-pixel rim: a nine-patch.
    std::vector<std::uint8_t> px(24 * 24 * 4);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool rim = x < 6 || y < 6 || x >= 18 || y >= 18;
            // Rows follow one another with four bytes a pixel: x = 2, y = 1 starts at byte (24 +
            // 2) * 4 = 104.
            std::uint8_t* p = &px[static_cast<std::size_t>((y * 24 + x) * 4)];
            p[0] = p[1] = p[2] = rim ? 240 : 200;
            p[3] = 255;
        }
    return Texture::FromPixels("panel", 24, 24, std::move(px));
}

// A menu that scrolls by itself, because its input comes from SlidingFinger. The engine holds the
// systems, and the raw pointers only refer to them. The element count covers what the element
// helper makes, not the canvas root.
struct BusyMenu {
    Engine engine;
    SdlRenderBackend* backend = nullptr;
    RenderSystem* render = nullptr;
    UiSystem* ui = nullptr;
    int elements = 0;

    BusyMenu() {
        Screen::SetSize(kWidth, kHeight);
        engine.AddSystem<InputSystem>(std::make_unique<SlidingFinger>());
        ui = &engine.AddSystem<UiSystem>();
        auto made = SdlRenderBackend::CreateSoftware(kWidth, kHeight);
        // Kept before the move empties the unique pointer; the text measurer and the draw
        // benchmark need the backend later.
        backend = made.get();
        render = &engine.AddSystem<RenderSystem>(std::move(made));
        // Takes the backend's own fonts, so text is measured with the fonts it is drawn with. It
        // has to be in place before the first frame lays out any text.
        SetTextMeasurer(std::make_unique<SdlTextMeasurer>(backend->Fonts()));
        SceneObject& cam = CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetPosition({0, 0, -15});
        cam.AddComponent<Camera>().SetBackgroundColor({0.2f, 0.3f, 0.5f, 1});
        CreateObject("EventSystem").AddComponent<EventSystem>();

        SceneObject& root = CreateUiObject("Canvas");
        root.AddComponent<Canvas>();
        root.AddComponent<GraphicRaycaster>();
        const TextureRef panel = Panel();
        Sprite sliced = Sprite::FromTexture(panel, 100);
        // The same 6 pixels as the rim that Panel paints.
        sliced.border = {6, 6, 6, 6};

        // Makes and counts one element. The anchors are set first because size and position are
        // relative to them: between anchors {0, 0} and {1, 1} a size of {0, 0} fills the parent,
        // and the list's {-60, -560} makes it that much smaller than the canvas.
        auto element = [&](const std::string& name, Transform* parent, Vec2 min, Vec2 max,
                           Vec2 position, Vec2 size) -> RectTransform& {
            ++elements;
            SceneObject& o = CreateUiObject(name, parent);
            auto& r = *o.GetComponent<RectTransform>();
            r.SetAnchors(min, max);
            r.SetSizeDelta(size);
            r.SetAnchoredPosition(position);
            return r;
        };
        // Returns the image, so that the caller can swap its sprite, as the row icons do, or hand
        // it to a toggle as its mark.
        auto image = [&](RectTransform& r, Color c, bool slice) -> Image& {
            auto& i = r.GetSceneObject().AddComponent<Image>();
            i.color = c;
            if (slice) {
                i.sprite = sliced;
                i.type = ImageType::Sliced;
            }
            return i;
        };
        auto text = [&](RectTransform& r, const std::string& s, float size) -> Text& {
            auto& t = r.GetSceneObject().AddComponent<Text>();
            t.SetText(s);
            t.SetFontSize(size);
            t.SetAlignment(TextAnchor::MiddleLeft);
            // Lets a pointer pass through the text to the image behind it, so a label does not
            // take the press meant for its button.
            t.raycastTarget = false;
            return t;
        };
        Transform* canvas = &root.GetTransform();

        // Top bar: three buttons and a coin counter.
        auto& bar = element("TopBar", canvas, {0, 1}, {1, 1}, {0, -90}, {0, 180});
        image(bar, {0.1f, 0.1f, 0.2f, 0.9f}, true);
        // The buttons are placed at 120, 320 and 520. At 180 wide, that leaves 20 between
        // neighbours.
        for (int i = 0; i < 3; ++i) {
            auto& b = element("Button", &bar.GetTransform(), {0, 0.5f}, {0, 0.5f},
                              {120 + 200 * static_cast<float>(i), 0}, {180, 120});
            image(b, {1, 0.6f, 0.2f, 1}, true);
            b.GetSceneObject().AddComponent<Button>();
            text(element("Label", &b.GetTransform(), {0, 0}, {1, 1}, {}, {}), "Tab", 40)
                .SetAlignment(TextAnchor::MiddleCenter);
        }
        auto& coins =
            element("Coins", &bar.GetTransform(), {1, 0.5f}, {1, 0.5f}, {-150, 0}, {260, 100});
        // The size markup and the best fit, between 20 and 80, meet in this one text, so both are
        // part of the measured layout.
        text(coins, "<size=60>x</size>1.5k", 80).SetBestFit(true, 20, 80);

        // The list: a masked viewport, a content fitted to a vertical group of rows.
        auto& view = element("Scroll", canvas, {0, 0}, {1, 1}, {0, 0}, {-60, -560});
        image(view, {0, 0, 0, 0.3f}, false);
        view.GetSceneObject().AddComponent<Mask>();
        auto& scroll = view.GetSceneObject().AddComponent<ScrollRect>();
        auto& content = element("Content", &view.GetTransform(), {0, 1}, {1, 1}, {}, {0, 0});
        // Puts the pivot on the top edge, so the content keeps its top in place and grows
        // downwards when the fitter sets its height.
        content.SetPivot({0.5f, 1});
        auto& column = content.GetSceneObject().AddComponent<VerticalLayoutGroup>();
        column.spacing = 12;
        column.padding = {20, 20, 20, 20};
        // The rows are created with a width of 0, and this is what lets the group give them one.
        column.childControlWidth = true;
        column.childForceExpandHeight = false;
        // The content starts with no height and gets it from the group's preferred size. With rows
        // of 160 that is 60 * 160 + 59 * 12 for the gaps + 40 for the padding = 10348, many times
        // the viewport, so there is plenty to scroll.
        content.GetSceneObject().AddComponent<ContentSizeFitter>().verticalFit =
            ContentSizeFitter::FitMode::PreferredSize;
        // The scroll view moves the content inside the viewport. Here the viewport is the scroll
        // view's own rectangle, which also carries the mask.
        scroll.content = &content;
        scroll.viewport = &view;
        scroll.horizontal = false;
        // Each row adds five elements: the panel, an icon, two texts and a button. The titles and
        // percentages differ from row to row (row 3 shows 111 % 100 = 11%), so no two rows have
        // the same text to measure and draw.
        for (int i = 0; i < 60; ++i) {
            auto& row =
                element("Row", &content.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {0, 160});
            image(row, {1, 1, 1, 1}, true);
            auto& icon =
                element("Icon", &row.GetTransform(), {0, 0.5f}, {0, 0.5f}, {90, 0}, {120, 120});
            image(icon, {0.9f, 0.3f, 0.3f, 1}, false).sprite = Sprite::Circle(1);
            text(element("Title", &row.GetTransform(), {0, 0.5f}, {1, 1}, {40, 0}, {-360, 0}),
                 "Level " + std::to_string(i + 1), 54);
            text(element("Stars", &row.GetTransform(), {0, 0}, {1, 0.5f}, {40, 0}, {-360, 0}),
                 "<size=30>best</size> " + std::to_string(i * 37 % 100) + "%", 40);
            auto& play =
                element("Play", &row.GetTransform(), {1, 0.5f}, {1, 0.5f}, {-110, 0}, {180, 110});
            image(play, {0.3f, 0.8f, 0.4f, 1}, true);
            play.GetSceneObject().AddComponent<Button>().scaleTransition = true;
        }

        // Bottom bar: five toggles in a row.
        auto& bottom = element("BottomBar", canvas, {0, 0}, {1, 0}, {0, 110}, {0, 220});
        image(bottom, {0.1f, 0.1f, 0.2f, 0.9f}, true);
        auto& row = bottom.GetSceneObject().AddComponent<HorizontalLayoutGroup>();
        row.spacing = 20;
        row.padding = {30, 30, 30, 30};
        // The group sets both width and height, so the 100 x 100 given to each toggle below is
        // only a starting size.
        row.childControlWidth = row.childControlHeight = true;
        for (int i = 0; i < 5; ++i) {
            auto& t = element("Toggle", &bottom.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {},
                              {100, 100});
            image(t, {0.8f, 0.8f, 0.9f, 1}, true);
            auto& toggle = t.GetSceneObject().AddComponent<Toggle>();
            auto& mark = element("Mark", &t.GetTransform(), {0.2f, 0.2f}, {0.8f, 0.8f}, {}, {});
            // The toggle keeps a pointer to the mark's image, which belongs to the scene. The
            // anchors from 0.2 to 0.8 place the mark over the middle of its toggle.
            toggle.graphic = &image(mark, {0.2f, 0.6f, 0.2f, 1}, false);
        }
        // Once through the finger's whole slide: every row it brings into view has been laid
        // out and rasterised.
        engine.RunFrames(420);
    }
};

// One menu for the count in main and all the benchmarks. Each of them takes the menu up where the
// one before left it, with the finger still down.
BusyMenu& TheMenu() {
    static BusyMenu menu;
    return menu;
}

// No frame runs between the passes, so this times the layout of a menu that stands still. The
// counter is the interface system's own element count, not the one kept by BusyMenu.
void BM_UiLayout(benchmark::State& state) {
    BusyMenu& m = TheMenu();
    for (auto _ : state)
        m.ui->UpdateLayout();
    state.counters["elements"] = static_cast<double>(m.ui->ElementCount());
}
BENCHMARK(BM_UiLayout)->Unit(benchmark::kMicrosecond);

// Goes through the render system, which asks the interface for its part of the list. The finger
// does not move between passes, so the counters, read after the last one, describe the same
// picture throughout.
void BM_UiLayoutAndDrawList(benchmark::State& state) {
    BusyMenu& m = TheMenu();
    DrawList list;
    for (auto _ : state) {
        m.render->BuildDrawList(list);
        benchmark::DoNotOptimize(list.commands.data());
    }
    state.counters["commands"] = static_cast<double>(list.commands.size());
    state.counters["drawn"] = static_cast<double>(m.ui->DrawnLastFrame());
}
BENCHMARK(BM_UiLayoutAndDrawList)->Unit(benchmark::kMicrosecond);

// Runs without a frame in between, so the finger is held where the last frame left it.
void BM_UiPointerEvents(benchmark::State& state) {
    BusyMenu& m = TheMenu();
    for (auto _ : state)
        m.ui->ProcessPointers();
}
BENCHMARK(BM_UiPointerEvents)->Unit(benchmark::kMicrosecond);

void BM_UiDrawSoftware720x1280(benchmark::State& state) {
    BusyMenu& m = TheMenu();
    DrawList list;
    // Built once before the loop, so only the drawing is timed.
    m.render->BuildDrawList(list);
    for (auto _ : state)
        m.backend->Draw(list);
}
BENCHMARK(BM_UiDrawSoftware720x1280)->Unit(benchmark::kMillisecond);

// Here the finger is polled in each pass, so the list scrolls and the cost varies with the rows in
// view.
void BM_UiWholeFrame(benchmark::State& state) {
    BusyMenu& m = TheMenu();
    for (auto _ : state)
        m.engine.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_UiWholeFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BusyMenu& m = TheMenu();
    // Read after the menu is complete, so the difference printed below leaves out the rebuilds of
    // its construction and first frames.
    const auto builds = m.ui->StructureBuilds();
    long allocations = 0;
    {
        // The counter lives only in this block and is read before the printing and the benchmark
        // library can add allocations of their own.
        vindle::test::AllocationCounter counter;
        m.engine.RunFrames(120);
        allocations = counter.Count();
    }
    std::printf(
        "%d elements; allocations in 120 steady frames: %ld; structure rebuilt %llu times\n",
        m.elements, allocations, static_cast<unsigned long long>(m.ui->StructureBuilds() - builds));

    // Starts only after the count, since the benchmarks go on to use and advance the same menu.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
