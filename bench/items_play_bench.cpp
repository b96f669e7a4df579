// Items in play, headless, in the real Game scene; one iteration is one frame:
//   - a steady frame on the busiest level, the ball resting while its lasers cycle and flicker,
//     its pegs pop, its thorn blinks and its bar swings, heap allocations counted;
//   - a frame of that level's win replayed from its touch script (coins and the key drawn,
//     flying and landing, the cutter, the checkpoint);
//   - a frame of a field of coins and keys taken one by one, all flying to the counter or the
//     lock, heap allocations counted once every kind of flight has happened once;
//   - the build of a level of 300 mixed items (coins, thorns, lasers, bars, pegs, bumpers,
//     checkpoints, texts, trap holes) from the warm pool.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "app/headless_runner.hpp"
#include "bench/bench_support.hpp"
#include "core/level_data.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "levels/level.hpp"
#include "levels/level_loader.hpp"
#include "levels/level_manager.hpp"
#include "play/ball.hpp"
#include "progression/coin_hud.hpp"
#include "tests/support/allocation_counter.hpp"

namespace {

// Level_28: a blinking thorn, the cutter, a laser, a swinging bar, pegs, coins and the key.
constexpr const char* kBusiestLevel = "Level_28";
constexpr int kWarmUpFrames = 900;
constexpr int kMixedItems = 300;

double g_steadyAllocationsPerFrame = -1;
double g_flyingAllocationsPerFrame = -1;
int g_playedFrames = 0;

vindle::LevelObjectData Place(const char* name, float x, float y, const char* parameters = "{}");

std::string WinScript() {
    std::ifstream in(std::filesystem::path(VINDLE_SOURCE_DIR) / "tests/app/win_scripts" /
                     (std::string(kBusiestLevel) + ".txt"));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<vindle::app::HeadlessRun> StartRun(std::string script, int frames) {
    vindle::LevelManager::ResetLevelPackList();
    vindle::app::HeadlessSettings settings;
    settings.level = vindle::app::LevelChoice{0, 0, kBusiestLevel};
    settings.script = std::move(script);
    settings.maxFrames = frames;
    // The report's event list would grow with every bounce of the ball: not the game's work.
    settings.recordEvents = false;
    return std::make_unique<vindle::app::HeadlessRun>(settings);
}

void BM_SteadyFrameOnTheBusiestLevel(benchmark::State& state) {
    const vindle::bench::ScratchFolders folders("vindle-items-bench");
    auto run = StartRun("", 100000);
    // Long enough for every laser, peg, blinking thorn and bar to have run its cycles.
    for (int i = 0; i < kWarmUpFrames; ++i)
        run->Step();
    g_steadyAllocationsPerFrame =
        vindle::bench::FramesCountingAllocations(state, [&] { run->Step(); });
}
BENCHMARK(BM_SteadyFrameOnTheBusiestLevel)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_FrameOfTheBusiestLevelsWin(benchmark::State& state) {
    const vindle::bench::ScratchFolders folders("vindle-items-bench");
    auto run = StartRun(WinScript(), 4000);
    while (!vindle::LevelManager::Instance()->LevelReady())
        run->Step();
    int frames = 0;
    for (auto _ : state) {
        // Played from the ready level to the hole (the win's sequence and results are no
        // play); then again from the start, untimed.
        const vindle::Ball* ball = vindle::Ball::Instance();
        if (run->Completed() || (ball && ball->inHole)) {
            state.PauseTiming();
            run = StartRun(WinScript(), 4000);
            while (!vindle::LevelManager::Instance()->LevelReady())
                run->Step();
            state.ResumeTiming();
        }
        run->Step();
        ++frames;
    }
    g_playedFrames = frames;
}
BENCHMARK(BM_FrameOfTheBusiestLevelsWin)->Iterations(3000)->Unit(benchmark::kMicrosecond);

/// A field of coins and a lock with keys of its own, taken one by one by a ball put on each in
/// turn, everything flying to the counter or the lock; counted once every kind of flight and
/// landing has happened once.
void BM_FrameWithCoinsAndKeysFlying(benchmark::State& state) {
    const vindle::bench::ScratchFolders folders("vindle-items-bench");
    auto run = StartRun("", 100000);
    while (!vindle::LevelManager::Instance()->LevelReady())
        run->Step();
    vindle::LevelManager& levels = *vindle::LevelManager::Instance();
    levels.StopAllRoutines();
    // The level played so far goes back to the pool: only the field stays.
    levels.ClearLevel(false);
    vindle::LevelData field;
    field.name = "CoinField";
    std::vector<eng::Vec2> stops;
    for (int i = 0; i < 40; ++i) {
        const float x = -3.0f + static_cast<float>(i % 7);
        const float y = 1.5f * static_cast<float>(i / 7);
        field.levelObjects.push_back(Place("Coin", x, y));
        stops.push_back({x, y});
    }
    for (int k = 0; k < 3; ++k) {
        const float x = -3.0f + 3.0f * static_cast<float>(k);
        field.levelObjects.push_back(Place("Key", x, 10));
        stops.push_back({x, 10});
    }
    field.levelObjects.push_back(
        Place("LockedTarget", 0, 14, R"({"FirstObject": "0,0,0", "SecondObject": "2,-1,0"})"));
    stops.push_back({2, 13});
    levels.SetCurrentLevel(
        std::make_unique<vindle::Level>(field, vindle::LevelLoader::LevelObjectPool()));
    vindle::CoreGameController::FireEvent(vindle::CoreGameController::OnPostLevelLoaded,
                                          levels.CurrentLevel());
    levels.maxCoins = 40;
    vindle::CoinHUD& counter = *vindle::CoinHUD::Instance();
    counter.ResetCoinHUD();
    vindle::Ball& ball = *vindle::Ball::Instance();
    ball.DisableBallPhysics(false);
    std::size_t next = 0;
    int frame = 0;
    auto step = [&] {
        // A new coin or key every 12 frames; a new round once all are taken.
        if (frame++ % 12 == 0) {
            if (next == stops.size()) {
                // A new attempt: the count and every coin and key back.
                counter.ResetCoinHUD();
                levels.ResetLevel(false);
                next = 0;
            }
            ball.ballTransform->SetPosition({stops[next].x, stops[next].y, -1});
            ++next;
        }
        run->Step();
    };
    // One round: every kind of pickup, flight and landing has happened once.
    while (frame < static_cast<int>(stops.size()) * 12 + 60)
        step();
    g_flyingAllocationsPerFrame = vindle::bench::FramesCountingAllocations(state, [&] { step(); });
}
BENCHMARK(BM_FrameWithCoinsAndKeysFlying)->Iterations(3000)->Unit(benchmark::kMicrosecond);

vindle::LevelObjectData Place(const char* name, float x, float y, const char* parameters) {
    vindle::LevelObjectData data;
    data.name = name;
    data.category = std::string(vindle::LevelLoader::GetCategoryForObject(name));
    data.transformData = vindle::TransformData{{x, y, 0}, {1, 1, 1}, {0, 0, 0}};
    data.parameters = eng::Json::parse(parameters);
    return data;
}

vindle::LevelData MixedLevel() {
    vindle::LevelData level;
    level.name = "Mixed";
    const char* const kinds[] = {"Coin", "Coin",  "Thorn",     "Laser",         "Barrier",
                                 "Peg",  "Coin",  "FixedPeg",  "TrapHoleSmall", "Bumper",
                                 "Coin", "Thorn", "LevelText", "CheckPoint",    "Coin"};
    for (int i = 0; i < kMixedItems; ++i) {
        const char* kind = kinds[i % std::size(kinds)];
        const float x = -4.0f + static_cast<float>(i % 9);
        const float y = 2.0f * static_cast<float>(i / 9);
        const std::string name(kind);
        const char* parameters = name == "Laser"     ? R"({"FirstObject": "-1,0,0",
                                                          "SecondObject": "1,0,0",
                                                          "DisableTime": "1"})"
                                 : name == "Barrier" ? R"({"Length": "1.5", "Angle": "45"})"
                                 : name == "Peg" ? R"({"EnabledTime": "1", "DisabledTime": "1"})"
                                 : name == "LevelText" ? R"({"Text": "Hello", "Size": "4,1,0"})"
                                                       : "{}";
        level.levelObjects.push_back(Place(kind, x, y, parameters));
    }
    level.levelObjects.push_back(Place("TargetHole", 0, 2.0f * (kMixedItems / 9 + 1)));
    return level;
}

