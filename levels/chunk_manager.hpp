#pragma once
// ChunkManager: the endless run's tower of chunks. It builds the first chunks when the run
// starts, clears every chunk whose top falls below the camera's lower edge (its objects go back
// to the pool) and builds two more each time enough chunks have been passed. Chunks are drawn
// with the run's seed through our own generator, so one UTC day gives every player the same
// tower; every batch starts again from that seed, and the choices differ only through the
// progress and the names already drawn.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/game_mode.hpp"
#include "core/manager_base.hpp"
#include "engine/core/random.hpp"
#include "engine/routine/routine.hpp"
#include "levels/chunk_manifest.hpp"
#include "levels/chunk_weight_data.hpp"
#include "levels/level.hpp"
#include "levels/level_apex.hpp"

namespace vindle {

class ChunkManager final : public ManagerBase<ChunkManager> {
public:
    /// The tuning; set through SetChunkWeightData, which checks it against the manifest.
    const ChunkWeightData& chunkWeightData() const { return _chunkWeightData; }
    /// Checks the tuning against the shared manifest (ChunkManifest::Validate) and keeps it.
    /// Throws std::runtime_error, keeping the previous tuning, when a run could not be built.
    void SetChunkWeightData(ChunkWeightData data);

    /// Chunks passed in this run: the progress that picks the difficulty.
    std::int32_t totalChunksCrossed = 0;
    /// Chunks passed since the last batch.
    std::int32_t chunksCrossed = 0;
    std::int32_t seed = 0;
    /// The chunks still standing or not yet cleared, in build order. A chunk passed and
    /// cleared leaves the list, so a long run keeps no more than the chunks in view.
    std::vector<std::unique_ptr<Level>> levels;
    /// Apex markers of the chunks still standing, in build order.
    std::vector<std::shared_ptr<LevelApex>> highestLevelTransforms;
    /// Markers passed in the current frame.
    std::vector<std::shared_ptr<LevelApex>> transformsToClear;
    /// The last chunk built; none before the first.
    Level* CurrentHighestLevel() const { return currentHighestLevel_; }

    /// Stores the seed, resets, then builds ChunkGenerationCapacity chunks from height 0
    /// without the gap. Throws std::runtime_error when the tuning does not fit the manifest.
    void StartEndlessMode(std::int32_t runSeed);
    /// Counters 0, every chunk cleared and dropped, no markers, no highest chunk; every chunk
    /// of the manifest is available again.
    void ResetProgress();
    /// Clears every chunk (the level flow's clear in the endless mode) and ends the run:
    /// counters and markers stay, and no crossing starts a batch until the next start.
    void ClearChunks();
    /// Builds `capacity` chunks above the current top with the gap, waits a frame, then gives
    /// the level flow the new top.
    eng::Routine GenerateChunks(int capacity);
    /// One batch: the draw from `seed`, each chunk stacked on the last.
    void GenerateNewLevels(int capacity, bool useOffset);

    /// A run is on: started and not cleared.
    bool RunInProgress() const { return running_; }

    /// No mode-dependent listeners.
    void OnGameModeChanged(GameMode) override {}

protected:
    void Awake() override;
    void Update() override;

private:
    void DropLevel(const Level* level);

    ChunkWeightData _chunkWeightData;
    bool validated_ = false;
    Level* currentHighestLevel_ = nullptr;
    eng::Rng random_;
    bool running_ = false;
};

}  // namespace vindle
