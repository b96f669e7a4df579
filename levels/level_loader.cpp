/*
 * Turns level files into built levels and, for the editor, built levels back into files. Loading
 * maps a name to a resource, parses the text into a record and hands that record to Level with the
 * shared pool or none. Saving runs the other way: each live object is captured into its own
 * record, the records are gathered into the level's, and the result is written as text. The pool
 * and its capacities are process-wide state, created on first use, and the pool is rebuilt once
 * its root is gone.
 */
#include "levels/level_loader.hpp"

#include <exception>
#include <optional>
#include <stdexcept>

#include "core/contact_contracts.hpp"
#include "core/item_catalogue.hpp"
#include "core/parameter_writer.hpp"
#include "core/vindle_consts.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/resources.hpp"
#include "engine/scene/component_registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "levels/level_object_behavior_base.hpp"

namespace vindle {
namespace {

// No value in capacities means nothing has been read or set yet; an empty list that was set counts
// as set and stops the authored file from being read.
struct PoolState {
    std::shared_ptr<LevelObjectPool> shared;
    std::optional<std::vector<ObjectPoolCapacity>> capacities;
};

PoolState& Pool() {
    static PoolState state;
    return state;
}

std::string ReadLevelText(const std::string& resource) {
    std::optional<std::string> text = eng::Resources::LoadText(resource);
    if (!text)
        throw std::runtime_error("Level file '" + resource + "' was not found");
    return std::move(*text);
}

bool IsChunkName(std::string_view name) {
    return name.starts_with("Chunk");
}

// Appends to out, so calls for the object and its paired ends accumulate in call order. A
// behaviour without a registered name throws before its entry is added, though entries from
// earlier behaviours stay in out.
void CaptureBehaviors(const eng::SceneObject& object, std::optional<PairedTarget> target,
                      std::vector<LevelObjectBehaviorData>& out) {
    std::vector<LevelObjectBehaviorBase*> behaviors;
    object.GetComponents(behaviors);
    for (const LevelObjectBehaviorBase* behavior : behaviors) {
        const std::string_view typeName = eng::ComponentRegistry::NameOf(*behavior);
        if (typeName.empty())
            throw std::logic_error("A behaviour on '" + object.Name() +
                                   "' has no registered type name and could not be read back");
        LevelObjectBehaviorData& data = out.emplace_back();
        data.behaviorTarget = target;
        data.name = std::string(typeName);
        data.parameters = ParameterTable::object();
        LevelLoader::UpdateParametersFromLevelObject(*behavior, data.parameters);
    }
}

}  // namespace

std::string_view LevelLoader::GetCategoryForObject(std::string_view objectName) {
    if (objectName.find("Hole") != std::string_view::npos)
        return CategoryFolder(ItemCategory::Holes);
    const ItemKind* kind = ItemCatalogue::Find(objectName);
    return kind ? CategoryFolder(kind->category) : "";
}

void LevelLoader::InitialisePool() {
    // Levels built earlier hold their own reference to the old pool, so it lives on until the last
    // of them lets go.
    Pool().shared = std::make_shared<vindle::LevelObjectPool>(PoolCapacities());
}

std::shared_ptr<vindle::LevelObjectPool> LevelLoader::LevelObjectPool() {
    PoolState& state = Pool();
    if (!state.shared || !state.shared->RootObject())
        InitialisePool();
    return state.shared;
}

void LevelLoader::SetPoolCapacities(std::vector<ObjectPoolCapacity> capacities) {
    // Touches no existing pool; the list is read again at the next InitialisePool. Spans handed
    // out earlier by PoolCapacities dangle after this call.
    Pool().capacities = std::move(capacities);
}

std::span<const ObjectPoolCapacity> LevelLoader::PoolCapacities() {
    PoolState& state = Pool();
    // A load that throws leaves the list unset, so the next call tries again.
    if (!state.capacities)
        state.capacities = LoadObjectPoolCapacities();
    return *state.capacities;
}

std::string LevelLoader::LevelResourcePath(std::string_view levelName) {
    const std::string_view folder =
        IsChunkName(levelName) ? VindleConsts::CHUNKS_FOLDER_NAME : VindleConsts::LEVEL_FOLDER_NAME;
    std::string path;
    path.reserve(folder.size() + 1 + levelName.size());
    path.append(folder).append("/").append(levelName);
    return path;
}

std::unique_ptr<Level> LevelLoader::LoadLevel(std::string_view levelName, bool usePool,
                                              const LevelBuildOptions& options) {
    const std::string resource = LevelResourcePath(levelName);
    // The file is read and parsed before the pool is asked for, so a missing or malformed file
    // fails without building a pool.
    LevelData data = ReadLevelData(ReadLevelText(resource), resource);
    std::shared_ptr<vindle::LevelObjectPool> pool;
    if (usePool)
        pool = LevelObjectPool();
    return std::make_unique<Level>(std::move(data), std::move(pool), options);
}

LevelData LevelLoader::GetLevelData(std::string_view levelName) {
    // The folder is fixed here, unlike in LevelResourcePath: "Chunk1" is looked up under the level
    // folder.
    const std::string resource =
        std::string(VindleConsts::LEVEL_FOLDER_NAME) + "/" + std::string(levelName);
    return ReadLevelData(ReadLevelText(resource), resource);
}

bool LevelLoader::CanLevelObjectBeSpawned(const LevelObjectData& record, bool isSpawningAsChunk) {
    return !isSpawningAsChunk || record.name.find("Target") == std::string::npos;
}

eng::IoStatus LevelLoader::SaveLevel(Level& level, std::string_view name, GameMode gameMode) {
    const bool chunk = gameMode == GameMode::Endless;
    if (name.empty() || eng::Paths::SafePathSegment(name) != name)
        return eng::IoError{"Cannot save level '" + std::string(name) +
                            "': a level name is one file name of letters, digits, '.', '_' "
                            "and '-'"};
    // The loader picks the folder by the name; a file it would never look for is lost work.
    if (chunk != IsChunkName(name))
        return eng::IoError{"Cannot save level '" + std::string(name) + "': " +
                            (chunk ? "a chunk's name must begin with \"Chunk\""
                                   : "only chunks have names beginning with \"Chunk\"")};

    // A level without a record gets an empty one here, and keeps it even when the capture below
    // fails.
    LevelData& data = level.data_ ? *level.data_ : level.data_.emplace();
    try {
        // Records collect in a local list, so an exception from one object leaves the level's
        // previous object list untouched. The records of objects already captured have been
        // updated by then.
        std::vector<LevelObjectData> records;
        records.reserve(level.LevelObjects().size());
        for (const auto& ref : level.LevelObjects()) {
            if (LevelObjectBase* levelObject = ref.Get())
                records.push_back(CreateDataFromObject(*levelObject));
        }
        data.levelObjects = std::move(records);
    } catch (const std::exception& e) {
        return eng::IoError{"Cannot save level '" + std::string(name) + "': " + e.what()};
    }
    data.name = std::string(name);
    data.type = level.screenType_;
    if (level.isTutorial_) {
        data.isTutorial = true;
        data.tutorialType = level.tutorialType_;
    }

    const std::string folder = chunk ? VindleConsts::ChunksPath() : VindleConsts::LevelsPath();
    if (eng::IoStatus made = eng::Files::CreateDirectories(folder); !made)
        return made;
    return eng::Files::WriteAllTextAtomic(folder + "/" + std::string(name) + ".json",
                                          WriteLevelData(data, true));
}

LevelObjectData LevelLoader::CreateDataFromObject(LevelObjectBase& levelObject) {
    // Behaviours first: a failure leaves the object's record as it was.
    std::vector<LevelObjectBehaviorData> behaviors;
    CaptureBehaviors(levelObject.GetSceneObject(), std::nullopt, behaviors);
    // Behaviours on the two ends are tagged First or Second, while the object's own, captured
    // above, carry no target.
    if (const auto* paired = dynamic_cast<const IPairedLevelObjects*>(&levelObject)) {
        CaptureBehaviors(paired->FirstObject().GetSceneObject(), PairedTarget::First, behaviors);
        CaptureBehaviors(paired->SecondObject().GetSceneObject(), PairedTarget::Second, behaviors);
    }

    LevelObjectData& record = levelObject.Data();
    // Only an unnamed record takes its name and category from the object; one that came from a
    // file keeps both, even if the scene object was renamed.
    if (record.name.empty()) {
        record.name = levelObject.GetPrefabName();
        record.category = std::string(GetCategoryForObject(record.name));
    }
    record.transformData = TransformData::GetFromTransform(levelObject.GetTransform());
    // The writer gets the existing table, not a fresh one; only a value that is not an object is
    // replaced first.
    if (!record.parameters.is_object())
        record.parameters = ParameterTable::object();
    UpdateParametersFromLevelObject(levelObject, record.parameters);
    record.behaviors = std::move(behaviors);
    return record;
}

void LevelLoader::UpdateParametersFromLevelObject(const eng::Component& object,
                                                  ParameterTable& table) {
    ParameterWriter::UpdateParametersFromLevelObject(object, table);
}

}  // namespace vindle
