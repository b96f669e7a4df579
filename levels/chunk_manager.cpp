/*
 * Keeps a stack of chunks in step with the camera. A start resets everything and builds the first
 * batch; after that Update retires chunks that have dropped below the view and, once enough have
 * been passed, starts a routine that adds more on top. The chunk list, the apex markers and the
 * pointer to the top chunk describe the same tower and must change together.
 */
#include "levels/chunk_manager.hpp"

#include <algorithm>
#include <exception>

#include "core/core_game_controller.hpp"
#include "engine/core/log.hpp"
#include "engine/routine/waits.hpp"
#include "levels/level_loader.hpp"
#include "levels/level_manager.hpp"
#include "play/camera_controller.hpp"

namespace vindle {

void ChunkManager::Awake() {
    ManagerBase<ChunkManager>::Awake();
    levels.reserve(16);
    highestLevelTransforms.reserve(16);
    transformsToClear.reserve(4);
}

void ChunkManager::SetChunkWeightData(ChunkWeightData data) {
    // Validate throws before anything is assigned, which is what keeps the previous tuning in
    // place.
    ChunkManifest::GetManifest().Validate(data);
    _chunkWeightData = std::move(data);
    validated_ = true;
}

void ChunkManager::StartEndlessMode(std::int32_t runSeed) {
    // Tuning that never went through the setter is checked here, before the old run is touched.
    if (!validated_)
        SetChunkWeightData(_chunkWeightData);
    seed = runSeed;
    ResetProgress();
    running_ = true;
    GenerateNewLevels(_chunkWeightData.ChunkGenerationCapacity, false);
}

void ChunkManager::ResetProgress() {
    totalChunksCrossed = 0;
    chunksCrossed = 0;
    // Levels are cleared while they still exist; the top pointer is not an owner, so it has to be
    // nulled once the list is emptied.
    for (const auto& level : levels)
        level->ClearLevel();
    levels.clear();
    highestLevelTransforms.clear();
    transformsToClear.clear();
    currentHighestLevel_ = nullptr;
    ChunkManifest::GetManifest().ClearInverseDifficultyTable();
}

void ChunkManager::ClearChunks() {
    // The levels stay in the list, cleared, until the next reset.
    for (const auto& level : levels)
        level->ClearLevel();
    running_ = false;
}

eng::Routine ChunkManager::GenerateChunks(int capacity) {
    GenerateNewLevels(capacity, true);
    co_await eng::NextFrame{};
    // The top is read again after the wait, since a reset during that frame sets it to null.
    if (LevelManager* flow = LevelManager::Instance(); flow && currentHighestLevel_)
        flow->SetMaxPosition(currentHighestLevel_->MaxYPosition());
}

void ChunkManager::GenerateNewLevels(int capacity, bool useOffset) {
    // A negative seed wraps to a large unsigned value: -1 becomes 4294967295.
    random_.Reseed(static_cast<std::uint32_t>(seed));
    ChunkManifest& manifest = ChunkManifest::GetManifest();
    LevelManager* flow = LevelManager::Instance();
    float base = currentHighestLevel_ ? currentHighestLevel_->MaxYPosition() : 0;
    if (useOffset)
        base += _chunkWeightData.ChunkOffset;
    for (int i = 0; i < capacity; ++i) {
        // Progress counts on within the batch: with 5 chunks crossed, a batch of two asks for
        // progress 5 and 6.
        const ChunkDifficulty difficulty =
            _chunkWeightData.GetDifficultyForProgress(i + totalChunksCrossed, random_);
        const std::string name = manifest.GetChunkOfDifficulty(difficulty, random_);
        if (!name.empty()) {
            LevelBuildOptions options;
            options.spawnAsChunk = true;
            options.offset = {0, base, 0};
            std::unique_ptr<Level> chunk;
            try {
                chunk = LevelLoader::LoadLevel(name, true, options);
            } catch (const std::exception& error) {
                // A chunk that fails is skipped and the base stays put, so the next one takes its
                // place without a hole in the tower. Its name still counts as drawn.
                eng::Log::Error("Chunk '{}' could not be built: {}", name, error.what());
            }
            if (chunk) {
                currentHighestLevel_ = chunk.get();
                // A chunk without an apex logged that already; the next one goes on its base.
                if (chunk->HighestLevelObject())
                    highestLevelTransforms.push_back(chunk->HighestLevelObject());
                // With a gap of 2, a chunk topping out at 30 puts the next base at 32.
                base = chunk->MaxYPosition() + _chunkWeightData.ChunkOffset;
                levels.push_back(std::move(chunk));
            }
        }
        if (flow && currentHighestLevel_)
            flow->SetMaxPosition(currentHighestLevel_->MaxYPosition());
    }
}

void ChunkManager::DropLevel(const Level* level) {
    auto it = std::find_if(levels.begin(), levels.end(),
                           [&](const std::unique_ptr<Level>& l) { return l.get() == level; });
    // A null or unknown level is not found and changes nothing.
    if (it == levels.end() || it->get() == currentHighestLevel_)
        return;  // the top chunk stays: the next batch stacks on it
    levels.erase(it);
}

void ChunkManager::Update() {
    if (CoreGameController::CurrentMode() != GameMode::Endless || !running_)
        return;
    const LevelManager* flow = LevelManager::Instance();
    const CameraController* camera = CameraController::Instance();
    const eng::Transform* lowest = camera ? camera->LowestTransform.Get() : nullptr;
    if (!flow || !flow->LevelLoaded() || !lowest)
        return;
    const float lowestY = lowest->Position().y;
    transformsToClear.clear();
    for (const std::shared_ptr<LevelApex>& marker : highestLevelTransforms) {
        if (marker->apexObjectPosition.y >= lowestY)
            continue;
        ++totalChunksCrossed;
        ++chunksCrossed;
        if (Level* level = marker->OwningLevel())
            level->ClearLevel();
        // Collected first and erased afterwards, because erasing from the list being walked would
        // invalidate the loop. The copied pointer also keeps the marker alive for DropLevel.
        transformsToClear.push_back(marker);
    }
    for (const std::shared_ptr<LevelApex>& marker : transformsToClear) {
        std::erase(highestLevelTransforms, marker);
        DropLevel(marker->OwningLevel());
    }
    transformsToClear.clear();
    // At or past the count, not only on a multiple of it: two chunks passed in one frame
    // would otherwise skip the batch and leave the tower to run out.
    if (chunksCrossed > 0 && chunksCrossed >= _chunkWeightData.TotalProgressBeforeGeneration) {
        // Any surplus is dropped: with a threshold of 2, three chunks passed in one frame still
        // start one batch.
        chunksCrossed = 0;
        StartRoutine(GenerateChunks(2), "GenerateChunks");
    }
}

}  // namespace vindle
