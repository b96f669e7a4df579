/*
 * Makes the ball's body dynamic when the SetDynamic message arrives, doing nothing without a body,
 * and offers that handler and DisableAnimator by name through its message table.
 */
#include "classic/antogonist_ball_behaviour.hpp"

#include "classic/body_states.hpp"

namespace vindle::classic {

void AntogonistBallBehaviour::SetDynamic() {
    if (rb)
        MakeDynamic(*rb);
}

const eng::MessageTable& AntogonistBallBehaviour::Messages() const {
    static constexpr eng::MessageTable::Entry entries[] = {
        eng::Message<&AntogonistBallBehaviour::SetDynamic>("SetDynamic"),
        eng::Message<&AntogonistBallBehaviour::DisableAnimator>("DisableAnimator"),
    };
    static constexpr eng::MessageTable table{entries};
    return table;
}

}  // namespace vindle::classic
