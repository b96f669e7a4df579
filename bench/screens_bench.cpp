// Frames of the menus in the real Game scene, headless: the Home hub at rest, and the results
// screen at its busiest (the coin count-up, then the medals and the stars flying into the next
// ball's panel). Each frame holds the interface's layout, its pointer events and its draw list (a
// render system without a backend), besides the rest of the scene. Before timing, the allocations
// of steady Home frames are counted.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "app/headless_runner.hpp"
#include "core/core_game_controller.hpp"
#include "engine/input/input_types.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/render_system.hpp"
#include "engine/scene/engine.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"
#include "persistence/vindle_player_model.hpp"
#include "progression/level_complete.hpp"
#include "tests/support/allocation_counter.hpp"

namespace {

using namespace vindle;
using vindle::test::AllocationCounter;

struct Scene {
    std::filesystem::path folder;
    std::unique_ptr<app::HeadlessRun> run;

    Scene() {
        folder = std::filesystem::temp_directory_path() /
                 ("vindle-screens-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        eng::Paths::SetPersistentDataPath(folder.string());
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>((folder / "prefs.json").string()));
        app::HeadlessSettings settings;
        settings.maxFrames = 100'000'000;
        settings.recordEvents = false;
        settings.timeServer.host.clear();
        run = std::make_unique<app::HeadlessRun>(settings);
        // The draw list is made as the window makes it, without drawing it.
        eng::Engine::Current()->AddSystem<eng::RenderSystem>();
        // The splash and the start-up first: Home with input on.
        const auto homeUp = [] {
            const MenuManager* menus = MenuManager::Instance();
            return menus && menus->startUpEnded && menus->eventSystem->ActiveSelf() &&
                   !menus->transitionCanvas->ActiveSelf();
        };
        while (!homeUp() && run->Frame() < 3600)
            run->Step();
        for (int i = 0; i < 120; ++i)
            run->Step();
    }
    ~Scene() {
        run.reset();
        std::filesystem::remove_all(folder);
    }
};

Scene& Shared() {
    static Scene scene;
    return scene;
}

/// Opens the results of a first perfect win of level 1 with seven coins, a ball to reach.
void OpenResults(Scene& scene) {
    LevelManager& levels = *LevelManager::Instance();
    VindlePlayerData& record = *VindlePlayerModel::Instance()->Data();
    record.ProgressTable().Clear();
    record.stars = 1;
    levels.currentLevelIndex = 0;
    levels.maxCoins = 7;
    levels.LevelProgress.ResetProgress();
    levels.LevelProgress.CoinsCollected = 7;
    MenuManager::Instance()->currentMenuState = MenuState::Game;
    CoreGameController::SetGameMode(GameMode::Arcade, false);
    LevelComplete::Instance()->OnLevelComplete();
    (void)scene;
}

void BM_HomeHubFrame(benchmark::State& state) {
    Scene& scene = Shared();
    MenuManager::Instance()->currentMenuState = MenuState::Home;
    for (auto _ : state)
        scene.run->Step();
}
BENCHMARK(BM_HomeHubFrame)->Unit(benchmark::kMicrosecond);

void BM_ResultsBusiestFrames(benchmark::State& state) {
    Scene& scene = Shared();
    // From the count-up's start to the last star landing: about four seconds at 60 a second.
    constexpr int kSkip = 45;
    constexpr int kBusy = 240;
    long allocations = 0;
    for (auto _ : state) {
        OpenResults(scene);
        for (int i = 0; i < kSkip; ++i)
            scene.run->Step();
        AllocationCounter counter;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBusy; ++i)
            scene.run->Step();
        const auto end = std::chrono::steady_clock::now();
        allocations = counter.Count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count() / kBusy);
        // Let the presentation end before the next opening.
        while (LevelComplete::Instance()->SequenceRunning())
            scene.run->Step();
    }
    state.counters["allocations per presentation"] = static_cast<double>(allocations);
}
BENCHMARK(BM_ResultsBusiestFrames)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    {
        Scene& scene = Shared();
        MenuManager::Instance()->currentMenuState = MenuState::Home;
        for (int i = 0; i < 60; ++i)
            scene.run->Step();
        AllocationCounter counter;
        for (int i = 0; i < 120; ++i)
            scene.run->Step();
        std::printf("allocations in 120 steady Home frames: %ld\n", counter.Count());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
