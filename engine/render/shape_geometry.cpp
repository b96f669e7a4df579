/*
 * Builds the triangles for sprites, rings, tiled fills and bordered sprites. Outline functions
 * first produce a ring of local-space points, with curve detail chosen from the size in output
 * pixels; the Append functions then map points to camera space, attach UVs and add vertices and
 * triangles to the DrawBuilder. Tiling and slicing cut the rectangle into pieces and send each
 * through AppendQuad. Local y grows upwards while texture v grows downwards, so v is flipped
 * wherever the two meet. The Append functions neither open nor close a batch; the caller does that
 * around them.
 */
#include "engine/render/shape_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace eng::detail {

namespace {

// Tiles per axis; a wilder material setting draws stretched rather than stalling the frame.
constexpr int kMaxTilesPerAxis = 128;

// One tile's visible stretch along one axis: where it lies in the rectangle and which part of the
// tile shows there.
struct Span1 {
    float t0, t1;    // fraction of the rectangle
    float uv0, uv1;  // fraction of one tile
};

// Cuts `length` tiles starting `offset` tiles in at whole numbers.
int TileSpans(float offset, float length, Span1* out) {
    // Zero, negative or non-finite lengths give no spans, so AppendTiled then draws nothing.
    if (!(length > 0) || !std::isfinite(length) || !std::isfinite(offset))
        return 0;
    if (length > static_cast<float>(kMaxTilesPerAxis)) {
        out[0] = {0, 1, 0, 1};
        return 1;
    }
    // Tiling repeats, so only the offset's fraction matters; a huge offset cannot stall this.
    const float start = offset - std::floor(offset);
    // Offset 0.25 and length 1.5 run from 0.25 to 1.75. Tile 0 covers t 0 to 0.5 with uv 0.25 to
    // 1, and tile 1 covers t 0.5 to 1 with uv 0 to 0.75.
    const float end = start + length;
    int n = 0;
    // A fractional start lets 128 tiles touch 129 cells, so the callers' arrays hold
    // kMaxTilesPerAxis + 1 spans and this bound stops there.
    for (int k = 0; static_cast<float>(k) < end && n <= kMaxTilesPerAxis; ++k) {
        const float s0 = std::max(start, static_cast<float>(k));
        const float s1 = std::min(end, static_cast<float>(k + 1));
        // Rounding can make start exactly 1 for a tiny negative offset; cell 0 is then empty and
        // is skipped.
        if (s1 > s0)
            out[n++] = {(s0 - start) / length, (s1 - start) / length, s0 - static_cast<float>(k),
                        s1 - static_cast<float>(k)};
    }
    return n;
}

}  // namespace

// The x fraction runs from the left edge and the y fraction from the top, so rect.max maps to
// {uv1.x, uv0.y}. An axis of zero size uses fraction 0, which avoids dividing by zero.
Vec2 UvMap::At(Vec2 p) const {
    const Vec2 size = rect.Size();
    const float fx = size.x != 0 ? (p.x - rect.min.x) / size.x : 0.0f;
    const float fy = size.y != 0 ? (rect.max.y - p.y) / size.y : 0.0f;
    return {uv0.x + (uv1.x - uv0.x) * fx, uv0.y + (uv1.y - uv0.y) * fy};
}

void SpriteUv(const Sprite& sprite, Vec2& uv0, Vec2& uv1) {
    uv0 = {0, 0};
    uv1 = {1, 1};
    if (!sprite.texture)
        return;
    const PixelRect r = sprite.TextureRect();
    const float w = static_cast<float>(sprite.texture->Width());
    const float h = static_cast<float>(sprite.texture->Height());
    uv0 = {static_cast<float>(r.x) / w, static_cast<float>(r.y) / h};
    uv1 = {static_cast<float>(r.x + r.width) / w, static_cast<float>(r.y + r.height) / h};
}

