#pragma once
// Camera: an orthographic view of the stage. It looks along its object's forward axis (+z at no
// rotation, so smaller z is nearer), and shows a height of 2 x orthographicSize world units
// across the screen, the width following the screen's shape. The screen is the engine's Screen:
// the virtual 1080 x 1920 in headless runs, the window when there is one.
//
// Screen points are pixels from the bottom-left corner, y up; their z is the distance in front
// of the camera along its view.

#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

namespace eng {

class Engine;

/// World to camera space: x right, y up, z away from the camera, in world units.
struct ViewTransform {
    Vec3 position;
    Quat inverseRotation;

    Vec3 PointToView(Vec3 world) const { return inverseRotation * (world - position); }
    Vec3 DirectionToView(Vec3 direction) const { return inverseRotation * direction; }
};

class Camera final : public Component {
public:
    static constexpr float kDefaultSize = 5;

    ~Camera() override;

    float OrthographicSize() const { return orthographicSize_; }
    /// Half the shown height in world units; must be positive and finite (else refused).
    void SetOrthographicSize(float size);
    Color BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color color) { backgroundColor_ = color; }

    /// Screen width over height.
    static float Aspect();
    /// Screen pixels per world unit at this camera's size.
    float PixelsPerUnit() const;

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    ViewTransform View() const;

    /// The enabled camera of the running engine tagged "MainCamera", else its first enabled
    /// camera (creation order); nullptr when there is none.
    static Camera* Main();

    void OnEnable() override;
    void OnDisable() override;

private:
    float orthographicSize_ = kDefaultSize;
    Color backgroundColor_ = Color::Black();
    Engine* engine_ = nullptr;
};

}  // namespace eng
