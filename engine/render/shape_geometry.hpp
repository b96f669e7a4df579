#pragma once
// Internal to engine/render: triangles for the renderers' shapes, in a renderer's local space,
// mapped to camera space as they are added.

#include <span>
#include <vector>

#include "engine/render/draw_list.hpp"
#include "engine/render/sprite.hpp"

namespace eng::detail {

inline constexpr int kMinCircleSegments = 12;
inline constexpr int kMaxCircleSegments = 64;

/// Enough segments for a circle of this radius in output pixels to look round (chords within
/// about a third of a pixel): a multiple of four from kMinCircleSegments to kMaxCircleSegments.
int CircleSegments(float radiusPixels);
/// Output pixels per local unit along the longer of the mapping's two axes.
float PixelsPerLocal(const DrawBuilder& out, const LocalToView& map);

struct LocalRect {
    Vec2 min, max;

    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
};

/// Where a texture lies over a local rectangle: uv0 at its top-left corner, uv1 at its
/// bottom-right one.
struct UvMap {
    LocalRect rect;
    Vec2 uv0{0, 0};
    Vec2 uv1{1, 1};

    Vec2 At(Vec2 p) const;
};

/// The normalised rectangle of a sprite's pixels in its texture.
void SpriteUv(const Sprite& sprite, Vec2& uv0, Vec2& uv1);

/// Convex, counter-clockwise outline of a shape filling `rect` (a texture sprite: the corners),
/// with curves as fine as `pixelsPerLocal` output pixels a local unit need.
void ShapeOutline(const Sprite& sprite, const LocalRect& rect, float pixelsPerLocal,
                  std::vector<Vec2>& out);
/// An ellipse filling `rect`.
void EllipseOutline(const LocalRect& rect, int segments, std::vector<Vec2>& out);

void AppendFan(DrawBuilder& out, const LocalToView& map, std::span<const Vec2> outline, Vec2 centre,
               Color color, const UvMap& uv);
/// The band between the outline and the outline shrunk towards `centre` by innerScale.
void AppendBand(DrawBuilder& out, const LocalToView& map, std::span<const Vec2> outline,
                Vec2 centre, float innerScale, Color color, const UvMap& uv);
void AppendQuad(DrawBuilder& out, const LocalToView& map, const LocalRect& rect, Color color,
                Vec2 uv0, Vec2 uv1);
/// `repeats` copies of the texture part uv0..uv1 across the rectangle (fewer or partial ones
/// where it does not divide), starting `offset` repeats in; each quad keeps its UVs inside the
/// part, as backends cannot wrap.
void AppendTiled(DrawBuilder& out, const LocalToView& map, const LocalRect& rect, Color color,
                 Vec2 uv0, Vec2 uv1, Vec2 repeats, Vec2 offset);
/// A texture sprite stretched to `rect` with its border kept at its own size.
void AppendSliced(DrawBuilder& out, const LocalToView& map, const LocalRect& rect, Color color,
                  const Sprite& sprite);

}  // namespace eng::detail
