// Play on the biggest shipped level, headless: the real Game scene, the level built through the
// level flow, control given, the ball resting on the board (its contacts, the on-board ray, the
// camera's follow and every update run each frame). One iteration is one frame (fixed steps,
// updates, routines, tweens and clips, late updates). Also: the level flow's build of the level
// with a warm pool, and the heap allocations of steady frames, also with game events recorded.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/headless_runner.hpp"
#include "bench/bench_support.hpp"
#include "core/core_game_controller.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "levels/level_manager.hpp"
#include "play/player_controller.hpp"
#include "tests/support/allocation_counter.hpp"

namespace {

// Level_6: nine holes over four screens.
constexpr const char* kBiggestLevel = "Level_6";
constexpr int kWarmUpFrames = 300;
constexpr int kMeasuredFrames = 3000;

double g_allocationsPerFrame = -1;

std::unique_ptr<vindle::app::HeadlessRun> StartRun() {
    vindle::LevelManager::ResetLevelPackList();
    vindle::app::HeadlessSettings settings;
    settings.level = vindle::app::LevelChoice{0, 0, kBiggestLevel};
    settings.maxFrames = kWarmUpFrames + kMeasuredFrames + 10;
    auto run = std::make_unique<vindle::app::HeadlessRun>(settings);
    return run;
}

void BM_FrameOfPlay(benchmark::State& state) {
    const vindle::bench::ScratchFolders folders("vindle-level-play-bench");
    auto run = StartRun();
    for (int i = 0; i < kWarmUpFrames; ++i)
        run->Step();
    g_allocationsPerFrame = vindle::bench::FramesCountingAllocations(state, [&] { run->Step(); });
    const eng::Json report = run->Report();
    state.counters["deaths"] = static_cast<double>(report.at("deaths").size());
    state.counters["board_y"] = report.at("board").at("y").get<double>();
}
BENCHMARK(BM_FrameOfPlay)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

// The same frames with a game event each (the ball leaving the board and landing on it in
// turn, which only the run's event recording hears): recording must not allocate either.
void BM_FrameOfPlayRecordingEvents(benchmark::State& state) {
    const vindle::bench::ScratchFolders folders("vindle-level-play-bench");
    auto run = StartRun();
    for (int i = 0; i < kWarmUpFrames; ++i)
        run->Step();
    const std::size_t eventsBefore = run->Report().at("events").size();
    vindle::test::AllocationCounter allocations;
    bool landed = false;
    for (auto _ : state) {
        landed = !landed;
        vindle::CoreGameController::FireEvent(
            landed ? vindle::CoreGameController::OnBallLandedOnPlatform
                   : vindle::CoreGameController::OnBallLeftPlatform);
        run->Step();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
    state.counters["events_recorded"] =
        static_cast<double>(run->Report().at("events").size() - eventsBefore);
}
BENCHMARK(BM_FrameOfPlayRecordingEvents)
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMicrosecond);

void BM_GenerateBiggestLevelWarmPool(benchmark::State& state) {
    const vindle::bench::ScratchFolders folders("vindle-level-play-bench");
    auto run = StartRun();
    run->Step();
    vindle::LevelManager& levels = *vindle::LevelManager::Instance();
    levels.StopAllRoutines();
    levels.GenerateCurrentLevel(0);
    for (auto _ : state)
        levels.GenerateCurrentLevel(0);
}
BENCHMARK(BM_GenerateBiggestLevelWarmPool)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const std::optional<vindle::bench::TimedReporter> times =
        vindle::bench::RunBenchmarks(argc, argv);
    if (!times)
        return 1;
    const double frameNs = times->Of("BM_FrameOfPlay");
    const double buildNs = times->Of("BM_GenerateBiggestLevelWarmPool");
    if (frameNs > 0)
        std::printf(
            "\none frame of play on %s: %.1f us, %.2f%% of a 16.7 ms frame; heap "
            "allocations per steady frame: %.3f\n",
            kBiggestLevel, frameNs / 1e3, frameNs / 16.7e6 * 100.0, g_allocationsPerFrame);
    if (buildNs > 0)
        std::printf("building %s through the level flow with a warm pool: %.1f us\n", kBiggestLevel,
                    buildNs / 1e3);
    return 0;
}
