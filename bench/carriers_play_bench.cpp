// The ball carriers in play, headless, in the real Game scene; one iteration is one frame, heap
// allocations counted once the flight or the sweep is under way:
//   - a frame of a jet-pack flight on the busiest carrier level (its fan, missile and coins
//     around), steered to the edge and on past the level's top;
//   - a frame of a cannon holding the ball on its muzzle while the barrel sweeps in eased
//     steps, the aiming dots shown.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/headless_runner.hpp"
#include "bench/bench_support.hpp"
#include "engine/haptics/haptics.hpp"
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

/// A device's haptics keep no list of what they played; the headless recorder fills one up to
/// its cap, which is no allocation of the game's.
class DeviceHaptics final : public eng::HapticsBackend {
public:
    bool IsSupported() const override { return true; }
    void Impact(eng::HapticImpact /*impact*/) override {}
};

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

/// Steered to the right-hand edge and held there, clear of the target on the middle line, so
/// the flight climbs on past the level's top for as long as the benchmark runs.
constexpr const char* kSteering = "hold right 130 100000\n";

void BM_FrameOfAJetPackFlight(benchmark::State& state) {
    const vindle::bench::ScratchFolders folders("vindle-carriers-bench");
    auto run = StartRun(kFlightLevel, kSteering);
    eng::Haptics::SetBackend(std::make_unique<DeviceHaptics>());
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
    // Past every object of the level, the missile flown by.
    for (int i = 0; i < kWarmUpFrames * 4; ++i)
        run->Step();
    if (!ball.GetSceneObject().GetComponent<vindle::JetPackController>()) {
        state.SkipWithError("the ball did not take the jet pack");
        return;
    }
    g_flightAllocationsPerFrame =
        vindle::bench::FramesCountingAllocations(state, [&] { run->Step(); });
}
BENCHMARK(BM_FrameOfAJetPackFlight)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_FrameOfACannonSweep(benchmark::State& state) {
    const vindle::bench::ScratchFolders folders("vindle-carriers-bench");
    auto run = StartRun(kCannonLevel, "");
    // A light pulse at every step of the sweep.
    eng::Haptics::SetBackend(std::make_unique<DeviceHaptics>());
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
    g_sweepAllocationsPerFrame =
        vindle::bench::FramesCountingAllocations(state, [&] { run->Step(); });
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
