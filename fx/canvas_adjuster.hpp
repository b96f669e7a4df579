#pragma once
// CanvasAdjuster: sizes its interface rectangle (a world-space canvas's) to the main camera's
// view: half the visible world width across, the full visible height up, (o W / H, 2 o) for
// orthographic size o on a W x H screen. It fits once, when first active, so that a
// CameraAdjuster on that camera has already fitted the camera when it wakes.

#include "engine/scene/component.hpp"

namespace vindle {

class CanvasAdjuster final : public eng::Component {
public:
    void Start() override;
};

}  // namespace vindle
