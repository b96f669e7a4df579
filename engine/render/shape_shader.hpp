#pragma once
// Internal to the engine's drawing (renderers and the interface layer): what each material kind
// draws for a rectangle or shape. The forms taking a key draw with that key (the mask with pass
// 1); the forms taking a renderer use its material and its key at the mapping's depth.

#include "engine/render/draw_list.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shape_geometry.hpp"

namespace eng::detail {

struct ShapeDraw {
    const Sprite* sprite = nullptr;
    LocalRect rect;
    SpriteDrawMode mode = SpriteDrawMode::Simple;
};

/// The sprite through the material: Unlit, Additive and Layered draw the sprite (Layered adds
/// its mask), Ring and Background fill the rectangle their own way.
void DrawShape(DrawBuilder& out, const Material& material, const DrawKey& key,
               const LocalToView& map, const ShapeDraw& shape, Color tint);
/// The Ring kind inside `rect`.
void DrawRing(DrawBuilder& out, const Material& material, const DrawKey& key,
              const LocalToView& map, const LocalRect& rect, Color tint);
/// The Background kind over `rect`.
void DrawBackground(DrawBuilder& out, const Material& material, const DrawKey& key,
                    const LocalToView& map, const LocalRect& rect, Color tint);
/// A Layered material's mask over `outline` (inside `rect`), as pass 1 of `key`.
void DrawMask(DrawBuilder& out, const Material& material, const DrawKey& key,
              const LocalToView& map, std::span<const Vec2> outline, const LocalRect& rect,
              Color tint);

inline void DrawShape(DrawBuilder& out, const Renderer& renderer, const LocalToView& map,
                      const ShapeDraw& shape, Color tint) {
    DrawShape(out, *renderer.SharedMaterial(), renderer.KeyAt(map.origin.z), map, shape, tint);
}
inline void DrawRing(DrawBuilder& out, const Renderer& renderer, const LocalToView& map,
                     const LocalRect& rect, Color tint) {
    DrawRing(out, *renderer.SharedMaterial(), renderer.KeyAt(map.origin.z), map, rect, tint);
}
inline void DrawBackground(DrawBuilder& out, const Renderer& renderer, const LocalToView& map,
                           const LocalRect& rect, Color tint) {
    DrawBackground(out, *renderer.SharedMaterial(), renderer.KeyAt(map.origin.z), map, rect, tint);
}
inline void DrawMask(DrawBuilder& out, const Renderer& renderer, const LocalToView& map,
                     std::span<const Vec2> outline, const LocalRect& rect, Color tint) {
    DrawMask(out, *renderer.SharedMaterial(), renderer.KeyAt(map.origin.z), map, outline, rect,
             tint);
}

inline BlendMode BlendOf(const Material& m) {
    return m.shader == ShaderKind::Additive ? BlendMode::Additive : BlendMode::Alpha;
}

}  // namespace eng::detail
