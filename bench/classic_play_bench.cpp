// The classic game headless on its busiest shipped level (a moving goal hole, two trap holes, a
// peg and every kind of extra ball): one iteration is one frame of play with the bar resting
// and the pieces in motion; and the build of that level with its in-timeline's first frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "classic/classic_scene.hpp"
#include "classic/control.hpp"
#include "engine/platform/prefs.hpp"

namespace {

constexpr int kBusiestLevel = 10;

std::unique_ptr<vindle::classic::ClassicRun> StartRun() {
    eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
    vindle::classic::ClassicRunSettings settings;
    settings.level = kBusiestLevel;
    settings.maxFrames = 1 << 30;
    auto run = std::make_unique<vindle::classic::ClassicRun>(std::move(settings));
    // Past the level's appearance: the extra balls have joined and play is on.
    for (int i = 0; i < 180; ++i)
        run->Step();
    return run;
}

void BM_ClassicFrameOfPlay(benchmark::State& state) {
    auto run = StartRun();
    for (auto _ : state)
        run->Step();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassicFrameOfPlay)->Unit(benchmark::kMicrosecond);

void BM_ClassicLevelBuild(benchmark::State& state) {
    auto run = StartRun();
    vindle::classic::Control& control = run->GetControl();
    for (auto _ : state) {
        control.SetControlAbility(false);
        control.ShowLevel(false);
        run->Step();
    }
}
BENCHMARK(BM_ClassicLevelBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
