#pragma once
// LevelLoader: level files into runtime levels, through the shared level-object pool; and, for
// the level editor, built levels back into level files.
//
// Level files are text resources: "Chunks/<name>" for a name that begins with "Chunk" (the
// endless run's pieces), "Levels/<name>" for every other name.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_mode.hpp"
#include "core/level_data.hpp"
#include "core/vindle_utils.hpp"
#include "engine/platform/io_result.hpp"
#include "levels/level.hpp"
#include "levels/level_object_pool.hpp"
#include "levels/object_pool_capacity.hpp"

namespace eng {
class Component;
}

namespace vindle {

class LevelLoader {
public:
    /// Template folder of a template name, first match wins: a name containing "Hole" is in
    /// "Holes", a kind of the item catalogue (core/item_catalogue.hpp) in its category's folder,
    /// any other name in none: "". Exact and case-sensitive.
    static std::string_view GetCategoryForObject(std::string_view objectName);

    /// The level editor's parameter writer (levels/parameter_writer.hpp).
    static void UpdateParametersFromLevelObject(const eng::Component& object,
                                                ParameterTable& table);

    // ---- The shared pool.

    /// Builds a fresh pool from the registered templates and makes it the shared one.
    /// Start-up calls it once the templates are registered.
    static void InitialisePool();
    /// The shared pool, built first when there is none or its root has been destroyed (a
    /// scene unload, a new engine).
    static std::shared_ptr<vindle::LevelObjectPool> LevelObjectPool();
    /// The capacities the next pool is built with. Until set, the authored
    /// "Data/ObjectPoolCapacity" (read on first use; a malformed file throws eng::JsonError).
    static void SetPoolCapacities(std::vector<ObjectPoolCapacity> capacities);
    static std::span<const ObjectPoolCapacity> PoolCapacities();

    // ---- Building.

    /// "Chunks/" + name when the name begins with "Chunk", else "Levels/" + name.
    static std::string LevelResourcePath(std::string_view levelName);
    /// Reads the level's file and builds it, from the shared pool when `usePool`. The file's
    /// own IsTutorial and TutorialType are used. Throws std::runtime_error for a missing file,
    /// eng::JsonError for a malformed one, and whatever the build throws (Level); no level is
    /// returned then and nothing of it is left in the scene.
    static std::unique_ptr<Level> LoadLevel(std::string_view levelName, bool usePool = true,
                                            const LevelBuildOptions& options = {});
    /// The record of "Levels/" + name (level selection), without building anything. Throws as
    /// LoadLevel does for the file.
    static LevelData GetLevelData(std::string_view levelName);
    /// False for an object named "...Target..." while building a chunk: the endless run has no
    /// target.
    static bool CanLevelObjectBeSpawned(const LevelObjectData& record, bool isSpawningAsChunk);

    // ---- Saving (the level editor).

    /// Captures the level into its record (named `name`, one object record per listed object,
    /// its screen type and tutorial) and writes the file, indented, to the chunk folder in
    /// the endless mode and to the level folder otherwise. Refused with a message: a name that
    /// is not one plain file name, and a name the loader would look for in the other folder
    /// (chunks must begin with "Chunk", levels must not).
    static eng::IoStatus SaveLevel(Level& level, std::string_view name, GameMode gameMode);
    /// The object's record brought up to date from the object: a new record for an object
    /// that has none (its template name and category from the scene object's name), its
    /// current placement, its parameters from the writer and its behaviours, those on the
    /// object itself first, then a paired object's first and second end's. Throws
    /// std::logic_error for a behaviour whose type has no registered name, which could not be
    /// read back.
    static LevelObjectData CreateDataFromObject(LevelObjectBase& levelObject);
};

}  // namespace vindle
