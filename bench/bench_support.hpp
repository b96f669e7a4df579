#pragma once
// What the game's benchmark programs share: saves and preferences in a scratch folder of their
// own, and a run of the benchmarks that keeps each one's real time per iteration in nanoseconds,
// by name, for the one-line summaries the programs print after.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "tests/support/allocation_counter.hpp"

namespace vindle::bench {

/// The persistent data and the preferences in a fresh folder, removed afterwards.
struct ScratchFolders {
    explicit ScratchFolders(const std::string& name) {
        root = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        eng::Paths::SetPersistentDataPath(root.string());
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>((root / "prefs.json").string()));
    }
    ~ScratchFolders() {
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
        eng::Paths::SetPersistentDataPath({});
        std::filesystem::remove_all(root);
    }
    ScratchFolders(const ScratchFolders&) = delete;
    ScratchFolders& operator=(const ScratchFolders&) = delete;

    std::filesystem::path root;
};

class TimedReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double ns =
                run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
            // "BM_Name/iterations:3000" is kept as "BM_Name".
            const std::string name = run.benchmark_name();
            nanoseconds[name.substr(0, name.find('/'))] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    /// The benchmark's time per iteration in ns, or -1 when it did not run.
    double Of(const std::string& name) const {
        const auto it = nanoseconds.find(name);
        return it == nanoseconds.end() ? -1 : it->second;
    }

    std::map<std::string, double> nanoseconds;
};

/// Runs `step` once per benchmark iteration, each a frame, counting the heap allocations made
/// meanwhile; returns them per frame, also given as the "allocs_per_frame" counter.
template <class Step>
double FramesCountingAllocations(benchmark::State& state, Step&& step) {
    vindle::test::AllocationCounter allocations;
    for (auto _ : state)
        step();
    const double perFrame =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = perFrame;
    return perFrame;
}

/// Initialises Google Benchmark, runs what the command line selects; none for bad arguments.
inline std::optional<TimedReporter> RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return std::nullopt;
    TimedReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter;
}

}  // namespace vindle::bench
