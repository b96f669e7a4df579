/*
 * Converts points between world and screen for an orthographic camera and picks the main camera.
 * Enabled cameras stand in one list shared by all engines: OnEnable adds to it, OnDisable and the
 * destructor take away, and Main searches it. Both conversions rest on PixelsPerUnit and the
 * object's transform, so each undoes the other.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/input/screen.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace eng {

namespace {

std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}

}  // namespace

Camera::~Camera() {
    // Normally gone since OnDisable; this covers a camera freed without its hooks.
    std::erase(Enabled(), this);
}

void Camera::SetOrthographicSize(float size) {
    // PixelsPerUnit divides by this size, so zero must not get in. A refused value leaves the old
    // size in place.
    if (!(size > 0.0f) || !std::isfinite(size)) {
        Log::Error("Camera '{}': orthographic size {} refused; it must be positive", Name(), size);
        return;
    }
    orthographicSize_ = size;
}

float Camera::Aspect() {
    return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
}

float Camera::PixelsPerUnit() const {
    // The size is half the height: a screen 1920 high at size 5 gives 1920 / 10 = 192 pixels per
    // unit.
    return static_cast<float>(Screen::Height()) / (2.0f * orthographicSize_);
}

ViewTransform Camera::View() const {
    const Transform& t = GetTransform();
    return {t.Position(), t.Rotation().Inverse()};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 v = View().PointToView(world);
    const float ppu = PixelsPerUnit();
    // At 1080 x 1920 and size 5, the view point (1, 2) lands on (540 + 192, 960 + 384) = (732,
    // 1344).
    return {static_cast<float>(Screen::Width()) * 0.5f + v.x * ppu,
            static_cast<float>(Screen::Height()) * 0.5f + v.y * ppu, v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const float ppu = PixelsPerUnit();
    const Vec3 v{(screen.x - static_cast<float>(Screen::Width()) * 0.5f) / ppu,
                 (screen.y - static_cast<float>(Screen::Height()) * 0.5f) / ppu, screen.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * v;
}

Camera* Camera::Main() {
    const Engine* engine = Engine::Current();
    // Tagged cameras first, then the oldest.
    auto rank = [](const Camera* c) {
        // False orders before true, so the negated test puts tagged cameras first; the lower id
        // settles ties.
        return std::pair{!c->GetSceneObject().CompareTag("MainCamera"), c->Id()};
    };
    Camera* best = nullptr;
    for (Camera* c : Enabled())
        if (c->engine_ == engine && (!best || rank(c) < rank(best)))
            best = c;
    return best;
}

void Camera::OnEnable() {
    engine_ = Engine::Current();
    Enabled().push_back(this);
}

void Camera::OnDisable() {
    std::erase(Enabled(), this);
    engine_ = nullptr;
}

}  // namespace eng
