#pragma once
// LineRenderer: a band through its points, facing the camera. Its width and colour change along
// its length: at a point a fraction t of the way along, the width is widthCurve(t) x
// widthMultiplier and the colour colorGradient(t) x the material's "_Color". Points are world
// positions, or local to the object without useWorldSpace. Fewer than two distinct points draw
// nothing. Corners are mitred, the mitre capped so a hairpin turn cannot spike.

#include <vector>

#include "engine/anim/animation_curve.hpp"
#include "engine/render/gradient.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

class LineRenderer final : public Renderer {
public:
    std::vector<Vec3> positions;
    bool useWorldSpace = true;
    AnimationCurve widthCurve = AnimationCurve::Constant(0, 1, 1);
    float widthMultiplier = 1;
    Gradient colorGradient;

    int PositionCount() const { return static_cast<int>(positions.size()); }
    /// Negative counts are refused; new points start at the origin.
    void SetPositionCount(int count);
    /// An index outside the points is refused with an error.
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;
    /// A straight taper from `start` to `end`.
    void SetWidth(float start, float end);
    /// A blend from `start` to `end`, alpha included.
    void SetColors(Color start, Color end);

    void Draw(DrawBuilder& out) const override;

private:
    mutable std::vector<Vec2> points_;  // reused every frame
    mutable std::vector<float> along_;
};

}  // namespace eng
