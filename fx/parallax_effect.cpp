/*
 * Each frame the layer is placed from the camera's height and a stored base, and only then is the
 * base compared with the camera and shifted. Start has to fill the camera, base and repeat first;
 * with no camera Update leaves the layer alone.
 */
#include "fx/parallax_effect.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/transform.hpp"
#include "play/camera_controller.hpp"

namespace vindle::Gameplay {

void ParallaxEffect::Start() {
    const CameraController* controller = CameraController::Instance();
    cameraToFollow = controller ? controller->mainCam.Get() : nullptr;
    if (!cameraToFollow)
        eng::Log::Error("ParallaxEffect '{}': there is no play camera to follow", Name());
    startingY = GetTransform().Position().y;
    height = GetTransform().LocalScale().y;
}

void ParallaxEffect::Update() {
    const eng::Camera* camera = cameraToFollow.Get();
    if (!camera)
        return;
    const float c = camera->GetTransform().Position().y;
    eng::Transform& layer = GetTransform();
    const eng::Vec3 position = layer.Position();
    layer.SetPosition({position.x, c * parallaxFactor + startingY, position.z});
    const float d = c * (1 - parallaxFactor);
    // With height 10, startingY 0 and parallaxFactor 0.5, a camera at 22 gives d = 11, so
    // startingY becomes 10 and the next frame places the layer at 21 instead of 11. One repeat is
    // made up per frame.
    if (d > startingY + height)
        startingY += height;
    else if (d < startingY - height)
        startingY -= height;
}

}  // namespace vindle::Gameplay
