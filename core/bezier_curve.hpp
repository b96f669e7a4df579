#pragma once
// Quadratic Bezier points, for items that fly along a bent path.

#include "engine/core/math.hpp"

namespace vindle::BezierCurve {

/// (1 - t)^2 start + 2 (1 - t) t control + t^2 end. `t` is not clamped: below 0 or above 1 the
/// point runs on past the ends.
inline eng::Vec3 CalculateBezierPoint(float t, eng::Vec3 startPosition, eng::Vec3 endPosition,
                                      eng::Vec3 controlPoint) {
    float u = 1.0f - t;
    return u * u * startPosition + 2.0f * u * t * controlPoint + t * t * endPosition;
}

}  // namespace vindle::BezierCurve
