// The day's endless run, headless in the real Game scene. A batch of two shipped chunks built
// on the tower with a warm pool; and a steered climb over 500 open chunks: each frame's time
// (the frames that build a batch apart from the others) and the heap in use after 50 and after
// 500 chunks passed.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/headless_runner.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "levels/chunk_manager.hpp"
#include "levels/level_manager.hpp"
#include "tests/app/endless_steering.hpp"

namespace {

// Points the process-wide paths and preferences at a scratch folder for its lifetime. Both
// benchmarks declare it before their HeadlessRun, so the run is destroyed first, while the folder
// and these settings are still in place.
struct Folders {
    explicit Folders(bool openChunks) {
        root = std::filesystem::temp_directory_path() / "vindle-endless-bench";
        // Clears whatever an interrupted earlier run left, since the folder name is fixed.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        eng::Paths::SetPersistentDataPath(root.string());
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>((root / "prefs.json").string()));
        vindle::LevelManager::ResetLevelPackList();
        vindle::ChunkManifest::ResetManifest();
        if (!openChunks)
            return;
        // The game's assets with a tower of open chunks.
        const auto assets = std::filesystem::path(__FILE__).parent_path() / ".." / "assets";
        std::filesystem::create_directories(root / "res");
        for (const char* folder : {"Templates", "Data", "Levels", "Animations", "Textures"})
            std::filesystem::copy(assets / folder, root / "res" / folder,
                                  std::filesystem::copy_options::recursive);
        // Written after the copy and into it, so the source tree's own assets stay untouched.
        vindle::test::WriteOpenTower(root / "res");
        eng::Paths::SetResourceRoot((root / "res").string());
    }
    ~Folders() {
        // The store on prefs.json is replaced, and the paths moved off the folder, before the
        // folder is deleted.
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
        eng::Paths::SetPersistentDataPath({});
        eng::Paths::SetResourceRoot("");
        vindle::ChunkManifest::ResetManifest();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

vindle::app::HeadlessSettings EndlessSettings() {
    vindle::app::HeadlessSettings settings;
    settings.endless = true;
    // A loopback host keeps the run from depending on the network.
    settings.timeServer.host = "127.0.0.1";
    settings.timeServer.port = 9;
    settings.recordEvents = false;
    // About 1.07 billion frames, far beyond the climb's own cap of 2,000,000, so that cap is
    // reached first.
    settings.maxFrames = 1 << 30;
    return settings;
}

void BM_BatchOfTwoShippedChunks(benchmark::State& state) {
    Folders folders(false);
    vindle::app::HeadlessRun run(EndlessSettings());
    // Played before the timed loop, so this first frame stays out of the measurement.
    run.Step();
    vindle::ChunkManager& chunks = *vindle::ChunkManager::Instance();
    for (auto _ : state) {
        chunks.GenerateNewLevels(2, true);
        // The clock is stopped in every iteration, so clearing the tower, which keeps it from
        // growing without end, is not counted as building.
        state.PauseTiming();
        if (chunks.levels.size() > 40)
            chunks.ResetProgress();  // the chunks go back to the pool
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BatchOfTwoShippedChunks)->Unit(benchmark::kMicrosecond);

// Takes its own copy to sort, leaving the caller's order alone. The index is rounded down: with
// 1000 values, p = 0.999 gives 998.001, so element 998, the second largest; p must lie within 0 to
// 1.
double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

void BM_SteeredClimbOf500Chunks(benchmark::State& state) {
    for (auto _ : state) {
        Folders folders(true);
        vindle::app::HeadlessRun run(EndlessSettings());
        vindle::test::MiddleSteering steering(run.Touches());
        const vindle::ChunkManager* chunks = vindle::ChunkManager::Instance();
        std::vector<double> batchFrames, otherFrames;
        double heapAt50 = 0;
        int frame = 0;
        while (chunks->totalChunksCrossed < 500 && !run.Completed() && frame < 2'000'000) {
            // The chunk count before the step is compared with the count after it; growth puts the
            // frame's time among the batch frames.
            const std::size_t before = chunks->levels.size();
            // Only the step lies between the two clock readings; steering and heap sampling are
            // left out.
            const auto start = std::chrono::steady_clock::now();
            run.Step();
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count();
            (chunks->levels.size() > before ? batchFrames : otherFrames).push_back(us);
            // Zero means not sampled yet, so the heap is read once, at the first frame with 50
            // chunks crossed; a shorter climb reports 0.
            if (chunks->totalChunksCrossed >= 50 && heapAt50 == 0)
                heapAt50 = static_cast<double>(mallinfo2().uordblks);
            // Steers from the frame just played, ready for the next step; a false result ends the
            // climb early.
            if (!steering.Steer(run.Frame()))
                break;
            ++frame;
        }
        // Shows how far the climb got, as it can also end by completion, the frame cap or the
        // steering.
        state.counters["chunks_passed"] = chunks->totalChunksCrossed;
        state.counters["frames"] = frame;
        state.counters["batch_frame_max_us"] = Percentile(batchFrames, 1.0);
        state.counters["batch_frame_median_us"] = Percentile(batchFrames, 0.5);
        state.counters["other_frame_max_us"] = Percentile(otherFrames, 1.0);
        state.counters["other_frame_p999_us"] = Percentile(otherFrames, 0.999);
        state.counters["other_frame_median_us"] = Percentile(otherFrames, 0.5);
        state.counters["heap_at_50_kb"] = heapAt50 / 1024;
        // Read wherever the climb ended, with the run still alive, so its live objects are
        // included.
        state.counters["heap_at_500_kb"] = static_cast<double>(mallinfo2().uordblks) / 1024;
    }
}
// One iteration is a whole climb, so the count is fixed rather than left to the library to choose.
BENCHMARK(BM_SteeredClimbOf500Chunks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
