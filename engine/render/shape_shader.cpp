/*
 * Chooses the geometry, colour, texture and blend mode for each kind of material. DrawShape is the
 * entry point: Ring and Background materials go to their own functions, others draw the sprite,
 * and Layered adds DrawMask as a second batch. Each batch is bracketed by Begin and End on the
 * DrawBuilder. Outlines are built in the builder's shared Scratch vector, so a function handed an
 * outline must not refill that vector while still reading it.
 */
#include "engine/render/shape_shader.hpp"

#include <algorithm>
#include <cmath>

namespace eng::detail {

namespace {

struct Ids {
    int radius = PropertyToId(ShaderProperty::kRadius);
    int barMaxColor = PropertyToId(ShaderProperty::kBarMaxColor);
    int baseMap = PropertyToId(ShaderProperty::kBaseMap);
    int maskTex = PropertyToId(ShaderProperty::kMaskTex);
    int maskWidth = PropertyToId(ShaderProperty::kMaskWidth);
};

// The property ids are resolved once, on the first call, and shared by later draws.
const Ids& Id() {
    static const Ids ids;
    return ids;
}

constexpr float kDefaultMaskWidth = 0.2f;

}  // namespace

void DrawRing(DrawBuilder& out, const Material& m, const DrawKey& key, const LocalToView& map,
              const LocalRect& rect, Color tint) {
    // The radius property acts as the ring's thickness, inwards from the rim: 0.25 leaves the
    // inner 75% open, 1 gives a full disc, and 0 draws nothing, not even an empty batch.
    const float fill = Clamp01(m.GetFloat(Id().radius));
    if (fill <= 0)
        return;
    const Color color = m.GetColor(Id().barMaxColor) * tint;
    std::vector<Vec2>& outline = out.Scratch();
    const Vec2 half = rect.Size() * 0.5f;
    EllipseOutline(
        rect,
        CircleSegments(std::max(std::fabs(half.x), std::fabs(half.y)) * PixelsPerLocal(out, map)),
        outline);
    out.Begin(key, BlendMode::Alpha, nullptr);
    if (fill >= 1)
        AppendFan(out, map, outline, rect.Center(), color, {rect});
    else
        AppendBand(out, map, outline, rect.Center(), 1 - fill, color, {rect});
    out.End();
}

void DrawBackground(DrawBuilder& out, const Material& m, const DrawKey& key, const LocalToView& map,
                    const LocalRect& rect, Color tint) {
    TextureRef texture = m.GetTexture(Id().baseMap);
    const Color color = m.GetColor() * tint;
    const Vec2 repeats = m.GetTextureScale(Id().baseMap);
    const Vec2 offset = m.GetTextureOffset(Id().baseMap);
    // Noted before the reference is moved into Begin, after which it can no longer be tested.
    const bool textured = texture != nullptr;
    out.Begin(key, BlendOf(m), std::move(texture));
    // TileSpans yields nothing for negative lengths, so the sign of the texture scale is dropped:
    // -2 tiles like 2, without mirroring.
    if (textured)
        AppendTiled(out, map, rect, color, {0, 0}, {1, 1},
                    {std::fabs(repeats.x), std::fabs(repeats.y)}, offset);
    else
        AppendQuad(out, map, rect, color, {0, 0}, {1, 1});
    out.End();
}

void DrawMask(DrawBuilder& out, const Material& m, const DrawKey& key, const LocalToView& map,
              std::span<const Vec2> outline, const LocalRect& rect, Color tint) {
    const Color color = m.GetColor(m.maskColorProperty) * tint;
    TextureRef mask = m.GetTexture(Id().maskTex);
    const bool textured = mask != nullptr;
    DrawKey maskKey = key;
    // Only the pass differs from the sprite's key.
    maskKey.pass = 1;
    out.Begin(maskKey, BlendOf(m), std::move(mask));
    // A mask texture is laid over the whole outline. Without one, a plain band along the edge is
    // drawn, its width a fraction of the way to the centre: the default 0.2 keeps the inner 80%
    // clear.
    if (textured) {
        AppendFan(out, map, outline, rect.Center(), color, {rect});
    } else {
        const float width =
            m.HasProperty(Id().maskWidth) ? m.GetFloat(Id().maskWidth) : kDefaultMaskWidth;
        AppendBand(out, map, outline, rect.Center(), 1 - Clamp01(width), color, {rect});
    }
    out.End();
}

void DrawShape(DrawBuilder& out, const Material& m, const DrawKey& key, const LocalToView& map,
               const ShapeDraw& shape, Color tint) {
    if (m.shader == ShaderKind::Ring) {
        DrawRing(out, m, key, map, shape.rect, tint);
        return;
    }
    if (m.shader == ShaderKind::Background) {
        DrawBackground(out, m, key, map, shape.rect, tint);
        return;
    }

    // The sprite is first read here, so Ring and Background shapes may leave it null; other kinds
    // must set it.
    const Sprite& sprite = *shape.sprite;
    const Color color = m.GetColor() * tint;
    std::vector<Vec2>& outline = out.Scratch();
    if (sprite.shape == SpriteShape::Texture) {
        Vec2 uv0, uv1;
        SpriteUv(sprite, uv0, uv1);
        out.Begin(key, BlendOf(m), sprite.texture);
        switch (shape.mode) {
            case SpriteDrawMode::Simple:
                AppendQuad(out, map, shape.rect, color, uv0, uv1);
                break;
            case SpriteDrawMode::Tiled: {
                const Vec2 tile = sprite.Size();
                const Vec2 extent = shape.rect.Size();
                // An extent of 5 over a tile of 2 gives 2.5 repeats, the last one cut in half. A
                // tile without size counts as one repeat, which avoids dividing by zero.
                const Vec2 repeats{tile.x > 0 ? std::fabs(extent.x / tile.x) : 1.0f,
                                   tile.y > 0 ? std::fabs(extent.y / tile.y) : 1.0f};
                AppendTiled(out, map, shape.rect, color, uv0, uv1, repeats, {0, 0});
                break;
            }
            case SpriteDrawMode::Sliced:
                AppendSliced(out, map, shape.rect, color, sprite);
                break;
        }
        out.End();
    } else {
        // Replaces whatever an earlier draw left in the shared vector. These shapes take the
        // material's main texture, unlike texture sprites, which bring their own.
        ShapeOutline(sprite, shape.rect, PixelsPerLocal(out, map), outline);
        out.Begin(key, BlendOf(m), m.MainTexture());
        if (sprite.shape == SpriteShape::Ring)
            AppendBand(out, map, outline, shape.rect.Center(), 1 - Clamp01(sprite.thickness), color,
                       {shape.rect});
        else
            AppendFan(out, map, outline, shape.rect.Center(), color, {shape.rect});
        out.End();
    }

    if (m.shader == ShaderKind::Layered) {
        // Other shapes still have their outline from the drawing above; a texture sprite never
        // built one, so its corners are made now for the mask.
        if (sprite.shape == SpriteShape::Texture)
            ShapeOutline(sprite, shape.rect, PixelsPerLocal(out, map), outline);
        DrawMask(out, m, key, map, outline, shape.rect, tint);
    }
}

}  // namespace eng::detail
