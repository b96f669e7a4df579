/*
 * Widens an orthographic camera once, on waking, when the screen's shape would show too little of
 * the world across.
 */
#include "fx/camera_adjuster.hpp"

#include "engine/core/log.hpp"
#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene_object.hpp"
#include "play/camera_controller.hpp"

namespace vindle {

void CameraAdjuster::Awake() {
    eng::Camera* camera = GetSceneObject().GetComponent<eng::Camera>();
    if (!camera) {
        eng::Log::Error("CameraAdjuster '{}': no camera on the object", Name());
        return;
    }
    const float screenWidth = static_cast<float>(eng::Screen::Width());
    const float screenHeight = static_cast<float>(eng::Screen::Height());
    const float h = 2 * camera->OrthographicSize();
    // Width follows from height by the screen's aspect: size 5 on a 1080 x 1920 screen gives h =
    // 10 and w = 5.625, below the default 12, so the size is raised.
    const float w = h / screenHeight * screenWidth;
    if (w < targetWorldScreenWidth)
        camera->SetOrthographicSize(OrthographicSizeForWidth(targetWorldScreenWidth));
    eng::Log::Info("Ortho H: {} W: {}", h, w);
}

}  // namespace vindle
