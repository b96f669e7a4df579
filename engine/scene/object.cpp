#include "engine/scene/object.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/scene/engine_state.hpp"

namespace eng {

Object::~Object() = default;

bool IsAlive(const Object* object) {
    return object && !object->handle_.IsNull() && object->life_ == detail::LifeState::Alive;
}

namespace detail {

Object* Resolve(ObjectHandle handle) {
    if (handle.IsNull())
        return nullptr;
    EngineState* state = TryState();
    if (!state)
        return nullptr;
    Object* object = state->objects.Find(handle);
    return IsAlive(object) ? object : nullptr;
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace detail

}  // namespace eng
