#pragma once
// AntogonistBallBehaviour: an extra ball placed at its recorded height (moved off other balls and
// pegs) that becomes dynamic when its appearance clip says so.

#include "classic/extra_ball_behaviour.hpp"

namespace vindle::classic {

class AntogonistBallBehaviour final : public ExtraBallBehaviour {
public:
    /// Animation event.
    void SetDynamic();

    const eng::MessageTable& Messages() const override;
};

}  // namespace vindle::classic
