#pragma once
// Internal to engine/render: what each material kind draws for a renderer's rectangle or shape.

#include "engine/render/draw_list.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shape_geometry.hpp"

namespace eng::detail {

struct ShapeDraw {
    const Sprite* sprite = nullptr;
    LocalRect rect;
    SpriteDrawMode mode = SpriteDrawMode::Simple;
};

/// The sprite through the renderer's material: Unlit, Additive and Layered draw the sprite
/// (Layered adds its mask), Ring and Background fill the rectangle their own way.
void DrawShape(DrawBuilder& out, const Renderer& renderer, const LocalToView& map,
               const ShapeDraw& shape, Color tint);
/// The Ring kind inside `rect`.
void DrawRing(DrawBuilder& out, const Renderer& renderer, const LocalToView& map,
              const LocalRect& rect, Color tint);
/// The Background kind over `rect`.
void DrawBackground(DrawBuilder& out, const Renderer& renderer, const LocalToView& map,
                    const LocalRect& rect, Color tint);
/// A Layered material's mask over `outline` (inside `rect`); pass 1 of the renderer.
void DrawMask(DrawBuilder& out, const Renderer& renderer, const LocalToView& map,
              std::span<const Vec2> outline, const LocalRect& rect, Color tint);

inline BlendMode BlendOf(const Material& m) {
    return m.shader == ShaderKind::Additive ? BlendMode::Additive : BlendMode::Alpha;
}

}  // namespace eng::detail
