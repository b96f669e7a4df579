#include "core/bezier_curve.hpp"

#include <gtest/gtest.h>

namespace {

using eng::Vec3;
using vindle::BezierCurve::CalculateBezierPoint;

TEST(BezierCurve, RunsFromStartThroughTheControlPullToEnd) {
    const Vec3 start{0, 0, -1}, end{4, 0, 3}, control{2, 8, 1};
    struct Case {
        float t;
        Vec3 expected;
    };
    const Case cases[] = {
        {0.0f, start},
        {1.0f, end},
        // a quarter start, a half control, a quarter end
        {0.5f, 0.25f * start + 0.5f * control + 0.25f * end},
        // not clamped: past the end it keeps going
        {2.0f, start + 2.0f * -2.0f * control + 4.0f * end},
    };
    for (const auto& c : cases) {
        Vec3 p = CalculateBezierPoint(c.t, start, end, control);
        EXPECT_TRUE(eng::ExactlyEqual(p, c.expected))
            << "t=" << c.t << ": (" << p.x << ", " << p.y << ", " << p.z << ")";
    }
}

}  // namespace
