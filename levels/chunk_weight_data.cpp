#include "levels/chunk_weight_data.hpp"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/platform/resources.hpp"

namespace vindle {

namespace {

constexpr std::array<ChunkDifficulty, 4> kDifficulties = {
    ChunkDifficulty::Beginner, ChunkDifficulty::Easy, ChunkDifficulty::Medium,
    ChunkDifficulty::Hard};

void ReadWeight(const eng::Json& json, std::string_view name, float& out) {
    eng::ReadMember(json, name, out);
    if (!std::isfinite(out) || out < 0)
        eng::ReadIn(name, [] { throw eng::JsonError("a weight must be 0 or more"); });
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
        if (!(sum > 0))
            return ChunkDifficulty::Beginner;
        // [0, sum): the top of the range would otherwise pick the last difficulty whatever
        // its weight.
        float r = random.Float01() * sum;
        if (r >= sum)
            r = std::nextafter(sum, 0.0f);
        ChunkDifficulty last = ChunkDifficulty::Beginner;
        for (ChunkDifficulty d : kDifficulties) {
            const float w = range.Weight.Of(d);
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
            if (range.Weight.Of(d) > 0) {
                weighted.push_back(d);
                break;
            }
        }
    }
    return weighted;
}

void from_json(const eng::Json& json, ChunkDifficultyWeight& weight) {
    eng::ExpectObject(json);
    ReadWeight(json, "BeginnerWeight", weight.BeginnerWeight);
    ReadWeight(json, "EasyWeight", weight.EasyWeight);
    ReadWeight(json, "MediumWeight", weight.MediumWeight);
    ReadWeight(json, "HardWeight", weight.HardWeight);
}

void from_json(const eng::Json& json, ChunkDifficultyRange& range) {
    eng::ExpectObject(json);
    eng::ReadMember(json, "MinProgress", range.MinProgress);
    eng::ReadMember(json, "MaxProgress", range.MaxProgress);
    if (range.MinProgress > range.MaxProgress)
        eng::ReadIn("MaxProgress", [] { throw eng::JsonError("is below MinProgress"); });
    if (const eng::Json* weight = eng::FindMember(json, "Weight"))
        eng::ReadIn("Weight", [&] { from_json(*weight, range.Weight); });
}

void from_json(const eng::Json& json, ChunkWeightData& data) {
    eng::ExpectObject(json);
    eng::ReadMember(json, "ChunkOffset", data.ChunkOffset);
    if (!std::isfinite(data.ChunkOffset) || data.ChunkOffset < 0)
        eng::ReadIn("ChunkOffset", [] { throw eng::JsonError("must be 0 or more"); });
    eng::ReadMember(json, "TotalProgressBeforeGeneration", data.TotalProgressBeforeGeneration);
    if (data.TotalProgressBeforeGeneration <= 0)
        eng::ReadIn("TotalProgressBeforeGeneration",
                    [] { throw eng::JsonError("must be 1 or more"); });
    eng::ReadMember(json, "ChunkGenerationCapacity", data.ChunkGenerationCapacity);
    if (data.ChunkGenerationCapacity <= 0)
        eng::ReadIn("ChunkGenerationCapacity", [] { throw eng::JsonError("must be 1 or more"); });
    if (const eng::Json* ranges = eng::FindMember(json, "DifficultyRanges")) {
        eng::ReadIn("DifficultyRanges", [&] {
            if (!ranges->is_array())
                throw eng::JsonError("expected a list of ranges");
            data.DifficultyRanges.clear();
            for (std::size_t i = 0; i < ranges->size(); ++i) {
                eng::ReadIn("[" + std::to_string(i) + "]", [&] {
                    ChunkDifficultyRange range;
                    from_json((*ranges)[i], range);
                    data.DifficultyRanges.push_back(range);
                });
            }
        });
    }
}

ChunkWeightData ReadChunkWeightData(std::string_view json, std::string_view source) {
    return eng::ReadJsonText<ChunkWeightData>(json, source);
}

ChunkWeightData LoadChunkWeightData() {
    constexpr std::string_view kName = "Data/ChunkWeightData";
    const std::optional<std::string> text = eng::Resources::LoadText(std::string(kName));
    if (!text)
        throw std::runtime_error("The endless run's tuning " + std::string(kName) + " is missing");
    return ReadChunkWeightData(*text, kName);
}

}  // namespace vindle
