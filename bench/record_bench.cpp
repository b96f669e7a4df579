// The saved player record of a player far into the game (200 levels played, a dozen balls):
// reading and writing its text, and the two merges a start-up or a cloud conflict runs.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/log.hpp"
#include "persistence/date_time_offset.hpp"
#include "persistence/local_save.hpp"
#include "persistence/merge_data_handler.hpp"
#include "persistence/player_data_base.hpp"
#include "persistence/vindle_player_data.hpp"

namespace {

using vindle::VindlePlayerData;

// Makes the text of a saved record. The offset shifts the level names, so two records of 200
// levels made with offsets 0 and 100 both hold Level_100 to Level_199, and the merges meet shared
// levels as well as one-sided ones.
std::string StoredRecord(int levels, int offset) {
    auto record = VindlePlayerData::GetDefaultData();
    // The two flags repeat every six levels and take all four combinations: level 0 gets true and
    // true, 1 false and false, 2 false and true, 3 true and false.
    for (int i = 0; i < levels; ++i)
        record->UpdateProgressForLevel("Level_" + std::to_string(i + offset), i % 3 == 0,
                                       i % 2 == 0);
    for (int i = 0; i < 12; ++i)
        record->ballsUnlocked.push_back(std::to_string(i + offset));
    record->coins = 1234;
    record->stars = 456;
    record->dailyHighscore = 123.4f;
    record->dailyRunSeed = 20150;
    record->levelsFinishedForPack = std::vector<int>{40, 12};
    // Must follow the last field change, since the text is made from the record straight after it.
    record->OnPreSave();
    return vindle::tallow::SerializeRecord(*record, false);
}

std::shared_ptr<VindlePlayerData> Parse(const std::string& text) {
    return vindle::tallow::ParseRecord<VindlePlayerData>(text, "bench");
}

void BM_ReadPlayerRecord(benchmark::State& state) {
    const std::string text = StoredRecord(200, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(Parse(text)->coins);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadPlayerRecord)->Unit(benchmark::kMicrosecond);

void BM_WritePlayerRecord(benchmark::State& state) {
    const auto record = Parse(StoredRecord(200, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(vindle::tallow::SerializeRecord(*record, false).size());
}
BENCHMARK(BM_WritePlayerRecord)->Unit(benchmark::kMicrosecond);

// The two sides share half their levels and balls.
void BM_LocalMerge(benchmark::State& state) {
    // Keeps messages below Error off the console, where printing them would be timed with the
    // merge. The level is not put back, so it also holds for benchmarks that run later.
    eng::Log::SetConsoleLevel(eng::LogLevel::Error);
    const auto local = Parse(StoredRecord(200, 100));
    const auto live = Parse(StoredRecord(200, 0));
    for (auto _ : state) {
        VindlePlayerData target = *live;  // timed too: pausing costs more than the copy
        // The merge writes into its first argument. With one target for all passes, every pass
        // after the first would merge into a record that is already merged.
        vindle::LocalSave::MergeInto(target, *local, 20151.0f);
        benchmark::DoNotOptimize(target.levelProgressDatas.size());
    }
}
BENCHMARK(BM_LocalMerge)->Unit(benchmark::kMicrosecond);

void BM_CloudMerge(benchmark::State& state) {
    const auto local = Parse(StoredRecord(200, 100));
    const auto remote = Parse(StoredRecord(200, 0));
    // Read once, so each pass merges with the same time and the clock is not part of the
    // measurement.
    const auto now = vindle::tallow::SaveClock::Now();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            vindle::MergeDataHandler::Merge(*local, *remote, now, 20151.0f)->coins);
}
BENCHMARK(BM_CloudMerge)->Unit(benchmark::kMicrosecond);

}  // namespace
