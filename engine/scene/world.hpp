#pragma once
// Creating, destroying and finding objects in the running engine.

#include <string>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"

namespace eng {

/// A new active object under `parent`, or a root of the scene being built / the active scene.
/// Throws std::logic_error without a running engine.
SceneObject& CreateObject(std::string name, Transform* parent = nullptr);

/// Requests destruction of an object (with its children) or a component. Its handles read as
/// gone and its routines stop at once (a running one at its next suspension); OnDisable and
/// OnDestroy run in this frame's teardown, children before parents, and the memory stays
/// valid until then. Idempotent. A Transform cannot be destroyed on its own (logged).
void Destroy(Object& object);
/// Runs the destroy hooks now and takes the object out of its scene and parent; the memory is
/// still freed at the next teardown, so a caller up the stack is never left dangling.
void DestroyImmediate(Object& object);

/// Moves a root object (and its children) to the persistent scene, which loads never unload.
void DontDestroyOnLoad(SceneObject& object);

namespace detail {
/// Every live component of every loaded scene, in creation order.
const std::vector<Component*>& AllComponents();
}  // namespace detail

/// First live T in creation order; with includeInactive also on inactive objects.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (Component* c : detail::AllComponents()) {
        if (!IsAlive(c) || (!includeInactive && !c->GetSceneObject().ActiveInHierarchy()))
            continue;
        if (T* t = dynamic_cast<T*>(c))
            return t;
    }
    return nullptr;
}

/// Clears `out`, then adds every live T in creation order.
template <class T>
void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) {
    out.clear();
    for (Component* c : detail::AllComponents()) {
        if (!IsAlive(c) || (!includeInactive && !c->GetSceneObject().ActiveInHierarchy()))
            continue;
        if (T* t = dynamic_cast<T*>(c))
            out.push_back(t);
    }
}

}  // namespace eng
