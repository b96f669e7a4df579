/*
 * Turns the tuning JSON into a checked ChunkWeightData and draws chunk difficulties from it.
 * Loading fetches the text from the resources and hands it to the reader, which parses it, runs
 * Check and only then returns the data. The draw relies on what Check has established: finite,
 * non-negative weights and ranges whose bounds are in order. Nothing is remembered between draws
 * except the state of the caller's random generator.
 */
#include "levels/chunk_weight_data.hpp"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/platform/resources.hpp"

namespace vindle {

namespace {

// The draw lays the weights end to end in this order, so reordering the list changes which
// difficulty a given random number yields.
constexpr std::array<ChunkDifficulty, 4> kDifficulties = {
    ChunkDifficulty::Beginner, ChunkDifficulty::Easy, ChunkDifficulty::Medium,
    ChunkDifficulty::Hard};

/// Values a run cannot use, named by their member's path.
void Check(const ChunkWeightData& data) {
    auto refuse = [](const std::string& member, const char* why) {
        eng::ReadIn(member, [why] { throw eng::JsonError(why); });
    };
    // NaN compares false with everything and infinity is not below 0, so the sign test alone would
    // let both through.
    if (!std::isfinite(data.ChunkOffset) || data.ChunkOffset < 0)
        refuse("ChunkOffset", "must be 0 or more");
    if (data.TotalProgressBeforeGeneration <= 0)
        refuse("TotalProgressBeforeGeneration", "must be 1 or more");
    if (data.ChunkGenerationCapacity <= 0)
        refuse("ChunkGenerationCapacity", "must be 1 or more");
    for (std::size_t i = 0; i < data.DifficultyRanges.size(); ++i) {
        const ChunkDifficultyRange& range = data.DifficultyRanges[i];
        const std::string at = "DifficultyRanges[" + std::to_string(i) + "]";
        // Equal bounds pass and cover a single progress value. Gaps and overlaps are accepted too:
        // the draw gives Beginner in a gap and uses the earlier range in an overlap.
        if (range.MinProgress > range.MaxProgress)
            refuse(at + ".MaxProgress", "is below MinProgress");
        eng::ForEachMember(ChunkDifficultyWeight::kMembers, [&](const auto& member) {
            const float w = member.Of(range.Weight);
            if (!std::isfinite(w) || w < 0)
                refuse(at + ".Weight." + std::string(member.name), "a weight must be 0 or more");
        });
    }
}

}  // namespace

float ChunkDifficultyWeight::Of(ChunkDifficulty difficulty) const {
    switch (difficulty) {
        case ChunkDifficulty::Beginner:
            return BeginnerWeight;
        case ChunkDifficulty::Easy:
            return EasyWeight;
        case ChunkDifficulty::Medium:
            return MediumWeight;
        case ChunkDifficulty::Hard:
            return HardWeight;
    }
    // Reached only by a value outside the four enumerators; weight 0 keeps it from being drawn.
    return 0;
}

ChunkDifficulty ChunkWeightData::GetDifficultyForProgress(std::int32_t progress,
                                                          eng::Rng& random) const {
    for (const ChunkDifficultyRange& range : DifficultyRanges) {
        if (progress < range.MinProgress || progress > range.MaxProgress)
            continue;
        float sum = 0;
        for (ChunkDifficulty d : kDifficulties)
            sum += range.Weight.Of(d);
        // Written as a negation so that a NaN sum ends here as well as a sum of 0.
        if (!(sum > 0))
            return ChunkDifficulty::Beginner;
        // [0, sum): the top of the range would otherwise pick the last difficulty whatever
        // its weight.
        float r = random.Float01() * sum;
        if (r >= sum)
            r = std::nextafter(sum, 0.0f);
        ChunkDifficulty last = ChunkDifficulty::Beginner;
        // Walks the weights until r falls inside one. With weights 1, 0, 3, 0 the sum is 4; a
        // random 0.3 gives r = 1.2, Beginner leaves 0.2, Easy is skipped, and Medium takes r to
        // -2.8 and is returned.
        for (ChunkDifficulty d : kDifficulties) {
            const float w = range.Weight.Of(d);
            // Skipped before `last` is set, so the fallback after the loop cannot name a
            // difficulty without weight.
            if (w <= 0)
                continue;
            last = d;
            r -= w;
            if (r < 0)
                return d;
        }
        return last;  // rounding left r at 0: the last weighted difficulty
    }
    return ChunkDifficulty::Beginner;
}

std::vector<ChunkDifficulty> ChunkWeightData::WeightedDifficulties() const {
    std::vector<ChunkDifficulty> weighted;
    for (ChunkDifficulty d : kDifficulties) {
        for (const ChunkDifficultyRange& range : DifficultyRanges) {
            // One range is enough; leaving the inner loop here keeps each difficulty in the result
            // once.
            if (range.Weight.Of(d) > 0) {
                weighted.push_back(d);
                break;
            }
        }
    }
    return weighted;
}

ChunkWeightData ReadChunkWeightData(std::string_view json, std::string_view source) {
    ChunkWeightData data = eng::ReadJsonText<ChunkWeightData>(json, source);
    try {
        Check(data);
    } catch (...) {
        eng::RethrowInDocument(source);
    }
    return data;
}

ChunkWeightData LoadChunkWeightData() {
    constexpr std::string_view kName = "Data/ChunkWeightData";
    const std::optional<std::string> text = eng::Resources::LoadText(std::string(kName));
    if (!text)
        throw std::runtime_error("The endless run's tuning " + std::string(kName) + " is missing");
    return ReadChunkWeightData(*text, kName);
}

}  // namespace vindle
