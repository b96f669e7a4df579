#pragma once
// ParallaxEffect: a repeating layer that follows the camera at a fraction of its movement.
// parallaxFactor 0 keeps the layer with the world, 1 carries it with the camera. Each frame the
// layer sits at c x parallaxFactor + startingY for the camera height c; once the part of the
// camera's movement the layer does not follow, c x (1 - parallaxFactor), leaves startingY by more
// than one repeat `height`, startingY moves one repeat after it (seen the next frame), so the
// layer wraps without end.

#include "engine/render/camera.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

namespace vindle::Gameplay {

class ParallaxEffect final : public eng::Component {
public:
    /// The play camera, taken when first active.
    eng::Ref<eng::Camera> cameraToFollow;
    /// The layer's reference height: its world height when first active, then moved by whole
    /// repeats.
    float startingY = 0;
    /// One repeat: the layer's local scale y when first active.
    float height = 0;
    float parallaxFactor = 0;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace vindle::Gameplay
