/*
 * Turns handles into usable pointers for Ref and Event, and type_info into readable names cached
 * for the whole process. With no engine state, every handle resolves to null.
 */
#include "engine/scene/object.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

#include "engine/scene/engine_state.hpp"

namespace eng {

Object::~Object() = default;

namespace detail {

Object* Resolve(ObjectHandle handle) {
    if (handle.IsNull())
        return nullptr;
    EngineState* state = TryState();
    if (!state)
        return nullptr;
    Object* object = state->objects.Find(handle);
    // IsAlive accepts null, so a failed lookup and an object already marked for destruction both
    // end as nullptr.
    return IsAlive(object) ? object : nullptr;
}

const std::string& TypeName(const std::type_info& type) {
    // Demangled once per type: routine starts and logs ask often, and demangling allocates.
    static std::mutex mutex;
    static std::map<std::type_index, std::string> names;
    const std::lock_guard lock(mutex);
    auto [it, added] = names.try_emplace(std::type_index(type));
    if (added) {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(
            abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
        it->second = status == 0 && name ? std::string(name.get()) : std::string(type.name());
    }
    // The reference stays valid after the lock is released, since map nodes never move and no name
    // is erased.
    return it->second;
}

}  // namespace detail

}  // namespace eng
