#include "engine/render/gradient.hpp"

#include <gtest/gtest.h>

using namespace eng;

TEST(GradientTest, BlendsColourAndAlphaThroughTheirOwnKeys) {
    // Keys given out of order; alpha keys at other times than the colour keys.
    const Gradient g({{{0, 0, 1, 1}, 1}, {{1, 0, 0, 1}, 0}, {{0, 1, 0, 1}, 0.5f}},
                     {{0.5f, 0.5f}, {0, 1}, {1, 0}});
    struct Case {
        float t;
        Color expected;
    };
    const Case cases[] = {
        {-1, {1, 0, 0, 1}},  // held before the first key
        {0, {1, 0, 0, 1}},
        {0.25f, {0.5f, 0.5f, 0, 0.75f}},
        {0.5f, {0, 1, 0, 0.5f}},  // on a key
        {0.75f, {0, 0.5f, 0.5f, 0.25f}},
        {1, {0, 0, 1, 0}},
        {3, {0, 0, 1, 0}},  // held after the last key
    };
    for (const Case& c : cases) {
        const Color got = g.Evaluate(c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5f) << c.t;
        EXPECT_NEAR(got.g, c.expected.g, 1e-5f) << c.t;
        EXPECT_NEAR(got.b, c.expected.b, 1e-5f) << c.t;
        EXPECT_NEAR(got.a, c.expected.a, 1e-5f) << c.t;
    }
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::White());
}
