#include "engine/anim/message_table.hpp"

#include "engine/scene/scene_object.hpp"

namespace eng {

int SendMessage(SceneObject& object, std::string_view name, const MessageArgs& args) {
    int called = 0;
    // By index and read again each time: a receiver may add components or destroy the object.
    for (std::size_t i = 0; i < object.Components().size() && IsAlive(&object); ++i) {
        Component* c = object.Components()[i];
        if (!IsAlive(c))
            continue;
        const auto* receiver = dynamic_cast<const MessageReceiver*>(c);
        if (!receiver)
            continue;
        if (const MessageTable::Entry* entry = receiver->Messages().Find(name)) {
            entry->invoke(*c, args);
            ++called;
        }
    }
    return called;
}

}  // namespace eng
