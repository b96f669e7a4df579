// Play on the biggest shipped level, headless: the real Game scene, the level built through the
// level flow, control given, the ball resting on the board (its contacts, the on-board ray, the
// camera's follow and every update run each frame). One iteration is one frame (fixed steps,
// updates, routines, tweens and clips, late updates). Also: the level flow's build of the level
// with a warm pool, and the heap allocations of steady frames.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/headless_runner.hpp"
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

double g_frameNs = -1;
double g_allocationsPerFrame = -1;
double g_buildNs = -1;

struct Folders {
    Folders() {
        root = std::filesystem::temp_directory_path() / "vindle-level-play-bench";
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        eng::Paths::SetPersistentDataPath(root.string());
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>((root / "prefs.json").string()));
    }
    ~Folders() {
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
        eng::Paths::SetPersistentDataPath({});
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

std::unique_ptr<vindle::app::HeadlessRun> StartRun() {
    vindle::LevelManager::ResetLevelPackList();
    vindle::app::HeadlessSettings settings;
    settings.level = vindle::app::LevelChoice{0, 0, kBiggestLevel};
    settings.maxFrames = kWarmUpFrames + kMeasuredFrames + 10;
    auto run = std::make_unique<vindle::app::HeadlessRun>(settings);
    return run;
}

void BM_FrameOfPlay(benchmark::State& state) {
    Folders folders;
    auto run = StartRun();
    for (int i = 0; i < kWarmUpFrames; ++i)
        run->Step();
    vindle::test::AllocationCounter allocations;
    for (auto _ : state)
        run->Step();
    g_allocationsPerFrame =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = g_allocationsPerFrame;
    const eng::Json report = run->Report();
    state.counters["deaths"] = static_cast<double>(report.at("deaths").size());
    state.counters["board_y"] = report.at("board").at("y").get<double>();
}
BENCHMARK(BM_FrameOfPlay)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

void BM_GenerateBiggestLevelWarmPool(benchmark::State& state) {
    Folders folders;
    auto run = StartRun();
    run->Step();
    vindle::LevelManager& levels = *vindle::LevelManager::Instance();
    levels.StopAllRoutines();
    levels.GenerateCurrentLevel(0);
    for (auto _ : state)
        levels.GenerateCurrentLevel(0);
}
BENCHMARK(BM_GenerateBiggestLevelWarmPool)->Unit(benchmark::kMicrosecond);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double ns =
                run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
            if (run.benchmark_name().find("BM_FrameOfPlay") == 0)
                g_frameNs = ns;
            else if (run.benchmark_name().find("BM_GenerateBiggestLevelWarmPool") == 0)
                g_buildNs = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_frameNs > 0)
        std::printf(
            "\none frame of play on %s: %.1f us, %.2f%% of a 16.7 ms frame; heap "
            "allocations per steady frame: %.3f\n",
            kBiggestLevel, g_frameNs / 1e3, g_frameNs / 16.7e6 * 100.0, g_allocationsPerFrame);
    if (g_buildNs > 0)
        std::printf("building %s through the level flow with a warm pool: %.1f us\n", kBiggestLevel,
                    g_buildNs / 1e3);
    return 0;
}
