/*
 * Keeps the list of canvases in creation order and works out how each one meets the screen.
 * Setters store a value and then touch either the interface structure or its rectangles, so that
 * dependent results are worked out again. Scale and size hang on whether the canvas is a root
 * overlay, which in turn needs the cached root search.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace eng {

namespace {

std::vector<Canvas*>& Live() {
    static std::vector<Canvas*> live;
    return live;
}

}  // namespace

namespace detail {
const std::vector<Canvas*>& AllCanvases() {
    return Live();
}
}  // namespace detail

Canvas::Canvas() : engine_(Engine::Current()) {
    Live().push_back(this);
}

// Drops the canvas from the shared list, which holds raw pointers and would otherwise keep a
// dangling one.
Canvas::~Canvas() {
    std::erase(Live(), this);
}

void Canvas::Awake() {
    GetRectTransform();
}

RectTransform& Canvas::GetRectTransform() const {
    return detail::CachedRect(GetSceneObject(), rect_, rectVersion_);
}

void Canvas::SetRenderMode(RenderMode mode) {
    if (mode == renderMode_)
        return;
    renderMode_ = mode;
    detail::TouchUiStructure();
}

void Canvas::SetSortingOrder(int order) {
    if (order == sortingOrder_)
        return;
    sortingOrder_ = order;
    detail::TouchUiStructure();
}

void Canvas::SetScaleMode(CanvasScaleMode mode) {
    scaleMode_ = mode;
    detail::TouchUiRects();
}

void Canvas::SetReferenceResolution(Vec2 resolution) {
    // Written as !(x > 0) so that NaN is refused along with zero and negatives; ScaleFactor
    // divides by both sides.
    if (!(resolution.x > 0) || !(resolution.y > 0) || !std::isfinite(resolution.x) ||
        !std::isfinite(resolution.y)) {
        Log::Error("Canvas '{}': reference resolution {}x{} refused", Name(), resolution.x,
                   resolution.y);
        return;
    }
    referenceResolution_ = resolution;
    detail::TouchUiRects();
}

void Canvas::SetMatchWidthOrHeight(float match) {
    // A NaN or infinite blend falls back to an even 0.5, since clamping cannot be relied on to
    // repair NaN.
    match_ = std::isfinite(match) ? Clamp01(match) : 0.5f;
    detail::TouchUiRects();
}

void Canvas::SetConstantScaleFactor(float scale) {
    if (!(scale > 0) || !std::isfinite(scale)) {
        Log::Error("Canvas '{}': scale factor {} refused", Name(), scale);
        return;
    }
    constantScale_ = scale;
    detail::TouchUiRects();
}

Camera* Canvas::EventCamera() const {
    // The root decides for the whole tree, so a nested canvas's own mode and worldCamera are
    // ignored here.
    const Canvas* root = RootCanvas();
    if (root->renderMode_ == RenderMode::ScreenSpaceOverlay)
        return nullptr;
    if (Camera* c = root->worldCamera.Get())
        return c;
    return Camera::Main();
}

float Canvas::ScaleFactor() const {
    if (!DrivesRootRect())
        return 1;
    if (scaleMode_ == CanvasScaleMode::ConstantPixelSize)
        return constantScale_;
    const float w = static_cast<float>(Screen::Width()) / referenceResolution_.x;
    const float h = static_cast<float>(Screen::Height()) / referenceResolution_.y;
    // Blending logarithms treats doubling and halving as equal and opposite: ratios 2 and 0.5 at
    // match 0.5 give 1, where a plain average gives 1.25. A 1080 x 2400 screen against 1080 x 1920
    // has ratios 1 and 1.25, so about 1.118.
    return std::exp2(std::log2(w) + (std::log2(h) - std::log2(w)) * match_);
}

Vec2 Canvas::CanvasSize() const {
    const float s = ScaleFactor();
    return {static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s};
}

Canvas* Canvas::RootCanvas() const {
    const std::uint64_t version = detail::UiStructureVersion();
    if (version != rootVersion_) {
        rootVersion_ = version;
        root_ = const_cast<Canvas*>(this);
        // The walk goes on to the top and each canvas found replaces the last, leaving the
        // topmost. The result is reused until the structure version changes, so a change of
        // parents must move that version.
        for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
            if (Canvas* c = t->GetSceneObject().GetComponent<Canvas>())
                root_ = c;
    }
    return root_;
}

bool Canvas::IsRootCanvas() const {
    return RootCanvas() == this;
}

bool Canvas::DrivesRootRect() const {
    return renderMode_ == RenderMode::ScreenSpaceOverlay && IsRootCanvas();
}

}  // namespace eng
