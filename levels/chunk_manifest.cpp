/*
 * Loads one shared manifest and deals chunk names from it. The file's table stays the master copy,
 * while a list per difficulty holds the names still to be drawn; those lists are built on the
 * first draw and shrink with each one. Changing the table must be followed by clearing the lists,
 * or draws would go on using the old grouping. Validation reads the chunk files themselves, so a
 * run finds its problems before it starts.
 */
#include "levels/chunk_manifest.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/vindle_consts.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/resources.hpp"
#include "levels/chunk_weight_data.hpp"
#include "levels/level_loader.hpp"

namespace vindle {

namespace {

// Held by pointer so the manifest can be dropped and loaded afresh.
std::unique_ptr<ChunkManifest>& Shared() {
    static std::unique_ptr<ChunkManifest> manifest;
    return manifest;
}

std::size_t Slot(ChunkDifficulty difficulty) {
    return static_cast<std::size_t>(difficulty);
}

std::string ManifestResource() {
    return std::string(VindleConsts::CHUNKS_FOLDER_NAME) + "/" +
           std::string(VindleConsts::CHUNK_MANIFEST_FILENAME);
}

}  // namespace

ChunkManifest& ChunkManifest::GetManifest() {
    std::unique_ptr<ChunkManifest>& shared = Shared();
    if (!shared) {
        auto manifest = std::make_unique<ChunkManifest>();
        const std::string name = ManifestResource();
        if (const std::optional<std::string> text = eng::Resources::LoadText(name))
            manifest->ChunkDifficultyTable = ReadChunkManifestData(*text, name);
        else
            eng::Log::Error("The chunk manifest {} is missing; the endless run has no chunks",
                            name);
        // Stored only after reading has finished, so an exception leaves nothing behind. An empty
        // manifest is stored too, so a missing file is logged once and not looked for again until
        // a reset.
        shared = std::move(manifest);
    }
    return *shared;
}

void ChunkManifest::ResetManifest() {
    // References obtained from GetManifest earlier dangle after this.
    Shared().reset();
}

void ChunkManifest::BuildInverseTable() {
    for (auto& names : available_)
        names.clear();
    // Entries whose difficulty lies outside the four slots are left out.
    for (const ChunkManifestEntry& entry : ChunkDifficultyTable.chunkDifficultyTable)
        if (Slot(entry.difficulty) < available_.size())
            available_[Slot(entry.difficulty)].push_back(entry.name);
    built_ = true;
}

std::string ChunkManifest::GetChunkOfDifficulty(ChunkDifficulty difficulty, eng::Rng& random) {
    if (!built_)
        BuildInverseTable();
    if (Slot(difficulty) >= available_.size())
        return {};
    std::vector<std::string>& names = available_[Slot(difficulty)];
    if (names.empty()) {
        // Tells a difficulty that has run out from one that never had chunks; the latter must
        // return here, as there would be no name to index below.
        if (CountOf(difficulty) == 0)
            return {};
        eng::Log::Info("out of chunks");
        for (const ChunkManifestEntry& entry : ChunkDifficultyTable.chunkDifficultyTable)
            if (entry.difficulty == difficulty)
                names.push_back(entry.name);
    }
    // The upper bound is exclusive, so the index always fits the list.
    const int index = random.Range(0, static_cast<int>(names.size()));
    std::string name = std::move(names[static_cast<std::size_t>(index)]);
    // Drawing index 1 from A, B, C, D returns B and leaves A, C, D. Filling the hole with the last
    // name would be cheaper but would change what later draws return for the same seed.
    names.erase(names.begin() + index);  // the rest keep their order
    return name;
}

void ChunkManifest::ClearInverseDifficultyTable() {
    for (auto& names : available_)
        names.clear();
    // Makes the next draw rebuild the lists, which is how all names come back.
    built_ = false;
}

int ChunkManifest::CountOf(ChunkDifficulty difficulty) const {
    return static_cast<int>(std::count_if(
        ChunkDifficultyTable.chunkDifficultyTable.begin(),
        ChunkDifficultyTable.chunkDifficultyTable.end(),
        [&](const ChunkManifestEntry& entry) { return entry.difficulty == difficulty; }));
}

eng::IoStatus ChunkManifest::UpdateManifest(int /*levelPack*/, const std::string& chunkName,
                                            ChunkDifficulty difficulty) {
    ChunkManifest& manifest = GetManifest();
    auto& table = manifest.ChunkDifficultyTable.chunkDifficultyTable;
    // Matching by name updates an existing entry in place, so registering a chunk twice neither
    // duplicates it nor moves it in the order.
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const ChunkManifestEntry& e) { return e.name == chunkName; });
    if (it != table.end())
        it->difficulty = difficulty;
    else
        table.push_back({chunkName, difficulty});
    manifest.ClearInverseDifficultyTable();
    // The shared table keeps the change even when writing fails; the returned status tells the
    // caller.
    return manifest.SaveManifest();
}

eng::IoStatus ChunkManifest::SaveManifest() const {
    const std::string path = VindleConsts::ChunksPath() + "/" +
                             std::string(VindleConsts::CHUNK_MANIFEST_FILENAME) + ".json";
    return eng::Files::WriteAllTextAtomic(path,
                                          WriteChunkManifestData(ChunkDifficultyTable, false));
}

void ChunkManifest::Validate(const ChunkWeightData& weights) const {
    // Problems are gathered into one text joined by "; ", so a single run reports them all.
    std::string problems;
    auto problem = [&problems](const std::string& text) {
        problems += problems.empty() ? "" : "; ";
        problems += text;
    };
    for (ChunkDifficulty difficulty : weights.WeightedDifficulties())
        if (CountOf(difficulty) == 0)
            problem("difficulty " + std::string(eng::EnumToString(difficulty)) +
                    " has weight but no chunk in the manifest");
    for (const ChunkManifestEntry& entry : ChunkDifficultyTable.chunkDifficultyTable) {
        const std::string path = LevelLoader::LevelResourcePath(entry.name);
        if (!entry.name.starts_with("Chunk")) {
            problem("'" + entry.name + "' is not a chunk name (chunks begin with \"Chunk\")");
            // Without a proper name or a file there is nothing more to check, so the entry ends
            // with one problem. A file that reads can add two: not marked as a chunk, and no apex.
            continue;
        }
        const std::optional<std::string> text = eng::Resources::LoadText(path);
        if (!text) {
            problem("chunk '" + entry.name + "' has no file " + path);
            continue;
        }
        try {
            const LevelData data = ReadLevelData(*text, path);
            if (!data.isChunk)
                problem("'" + entry.name + "' is not marked as a chunk");
            // Only objects that would be spawned in a chunk count, and height 0 is enough: y = 0
            // passes, y = -0.5 does not.
            const bool hasApex = std::any_of(
                data.levelObjects.begin(), data.levelObjects.end(), [](const LevelObjectData& o) {
                    return LevelLoader::CanLevelObjectBeSpawned(o, true) && o.transformData &&
                           o.transformData->position.y >= 0;
                });
            if (!hasApex)
                problem("chunk '" + entry.name + "' has no object at or above its base");
        } catch (const std::exception& error) {
            // A file that cannot be parsed becomes one more problem, and the remaining entries are
            // still checked.
            problem(error.what());
        }
    }
    if (!problems.empty())
        throw std::runtime_error("The endless run cannot start: " + problems);
}

}  // namespace vindle
