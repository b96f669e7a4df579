#pragma once
// CameraAdjuster: makes its camera show at least targetWorldScreenWidth world units across,
// whatever the screen's shape, by raising the orthographic size when it wakes; a screen wide
// enough keeps the authored size. It logs the authored view "Ortho H: <h> W: <w>".
//
// Only for cameras nothing else sizes: the play camera's controller sets its own size at every
// level and menu change, and keeps that width itself (CameraController::PlaySize).

#include "engine/scene/component.hpp"

namespace vindle {

class CameraAdjuster final : public eng::Component {
public:
    float targetWorldScreenWidth = 12;

    void Awake() override;
};

}  // namespace vindle
