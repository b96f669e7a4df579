/*
 * Keeps two process-wide maps: from a name to its type and factory, and from a type back to its
 * name. Registration fills both, Add looks up a name and calls its factory on the object, and
 * NameOf goes the other way.
 */
#include "engine/scene/component_registry.hpp"

#include <map>
#include <typeindex>

#include "engine/core/log.hpp"

namespace eng {

namespace {

struct Entry {
    std::type_index type;
    ComponentRegistry::Factory factory;
};

// Process-wide: the set of types is part of the program, not of one engine.
std::map<std::string, Entry, std::less<>>& ByName() {
    // A local static is built on first call, so registration works even during static
    // initialisation. The transparent std::less<> lets a string_view be looked up without making a
    // string.
    static std::map<std::string, Entry, std::less<>> byName;
    return byName;
}
std::map<std::type_index, std::string>& ByType() {
    static std::map<std::type_index, std::string> byType;
    return byType;
}

}  // namespace

void ComponentRegistry::RegisterFactory(std::string name, const std::type_info& type,
                                        Factory factory) {
    auto& byName = ByName();
    if (auto it = byName.find(name); it != byName.end()) {
        if (it->second.type != std::type_index(type))
            Log::Error("Component name '{}' is already registered for another type", name);
        return;
    }
    // The name is copied here before it is moved below. emplace keeps an existing entry, so a type
    // registered under two names can be added by either, while NameOf reports the first.
    ByType().emplace(std::type_index(type), name);
    byName.emplace(std::move(name), Entry{std::type_index(type), factory});
}

bool ComponentRegistry::IsRegistered(std::string_view name) {
    return ByName().find(name) != ByName().end();
}

std::string_view ComponentRegistry::NameOf(const Component& component) {
    // typeid on a reference to a polymorphic object gives its dynamic type, so a subclass of a
    // registered type is not found under its base's name.
    auto it = ByType().find(std::type_index(typeid(component)));
    return it == ByType().end() ? std::string_view{} : std::string_view(it->second);
}

Component* ComponentRegistry::Add(SceneObject& object, std::string_view name) {
    auto it = ByName().find(name);
    if (it == ByName().end()) {
        Log::Error("Unknown component type '{}' (added to '{}')", name, object.Name());
        return nullptr;
    }
    return &it->second.factory(object);
}

}  // namespace eng
