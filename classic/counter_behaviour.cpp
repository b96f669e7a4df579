/*
 * Writes the controller's current level into the text and picks its size by the number of digits.
 * The message table lets an animation event reach Change by name.
 */
#include "classic/counter_behaviour.hpp"

#include <string>

#include "classic/control.hpp"

namespace vindle::classic {

void CounterBehaviour::Change() {
    const Control* control = ControlStatic::getInstance();
    if (!control || !text)
        return;
    text->text = std::to_string(control->level);
    // With the default sizes, level 99 gets 0.207 * 5 = 1.035 and level 100 gets 0.18 * 5 = 0.9.
    text->fontSize = (control->level <= 99 ? sizeSmallNumbers : sizeLargeNumbers) * fontScale;
}

const eng::MessageTable& CounterBehaviour::Messages() const {
    static constexpr eng::MessageTable::Entry entries[] = {
        eng::Message<&CounterBehaviour::Change>("Change"),
    };
    static constexpr eng::MessageTable table{entries};
    return table;
}

}  // namespace vindle::classic
