/*
 * Switches a small ball between parked and falling, driven by animation events that arrive by name
 * through the Messages table. InitTrigger hides and parks it; DropTheBall undoes the hiding and
 * hands the body back to physics. isInit is true only between the two.
 */
#include "classic/small_ball_behaviour.hpp"

#include "classic/body_states.hpp"

namespace vindle::classic {

void SmallBallBehaviour::Hide() {
    ShowPictures(trBallTop, false);
    ShowPictures(trBallBottom, false);
    ShowPictures(trSkull, false);
    if (bodyCollider)
        bodyCollider->SetEnabled(false);
    if (rb)
        MakeKinematic(*rb);
    // DropTheBall does not move the body again, so the fall starts from this height.
    if (body)
        body->SetPosition({GetTransform().Position().x, kParkHeight, 0});
}

void SmallBallBehaviour::InitTrigger() {
    Hide();
    isInit = true;
}

void SmallBallBehaviour::DropTheBall() {
    if (rb)
        MakeDynamic(*rb);
    if (bodyCollider)
        bodyCollider->SetEnabled(true);
    ShowPictures(trBallTop, true);
    ShowPictures(trBallBottom, true);
    ShowPictures(trSkull, true);
    isInit = false;
}

const eng::MessageTable& SmallBallBehaviour::Messages() const {
    static constexpr eng::MessageTable::Entry entries[] = {
        eng::Message<&SmallBallBehaviour::InitTrigger>("InitTrigger"),
        eng::Message<&SmallBallBehaviour::DropTheBall>("DropTheBall"),
        eng::Message<&SmallBallBehaviour::DisableAnimator>("DisableAnimator"),
    };
    static constexpr eng::MessageTable table{entries};
    return table;
}

}  // namespace vindle::classic
