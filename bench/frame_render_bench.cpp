// One frame of the biggest level as the window plays it, drawn by the software backend at
// 720 x 1280: building the draw list, drawing it, and the whole frame (fixed steps, updates,
// render). The aim is under 4 ms for the drawing.
//
//   ./build/bench/frame_render_bench [level name, default Level_6]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/desktop_game.hpp"
#include "core/core_game_controller.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/screen.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/paths.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl/sdl_render_backend.hpp"
#include "engine/routine/main_thread.hpp"
#include "engine/scene/engine.hpp"
#include "levels/level_manager.hpp"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr float kFrame = 1.0f / 60.0f;

std::string g_level = "Level_6";

// The level in play, the ball on the board and the preview over.
struct Stage {
    std::unique_ptr<eng::Engine> engine;
    eng::RenderSystem* render = nullptr;
    eng::SdlRenderBackend* backend = nullptr;

    Stage() {
        eng::Screen::SetSize(kWidth, kHeight);
        engine = std::make_unique<eng::Engine>();
        // No touches: the ball rests on the board, so every frame draws the same scene.
        engine->AddSystem<eng::InputSystem>(std::make_unique<eng::ScriptedInputSource>());
        engine->AddSystem<eng::PhysicsWorld>();
        engine->AddSystem<eng::AudioSystem>();
        auto made = eng::SdlRenderBackend::CreateSoftware(kWidth, kHeight);
        backend = made.get();
        render = &engine->AddSystem<eng::RenderSystem>(std::move(made));
        vindle::app::GameSceneSettings settings;
        settings.sounds = false;
        vindle::app::StartDesktopGame(settings, vindle::app::LevelChoice{0, 0, g_level});
        int ready = 0;
        auto subscription =
            vindle::CoreGameController::OnLevelReady.Add([&](vindle::Level*) { ++ready; });
        for (int i = 0; i < 1800 && ready == 0; ++i)
            engine->Frame(kFrame);
        engine->RunFrames(30, kFrame);
    }
    ~Stage() {
        engine.reset();
        eng::Screen::ResetSize();
    }
};

Stage& TheStage() {
    static Stage stage;
    return stage;
}

void BM_BuildDrawList(benchmark::State& state) {
    Stage& s = TheStage();
    eng::DrawList list;
    for (auto _ : state) {
        s.render->BuildDrawList(list);
        benchmark::DoNotOptimize(list.commands.data());
    }
    state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

void BM_DrawSoftware(benchmark::State& state) {
    Stage& s = TheStage();
    const eng::DrawList& list = s.render->LastDrawList();
    for (auto _ : state)
        s.backend->Draw(list);
}
BENCHMARK(BM_DrawSoftware)->Unit(benchmark::kMicrosecond);

void BM_WholeFrame(benchmark::State& state) {
    Stage& s = TheStage();
    for (auto _ : state)
        s.engine->Frame(kFrame);
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        g_level = argv[1];
    eng::Log::SetConsoleLevel(eng::LogLevel::Warning);
    eng::MainThread::SetMainThread();
    // Saves go to a scratch folder, not the player's.
    eng::Paths::SetPersistentDataPath(eng::Paths::TemporaryCachePath() + "/frame_render_bench");
    if (!TheStage().backend) {
        std::fprintf(stderr, "frame_render_bench: no software renderer\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
