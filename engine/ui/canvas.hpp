#pragma once
// Canvas: the root of a tree of interface elements, and how it meets the screen.
//
// - Screen overlay: the canvas spans the screen, drawn over the world. Its unit is a pixel of
//   the reference resolution (1080 x 1920 by default) scaled to the real screen by blending
//   the width ratio and the height ratio (logarithmically) by `matchWidthOrHeight`: 0 follows
//   the width, 1 the height. With ConstantPixelSize the unit is `scaleFactor` pixels instead.
//   World space under it is screen pixels, so its elements' world corners are screen points.
//   Its object should be a scene root (or under unscaled parents).
// - World space: the canvas is an element of the world; its RectTransform's size delta is its
//   size in canvas units and its Transform places and scales it. It is drawn after the world
//   too, seen through the main camera.
// World-space canvases draw first, then overlay canvases; within each kind by sortingOrder,
// then in the order they were made; inside a canvas, parents before children and children in
// sibling order. A canvas under another canvas is part of it (drawn in its place), but its own
// GraphicRaycaster decides whether its elements take touches.

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/ref.hpp"
#include "engine/ui/ui_behaviour.hpp"

namespace eng {

class Camera;
class Engine;
class RectTransform;

enum class RenderMode : std::uint8_t { ScreenSpaceOverlay, WorldSpace };
enum class CanvasScaleMode : std::uint8_t { ConstantPixelSize, ScaleWithScreenSize };

class Canvas final : public UIBehaviour {
public:
    static constexpr Vec2 kReferenceResolution{1080, 1920};

    Canvas();
    ~Canvas() override;

    RenderMode GetRenderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode);
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);

    CanvasScaleMode ScaleMode() const { return scaleMode_; }
    void SetScaleMode(CanvasScaleMode mode);
    Vec2 ReferenceResolution() const { return referenceResolution_; }
    /// Both sides must be positive (else refused with an error).
    void SetReferenceResolution(Vec2 resolution);
    float MatchWidthOrHeight() const { return match_; }
    /// Clamped to 0..1.
    void SetMatchWidthOrHeight(float match);
    /// The scale of ConstantPixelSize; must be positive.
    void SetConstantScaleFactor(float scale);

    /// The camera a world-space canvas is seen through for touches (the main camera when
    /// unset); overlay canvases need none.
    Ref<Camera> worldCamera;
    /// nullptr for an overlay canvas, else worldCamera or the main camera.
    Camera* EventCamera() const;

    /// Screen pixels per canvas unit of a root overlay canvas; 1 otherwise.
    float ScaleFactor() const;
    /// The canvas's size in its units when it spans the screen (root overlay).
    Vec2 CanvasSize() const;
    /// No canvas above it.
    bool IsRootCanvas() const;
    /// The topmost canvas it belongs to (itself when root).
    Canvas* RootCanvas() const;
    /// A root overlay canvas sets its own rectangle and pose from the screen.
    bool DrivesRootRect() const;
    RectTransform& GetRectTransform() const;

    void Awake() override;
    Engine* OwnerEngine() const { return engine_; }

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    CanvasScaleMode scaleMode_ = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution_ = kReferenceResolution;
    float match_ = 0.5f;
    float constantScale_ = 1;
    Engine* engine_;
    mutable RectTransform* rect_ = nullptr;
    mutable std::uint64_t rectVersion_ = 0;
    mutable Canvas* root_ = nullptr;
    mutable std::uint64_t rootVersion_ = 0;
};

/// Lets the elements of its canvas take touches while it is enabled; without one (or with it
/// disabled) a canvas's elements are drawn but never hit.
class GraphicRaycaster final : public UIBehaviour {};

/// Fades and locks everything under its object: alpha multiplies down the tree; a group that
/// is not interactable makes every control under it non-interactable; one that does not block
/// raycasts lets touches pass through everything under it.
class CanvasGroup final : public UIBehaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

namespace detail {
/// Every live canvas (any engine), in the order made.
const std::vector<Canvas*>& AllCanvases();
}  // namespace detail

}  // namespace eng
