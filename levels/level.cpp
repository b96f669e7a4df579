/*
 * Builds a level's objects from its record, lists them, finds the target or the top, and takes
 * everything down again. CreateLevel gets each object from the pool or a template, initialises it
 * and adds its behaviours; PostLevelGeneration then looks for the target or, in a chunk, the apex.
 * The second constructor works the other way and captures a record from objects already in the
 * scene. Departing objects are only noted in removed_ and leave levelObjects_ at a later
 * DropRemoved, so that has to run before the list is read or extended.
 */
#include "levels/level.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/contact_contracts.hpp"
#include "core/item_catalogue.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/component_registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "levels/level_loader.hpp"
#include "levels/level_object_behavior_base.hpp"
#include "levels/level_object_pool.hpp"

namespace vindle {

namespace {

// Compares squares to avoid a root: 1e-10 means closer than 0.00001 units. Depth is ignored.
bool AtPosition(const eng::Transform& transform, eng::Vec3 position) {
    const eng::Vec3 at = transform.Position();
    const float dx = at.x - position.x;
    const float dy = at.y - position.y;
    return dx * dx + dy * dy < 1e-10f;
}

}  // namespace

// The record is moved into data_, so the initialisers after it read data_ and not the parameter.
// This needs data_ to be declared before those members.
Level::Level(LevelData record, std::shared_ptr<LevelObjectPool> pool,
             const LevelBuildOptions& options)
    : data_(std::move(record)),
      screenType_(data_->type),
      isTutorial_(data_->isTutorial),
      tutorialType_(data_->tutorialType),
      objectPool_(std::move(pool)),
      spawnAsChunk_(options.spawnAsChunk),
      offset_(options.offset) {
    if (options.fastLevel)
        fastLevel_ = options.fastLevel->anchor_;
    root_ = options.root;
    // CreateLevel reads the root and the fast level, so both have to be set by now.
    if (options.createLevel)
        CreateLevel(options.isFastLevel);
}

// Takes over objects that already stand under the root instead of spawning them. It does not look
// for a target; UpdateLevelObjects does that.
Level::Level(LevelRoot& levelRoot, std::shared_ptr<LevelObjectPool> pool, LevelType levelType,
             const BoosterCollection* additionalBoosters)
    : root_(&levelRoot), screenType_(levelType), objectPool_(std::move(pool)) {
    LevelData data;
    data.name = levelRoot.GetSceneObject().Name();
    data.type = levelType;
    if (additionalBoosters)
        data.boosters = *additionalBoosters;

    std::vector<LevelObjectBase*> found;
    levelRoot.GetSceneObject().GetComponentsInChildren(found);
    std::vector<LevelObjectBehaviorBase*> behaviors;
    for (LevelObjectBase* levelObject : found) {
        // Captured before Initialize runs, so the record holds the object as it was placed in the
        // scene.
        LevelObjectData captured = LevelLoader::CreateDataFromObject(*levelObject);
        levelObject->SetOwningLevel(this);
        levelObject->Initialize(captured, false);
        // Not attached: the object's resets do not reach these.
        levelObject->GetSceneObject().GetComponentsInChildren(behaviors);
        for (LevelObjectBehaviorBase* behavior : behaviors) {
            // The behaviour's current parameters are read out and handed straight back, so it
            // starts with the values it already had.
            ParameterTable parameters = ParameterTable::object();
            LevelLoader::UpdateParametersFromLevelObject(*behavior, parameters);
            behavior->Initialize(levelObject, parameters);
        }
        DropRemoved();
        levelObjects_.emplace_back(levelObject);
        data.levelObjects.push_back(std::move(captured));
    }
    data_ = std::move(data);
}

// Null when no fast level was given and also once its anchor is gone. The local shared pointer
// keeps the anchor alive while it is read.
Level* Level::FastLevel() const {
    const std::shared_ptr<Level* const> level = fastLevel_.lock();
    return level ? *level : nullptr;
}

void Level::CreateLevel(bool isFastLevel) {
    // Only a build without a pool that is not a fast one makes its own root; otherwise the root
    // given in the options, possibly none, stays.
    if (!objectPool_ && !isFastLevel) {
        eng::SceneObject& rootObject = eng::CreateObject(data_->name);
        root_ = &rootObject.AddComponent<LevelRoot>();
    }
    // A fast build hands its objects to the level it was given but still lists them here, which is
    // why Owns accepts both owners. Without such a level they belong to this one.
    Level* owner = isFastLevel && FastLevel() ? FastLevel() : this;
    LevelRoot* parent = root_.Get();
    try {
        // The records are taken by reference because the offset is written into them: a y of 2
        // with an offset of 10 is stored as 12. A second CreateLevel on the same data would add
        // the offset again.
        for (LevelObjectData& record : data_->levelObjects) {
            if (!LevelLoader::CanLevelObjectBeSpawned(record, spawnAsChunk_))
                continue;
            LevelObjectBase* levelObject =
                objectPool_ ? &objectPool_->Get(record.name, record.category, true)
                            : SpawnWithoutPool(record, parent);
            if (!levelObject)
                continue;
            // Listed at once, so that a failure further on still gives it back.
            DropRemoved();
            levelObjects_.emplace_back(levelObject);
            // A record without a placement is never moved, offset or not.
            if (record.transformData)
                record.transformData->position += offset_;
            // The owner is set before the steps that can throw, because ClearLevel passes over
            // objects that this level does not own.
            levelObject->SetOwningLevel(owner);
            levelObject->Initialize(record, true);
            ProcessBehaviors(*levelObject, record);
        }
    } catch (...) {
        // A build is all or nothing: what was spawned so far is given back before the error goes
        // on to the caller.
        ClearLevel();
        throw;
    }
    PostLevelGeneration();
}

LevelObjectBase* Level::SpawnWithoutPool(const LevelObjectData& record, LevelRoot* parent) const {
    // The exact path is tried first, so "Holes" and "TargetHole" give "Holes/TargetHole". If that
    // fails, the first category folder holding the name wins.
    eng::Template* prefab = eng::Templates::Find(record.category + "/" + record.name);
    // A record whose category names no folder is looked for the way the pool finds
    // it, so that opening and saving a level in the editor keeps it.
    for (std::size_t i = 0; !prefab && i < kItemCategories.size(); ++i)
        prefab = eng::Templates::Find(std::string(CategoryFolder(kItemCategories[i])) + "/" +
                                      record.name);
    if (!prefab) {
        eng::Log::Error("Level '{}': no template for object '{}'; it is left out", data_->name,
                        record.name);
        return nullptr;
    }
    eng::SceneObject& instance =
        eng::Instantiate(*prefab, parent ? &parent->GetTransform() : nullptr, true);
    auto* levelObject = instance.GetComponent<LevelObjectBase>();
    if (!levelObject) {
        eng::Log::Error("Level '{}': template '{}' makes no level object; it is left out",
                        data_->name, prefab->Path());
        // Removed at once, so no stray instance stays under the parent. levelObject is null here,
        // and CreateLevel skips the record.
        eng::DestroyImmediate(instance);
    }
    return levelObject;
}

void Level::ProcessBehaviors(LevelObjectBase& levelObject, const LevelObjectData& record) {
    if (record.behaviors.empty())
        return;
    auto* paired = dynamic_cast<IPairedLevelObjects*>(&levelObject);
    for (const LevelObjectBehaviorData& data : record.behaviors) {
        eng::SceneObject* target = &levelObject.GetSceneObject();
        // In a paired object the data may place the behaviour on one of the two halves; without a
        // choice, or on an unpaired object, it goes on the object itself. Either way it is
        // initialised with and attached to the whole level object.
        if (paired && data.behaviorTarget) {
            target = *data.behaviorTarget == PairedTarget::First
                         ? &paired->FirstObject().GetSceneObject()
                         : &paired->SecondObject().GetSceneObject();
        }
        // Behaviours come only from the closed list of behaviour types; no other component
        // is even added.
        if (!LevelObjectBehaviorBase::IsBehaviorName(data.name))
            throw std::invalid_argument("Level object '" + record.name +
                                        "' names an unknown behaviour '" + data.name + "'");
        eng::Component* added = target->AddComponentByName(data.name);
        auto* behavior = dynamic_cast<LevelObjectBehaviorBase*>(added);
        // Covers both a failed add and a component of another type. The latter is destroyed before
        // the throw, which makes CreateLevel clear the whole level.
        if (!behavior) {
            if (added)
                eng::Destroy(*added);
            throw std::invalid_argument("'" + data.name + "' on level object '" + record.name +
                                        "' is not a level object behaviour");
        }
        behavior->Initialize(&levelObject, data.parameters);
        // Attaching lets the object's resets reach the behaviour, which is already initialised by
        // then.
        levelObject.AttachBehavior(*behavior);
    }
}

// Runs again after UpdateLevelObjects, so the earlier results are wiped first. A level without a
// target ends with an empty levelTarget_ and a maxYPosition_ of 0.
void Level::PostLevelGeneration() {
    levelTarget_.Reset();
    highestLevelObject_.reset();
    maxYPosition_ = 0;
    DropRemoved();
    // Both are needed: a chunk record opened as an ordinary level is searched for a target like
    // any other.
    const bool builtAsChunk = data_ && data_->isChunk && spawnAsChunk_;
    if (builtAsChunk) {
        data_->type = LevelType::MultiScreen;
        FindHighestObject();
        return;
    }
    for (const auto& ref : levelObjects_) {
        LevelObjectBase* levelObject = ref.Get();
        // The cast of a null pointer is null, so references whose object is gone drop out here.
        // The first target in the list wins.
        const auto* target = dynamic_cast<const ILevelTarget*>(levelObject);
        if (target && target->IsLevelTarget()) {
            levelTarget_ = levelObject;
            maxYPosition_ = target->TargetTransform().Position().y;
            return;
        }
    }
}

void Level::FindHighestObject() {
    const eng::Transform* best = nullptr;
    // Starting from 0 leaves out anything below height 0. With heights -1, 3, 5 and 5 the last
    // object becomes the apex.
    float bestHeight = 0;
    DropRemoved();
    for (const auto& ref : levelObjects_) {
        LevelObjectBase* levelObject = ref.Get();
        if (!levelObject)
            continue;
        const eng::Transform* candidate = &levelObject->GetTransform();
        if (const auto* paired = dynamic_cast<const IPairedLevelObjects*>(levelObject)) {
            const eng::Transform& first = paired->FirstObject();
            const eng::Transform& second = paired->SecondObject();
            // The higher half stands for the pair; at equal heights it is the second.
            candidate = first.Position().y > second.Position().y ? &first : &second;
        }
        // A later candidate wins a tie.
        const float height = candidate->Position().y;
        if (height >= bestHeight) {
            best = candidate;
            bestHeight = height;
        }
    }
    if (!best) {
        // Stacking the next chunk from 0 would pile it onto the chunks below; from this
        // chunk's base it goes on top.
        eng::Log::Error("Chunk '{}' has no object at or above height 0; it gets no apex",
                        data_->name);
        maxYPosition_ = offset_.y;
        return;
    }
    highestLevelObject_ = std::make_shared<LevelApex>(*this, best->Position());
    maxYPosition_ = bestHeight;
}

void Level::ClearLevel() {
    // Moved out first: objects leave the list while they are returned or destroyed. The room
    // of both lists is kept (a clear frees nothing); a clear from inside this one starts empty.
    DropRemoved();
    std::vector<eng::Ref<LevelObjectBase>> objects;
    objects.swap(clearing_);
    // After the two swaps this call alone holds the objects, and both member lists are empty.
    objects.swap(levelObjects_);
    if (LevelRoot* root = root_.Get())
        eng::DestroyImmediate(root->GetSceneObject());
    // Without a pool there is nothing to give back; whatever stood under the root went with it.
    if (!objectPool_)
        return;
    for (const auto& ref : objects) {
        LevelObjectBase* levelObject = ref.Get();
        // Skips what came back already and what another level has taken since.
        if (!levelObject || !Owns(*levelObject))
            continue;
        if (!objectPool_->TryReturnToPool(*levelObject)) {
            eng::Log::Error("Level '{}': '{}' has no pool to go back to; it is destroyed",
                            data_ ? data_->name : std::string(), levelObject->Name());
            // Destroy is deferred, so the object would otherwise go on naming this level as its
            // owner until it is really gone.
            levelObject->SetOwningLevel(nullptr);
            eng::Destroy(levelObject->GetSceneObject());
        }
    }
    objects.clear();
    clearing_.swap(objects);
}

bool Level::Owns(const LevelObjectBase& levelObject) const {
    const Level* owner = levelObject.OwningLevel();
    return owner && (owner == this || owner == FastLevel());
}

void Level::AddLevelObject(LevelObjectBase& levelObject) {
    // A pooled object can leave and come back under the same handle. A removal still pending from
    // before would strike out the new entry, so it is carried out first.
    DropRemoved();
    levelObjects_.emplace_back(&levelObject);
    levelObject.SetOwningLevel(this);
}

// Only notes the handle, so a burst of removals costs one pass over the list instead of one each.
// With 10 listed objects the limit is 36, and the 37th pending handle forces that pass.
void Level::RemoveLevelObject(const LevelObjectBase& levelObject) {
    // Compared by handle: during its destroy hook the object already reads as gone.
    removed_.push_back(levelObject.Handle());
    // Objects this level owns but does not list (a quick build's) must not pile up unread.
    if (removed_.size() > 2 * levelObjects_.size() + 16)
        DropRemovedNow();
}

void Level::DropRemovedNow() const {
    // A single removal needs no sorting. Several are sorted once and then looked up by binary
    // search for each listed object.
    if (removed_.size() == 1) {
        const eng::ObjectHandle handle = removed_.front();
        std::erase_if(levelObjects_, [handle](const eng::Ref<LevelObjectBase>& object) {
            return object.Handle() == handle;
        });
    } else {
        // Sort and search must use this same order. The generation counts as well as the slot, so
        // removing (4, 1) leaves an object listed as (4, 2) alone.
        const auto before = [](eng::ObjectHandle a, eng::ObjectHandle b) {
            return std::pair(a.slot, a.generation) < std::pair(b.slot, b.generation);
        };
        std::ranges::sort(removed_, before);
        std::erase_if(levelObjects_, [&](const eng::Ref<LevelObjectBase>& object) {
            return std::ranges::binary_search(removed_, object.Handle(), before);
        });
    }
    removed_.clear();
}

LevelObjectBase* Level::GetObjectAtPosition(eng::Vec3 position) const {
    if (!data_)
        return nullptr;
    DropRemoved();
    for (const auto& ref : levelObjects_) {
        LevelObjectBase* levelObject = ref.Get();
        if (!levelObject)
            continue;
        // A pair is found at either half; its own transform is not compared.
        if (const auto* paired = dynamic_cast<const IPairedLevelObjects*>(levelObject)) {
            if (AtPosition(paired->FirstObject(), position) ||
                AtPosition(paired->SecondObject(), position))
                return levelObject;
        } else if (AtPosition(levelObject->GetTransform(), position)) {
            return levelObject;
        }
    }
    return nullptr;
}

// Rebuilds the list from what now stands under the root; without a root it ends up empty. Pending
// removals belong to the old list and are dropped, as they could strike out objects found again
// here.
void Level::UpdateLevelObjects() {
    levelObjects_.clear();
    removed_.clear();
    if (LevelRoot* root = root_.Get()) {
        std::vector<LevelObjectBase*> found;
        root->GetSceneObject().GetComponentsInChildren(found);
        for (LevelObjectBase* levelObject : found)
            levelObjects_.emplace_back(levelObject);
    }
    PostLevelGeneration();
}

}  // namespace vindle
