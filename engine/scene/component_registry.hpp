#pragma once
// ComponentRegistry: the closed list of component types that data may name
// ("Gameplay.LevelObjectBehaviors.MovementBehavior"). Register each type once at start-up;
// level files then add them through SceneObject::AddComponentByName.

#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/scene/scene_object.hpp"

namespace eng {

class ComponentRegistry {
public:
    using Factory = Component& (*)(SceneObject&);

    /// Registering a name again with the same type does nothing; with another type it is
    /// refused with an error.
    template <class T>
    static void Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>,
                      "registered components are default-constructible Components");
        RegisterFactory(std::move(name), typeid(T),
                        [](SceneObject& object) -> Component& { return object.AddComponent<T>(); });
    }

    static bool IsRegistered(std::string_view name);
    /// The registered name of the component's exact type, or "" when it has none.
    static std::string_view NameOf(const Component& component);
    /// Adds the named component; nullptr and an error line for an unknown name.
    static Component* Add(SceneObject& object, std::string_view name);

private:
    static void RegisterFactory(std::string name, const std::type_info& type, Factory factory);
};

}  // namespace eng
