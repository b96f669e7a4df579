#pragma once
// SceneObject: a named node of a scene with a Transform and a list of components.
//
// Create one with CreateObject (world.hpp) or Instantiate (templates.hpp); remove it with
// Destroy. Component queries skip components whose destruction was requested; the hierarchy
// (children, roots) keeps such objects until the frame's teardown.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"

namespace eng {

class Scene;

class SceneObject final : public Object {
public:
    const std::string& Name() const override { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    /// 0 to 31; other values are refused with an error.
    void SetLayer(int layer);

    /// Runs Awake/OnEnable (activating) or OnDisable (deactivating) on the components of this
    /// object and of the descendants whose active state changes, before returning.
    void SetActive(bool active);
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }

    Transform& GetTransform() const { return *transform_; }
    Scene& GetScene() const { return *scene_; }
    /// Every component in the order added, the Transform first; may include components whose
    /// destruction is pending.
    std::span<Component* const> Components() const { return components_; }
    /// Every hook (detail::HookBits) that some component added to it overrides, those gone
    /// included: a system finds here at once that no component takes a hook.
    std::uint8_t HookMasks() const { return hookMasks_; }

    /// First live component that is a T (any polymorphic type: a class or an interface).
    template <class T>
    T* GetComponent() const;
    /// Clears `out`, then adds every live T on this object in the order added.
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    /// This object first, then each ancestor in turn.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    /// This object first, then its descendants depth-first in sibling order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    /// Adds a T built from `args`. On an active object its Awake and OnEnable run before this
    /// returns; Start follows in the next start phase.
    template <class T, class... A>
    T& AddComponent(A&&... args);
    /// Adds a component by its registered name (ComponentRegistry); nullptr and an error line
    /// when the name is unknown.
    Component* AddComponentByName(std::string_view typeName);

private:
    friend struct detail::EngineState;
    SceneObject() = default;

    Component& Attach(std::unique_ptr<Component> component, std::uint8_t hooks);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    // What switching a subtree on or off reads first, so that it shares a cache line with the
    // object's life state; the names come after.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    std::uint8_t hookMasks_ = 0;
    int layer_ = 0;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<Component*> components_;
    std::string name_;
    std::string tag_ = "Untagged";
};

template <class T>
T* SceneObject::GetComponent() const {
    static_assert(std::is_polymorphic_v<T>, "component queries need a polymorphic type");
    for (Component* c : components_) {
        if (!IsAlive(c))
            continue;
        if (T* t = dynamic_cast<T*>(c))
            return t;
    }
    return nullptr;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
    static_assert(std::is_polymorphic_v<T>, "component queries need a polymorphic type");
    out.clear();
    for (Component* c : components_) {
        if (!IsAlive(c))
            continue;
        if (T* t = dynamic_cast<T*>(c))
            out.push_back(t);
    }
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->Parent()) {
        const SceneObject& o = t->GetSceneObject();
        if (!includeInactive && !o.activeInHierarchy_)
            continue;
        if (T* found = o.GetComponent<T>())
            return found;
    }
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_)
        return nullptr;
    if (T* found = GetComponent<T>())
        return found;
    for (int i = 0; i < transform_->ChildCount(); ++i) {
        const SceneObject& child = transform_->GetChild(i)->GetSceneObject();
        if (T* found = child.GetComponentInChildren<T>(includeInactive))
            return found;
    }
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    CollectInChildren(out, includeInactive);
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_)
        return;
    for (Component* c : components_) {
        if (!IsAlive(c))
            continue;
        if (T* t = dynamic_cast<T*>(c))
            out.push_back(t);
    }
    for (int i = 0; i < transform_->ChildCount(); ++i)
        transform_->GetChild(i)->GetSceneObject().CollectInChildren(out, includeInactive);
}

template <class T, class... A>
T& SceneObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T& added = *component;
    Attach(std::move(component), detail::HookMaskOf<T>());
    return added;
}

}  // namespace eng
