#pragma once
// DestroyerBehaviour: the kill zone below the play area. While input is on, a player ball that
// falls in ends the attempt, and an antagonist or small ball that falls in is told to hide.

#include "engine/scene/component.hpp"

namespace vindle::classic {

class DestroyerBehaviour final : public eng::Component {
protected:
    void OnTriggerEnter2D(eng::Collider2D& other) override;
};

}  // namespace vindle::classic
