// A busy frame at 720 x 1280: building its draw list headless, drawing it with the software
// backend, and the whole render phase. Before the timings it counts the allocations of steady
// frames, which should be none.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/input/screen.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/particle_system_renderer.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl/sdl_render_backend.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace {

// Goes up by one for each allocation through the operators below and never comes down, so callers
// compare two readings. It is atomic because other threads may allocate too; relaxed order is
// enough, as nothing else is published through it.
std::atomic<long> g_allocations{0};

}  // namespace

// The replacements pair malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, which counts the call once; counting here as well would
// double it.
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
// The sized forms drop the size, since free does not need it. They have to be replaced along with
// the others, so that each block from malloc ends in free.
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace eng;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// A tall level's worth: a board, 120 holes with borders, 80 coins, 40 walls, 30 labels, aiming
// line, a spark burst and a tiled background; about a third of it on screen.
struct BusyLevel {
    // The engine holds the render system, which takes over the backend. The raw pointers below own
    // nothing and are good only while this engine lives.
    Engine engine;
    SdlRenderBackend* backend = nullptr;
    RenderSystem* render = nullptr;
    SpriteRenderer* background = nullptr;

    BusyLevel() {
        Screen::SetSize(kWidth, kHeight);
        auto made = SdlRenderBackend::CreateSoftware(kWidth, kHeight);
        // The benchmarks use the backend without a check, so a machine that cannot make one stops
        // here.
        if (!made) {
            std::fprintf(stderr, "no software renderer\n");
            std::exit(1);
        }
        // Taken before the move below, which leaves the unique pointer empty.
        backend = made.get();
        render = &engine.AddSystem<RenderSystem>(std::move(made));
        SceneObject& cam = CreateObject("Main Camera");
        cam.GetTransform().SetPosition({0, 10, -15});
        cam.AddComponent<Camera>().SetOrthographicSize(13.5f);

        const MaterialRef holes = Material::Create(ShaderKind::Layered, "Holes");
        holes->SetColor(Color{0.05f, 0.05f, 0.1f, 1});
        holes->SetColor(ShaderProperty::kMaskColor, Color{1, 0.4f, 0.6f, 1});
        // Four bytes for each of 64 x 64 pixels, 16384 in all, each 255: opaque white.
        std::vector<std::uint8_t> pixels(64 * 64 * 4,
                                         255);  // an opaque picture, as backgrounds are
        const MaterialRef tiles = Material::Create(ShaderKind::Background, "Background");
        tiles->SetTexture(ShaderProperty::kBaseMap,
                          Texture::FromPixels("tile", 64, 64, std::move(pixels)));
        tiles->SetTextureScale(ShaderProperty::kBaseMap, {4, 12});

        // Returns the renderer, so that the caller can go on to set a material, turn the object or
        // add further components to it.
        auto sprite = [](const char* name, Vec3 at, Sprite s, Color c) -> SpriteRenderer& {
            SceneObject& o = CreateObject(name);
            o.GetTransform().SetPosition(at);
            auto& r = o.AddComponent<SpriteRenderer>();
            r.sprite = s;
            r.color = c;
            return r;
        };
        auto& bg =
            sprite("background", {0, 40, 5}, Sprite::RoundedRect({24, 90}, 0), Color::White());
        bg.SetSharedMaterial(tiles);
        bg.SetSortingLayerName("Background");
        background = &bg;
        sprite("board", {0, 0, 0}, Sprite::RoundedRect({10, 0.6f}, 0.3f), {0.9f, 0.8f, 0.6f, 1});
        // Six columns and twenty rows: the column is i % 6 and the row i / 6, an integer division.
        // Hole 0 is at (-4, -4) and hole 119, in column 5 and row 19, at (4, 72).
        for (int i = 0; i < 120; ++i) {
            auto& h = sprite(
                "hole",
                {static_cast<float>(i % 6) * 1.6f - 4, static_cast<float>(i / 6) * 4.0f - 4, 0},
                Sprite::Circle(1.1f), Color::White());
            // All the holes share this one material, so a change to it shows on each of them.
            h.SetSharedMaterial(holes);
        }
        // Eight columns and ten rows. The turn about y differs from coin to coin and stays below
        // 90 degrees: coin 6 gets 102 % 90 = 12.
        for (int i = 0; i < 80; ++i)
            sprite("coin",
                   {static_cast<float>(i % 8) - 4, static_cast<float>(i / 8) * 7.0f + 1, -0.5f},
                   Sprite::Circle(0.5f), {1, 0.85f, 0.2f, 1})
                .GetTransform()
                .SetEulerAngles({0, static_cast<float>(i * 17 % 90), 0});
        // Odd walls stand on the right and even ones on the left, each 2.2 above the one before.
        for (int i = 0; i < 40; ++i)
            sprite("wall", {i % 2 ? 4.5f : -4.5f, static_cast<float>(i) * 2.2f, 0},
                   Sprite::RoundedRect({0.6f, 2}, 0.2f), {0.4f, 0.5f, 0.7f, 1});
        for (int i = 0; i < 30; ++i) {
            SceneObject& o = CreateObject("label");
            o.GetTransform().SetPosition({0, static_cast<float>(i) * 3.0f, -1});
            auto& t = o.AddComponent<TextRenderer>();
            // The markup puts two text sizes into each label, and the number makes each label's
            // text different.
            t.text = std::to_string(i * 10) + "<size=0.55>ft</size>";
            t.fontSize = 0.8f;
        }
        auto& ball = sprite("ball", {0, 1, -1}, Sprite::Circle(0.8f), {0.95f, 0.3f, 0.3f, 1});
        auto& line = ball.GetSceneObject().AddComponent<LineRenderer>();
        // The points follow an arc that rises and falls again: y is 1 at point 0, 4.12 at points
        // 12 and 13, and 3.28 at point 19, where x is 3.8.
        for (int i = 0; i < 20; ++i)
            line.positions.push_back(
                {static_cast<float>(i) * 0.2f,
                 1 + static_cast<float>(i) * 0.5f - 0.02f * static_cast<float>(i * i), -1});
        line.SetWidth(0.3f, 0.05f);
        line.SetColors(Color::White(), Color::White().WithAlpha(0));
        SceneObject& sparks = CreateObject("sparks");
        sparks.GetTransform().SetPosition({0, 3, -6});
        auto& ps = sparks.AddComponent<ParticleSystem>();
        ps.main.loop = true;
        ps.main.maxParticles = 100;
        ps.emission.rateOverTime = 60;
        sparks.AddComponent<ParticleSystemRenderer>().GetMaterial().shader = ShaderKind::Additive;
        engine.RunFrames(120);  // fill the particles and the text cache
    }
};