void BM_Build300MixedItemsWarmPool(benchmark::State& state) {
    const vindle::bench::ScratchFolders folders("vindle-items-bench");
    auto run = StartRun("", 100);
    run->Step();
    const vindle::LevelData record = MixedLevel();
    const auto pool = vindle::LevelLoader::LevelObjectPool();
    // Warm: the pool has made every instance once.
    vindle::Level(record, pool).ClearLevel();
    for (auto _ : state) {
        vindle::Level level(record, pool);
        state.PauseTiming();
        level.ClearLevel();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Build300MixedItemsWarmPool)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const std::optional<vindle::bench::TimedReporter> times =
        vindle::bench::RunBenchmarks(argc, argv);
    if (!times)
        return 1;
    const double steady = times->Of("BM_SteadyFrameOnTheBusiestLevel");
    const double win = times->Of("BM_FrameOfTheBusiestLevelsWin");
    const double flying = times->Of("BM_FrameWithCoinsAndKeysFlying");
    const double build = times->Of("BM_Build300MixedItemsWarmPool");
    std::printf("\n");
    if (steady > 0)
        std::printf(
            "a steady frame of %s (lasers, pegs, a blinking thorn, a swinging bar): "
            "%.1f us, %.2f%% of a 16.7 ms frame; heap allocations per frame: %.3f\n",
            kBusiestLevel, steady / 1e3, steady / 16.7e6 * 100.0, g_steadyAllocationsPerFrame);
    if (win > 0)
        std::printf(
            "a frame of %s's win replayed (%d frames): %.1f us, %.2f%% of a 16.7 ms frame\n",
            kBusiestLevel, g_playedFrames, win / 1e3, win / 16.7e6 * 100.0);
    if (flying > 0)
        std::printf(
            "a frame with coins and keys taken and flying: %.1f us; heap allocations per "
            "frame: %.3f\n",
            flying / 1e3, g_flyingAllocationsPerFrame);
    if (build > 0)
        std::printf("building a level of %d mixed items from a warm pool: %.1f us\n", kMixedItems,
                    build / 1e3);
    return 0;
}
