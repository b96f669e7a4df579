#pragma once
// FollowCoinHUD: keeps its object on the coin counter, every frame: x and y where the counter
// stands in the world, its own z kept. Without a counter it stays where it is. It follows after
// the frame's updates, once the camera that carries the counter has moved.

#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"

namespace vindle {

class FollowCoinHUD final : public eng::Component {
public:
    /// Taken when it wakes.
    eng::Ref<eng::Transform> thisTransform;

    void Awake() override;

protected:
    void LateUpdate() override;
};

}  // namespace vindle
