// The game's own start, headless, with the stand-in platform: from the SDK's launch and the
// splash scene to the first frame that draws Home with input on (the splash's five seconds of
// logos run on the fixed frame time, so what is measured is the work, not the waits). One
// iteration is one whole start in a fresh data folder; the platform's player arrives, the
// settings file and the cloud blob are written, the pool is built.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/headless_runner.hpp"
#include "bench/bench_support.hpp"
#include "core/core_game_controller.hpp"
#include "levels/chunk_manifest.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"

namespace {

/// Home is up and takes input: the start-up has ended and nothing covers the hub.
bool HomeIsUp() {
    const vindle::MenuManager* menus = vindle::MenuManager::Instance();
    return menus && menus->startUpEnded && menus->eventSystem && menus->eventSystem->ActiveSelf() &&
           !menus->transitionCanvas->ActiveSelf();
}

void BM_StartToFirstHomeFrame(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const vindle::bench::ScratchFolders folders("vindle-start-up-bench");
        vindle::LevelManager::ResetLevelPackList();
        vindle::ChunkManifest::ResetManifest();
        vindle::app::HeadlessSettings settings;
        settings.launchSdk = true;
        settings.timeServer.host.clear();
        settings.maxFrames = 1 << 20;
        state.ResumeTiming();

        auto run = std::make_unique<vindle::app::HeadlessRun>(settings);
        // The platform answers from its own thread: a start that does not end is an error,
        // never a hang.
        while (!HomeIsUp()) {
            run->Step();
            if (run->Frame() > 200'000)
                throw std::runtime_error("the start-up did not reach Home");
        }
        frames = run->Frame();

        state.PauseTiming();
        run.reset();
        vindle::CoreGameController::ClearEvents();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_StartToFirstHomeFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                            return *std::min_element(v.begin(), v.end());
                        })
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
