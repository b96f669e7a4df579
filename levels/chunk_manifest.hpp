#pragma once
// ChunkManifest: every chunk of the endless run with its difficulty, in the order of the file
// "Chunks/ChunkManifest", and the draw of a chunk of one difficulty without repeats: a name
// drawn leaves the names still available until every chunk of that difficulty has been used.
// The names keep the file's order, so one seed draws the same chunks on every device.
//
// The game only reads the manifest; the level editor writes it.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/level_data.hpp"
#include "engine/core/random.hpp"
#include "engine/platform/io_result.hpp"

namespace vindle {

struct ChunkWeightData;

class ChunkManifest {
public:
    /// The file's content, in file order.
    ChunkManifestData ChunkDifficultyTable;

    /// The shared manifest, read from "Chunks/ChunkManifest" on first use. A missing resource
    /// gives an empty manifest (logged); a malformed one throws eng::JsonError and is read
    /// again on the next use.
    static ChunkManifest& GetManifest();
    /// Forgets the shared manifest (tests, a new resource folder).
    static void ResetManifest();

    /// A name of `difficulty` not drawn since the last refill, at a uniform index of those
    /// left; when none is left, logs "out of chunks" and starts again from all of them. Empty
    /// when the manifest has no chunk of that difficulty.
    std::string GetChunkOfDifficulty(ChunkDifficulty difficulty, eng::Rng& random);
    /// Forgets which names were drawn.
    void ClearInverseDifficultyTable();
    /// Chunks of `difficulty` in the manifest.
    int CountOf(ChunkDifficulty difficulty) const;

    /// The level editor's registration: sets the chunk's difficulty in the shared manifest and
    /// writes the file. `levelPack` is not used.
    static eng::IoStatus UpdateManifest(int levelPack, const std::string& chunkName,
                                        ChunkDifficulty difficulty);
    /// Writes ChunksPath() + "/ChunkManifest.json", not indented, atomically.
    eng::IoStatus SaveManifest() const;

    /// What a run needs before it starts: every difficulty the tuning gives weight has chunks,
    /// and every entry names a chunk file that reads, is a chunk and has an object at or above
    /// its base (its apex). Throws std::runtime_error listing every problem.
    void Validate(const ChunkWeightData& weights) const;

private:
    void BuildInverseTable();

    std::array<std::vector<std::string>, 4> available_;
    bool built_ = false;
};

}  // namespace vindle
