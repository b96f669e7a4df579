/*
 * Keeps a placed object's record and brings the object back to the start state that record
 * describes. Initialize stores the record before parsing and parses before resetting, because
 * parameters and placement both come from it. A reset also passes to the attached behaviours. The
 * links to the level and to the behaviours do not keep them alive, so they are tested before use.
 */
#include "levels/level_object_base.hpp"

#include <algorithm>

#include "core/core_game_controller.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "levels/level.hpp"

namespace vindle {

void LevelObjectBase::Initialize(LevelObjectData data, bool shouldReset) {
    data_ = std::move(data);
    ParseParameters();
    if (shouldReset)
        ResetLevelObject();
    // A pooled object is initialised once per level it appears in; it listens once, after the
    // objects initialised before it.
    postLevelLoaded_ =
        CoreGameController::OnPostLevelLoaded.Join(this, &LevelObjectBase::PostLevelLoadHandler);
}

void LevelObjectBase::ResetLevelObject() {
    GetSceneObject().SetActive(true);
    // A record without a placement leaves the object where it stands; it is still activated and
    // its behaviours still reset.
    if (data_.transformData)
        data_.transformData->ApplyTransform(GetTransform(), CanBeScaled());
    // By index: a behaviour's reset may attach or remove behaviours.
    for (std::size_t i = 0; i < attachedBehaviors_.size(); ++i) {
        // An entry whose behaviour is gone reads as null and is skipped.
        if (LevelObjectBehaviorBase* behavior = attachedBehaviors_[i].Get())
            behavior->ResetBehavior();
    }
}

void LevelObjectBase::AttachBehavior(LevelObjectBehaviorBase& behavior) {
    const eng::Ref<LevelObjectBehaviorBase> ref(&behavior);
    if (std::find(attachedBehaviors_.begin(), attachedBehaviors_.end(), ref) ==
        attachedBehaviors_.end())
        attachedBehaviors_.push_back(ref);
}

void LevelObjectBase::RemoveBehavior(LevelObjectBehaviorBase& behavior) {
    std::erase(attachedBehaviors_, eng::Ref<LevelObjectBehaviorBase>(&behavior));
}

std::string LevelObjectBase::GetPrefabName() const {
    const std::string& name = GetSceneObject().Name();
    // Without a "(" find returns npos and the whole name is kept: "Coin(Clone)" gives "Coin", and
    // "Coin" stays "Coin".
    return name.substr(0, name.find('('));
}

Level* LevelObjectBase::OwningLevel() const {
    const std::shared_ptr<Level* const> level = owningLevel_.lock();
    return level ? *level : nullptr;
}

void LevelObjectBase::SetOwningLevel(Level* level) {
    if (level)
        owningLevel_ = level->anchor_;
    else
        owningLevel_.reset();
}

void LevelObjectBase::Awake() {
    collider_ = GetSceneObject().GetComponent<eng::Collider2D>();
}

void LevelObjectBase::Start() {
    // The look-up may register the hub, so it goes first.
    gameData_ = CoreGameController::GetGameData();
    coreGameController = CoreGameController::Instance();
}

void LevelObjectBase::OnDestroy() {
    postLevelLoaded_.Reset();
    // The owner is null once the pool has taken the object back or the level is gone, and then
    // there is no list to leave.
    if (Level* level = OwningLevel())
        level->RemoveLevelObject(*this);
}

void LevelObjectBase::PostLevelLoadHandler(Level* /*level*/) {
    PostLevelLoad();
}

}  // namespace vindle
