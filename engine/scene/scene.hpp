#pragma once
// Scene: a set of root objects loaded together. Scenes are created and loaded through
// SceneManager; a Scene stays valid memory for the engine's lifetime, IsLoaded() turns false
// once it has been unloaded.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class SceneObject;
namespace detail {
struct EngineState;
}

class Scene {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    /// Registration order of its builder; -1 for created and persistent scenes.
    int BuildIndex() const { return buildIndex_; }
    bool IsLoaded() const { return loaded_; }
    /// The scene of DontDestroyOnLoad objects.
    bool IsPersistent() const { return persistent_; }
    std::size_t RootCount() const { return roots_.size(); }
    /// Clears `out`, then adds the root objects in sibling order.
    void GetRootObjects(std::vector<SceneObject*>& out) const;

private:
    friend struct detail::EngineState;
    friend class SceneManager;

    Scene(std::string name, int buildIndex, bool persistent)
        : name_(std::move(name)), buildIndex_(buildIndex), persistent_(persistent) {}

    std::string name_;
    int buildIndex_ = -1;
    bool persistent_ = false;
    bool loaded_ = true;
    bool unloading_ = false;
    int building_ = 0;  // > 0 while its builder runs: hooks wait until the scene is complete
    std::vector<SceneObject*> roots_;
};

}  // namespace eng
