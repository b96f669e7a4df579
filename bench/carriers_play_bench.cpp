// The ball carriers in play, headless, in the real Game scene; one iteration is one frame, heap
// allocations counted once the flight or the sweep is under way:
//   - a frame of a jet-pack flight on the busiest carrier level (its fan, missile and coins
//     around), steered by alternating held halves;
//   - a frame of a cannon holding the ball on its muzzle while the barrel sweeps in eased
//     steps, the aiming dots shown.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/headless_runner.hpp"
#include "bench/bench_support.hpp"
#include "items/cannon.hpp"
#include "items/jet_pack.hpp"
#include "levels/level.hpp"
#include "levels/level_manager.hpp"
#include "play/ball.hpp"
#include "tests/support/allocation_counter.hpp"

namespace {

// Level_40: a fan, a jet pack, a missile rising on its lane, coins and trap holes.
constexpr const char* kFlightLevel = "Level_40";
// Level_39: a cannon at the start, a checkpoint above it and a portal.
constexpr const char* kCannonLevel = "Level_39";
constexpr int kWarmUpFrames = 120;

double g_flightAllocationsPerFrame = -1;
double g_sweepAllocationsPerFrame = -1;

std::unique_ptr<vindle::app::HeadlessRun> StartRun(const char* level, std::string script) {
    vindle::LevelManager::ResetLevelPackList();
    vindle::app::HeadlessSettings settings;
    settings.level = vindle::app::LevelChoice{0, 0, level};
    settings.script = std::move(script);
    settings.maxFrames = 100000;
    settings.recordEvents = false;
    auto run = std::make_unique<vindle::app::HeadlessRun>(settings);
    while (!vindle::LevelManager::Instance()->LevelReady())
        run->Step();
    return run;
}

/// Halves held in turn, half a second each, for as long as the benchmark runs.
std::string Steering() {
    std::string script;
    for (int i = 0; i < 400; ++i)
        script += "hold " + std::string(i % 2 ? "left" : "right") + " " +
                  std::to_string(200 + 30 * i) + " " + std::to_string(225 + 30 * i) + "\n";
    return script;
}

void BM_FrameOfAJetPackFlight(benchmark::State& state) {
    const vindle::bench::ScratchFolders folders("vindle-carriers-bench");
    auto run = StartRun(kFlightLevel, Steering());
    vindle::Ball& ball = *vindle::Ball::Instance();
    // An endless flight, from the level's own pickup.
    vindle::JetPack* pickup = nullptr;
    for (const auto& object : vindle::LevelManager::Instance()->CurrentLevel()->LevelObjects())
        if (auto* found = dynamic_cast<vindle::JetPack*>(object.Get()))
            pickup = found;
    if (!pickup) {
        state.SkipWithError("no jet pack in the level");
        return;
    }
    pickup->activeDuration = -1;
    ball.DisableBallPhysics(false);
    ball.ballTransform->SetPosition(pickup->GetTransform().Position());
    for (int i = 0; i < kWarmUpFrames; ++i)
        run->Step();
    if (!ball.GetSceneObject().GetComponent<vindle::JetPackController>()) {
        state.SkipWithError("the ball did not take the jet pack");
        return;
    }
    vindle::test::AllocationCounter allocations;
    for (auto _ : state)
        run->Step();
    g_flightAllocationsPerFrame =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = g_flightAllocationsPerFrame;
}
BENCHMARK(BM_FrameOfAJetPackFlight)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_FrameOfACannonSweep(benchmark::State& state) {
    const vindle::bench::ScratchFolders folders("vindle-carriers-bench");
    auto run = StartRun(kCannonLevel, "");
    vindle::Cannon* cannon = nullptr;
    for (const auto& object : vindle::LevelManager::Instance()->CurrentLevel()->LevelObjects())
        if (auto* found = dynamic_cast<vindle::Cannon*>(object.Get()))
            cannon = found;
    if (!cannon) {
        state.SkipWithError("no cannon in the level");
        return;
    }
    vindle::Ball& ball = *vindle::Ball::Instance();
    ball.DisableBallPhysics(false);
    ball.ballTransform->SetPosition(cannon->GetTransform().Position());
    // Caught, the enter clip played, every dot shown, and the sweep through its steps.
    for (int i = 0; i < kWarmUpFrames * 3; ++i)
        run->Step();
    if (!cannon->IsListeningForFire() || !cannon->IsSweeping()) {
        state.SkipWithError("the cannon is not holding the ball while it sweeps");
        return;
    }
    vindle::test::AllocationCounter allocations;
    for (auto _ : state)
        run->Step();
    g_sweepAllocationsPerFrame =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = g_sweepAllocationsPerFrame;
}
BENCHMARK(BM_FrameOfACannonSweep)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const std::optional<vindle::bench::TimedReporter> times =
        vindle::bench::RunBenchmarks(argc, argv);
    if (!times)
        return 1;
    const double flight = times->Of("BM_FrameOfAJetPackFlight");
    const double sweep = times->Of("BM_FrameOfACannonSweep");
    std::printf("\n");
    if (flight > 0)
        std::printf(
            "a frame of a steered jet-pack flight on %s: %.1f us, %.2f%% of a 16.7 ms "
            "frame; heap allocations per frame: %.3f\n",
            kFlightLevel, flight / 1e3, flight / 16.7e6 * 100.0, g_flightAllocationsPerFrame);
    if (sweep > 0)
        std::printf(
            "a frame of a cannon sweeping with the ball held on %s: %.1f us, %.2f%% of a "
            "16.7 ms frame; heap allocations per frame: %.3f\n",
            kCannonLevel, sweep / 1e3, sweep / 16.7e6 * 100.0, g_sweepAllocationsPerFrame);
    return 0;
}
