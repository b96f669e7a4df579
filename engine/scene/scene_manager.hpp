#pragma once
// SceneManager: scenes of the running engine, built by registered builder functions.
//
// LoadScene runs the builder, then the Awake and OnEnable hooks of everything it made (so
// every Awake of the new scene runs before any Start), then raises sceneLoaded. A Single load
// unloads every other loaded scene; their objects read as gone at once and are torn down at
// the end of the frame. Objects made with CreateObject go to the scene being built, else to
// the active scene.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/event.hpp"
#include "engine/scene/scene.hpp"

namespace eng {

enum class LoadSceneMode { Single, Additive };

namespace detail {
struct PendingUnload;
}

/// Progress of an asynchronous scene operation. A default (invalid) operation, the answer to
/// a refused request, reads as done so that nobody waits on it forever.
class AsyncOperation {
public:
    AsyncOperation() = default;
    bool IsDone() const { return !state_ || state_->done; }
    /// False when the request was refused.
    explicit operator bool() const { return state_ != nullptr; }

private:
    friend struct detail::EngineState;
    friend struct detail::PendingUnload;
    struct State {
        bool done = false;
    };
    explicit AsyncOperation(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    /// Build indices follow registration order, from 0. Registering a name again replaces
    /// its builder and keeps its index.
    static void RegisterScene(std::string name, Builder builder);
    /// A new empty loaded scene; throws std::invalid_argument if a loaded scene has the name.
    static Scene& CreateScene(std::string name);
    /// The new scene, or nullptr (and an error line) for an unregistered name.
    static Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    /// Destroys the scene's objects; the operation is done after this frame's teardown.
    /// Refused (invalid operation, error line) for an unknown scene and for the last one.
    static AsyncOperation UnloadSceneAsync(std::string_view name);

    static Scene& GetActiveScene();
    /// Objects made outside a scene's build go to `scene` from now on. False, changing nothing,
    /// for a scene that is not loaded, is unloading or is the persistent one.
    static bool SetActiveScene(Scene& scene);
    /// First loaded scene of that name, or nullptr.
    static Scene* GetSceneByName(std::string_view name);
    /// Where DontDestroyOnLoad objects live; it is never unloaded.
    static Scene& PersistentScene();
    /// Loaded scenes, not counting the persistent one.
    static int SceneCount();

    /// Raised after a load, once the new scene's Awake and OnEnable hooks have run.
    static inline Event<Scene&, LoadSceneMode> sceneLoaded;
};

}  // namespace eng
