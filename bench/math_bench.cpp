/*
 * Times one conversion from Euler angles to a quaternion and back, each result feeding the next.
 */
#include "engine/core/math.hpp"

#include <benchmark/benchmark.h>

static void BM_EulerRoundTrip(benchmark::State& state) {
    eng::Vec3 e{10, 20, 30};
    for (auto _ : state) {
        e = eng::Quat::Euler(e).EulerAngles();
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_EulerRoundTrip);
