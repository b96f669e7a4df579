/*
 * Holds a small ball beyond a side edge and then shoves it inward. Awake records the placed
 * position, and both the parking side in Prepare and the push direction in DropTheBall are taken
 * from that record, so they agree however often the ball is parked.
 */
#include "classic/small_side_ball_behaviour.hpp"

#include "classic/body_states.hpp"

namespace vindle::classic {

void SmallSideBallBehaviour::Awake() {
    // Taken at wake, where the level build put it: the appearance clip may park the ball before
    // its first frame, and parking moves it.
    startPos = GetTransform().Position();
}

void SmallSideBallBehaviour::Start() {
    ExtraBallBehaviour::Start();
    Prepare();
}

void SmallSideBallBehaviour::Prepare() {
    // An x of 0 counts as the right side. A ball placed at (3, 4) with force 300 waits at (8, 4)
    // and is later pushed with -300.
    if (force > 0)
        GetTransform().SetPosition({startPos.x >= 0 ? kParkX : -kParkX, startPos.y, 0});
}

void SmallSideBallBehaviour::Hide() {
    ShowPictures(trBallTop, false);
    ShowPictures(trBallBottom, false);
    if (bodyCollider)
        bodyCollider->SetEnabled(false);
    if (rb)
        MakeKinematic(*rb);
    // Puts the body back on its parent, so that Prepare, which moves this object, carries it
    // along.
    if (body)
        body->SetLocalPosition({});
    Prepare();
}

void SmallSideBallBehaviour::InitTrigger() {
    Hide();
    isInit = true;
}

void SmallSideBallBehaviour::DropTheBall() {
    if (rb)
        MakeDynamic(*rb);
    if (bodyCollider)
        bodyCollider->SetEnabled(true);
    ShowPictures(trBallTop, true);
    ShowPictures(trBallBottom, true);
    // Comes after MakeDynamic, since a kinematic body does not respond to forces.
    if (rb)
        rb->AddForce({startPos.x >= 0 ? -force : force, 0}, eng::ForceMode2D::Force);
    isInit = false;
}

const eng::MessageTable& SmallSideBallBehaviour::Messages() const {
    static constexpr eng::MessageTable::Entry entries[] = {
        eng::Message<&SmallSideBallBehaviour::InitTrigger>("InitTrigger"),
        eng::Message<&SmallSideBallBehaviour::DropTheBall>("DropTheBall"),
        eng::Message<&SmallSideBallBehaviour::DisableAnimator>("DisableAnimator"),
    };
    static constexpr eng::MessageTable table{entries};
    return table;
}

}  // namespace vindle::classic
