#pragma once
// Base of everything the engine's object table holds: scene objects and their components.
//
// Each object sits in a slot of the running engine's table and is addressed by an ObjectHandle
// (slot index + generation). Handles, not pointers, are what may be kept across frames: a
// handle stops resolving the moment destruction is requested, long before the memory goes.

#include <cstdint>
#include <string>
#include <typeinfo>

namespace eng {

class Engine;

/// Slot index plus generation. Generation 0 is the null handle; generations are never reused
/// within a process, so a handle from an engine that is gone never resolves in a new one.
struct ObjectHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    bool IsNull() const { return generation == 0; }
    friend bool operator==(ObjectHandle, ObjectHandle) = default;
};

namespace detail {
struct EngineState;
enum class LifeState : std::uint8_t {
    Alive,
    DestroyRequested,  // handles are dead, hooks and memory still pending
    TornDown,          // hooks have run; memory is freed at the end of the frame's teardown
};
}  // namespace detail

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Creation order within the running engine, starting at 1. Use it to order objects.
    std::uint64_t Id() const { return id_; }
    ObjectHandle Handle() const { return handle_; }
    virtual const std::string& Name() const = 0;

protected:
    Object() = default;

private:
    friend struct detail::EngineState;
    friend bool IsAlive(const Object* object);

    ObjectHandle handle_{};
    std::uint64_t id_ = 0;
    detail::LifeState life_ = detail::LifeState::Alive;
};

/// False for null, for objects whose destruction was requested, and for objects that were
/// never registered with an engine. Only for pointers known to be valid memory this frame.
inline bool IsAlive(const Object* object) {
    return object && !object->handle_.IsNull() && object->life_ == detail::LifeState::Alive;
}

namespace detail {

/// The live object behind a handle in the current engine, or nullptr.
Object* Resolve(ObjectHandle handle);
/// Readable type name for logs ("vindle::Ball").
const std::string& TypeName(const std::type_info& type);

}  // namespace detail

}  // namespace eng