// Points run counter-clockwise from the rightmost one. The first is not repeated at the end;
// AppendFan and AppendBand close the shape themselves.
void EllipseOutline(const LocalRect& rect, int segments, std::vector<Vec2>& out) {
    out.clear();
    const Vec2 c = rect.Center();
    const Vec2 h = rect.Size() * 0.5f;
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back({c.x + h.x * std::cos(a), c.y + h.y * std::sin(a)});
    }
}

int CircleSegments(float radiusPixels) {
    constexpr float kChordError = 0.3f;  // pixels
    // Tiny radii would push the acos argument below its domain; NaN ends up here too.
    if (!(radiusPixels > kChordError * 2))
        return kMinCircleSegments;
    // A chord spanning angle 2*pi/n strays r * (1 - cos(pi/n)) from the arc; this solves for n at
    // the allowed error. Radius 50 gives about 28.7, which rounds up to 8 quarters, or 32
    // segments.
    const float n = kPi / std::acos(1.0f - kChordError / radiusPixels);
    // A multiple of four keeps corners on both axes, so the shape spans its full size.
    const int quarters = static_cast<int>(std::ceil(n / 4));
    return std::clamp(quarters * 4, kMinCircleSegments, kMaxCircleSegments);
}

// Using the longer axis gives a stretched shape enough segments for its widest direction.
float PixelsPerLocal(const DrawBuilder& out, const LocalToView& map) {
    return out.PixelsPerUnit() * std::max(map.ax.xy().Magnitude(), map.ay.xy().Magnitude());
}

void ShapeOutline(const Sprite& sprite, const LocalRect& rect, float pixelsPerLocal,
                  std::vector<Vec2>& out) {
    out.clear();
    const Vec2 c = rect.Center();
    const Vec2 h = rect.Size() * 0.5f;
    switch (sprite.shape) {
        case SpriteShape::Circle:
        case SpriteShape::Ring:
            EllipseOutline(
                rect, CircleSegments(std::max(std::fabs(h.x), std::fabs(h.y)) * pixelsPerLocal),
                out);
            return;
        case SpriteShape::Polygon: {
            // Corners lie on the ellipse inside the rectangle, so some shapes do not reach every
            // side: a triangle's base sits only half the half-height below the centre.
            const int n = std::clamp(sprite.sides, 3, 128);
            for (int i = 0; i < n; ++i) {
                // First corner straight up, so a triangle points up.
                const float a =
                    kPi * 0.5f + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
                out.push_back({c.x + h.x * std::cos(a), c.y + h.y * std::sin(a)});
            }
            return;
        }
        case SpriteShape::RoundedRect: {
            // The radius cannot exceed half the shorter side, or neighbouring corner arcs would
            // overlap. With no radius left, the plain four corners below are used.
            const float r = std::clamp(sprite.cornerRadius, 0.0f, std::min(h.x, h.y));
            if (r <= 0)
                break;
            // CircleSegments returns a multiple of four, so a quarter of it is whole. A 50-pixel
            // radius gives 8 steps per corner and 36 points in all.
            const int steps = std::clamp(CircleSegments(r * pixelsPerLocal) / 4, 2, 16);
            // Arc centres relative to the rectangle's centre, counter-clockwise from the bottom
            // right. The order must match the start angles below, -90 degrees plus 90 for each
            // corner.
            const Vec2 corners[4] = {{h.x - r, -(h.y - r)},
                                     {h.x - r, h.y - r},
                                     {-(h.x - r), h.y - r},
                                     {-(h.x - r), -(h.y - r)}};
            for (int k = 0; k < 4; ++k) {
                const float start = -kPi * 0.5f + kPi * 0.5f * static_cast<float>(k);
                // Both ends of each arc are included, so the straight edges arise between one
                // arc's last point and the next one's first.
                for (int i = 0; i <= steps; ++i) {
                    const float a =
                        start + kPi * 0.5f * static_cast<float>(i) / static_cast<float>(steps);
                    out.push_back(c + corners[k] + Vec2{r * std::cos(a), r * std::sin(a)});
                }
            }
            return;
        }
        case SpriteShape::Texture:
            break;
    }
    out.push_back(rect.min);
    out.push_back({rect.max.x, rect.min.y});
    out.push_back(rect.max);
    out.push_back({rect.min.x, rect.max.y});
}

