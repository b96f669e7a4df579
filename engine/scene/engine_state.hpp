#pragma once
// Internal to engine/scene: the state behind an Engine and the lifecycle rules acting on it.
// Nothing outside this folder includes it.
//
// Ownership: the object table owns every SceneObject and Component. Hierarchy links
// (parent/children, object/components, scene roots) are structural and kept consistent by
// teardown, which also clears every list that names a dying object before freeing it.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/scheduler.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/engine_system.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/transform.hpp"

namespace eng::detail {

class ObjectTable {
public:
    /// Takes ownership and gives the object a fresh handle.
    ObjectHandle Add(std::unique_ptr<Object> object);
    /// The object in the slot whatever its life state, or nullptr.
    Object* Find(ObjectHandle handle) const;
    void Free(ObjectHandle handle);
    void Clear();

private:
    struct Slot {
        std::unique_ptr<Object> object;
        std::uint32_t generation = 0;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

struct TimeState {
    double time = 0;          // scaled
    double unscaledTime = 0;  // clamped, unscaled
    double realtime = 0;      // as fed in
    double fixedAccumulator = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    std::uint64_t frameCount = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
};

struct RegisteredScene {
    std::string name;
    SceneManager::Builder builder;
    int buildIndex = 0;
};

struct PendingUnload {
    Scene* scene = nullptr;
    std::shared_ptr<AsyncOperation::State> operation;
};

struct EngineState {
    EngineState();
    ~EngineState();

    // --- objects ---------------------------------------------------------------------------
    /// Gives the object its id and handle; the table owns it from here on.
    Object& Register(std::unique_ptr<Object> object);
    SceneObject& NewObject(std::string name, Transform* parent, bool activeSelf);
    Component& Attach(SceneObject& object, std::unique_ptr<Component> component,
                      std::uint8_t hooks);

    // --- activation ------------------------------------------------------------------------
    void SetActive(SceneObject& object, bool active);
    void SetEnabled(Component& component, bool enabled);
    /// Brings activeInHierarchy of `top`'s subtree up to date and runs the hooks that follow.
    void RefreshActive(SceneObject& top);
    /// Awake/OnEnable for every active object of the subtree (after a scene build).
    void WakeSubtree(SceneObject& top);
    void FlipSubtree(SceneObject& object, bool active, std::vector<Component*>& affected);
    static void CollectActive(SceneObject& object, std::vector<Component*>& out);
    void EnterActive(Component& component);
    void LeaveActive(Component& component);
    bool Suspended(const SceneObject& object) const;

    // --- hierarchy -------------------------------------------------------------------------
    void SetParent(Transform& child, Transform* parent, bool worldPositionStays);
    void SetSiblingIndex(Transform& t, int index);
    int SiblingIndex(const Transform& t) const;
    void MoveSubtreeToScene(SceneObject& object, Scene& scene);
    void DontDestroyOnLoad(SceneObject& object);

    // --- destruction -----------------------------------------------------------------------
    void RequestDestroy(Object& object);
    void DestroyImmediate(Object& object);
    void Teardown();
    void MarkSubtree(SceneObject& object);
    void TearDownObject(SceneObject& object);
    void TearDownComponent(Component& component);
    /// A child of `parent` left it (destroyed or re-parented); its entry goes on the next read.
    void ChildLeft(Transform& parent);
    void FreeRetired();
    /// Destroys everything, runs the hooks, then drops the systems.
    void Shutdown();
    void StopRoutines(Component& component);

    // --- frame -----------------------------------------------------------------------------
    void Frame(float dt);
    void RunStarts();
    void RunFixedStep();
    void RunList(const std::vector<Component*>& list, void (Component::*hook)(),
                 const char* hookName);
    void CallHook(Component& component, void (Component::*hook)(), const char* hookName);
    void RunSystems(void (EngineSystem::*phase)(), const char* phaseName);
    void DeliverFocus(bool focus, bool isPause);
    static bool Ticks(const Component* c);

    // --- scenes ----------------------------------------------------------------------------
    Scene& NewScene(std::string name, int buildIndex, bool persistent);
    Scene& TargetScene();
    Scene* LoadScene(std::string_view name, LoadSceneMode mode);
    AsyncOperation UnloadScene(std::string_view name);
    void BeginUnload(Scene& scene);
    void FinishUnloads();
    void PickActiveScene();

    ObjectTable objects;
    std::uint64_t nextId = 1;

    std::vector<Component*> components;  // creation order
    std::vector<Component*> fixedUpdates;
    std::vector<Component*> updates;
    std::vector<Component*> lateUpdates;
    std::vector<Component*> pendingStart;

    // Activation changes nest (a hook may activate something else); each depth reuses its own
    // buffer, so toggling objects every frame allocates nothing.
    std::deque<std::vector<Component*>> scratch;
    std::size_t scratchDepth = 0;

    std::vector<Object*> destroyQueue;
    std::vector<Component*> retiredComponents;
    std::vector<SceneObject*> retiredObjects;
    std::vector<Transform*> leftParents;  // child lists with entries still to drop
    bool tearingDown = false;
    bool inFrame = false;

    std::vector<std::unique_ptr<Scene>> scenes;  // every scene ever made, loaded or not
    Scene* activeScene = nullptr;
    Scene* persistentScene = nullptr;
    std::vector<Scene*> building;
    std::vector<RegisteredScene> registeredScenes;
    std::vector<PendingUnload> unloads;

    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;

    TimeState time;
    bool focused = true;
    bool paused = false;

    Scheduler scheduler;
    std::vector<std::unique_ptr<EngineSystem>> systems;
};

/// The current engine's state; throws std::logic_error when no engine runs.
EngineState& State();
EngineState* TryState();

}  // namespace eng::detail
