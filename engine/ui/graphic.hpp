#pragma once
// Graphic: the base of what an interface element shows (Image, Text). It draws into its
// RectTransform's rectangle, coloured by `color` times the control tint (a button's colour
// transition) times the alpha of the canvas groups above it. With `raycastTarget` it takes
// touches anywhere in its rectangle (inside its masks) while its canvas has an enabled
// GraphicRaycaster and no canvas group above lets touches through.
//
// Image shows a sprite (or a flat colour without one) through an optional material (the Ring
// material draws the circle wipe): Simple stretches it over the rectangle (or fits it with
// preserveAspect), Sliced keeps the sprite's border at its own size (a nine-patch; border
// pixels count as canvas units at 100 pixels per unit), Filled shows the part `fillAmount` of
// it from one edge. Shape sprites (circle, rounded rectangle...) fill the rectangle.

#include <cstdint>

#include "engine/anim/color_target.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/material.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_behaviour.hpp"

namespace eng {

/// What the interface system hands a graphic to draw with.
struct UiDrawContext {
    DrawBuilder& out;
    /// The element's own space (its rectangle) to camera space.
    LocalToView map;
    DrawKey key;
    /// The canvas groups' alpha above the element.
    float alpha = 1;
    UiRect rect;
};

/// A layout element's wishes along one axis.
struct LayoutSizes {
    float min = 0;
    float preferred = 0;
    float flexible = 0;
};

class Graphic : public UIBehaviour, public IColorTarget {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    /// Nullptr draws with the plain material.
    MaterialRef material;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    /// Set by control transitions; multiplies the colour when drawn.
    Color Tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }

    RectTransform& GetRectTransform() const;
    /// The material drawn with.
    const Material& DrawMaterial() const;
    /// Colour x tint x alpha.
    Color DrawColor(float alpha) const;

    /// Adds the graphic's commands.
    virtual void Populate(UiDrawContext& context) const = 0;
    /// Its sizes for layout groups and size fitters along axis 0 (width) or 1 (height).
    virtual LayoutSizes LayoutInput(int axis) const {
        (void)axis;
        return {};
    }
    /// Whether a touch at this point of its rectangle hits it (the rectangle test is done).
    virtual bool IsRaycastLocationValid(Vec2 localPoint) const {
        (void)localPoint;
        return true;
    }
    /// Culled when wholly outside the screen or its masks; false for what may draw outside
    /// its rectangle.
    virtual bool StaysInsideRect() const { return true; }

    void Awake() override;

protected:
    Graphic() = default;

private:
    Color tint_ = Color::White();
    mutable RectTransform* rect_ = nullptr;
    mutable std::uint64_t rectVersion_ = 0;
};

enum class ImageType : std::uint8_t { Simple, Sliced, Filled };
enum class FillMethod : std::uint8_t { Horizontal, Vertical };

class Image final : public Graphic {
public:
    Sprite sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// 0 fills from the left (bottom), 1 from the right (top).
    int fillOrigin = 0;
    /// 0..1.
    float fillAmount = 1;
    bool preserveAspect = false;
    /// Sliced borders shrink by this factor.
    float pixelsPerUnitMultiplier = 1;

    /// The sprite's own size in canvas units (its pixels at 100 a unit; a shape's size x 100).
    Vec2 NativeSize() const;
    /// Sizes the rectangle to NativeSize (keeping the anchors).
    void SetNativeSize();

    void Populate(UiDrawContext& context) const override;
    LayoutSizes LayoutInput(int axis) const override;
};

/// Clips the elements under its object to its rectangle, for drawing and for touches. The
/// object's own graphic is shown only with showMaskGraphic. Clipping is to the rectangle's
/// upright bounds on screen.
class Mask final : public UIBehaviour {
public:
    bool showMaskGraphic = true;
};

}  // namespace eng