void AppendFan(DrawBuilder& out, const LocalToView& map, std::span<const Vec2> outline,
               Vec2 /*centre*/, Color color, const UvMap& uv) {
    const std::size_t n = outline.size();
    if (n < 3)
        return;
    // The triangles address outline point i as base + i, so the vertices must be added in one
    // unbroken run.
    const std::uint32_t base = out.Vertex(map.Apply(outline[0]), color, uv.At(outline[0]));
    for (std::size_t i = 1; i < n; ++i)
        out.Vertex(map.Apply(outline[i]), color, uv.At(outline[i]));
    // A zigzag between the two sides of the convex outline rather than a fan from its centre:
    // each triangle is a thin slice, which software rasterisers (scanning bounding boxes) fill
    // several times faster. Four corners give the usual two triangles.
    std::size_t a = 0, b = n - 1;
    bool advanceA = true;
    // Five points give (0,1,4), (1,3,4) and (1,2,3): always n - 2 triangles, each in the outline's
    // own direction. The outline must be convex, or slices would leave the shape.
    while (b - a >= 2) {
        if (advanceA) {
            out.Triangle(base + static_cast<std::uint32_t>(a),
                         base + static_cast<std::uint32_t>(a + 1),
                         base + static_cast<std::uint32_t>(b));
            ++a;
        } else {
            out.Triangle(base + static_cast<std::uint32_t>(a),
                         base + static_cast<std::uint32_t>(b - 1),
                         base + static_cast<std::uint32_t>(b));
            --b;
        }
        advanceA = !advanceA;
    }
}

void AppendBand(DrawBuilder& out, const LocalToView& map, std::span<const Vec2> outline,
                Vec2 centre, float innerScale, Color color, const UvMap& uv) {
    if (outline.size() < 3)
        return;
    auto pair = [&](Vec2 p) {
        const Vec2 q = centre + (p - centre) * innerScale;
        const std::uint32_t a = out.Vertex(map.Apply(p), color, uv.At(p));
        out.Vertex(map.Apply(q), color, uv.At(q));
        return a;  // the inner vertex is a + 1
    };
    const std::uint32_t first = pair(outline[0]);
    std::uint32_t prev = first;
    // One step past the end reuses the first pair instead of adding it again, which closes the
    // band. Each step joins two pairs with two triangles, so 12 points give 24 vertices and 24
    // triangles.
    for (std::size_t i = 1; i <= outline.size(); ++i) {
        const std::uint32_t v = i < outline.size() ? pair(outline[i]) : first;
        out.Triangle(prev, v, v + 1);
        out.Triangle(prev, v + 1, prev + 1);
        prev = v;
    }
}

void AppendQuad(DrawBuilder& out, const LocalToView& map, const LocalRect& rect, Color color,
                Vec2 uv0, Vec2 uv1) {
    // uv0 at the top-left corner, uv1 at the bottom-right one.
    const std::uint32_t a = out.Vertex(map.Apply(Vec2{rect.min.x, rect.max.y}), color, uv0);
    const std::uint32_t b = out.Vertex(map.Apply(rect.max), color, {uv1.x, uv0.y});
    const std::uint32_t c = out.Vertex(map.Apply(Vec2{rect.max.x, rect.min.y}), color, uv1);
    const std::uint32_t d = out.Vertex(map.Apply(rect.min), color, {uv0.x, uv1.y});
    out.Triangle(a, b, c);
    out.Triangle(a, c, d);
}

