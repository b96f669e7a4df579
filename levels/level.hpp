#pragma once
// Level: the runtime level built from a level file (or an endless chunk, or the editor's
// authored root). It owns the list of objects placed from the file's records, knows the level's
// target and top height and, for a chunk, the marker of its highest object.
//
// Not copyable or movable: its objects, its apex marker and a quick-built level hold a weak link
// to it, which reads as none once the level is gone (a pooled object outlives the level that
// last used it). Dropping a level does not clear it; ClearLevel does.

#include <memory>
#include <optional>
#include <vector>

#include "core/level_data.hpp"
#include "engine/core/math.hpp"
#include "engine/scene/ref.hpp"
#include "levels/level_apex.hpp"
#include "levels/level_object_base.hpp"
#include "levels/level_root.hpp"

namespace vindle {

class Level;
class LevelObjectPool;

/// How a level is built from its record.
struct LevelBuildOptions {
    /// A piece of the endless run: objects named "...Target..." are left out and the highest
    /// object becomes the apex.
    bool spawnAsChunk = false;
    /// False: only store the record (the editor builds later).
    bool createLevel = true;
    /// The editor's quick build: no root of its own, and `fastLevel` owns the objects.
    bool isFastLevel = false;
    /// Added to every object's stored position.
    eng::Vec3 offset{};
    /// Parent of objects built without the pool in a quick build.
    LevelRoot* root = nullptr;
    Level* fastLevel = nullptr;
};

class Level {
public:
    /// An empty level; objects join with AddLevelObject (the editor).
    Level() = default;
    /// Stores the record and, with createLevel, builds its objects: taken from `pool`, or
    /// without one made from the templates "Category/Name" under a new root named after the
    /// level. Build errors (a pool key without a holder, an unknown behaviour) propagate after
    /// whatever was already built has been cleared again.
    Level(LevelData record, std::shared_ptr<LevelObjectPool> pool,
          const LevelBuildOptions& options = {});
    /// The editor's level from an authored root: every active level object under it, each
    /// captured into a record and initialised without a reset.
    Level(LevelRoot& levelRoot, std::shared_ptr<LevelObjectPool> pool, LevelType levelType,
          const BoosterCollection* additionalBoosters = nullptr);
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    /// In build order. Entries read as gone once their object is destroyed.
    const std::vector<eng::Ref<LevelObjectBase>>& LevelObjects() const {
        DropRemoved();
        return levelObjects_;
    }
    /// The record the level was built from; none for an empty level.
    const IReadOnlyLevelData* Data() const { return data_ ? &*data_ : nullptr; }
    Level* FastLevel() const;
    /// Root of a level built without the pool; none for pooled levels.
    LevelRoot* Root() const { return root_.Get(); }
    LevelType ScreenType() const { return screenType_; }
    /// The target's height, or for a chunk its highest object's height; 0 without either.
    float MaxYPosition() const { return maxYPosition_; }
    /// The object that wins the level; none in chunks and levels without a target.
    LevelObjectBase* LevelTarget() const { return levelTarget_.Get(); }
    /// Marker of a chunk's highest object; none for levels.
    const std::shared_ptr<LevelApex>& HighestLevelObject() const { return highestLevelObject_; }
    bool IsTutorial() const { return isTutorial_; }
    vindle::TutorialType TutorialType() const { return tutorialType_; }
    LevelObjectPool* ObjectPool() const { return objectPool_.get(); }
    bool SpawnAsChunk() const { return spawnAsChunk_; }
    eng::Vec3 Offset() const { return offset_; }
    /// The record's flag; false without a record.
    bool IsChunk() const { return data_ && data_->isChunk; }
    /// The record's difficulty; Easy without a record.
    ChunkDifficulty Difficulty() const { return data_ ? data_->difficulty : ChunkDifficulty::Easy; }

    /// Destroys the root at once (objects built without the pool go with it), returns to the
    /// pool every object this level still owns (those carrying behaviours are destroyed) and
    /// empties the list. Clearing again does nothing.
    void ClearLevel();

    /// Appends the object and makes this level its owner.
    void AddLevelObject(LevelObjectBase& levelObject);
    /// Takes the object out of the list (a destroyed object leaves its level this way).
    void RemoveLevelObject(const LevelObjectBase& levelObject);
    /// The first object, in list order, standing at `position` in x and y (a paired object by
    /// either end); none without a record or a match.
    LevelObjectBase* GetObjectAtPosition(eng::Vec3 position) const;
    /// The list becomes every active level object under the root, then the target, top height
    /// and apex are found again.
    void UpdateLevelObjects();

private:
    friend class LevelObjectBase;
    friend class LevelApex;
    friend class LevelLoader;

    void CreateLevel(bool isFastLevel);
    LevelObjectBase* SpawnWithoutPool(const LevelObjectData& record, LevelRoot* parent) const;
    static void ProcessBehaviors(LevelObjectBase& levelObject, const LevelObjectData& record);
    void PostLevelGeneration();
    void FindHighestObject();
    bool Owns(const LevelObjectBase& levelObject) const;
    void DropRemoved() const {
        if (!removed_.empty())
            DropRemovedNow();
    }
    void DropRemovedNow() const;

    // Removals are only noted and taken out of the list together on its next read: a level
    // torn down while it still lists its objects would otherwise erase from the list once
    // per object.
    mutable std::vector<eng::Ref<LevelObjectBase>> levelObjects_;
    mutable std::vector<eng::ObjectHandle> removed_;
    std::vector<eng::Ref<LevelObjectBase>> clearing_;  // ClearLevel's list, kept for its room
    std::optional<LevelData> data_;
    std::weak_ptr<Level* const> fastLevel_;
    eng::Ref<LevelRoot> root_;
    LevelType screenType_ = LevelType::MultiScreen;
    float maxYPosition_ = 0;
    eng::Ref<LevelObjectBase> levelTarget_;
    std::shared_ptr<LevelApex> highestLevelObject_;
    bool isTutorial_ = false;
    vindle::TutorialType tutorialType_ = vindle::TutorialType::Movement;
    std::shared_ptr<LevelObjectPool> objectPool_;
    bool spawnAsChunk_ = false;
    eng::Vec3 offset_;
    std::shared_ptr<Level* const> anchor_ = std::make_shared<Level* const>(this);
};

}  // namespace vindle
