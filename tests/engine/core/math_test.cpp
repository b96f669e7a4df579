/*
 * Checks Euler angles, interpolation limits and the tolerance of point equality in eng's math
 * types.
 */
#include "engine/core/math.hpp"

#include <gtest/gtest.h>

using namespace eng;

TEST(Math, EulerRoundTripsInZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 30}, {0, 0, 30}}, {{0, 0, -30}, {0, 0, 330}},     {{10, 20, 30}, {10, 20, 30}},
        {{0, 0, 720}, {0, 0, 0}}, {{350, 5, 180}, {350, 5, 180}},
    };
    for (const auto& c : cases) {
        // Adding 0.001 before the wrap keeps rounding at the seam from failing the test: 359.9999
        // and 0 become about 0.0009 and 0.001, not values 360 apart.
        Vec3 e = Quat::Euler(c.in).EulerAngles();
        EXPECT_NEAR(std::fmod(e.x + 0.001f, 360.f), std::fmod(c.out.x + 0.001f, 360.f), 1e-3)
            << c.in.z;
        EXPECT_NEAR(std::fmod(e.y + 0.001f, 360.f), std::fmod(c.out.y + 0.001f, 360.f), 1e-3);
        EXPECT_NEAR(std::fmod(e.z + 0.001f, 360.f), std::fmod(c.out.z + 0.001f, 360.f), 1e-3);
    }
}

TEST(Math, EulerAppliesZThenXThenY) {
    // A point on +x turned 90 about z goes to +y; then 90 about x takes +y to +z.
    Vec3 p = Quat::Euler(90, 0, 90) * Vec3{1, 0, 0};
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 0, 1e-5);
    EXPECT_NEAR(p.z, 1, 1e-5);
}

// The factor is held to 0..1, so 5 gives the target too, and it must be hit without rounding
// error. NaN clamps to 0.
TEST(Math, LerpReachesTargetExactly) {
    EXPECT_EQ(Lerp(0.1f, 0.7f, 1.0f), 0.7f);
    EXPECT_EQ(Lerp(0.1f, 0.7f, 5.0f), 0.7f);
    EXPECT_EQ(Clamp01(std::nanf("")), 0.0f);
    EXPECT_TRUE(ExactlyEqual(Lerp(Vec3{0.1f, 0.2f, 0.3f}, Vec3{1.7f, -2.3f, 9}, 1.0f),
                             Vec3{1.7f, -2.3f, 9}));
}

// The tolerance applies to the squared distance: 8.1e-11 counts as equal, 4e-10 does not.
TEST(Math, PointEqualityUsesSquaredDistance) {
    EXPECT_TRUE((Vec3{0, 0, 0} == Vec3{0.000009f, 0, 0}));
    EXPECT_FALSE((Vec3{0, 0, 0} == Vec3{0.00002f, 0, 0}));
    EXPECT_TRUE(ExactlyEqual(Vec3{0.000001f, 0, 0}.Normalized(), Vec3{}));
}