// Built on the first call and kept until the program ends. The first call comes from main, so no
// benchmark times the building. All benchmarks share the scene, so one that changes it has to undo
// the change.
BusyLevel& TheScene() {
    static BusyLevel scene;
    return scene;
}

void BM_BuildDrawList(benchmark::State& state) {
    BusyLevel& s = TheScene();
    // Outside the loop, so that a pass can reuse the storage the pass before it left in the list.
    DrawList list;
    for (auto _ : state) {
        s.render->BuildDrawList(list);
        benchmark::DoNotOptimize(list.commands.data());
    }
    state.counters["commands"] = static_cast<double>(list.commands.size());
    // Three indices make one triangle.
    state.counters["triangles"] = static_cast<double>(list.indices.size() / 3);
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMillisecond);

// Argument 1: with the full-screen textured background; 0: on the camera's flat colour.
void BM_DrawSoftware720x1280(benchmark::State& state) {
    BusyLevel& s = TheScene();
    // Has to come before the list is built, because the loop only draws that finished list and
    // would not notice a later change.
    s.background->SetEnabled(state.range(0) != 0);
    DrawList list;
    s.render->BuildDrawList(list);
    for (auto _ : state)
        s.backend->Draw(list);
    // The scene is shared: without this, the run with argument 0 would leave the whole-frame
    // benchmark without its background.
    s.background->SetEnabled(true);
}
BENCHMARK(BM_DrawSoftware720x1280)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Advances the scene by a sixtieth of a second each pass, however long the pass really took, so
// the sparks keep moving while it is timed.
void BM_WholeFrame(benchmark::State& state) {
    BusyLevel& s = TheScene();
    for (auto _ : state)
        s.engine.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// Counts allocations first and runs the benchmarks after, so the library's own allocations stay
// out of the count. The one build and draw before the first reading lets the list and the backend
// grow their storage; otherwise that growth would be counted as part of the steady passes. No
// engine frame runs in between, so all 60 passes see the same scene.
int main(int argc, char** argv) {
    BusyLevel& s = TheScene();
    DrawList list;
    s.render->BuildDrawList(list);
    s.backend->Draw(list);
    const long before = g_allocations.load();
    for (int i = 0; i < 60; ++i) {
        s.render->BuildDrawList(list);
        s.backend->Draw(list);
    }
    // The difference is worked out before printf is entered, so anything printf allocates is not
    // in it.
    std::printf("allocations in 60 steady build+draw passes: %ld\n", g_allocations.load() - before);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
