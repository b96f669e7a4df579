#pragma once
// Messages by name: animation events (and later timelines) call operations of components by
// name, through a closed table that each receiving component type declares. A name that no
// table lists is never looked up any other way.
//
//   class HapticManager : public Component, public MessageReceiver {
//   public:
//       const MessageTable& Messages() const override {
//           static constexpr MessageTable::Entry entries[] = {
//               Message<&HapticManager::AnimationEventPlayHeavy>("AnimationEventPlayHeavy"),
//               Message<&HapticManager::PlayAnimation>("PlayAnimation"),  // takes a string
//           };
//           static constexpr MessageTable table{entries};
//           return table;
//       }
//       ...
//   };
//
// A member takes nothing, or one bool, int, float or string (std::string_view or
// const std::string&); it receives the matching field of the message's arguments.

#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/scene/component.hpp"

namespace eng {

class SceneObject;

/// Every kind of argument at once, as animation events store them; the member picks its own.
struct MessageArgs {
    float floatParameter = 0;
    int intParameter = 0;
    std::string_view stringParameter;
};

class MessageTable {
public:
    using Invoker = void (*)(Component& receiver, const MessageArgs& args);
    struct Entry {
        std::string_view name;
        Invoker invoke;
    };

    constexpr MessageTable() = default;
    constexpr explicit MessageTable(std::span<const Entry> entries) : entries_(entries) {}

    /// The first entry of that exact name, or nullptr.
    const Entry* Find(std::string_view name) const {
        for (const Entry& e : entries_)
            if (e.name == name)
                return &e;
        return nullptr;
    }
    std::span<const Entry> Entries() const { return entries_; }

private:
    std::span<const Entry> entries_;
};

/// Mixed into a component type that takes messages. Messages() must return the same table for
/// every instance of a type.
class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    virtual const MessageTable& Messages() const = 0;
};

namespace detail {

template <class M>
struct MemberTraits;
template <class T>
struct MemberTraits<void (T::*)()> {
    using Class = T;
    using Arg = void;
};
template <class T, class A>
struct MemberTraits<void (T::*)(A)> {
    using Class = T;
    using Arg = A;
};

template <class A>
decltype(auto) ArgumentOf(const MessageArgs& args) {
    using Plain = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<Plain, bool>)
        return args.intParameter != 0;
    else if constexpr (std::is_integral_v<Plain>)
        return static_cast<Plain>(args.intParameter);
    else if constexpr (std::is_floating_point_v<Plain>)
        return static_cast<Plain>(args.floatParameter);
    else if constexpr (std::is_same_v<Plain, std::string_view>)
        return args.stringParameter;
    else if constexpr (std::is_same_v<Plain, std::string>)
        return std::string(args.stringParameter);
    else
        static_assert(sizeof(Plain) == 0, "a message takes nothing, a bool, int, float or string");
}

}  // namespace detail

/// A table entry calling `Member` (a `void` member function of a component type).
template <auto Member>
constexpr MessageTable::Entry Message(std::string_view name) {
    using Traits = detail::MemberTraits<decltype(Member)>;
    using T = typename Traits::Class;
    static_assert(std::is_base_of_v<Component, T>, "messages go to components");
    return {name, [](Component& receiver, const MessageArgs& args) {
                auto& self = static_cast<T&>(receiver);
                if constexpr (std::is_void_v<typename Traits::Arg>) {
                    (void)args;
                    (self.*Member)();
                } else {
                    (self.*Member)(detail::ArgumentOf<typename Traits::Arg>(args));
                }
            }};
}

/// Calls `name` on every live component of `object` whose table lists it, in the order they
/// were added, synchronously; a receiver may change or destroy the object meanwhile. Returns
/// how many were called: 0 means nobody takes that name. Exceptions go to the caller.
int SendMessage(SceneObject& object, std::string_view name, const MessageArgs& args = {});

}  // namespace eng
