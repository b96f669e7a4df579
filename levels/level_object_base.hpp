#pragma once
// LevelObjectBase: every object placed in a level (holes, coins, lasers, fans...).
//
// The level build takes an instance from the pool (which wakes it), makes a level its owner and
// calls Initialize with the object's record: the record is kept, ParseParameters reads the
// parameters, and ResetLevelObject puts the object in its stored start state. The level flow
// resets it again after a death (when ResetOnDeath) and on a restart. Awake caches the object's
// collider; Start caches the hub and the tuning data.
//
// The record is the object's own copy, so a pooled object never points into a level that has
// been dropped; its owner link is weak for the same reason.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/contact_contracts.hpp"
#include "core/global_game_data.hpp"
#include "core/level_data.hpp"
#include "core/serialized_parameters.hpp"
#include "core/vindle_utils.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/ref.hpp"
#include "levels/level_object_behavior_base.hpp"

namespace vindle {

class CoreGameController;
class Level;

class LevelObjectBase : public eng::Component,
                        public IBallInteractable,
                        public ISerializedParameters {
public:
    /// Whether the level flow resets the object after a death; true in a new object.
    virtual bool ResetOnDeath() const { return resetOnDeath_; }
    virtual void SetResetOnDeath(bool resetOnDeath) { resetOnDeath_ = resetOnDeath; }

    /// Keeps `data`, parses the parameters, resets when `shouldReset`, and joins the hub's
    /// OnPostLevelLoaded (once, however often it is initialised; it leaves when destroyed).
    virtual void Initialize(LevelObjectData data, bool shouldReset);
    /// The editor copies tunables from the tuning data into an object it places.
    virtual void InitializeFromGameData(const GlobalGameData& /*gameData*/) {}
    virtual void SaveToGameData(GlobalGameData& /*gameData*/) const {}
    /// The subclass reads its parameters here.
    virtual void ParseParameters() {}
    /// Runs after each OnPostLevelLoaded once the object is initialised.
    virtual void PostLevelLoad() {}
    /// Activates the object, applies the record's placement (x, y and rotation; the scale only
    /// when CanBeScaled; z stays the template's) and resets every attached behaviour.
    virtual void ResetLevelObject();
    virtual bool CanBeScaled() const { return true; }

    void OnBallExit(Ball& /*ball*/) override {}

    /// The parameter `key` (either spelling: the first letter is upper-cased) as T, or
    /// `defaultValue` when there is no table, no such key, or a value that does not convert
    /// (logged as "Failed to cast").
    template <class T>
    T GetValueFromParameter(std::string_view key, T defaultValue) const {
        return VindleUtils::GetValue<T>(VindleUtils::SanitizeName(key), Parameters(),
                                        std::move(defaultValue));
    }

    /// Behaviours the level build attached, on the object or on one of its ends. Attaching
    /// one twice keeps one entry.
    void AttachBehavior(LevelObjectBehaviorBase& behavior);
    void RemoveBehavior(LevelObjectBehaviorBase& behavior);
    const std::vector<eng::Ref<LevelObjectBehaviorBase>>& AttachedBehaviors() const {
        return attachedBehaviors_;
    }

    /// The template name of an instance: the object's name up to its first "(".
    std::string GetPrefabName() const;

    /// The object's record (empty until Initialize).
    const LevelObjectData& Data() const { return data_; }
    LevelObjectData& Data() { return data_; }
    /// The record's own parameter table, or none when the record has no parameters.
    const ParameterTable* Parameters() const {
        return data_.parameters.is_null() ? nullptr : &data_.parameters;
    }
    ParameterTable* Parameters() {
        return data_.parameters.is_null() ? nullptr : &data_.parameters;
    }

    /// The 2D collider on the object's own scene object, looked up when it wakes; none if it
    /// has none (or it was destroyed since).
    eng::Collider2D* Collider() const { return collider_.Get(); }

    /// The level that built the object; none once that level is gone.
    Level* OwningLevel() const;
    void SetOwningLevel(Level* level);

protected:
    /// Derived wake, start and destroy hooks call these first.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// The tuning data cached at start; none before it or without a hub.
    const GlobalGameData* GameData() const { return gameData_.get(); }
    /// Sets the stored fields from this object's parameters.
    void ReadSerializedParameters() { vindle::ReadSerializedParameters(*this, Parameters()); }

    /// The hub's scene instance, cached at start.
    eng::Ref<CoreGameController> coreGameController;

private:
    void PostLevelLoadHandler(Level* level);

    LevelObjectData data_;
    eng::Ref<eng::Collider2D> collider_;
    bool resetOnDeath_ = true;
    std::vector<eng::Ref<LevelObjectBehaviorBase>> attachedBehaviors_;
    std::weak_ptr<Level* const> owningLevel_;
    std::shared_ptr<const GlobalGameData> gameData_;
    eng::Subscription postLevelLoaded_;
};

}  // namespace vindle
