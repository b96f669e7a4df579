#pragma once
// SmallSideBallBehaviour: a small ball pushed in from beyond a screen edge. It waits off-screen
// on the side of its recorded x, and its appearance clip releases it with a push toward the
// middle.

#include "classic/extra_ball_behaviour.hpp"

namespace vindle::classic {

class SmallSideBallBehaviour final : public ExtraBallBehaviour {
public:
    /// Where a parked ball waits, either side.
    static constexpr float kParkX = 8;

    float force = 300;
    /// Copied from the record; no effect.
    float diffY = 2;
    bool isInit = false;
    /// Where the ball was made.
    eng::Vec3 startPos;

    /// Off-screen on its side, at its height.
    void Prepare();
    void Hide();
    // Animation events.
    void InitTrigger();
    void DropTheBall();

    const eng::MessageTable& Messages() const override;

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace vindle::classic
