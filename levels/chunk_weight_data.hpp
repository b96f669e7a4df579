#pragma once
// ChunkWeightData: the endless run's tuning (assets/Data/ChunkWeightData.json): the gap between
// chunks, how many are built at the start and after how many crossings two more come, and the
// difficulty weights by progress.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/level_data.hpp"
#include "engine/core/json.hpp"
#include "engine/core/json_members.hpp"
#include "engine/core/random.hpp"

namespace vindle {

struct ChunkDifficultyWeight {
    float BeginnerWeight = 0;
    float EasyWeight = 0;
    float MediumWeight = 0;
    float HardWeight = 0;

    /// The weight of one difficulty.
    float Of(ChunkDifficulty difficulty) const;

    static constexpr auto kMembers =
        eng::Members(eng::Member("BeginnerWeight", &ChunkDifficultyWeight::BeginnerWeight),
                     eng::Member("EasyWeight", &ChunkDifficultyWeight::EasyWeight),
                     eng::Member("MediumWeight", &ChunkDifficultyWeight::MediumWeight),
                     eng::Member("HardWeight", &ChunkDifficultyWeight::HardWeight));
};

struct ChunkDifficultyRange {
    /// Both inclusive.
    std::int32_t MinProgress = 0;
    std::int32_t MaxProgress = 0;
    ChunkDifficultyWeight Weight;

    static constexpr auto kMembers =
        eng::Members(eng::Member("MinProgress", &ChunkDifficultyRange::MinProgress),
                     eng::Member("MaxProgress", &ChunkDifficultyRange::MaxProgress),
                     eng::Member("Weight", &ChunkDifficultyRange::Weight));
};

struct ChunkWeightData {
    /// Vertical gap between the top of one chunk and the base of the next.
    float ChunkOffset = 0;
    /// Chunks passed that trigger the next batch; positive.
    std::int32_t TotalProgressBeforeGeneration = 1;
    /// Chunks built when the run starts.
    std::int32_t ChunkGenerationCapacity = 1;
    std::vector<ChunkDifficultyRange> DifficultyRanges;

    /// The first range holding `progress` decides by a weighted draw over Beginner, Easy,
    /// Medium, Hard in [0, sum of weights), so a difficulty of weight 0 is never drawn; no
    /// range (or a range with no weight at all) gives Beginner.
    ChunkDifficulty GetDifficultyForProgress(std::int32_t progress, eng::Rng& random) const;

    /// Every difficulty some range gives a positive weight.
    std::vector<ChunkDifficulty> WeightedDifficulties() const;

    static constexpr auto kMembers = eng::Members(
        eng::Member("ChunkOffset", &ChunkWeightData::ChunkOffset),
        eng::Member("TotalProgressBeforeGeneration",
                    &ChunkWeightData::TotalProgressBeforeGeneration),
        eng::Member("ChunkGenerationCapacity", &ChunkWeightData::ChunkGenerationCapacity),
        eng::Member("DifficultyRanges", &ChunkWeightData::DifficultyRanges));
};

/// Reads and checks the tuning: a positive TotalProgressBeforeGeneration and
/// ChunkGenerationCapacity, a non-negative ChunkOffset, ranges with MinProgress <= MaxProgress
/// and finite, non-negative weights. Throws eng::JsonError naming the member at fault.
ChunkWeightData ReadChunkWeightData(std::string_view json, std::string_view source);
/// "Data/ChunkWeightData" from the resources; throws std::runtime_error when it is missing.
ChunkWeightData LoadChunkWeightData();

}  // namespace vindle
