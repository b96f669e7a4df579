/*
 * Turns the sprite into a single DrawShape call, with the pivot and flips already worked into its
 * rectangle and axes.
 */
#include "engine/render/sprite_renderer.hpp"

#include "engine/render/shape_geometry.hpp"
#include "engine/render/shape_shader.hpp"

namespace eng {

void SpriteRenderer::Draw(DrawBuilder& out) const {
    if (sprite.IsEmpty())
        return;
    LocalToView map = out.MappingFor(GetTransform());
    if (flipX)
        map.ax = -map.ax;
    if (flipY)
        map.ay = -map.ay;

    const Vec2 extent = drawMode == SpriteDrawMode::Simple ? sprite.Size() : size;
    detail::LocalRect rect;
    // An extent 2 wide runs from -1 to 1 with pivot 0.5, and from 0 to 2 with pivot 0.
    rect.min = {-sprite.pivot.x * extent.x, -sprite.pivot.y * extent.y};
    rect.max = rect.min + extent;

    detail::ShapeDraw shape;
    shape.sprite = &sprite;
    shape.rect = rect;
    shape.mode = drawMode;
    detail::DrawShape(out, *this, map, shape, color);
}

}  // namespace eng
