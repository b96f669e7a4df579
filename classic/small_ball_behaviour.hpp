#pragma once
// SmallBallBehaviour: a small ball dropped from above. Its appearance clip parks it out of
// sight above the play area (InitTrigger) and then lets it fall (DropTheBall).

#include "classic/extra_ball_behaviour.hpp"

namespace vindle::classic {

class SmallBallBehaviour final : public ExtraBallBehaviour {
public:
    /// Where a parked ball waits.
    static constexpr float kParkHeight = 11.1f;

    eng::Ref<eng::Transform> trSkull;
    bool isInit = false;

    /// Parked: pictures off, collider off, kinematic, above the play area at the ball's x.
    void Hide();
    // Animation events.
    void InitTrigger();
    void DropTheBall();

    const eng::MessageTable& Messages() const override;
};

}  // namespace vindle::classic