void AppendTiled(DrawBuilder& out, const LocalToView& map, const LocalRect& rect, Color color,
                 Vec2 uv0, Vec2 uv1, Vec2 repeats, Vec2 offset) {
    Span1 xs[kMaxTilesPerAxis + 1];
    Span1 ys[kMaxTilesPerAxis + 1];
    const int nx = TileSpans(offset.x, repeats.x, xs);
    const int ny = TileSpans(offset.y, repeats.y, ys);
    const Vec2 size = rect.Size();
    for (int j = 0; j < ny; ++j) {
        // Tiles count up from the bottom; texture rows run down from the top.
        const float y0 = rect.min.y + size.y * ys[j].t0;
        const float y1 = rect.min.y + size.y * ys[j].t1;
        // Span fractions count up from the tile's bottom, so they are measured back from uv1.y.
        // For a whole texture, a span of 0.25 to 1 gives vBottom 0.75 and vTop 0.
        const float vTop = uv1.y + (uv0.y - uv1.y) * ys[j].uv1;
        const float vBottom = uv1.y + (uv0.y - uv1.y) * ys[j].uv0;
        for (int i = 0; i < nx; ++i) {
            const float x0 = rect.min.x + size.x * xs[i].t0;
            const float x1 = rect.min.x + size.x * xs[i].t1;
            const float u0 = uv0.x + (uv1.x - uv0.x) * xs[i].uv0;
            const float u1 = uv0.x + (uv1.x - uv0.x) * xs[i].uv1;
            AppendQuad(out, map, {{x0, y0}, {x1, y1}}, color, {u0, vTop}, {u1, vBottom});
        }
    }
}

void AppendSliced(DrawBuilder& out, const LocalToView& map, const LocalRect& rect, Color color,
                  const Sprite& sprite) {
    Vec2 uv0, uv1;
    SpriteUv(sprite, uv0, uv1);
    const PixelRect pr = sprite.TextureRect();
    if (pr.width <= 0 || pr.height <= 0)
        return;
    const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100.0f;
    const SpriteBorder& b = sprite.border;
    const Vec2 size = rect.Size();
    // Borders in local units, squeezed when the rectangle is smaller than both together.
    auto fit = [](float lo, float hi, float total) {
        const float sum = lo + hi;
        // Borders of 0.3 and 0.5 in a width of 0.4 are both scaled by 0.5, to 0.15 and 0.25, and
        // the middle vanishes.
        return sum > total && sum > 0 ? total / sum : 1.0f;
    };
    const float fx =
        fit(static_cast<float>(b.left) / ppu, static_cast<float>(b.right) / ppu, std::fabs(size.x));
    const float fy =
        fit(static_cast<float>(b.bottom) / ppu, static_cast<float>(b.top) / ppu, std::fabs(size.y));
    const float xs[4] = {rect.min.x, rect.min.x + static_cast<float>(b.left) / ppu * fx,
                         rect.max.x - static_cast<float>(b.right) / ppu * fx, rect.max.x};
    const float ys[4] = {rect.min.y, rect.min.y + static_cast<float>(b.bottom) / ppu * fy,
                         rect.max.y - static_cast<float>(b.top) / ppu * fy, rect.max.y};
    const float tw = static_cast<float>(sprite.texture->Width());
    const float th = static_cast<float>(sprite.texture->Height());
    // The UV cuts are not squeezed with the borders, so a small rectangle shows whole borders,
    // only shrunk.
    const float us[4] = {uv0.x, uv0.x + static_cast<float>(b.left) / tw,
                         uv1.x - static_cast<float>(b.right) / tw, uv1.x};
    // Texture rows run down: the bottom border sits at uv1.y.
    const float vs[4] = {uv1.y, uv1.y - static_cast<float>(b.bottom) / th,
                         uv0.y + static_cast<float>(b.top) / th, uv0.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // A missing border or a squeezed-out middle leaves cells without area; rounding can
            // even make them slightly negative.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j])
                continue;
            // vs runs bottom to top like ys, so the cell's top-left UV takes vs[j + 1].
            AppendQuad(out, map, {{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}}, color,
                       {us[i], vs[j + 1]}, {us[i + 1], vs[j]});
        }
}

}  // namespace eng::detail
