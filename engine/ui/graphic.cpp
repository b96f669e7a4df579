/*
 * Turns a graphic's colour, material and rectangle into draw commands, and reports an image's
 * natural size to layout. Populate settles the tint and the rectangle first, then either cuts a
 * textured quad for a partial fill or hands a whole shape to DrawShape. Native size, layout
 * minimum and sliced drawing share the same conversion from sprite pixels to canvas units, so a
 * change to one must be made in all.
 */
#include "engine/ui/graphic.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/shape_geometry.hpp"
#include "engine/render/shape_shader.hpp"
#include "engine/scene/scene_object.hpp"

namespace eng {

namespace {

// Sprite pixels per canvas unit: a sprite of 100 pixels per unit shows one pixel per unit.
constexpr float kReferencePixelsPerUnit = 100;

const Material& PlainMaterial() {
    // One shared instance, so DrawMaterial can return a reference that outlives the call.
    static const Material plain;
    return plain;
}

detail::LocalRect ToLocal(const UiRect& r) {
    return {r.Min(), r.Max()};
}

// The largest rectangle of the sprite's shape that fits in `r`, centred.
UiRect FitAspect(const UiRect& r, Vec2 native) {
    // Without positive sides there is no usable ratio, and the rectangle is returned as it came.
    if (!(native.x > 0) || !(native.y > 0) || !(r.width > 0) || !(r.height > 0))
        return r;
    const float aspect = native.x / native.y;
    UiRect out = r;
    // The rectangle is wider than the sprite, so height limits. A square sprite in 200 x 100
    // becomes 100 wide and moves 50 to the right.
    if (r.width / r.height > aspect) {
        out.width = r.height * aspect;
        out.x += (r.width - out.width) * 0.5f;
    } else {
        out.height = r.width / aspect;
        out.y += (r.height - out.height) * 0.5f;
    }
    return out;
}

}  // namespace

void Graphic::Awake() {
    GetRectTransform();
}

RectTransform& Graphic::GetRectTransform() const {
    return detail::CachedRect(GetSceneObject(), rect_, rectVersion_);
}

const Material& Graphic::DrawMaterial() const {
    return material ? *material : PlainMaterial();
}

Color Graphic::DrawColor(float alpha) const {
    Color c = color * tint_;
    c.a *= alpha;
    return c;
}

Vec2 Image::NativeSize() const {
    if (sprite.shape != SpriteShape::Texture)
        return sprite.shapeSize * kReferencePixelsPerUnit;
    if (!sprite.texture)
        return {};
    const PixelRect r = sprite.TextureRect();
    const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : kReferencePixelsPerUnit;
    // A 64 x 32 pixel sprite at 50 pixels per unit gives k = 2 and a native size of 128 x 64
    // canvas units.
    const float k = kReferencePixelsPerUnit / ppu;
    return {static_cast<float>(r.width) * k, static_cast<float>(r.height) * k};
}

void Image::SetNativeSize() {
    // A texture sprite without its texture has no native size, so this shrinks the rectangle to
    // nothing.
    const Vec2 size = NativeSize();
    RectTransform& rect = GetRectTransform();
    rect.SetSizeWithCurrentAnchors(RectAxis::Horizontal, size.x);
    rect.SetSizeWithCurrentAnchors(RectAxis::Vertical, size.y);
}

LayoutSizes Image::LayoutInput(int axis) const {
    if (sprite.IsEmpty())
        return {};
    const Vec2 native = NativeSize();
    LayoutSizes s;
    s.preferred = axis == 0 ? native.x : native.y;
    if (type == ImageType::Sliced) {
        const SpriteBorder& b = sprite.border;
        const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : kReferencePixelsPerUnit;
        const float k = kReferencePixelsPerUnit / ppu / std::max(pixelsPerUnitMultiplier, 1e-3f);
        // The two borders on the axis must fit side by side. Borders of 12 and 12 pixels at 100
        // pixels per unit with multiplier 2 give 24 x 0.5 = 12 units.
        s.min = static_cast<float>(axis == 0 ? b.left + b.right : b.bottom + b.top) * k;
    }
    return s;
}

void Image::Populate(UiDrawContext& ctx) const {
    const Material& m = DrawMaterial();
    const Color tint = DrawColor(ctx.alpha);
    if (tint.a <= 0)
        return;
    // Static because the shape drawn below keeps a pointer to the chosen sprite.
    static const Sprite kNone;
    const Sprite& shown = sprite.IsEmpty() ? kNone : sprite;
    UiRect rect = ctx.rect;
    // Sliced images skip the fit, as their borders keep their size while the middle stretches.
    if (preserveAspect && type != ImageType::Sliced && !sprite.IsEmpty())
        rect = FitAspect(rect, NativeSize());

    // Only texture sprites can be cut this way. Shape sprites and the Ring and Background shaders
    // go on to the whole-shape path, where fillAmount plays no part.
    if (type == ImageType::Filled && m.shader != ShaderKind::Ring &&
        m.shader != ShaderKind::Background && shown.shape == SpriteShape::Texture) {
        const float amount = Clamp01(fillAmount);
        if (amount <= 0)
            return;
        Vec2 uv0, uv1;
        detail::SpriteUv(shown, uv0, uv1);
        // Texture rows run down: the bottom of the rectangle is uv1.y.
        detail::LocalRect part = ToLocal(rect);
        if (fillMethod == FillMethod::Horizontal) {
            const float cut = rect.width * amount;
            // The texture range is cut by the same share as the quad, so the picture is cropped
            // and not squeezed. At amount 0.25 a 200 wide image keeps 50 units and a quarter of
            // its texture width.
            const float uvCut = (uv1.x - uv0.x) * amount;
            if (fillOrigin == 0) {
                part.max.x = part.min.x + cut;
                uv1.x = uv0.x + uvCut;
            } else {
                part.min.x = part.max.x - cut;
                uv0.x = uv1.x - uvCut;
            }
        } else {
            const float cut = rect.height * amount;
            const float uvCut = (uv1.y - uv0.y) * amount;
            if (fillOrigin == 0) {
                part.max.y = part.min.y + cut;
                // Filling from the bottom keeps uv1.y and moves uv0.y towards it: a range of 0 to
                // 1 at amount 0.25 becomes 0.75 to 1.
                uv0.y = uv1.y - uvCut;
            } else {
                part.min.y = part.max.y - cut;
                uv1.y = uv0.y + uvCut;
            }
        }
        ctx.out.Begin(ctx.key, detail::BlendOf(m), shown.texture);
        detail::AppendQuad(ctx.out, ctx.map, part, m.GetColor() * tint, uv0, uv1);
        ctx.out.End();
        return;
    }

    detail::ShapeDraw shape;
    shape.rect = ToLocal(rect);
    shape.mode = type == ImageType::Sliced ? SpriteDrawMode::Sliced : SpriteDrawMode::Simple;
    if (shape.mode == SpriteDrawMode::Sliced && shown.shape == SpriteShape::Texture &&
        shown.texture) {
        // Border pixels in canvas units.
        Sprite scaled = shown;
        const float ppu = shown.pixelsPerUnit > 0 ? shown.pixelsPerUnit : kReferencePixelsPerUnit;
        // Passes the multiplier on through a copy, leaving the image's sprite untouched. 100
        // pixels per unit with multiplier 2 becomes 2, so a 12 pixel border takes 6 units,
        // matching LayoutInput.
        scaled.pixelsPerUnit =
            ppu / kReferencePixelsPerUnit * std::max(pixelsPerUnitMultiplier, 1e-3f);
        // Points at a local copy, so the shape must be drawn before this block ends.
        shape.sprite = &scaled;
        detail::DrawShape(ctx.out, m, ctx.key, ctx.map, shape, tint);
        return;
    }
    // Nine-patch drawing needs a texture; without one the shape is stretched whole.
    if (shape.mode == SpriteDrawMode::Sliced)
        shape.mode = SpriteDrawMode::Simple;
    shape.sprite = &shown;
    detail::DrawShape(ctx.out, m, ctx.key, ctx.map, shape, tint);
}

}  // namespace eng
