/*
 * Turns a row of points into one band of triangles in view space. Draw maps the points, drops
 * near-duplicates, measures the running length, then emits two vertices per kept point and joins
 * neighbouring pairs. The setters only change public fields, which the next Draw reads. Draw is
 * const but refills two mutable buffers, so one object cannot be drawn from two threads at once.
 */
#include "engine/render/line_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/render/shape_shader.hpp"

namespace eng {

namespace {

// A mitre longer than this many half-widths is cut back (sharp turns).
constexpr float kMaxMiter = 4.0f;

Vec2 Perp(Vec2 d) {
    return {-d.y, d.x};
}

}  // namespace

void LineRenderer::SetPositionCount(int count) {
    if (count < 0) {
        Log::Error("LineRenderer '{}': position count {} refused", Name(), count);
        return;
    }
    positions.resize(static_cast<std::size_t>(count));
}

void LineRenderer::SetPosition(int index, Vec3 position) {
    if (index < 0 || index >= PositionCount()) {
        Log::Error("LineRenderer '{}': no position {} among {}", Name(), index, PositionCount());
        return;
    }
    positions[static_cast<std::size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) {
        Log::Error("LineRenderer '{}': no position {} among {}", Name(), index, PositionCount());
        return {};
    }
    return positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetWidth(float start, float end) {
    widthCurve = AnimationCurve::Linear(0, start, 1, end);
    // The multiplier goes back to 1 so the widths given are the widths drawn.
    widthMultiplier = 1;
}

void LineRenderer::SetColors(Color start, Color end) {
    colorGradient = Gradient::Between(start, end);
}

void LineRenderer::Draw(DrawBuilder& out) const {
    const LocalToView map = out.MappingFor(GetTransform());
    points_.clear();
    for (const Vec3& p : positions) {
        const Vec2 v = useWorldSpace ? out.View().PointToView(p).xy() : map.Apply(p).xy();
        // A repeated point would give a segment without a direction, so points within 1e-6 of the
        // last kept one are dropped.
        if (points_.empty() || (v - points_.back()).SqrMagnitude() > 1e-12f)
            points_.push_back(v);
    }
    if (points_.size() < 2)
        return;
    along_.clear();
    float length = 0;
    along_.push_back(0);
    for (std::size_t i = 1; i < points_.size(); ++i) {
        length += Distance(points_[i - 1], points_[i]);
        along_.push_back(length);
    }

    const Material& m = *SharedMaterial();
    const Color tint = m.GetColor();
    out.Begin(KeyAt(map.origin.z), detail::BlendOf(m), m.MainTexture());
    const std::size_t n = points_.size();
    std::uint32_t prev = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float t = length > 0 ? along_[i] / length : 0.0f;
        const Vec2 dIn = i > 0 ? (points_[i] - points_[i - 1]).Normalized() : Vec2{};
        const Vec2 dOut = i + 1 < n ? (points_[i + 1] - points_[i]).Normalized() : dIn;
        const Vec2 side = Perp(i > 0 ? dIn : dOut);
        // The mitre runs along the average of the two segments' perpendiculars. An end point has
        // one segment, so normal equals side and the mitre stays 1.
        Vec2 normal = (Perp(i > 0 ? dIn : dOut) + Perp(dOut)).Normalized();
        float miter = 1;
        const float cosine = Dot(normal, side);
        if (normal.SqrMagnitude() == 0 || cosine <= 1.0f / kMaxMiter) {
            normal = side;  // a full turn back, or too sharp a corner to mitre
        } else {
            // A right-angle turn has cosine 0.707, so the half-width grows by 1.414 and the band
            // keeps its width along both segments.
            miter = 1.0f / cosine;
        }
        const float half = 0.5f * widthCurve.Evaluate(t) * widthMultiplier * miter;
        const Color c = colorGradient.Evaluate(t) * tint;
        const std::uint32_t a = out.Vertex(points_[i] + normal * half, c, {t, 0});
        out.Vertex(points_[i] - normal * half, c, {t, 1});
        if (i > 0) {
            // The second vertex of a pair follows the first, so a + 1 and prev + 1 lie on the
            // other edge.
            out.Triangle(prev, a, a + 1);
            out.Triangle(prev, a + 1, prev + 1);
        }
        prev = a;
    }
    out.End();
}

}  // namespace eng
