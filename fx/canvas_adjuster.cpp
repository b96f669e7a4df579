/*
 * Fits an interface rectangle to the main camera once, at Start; later changes of screen or camera
 * size are not followed.
 */
#include "fx/canvas_adjuster.hpp"

#include "engine/core/log.hpp"
#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace vindle {

void CanvasAdjuster::Start() {
    auto* rect = GetSceneObject().GetComponent<eng::RectTransform>();
    const eng::Camera* camera = eng::Camera::Main();
    if (!rect || !camera) {
        eng::Log::Error("CanvasAdjuster '{}': {}", Name(),
                        rect ? "no main camera to fit to" : "no interface rectangle to size");
        return;
    }
    const float o = camera->OrthographicSize();
    // Orthographic size is half the visible height, so no doubling here yields half the visible
    // width: o = 10 on 1080 x 1920 gives 5.625 across and 20 up.
    const float width =
        o * static_cast<float>(eng::Screen::Width()) / static_cast<float>(eng::Screen::Height());
    rect->SetSizeWithCurrentAnchors(eng::RectAxis::Horizontal, width);
    rect->SetSizeWithCurrentAnchors(eng::RectAxis::Vertical, 2 * o);
}

}  // namespace vindle
