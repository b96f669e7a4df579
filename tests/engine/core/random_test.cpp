/*
 * Fixes the numbers that eng's random generator produces and how they are mapped to floats and
 * ranges. Rng objects are seeded by hand so that exact draws can be checked, and further tests
 * sweep thousands of draws for the bounds. The last test holds the global Random against an Rng
 * with the same seed.
 */
#include "engine/core/random.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <vector>

using namespace eng;

// Golden values: xoshiro128** over splitmix64 as published, worked out separately from this
// code. A change here changes every seeded level run.
TEST(Rng, SeedsGiveTheSameSequenceEverywhere) {
    struct Case {
        std::uint32_t seed;
        std::vector<std::uint32_t> first;
    } cases[] = {
        {0, {0xDEC9045D, 0x9A089D75, 0xAB77D362, 0xC3E16405, 0x5C95A8DA, 0x60DEA056}},
        {1, {0x650941BA, 0x54D30301, 0x25D2F321, 0x3FABDCA9, 0x2AB8E0A6, 0xF9890067}},
        {12345, {0x89F4BEFD, 0x94E95A78, 0x7A8293BC, 0xF0F3CCF8, 0x4B9122D4, 0x1E0A0912}},
    };
    for (const auto& c : cases) {
        Rng rng(c.seed);
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(rng.NextUInt(), c.first[i]) << "seed " << c.seed << " value " << i;
        // Reseeding must go back to the very start, however many values were drawn before.
        rng.Reseed(c.seed);
        EXPECT_EQ(rng.NextUInt(), c.first[0]) << "reseed " << c.seed;
    }
}

TEST(Rng, MappingsAreFixed) {
    Rng rng(0);
    EXPECT_EQ(rng.Float01(), 0.8702547550201416f);  // 0xDEC904 / 2^24
    // The next draw is 0x9A089D75, and its top 24 bits give 0x9A089D / 2^24.
    EXPECT_EQ(rng.Float01(), 0.6016939282417297f);

    struct Case {
        std::uint32_t seed;
        int min, max;
        std::vector<int> values;
    } cases[] = {
        {12345, 0, 10, {5, 5, 4, 9, 2, 1, 3, 8}},
        {1, -5, 5, {-2, -2, -4, -3, -4, 4, 3, 1}},
        // A span just over 2^30 rejects about a quarter of the draws; two in these eight.
        {42,
         0,
         0x40000001,
         {444208778, 1041301172, 4277783, 698022058, 735085818, 561141558, 891900947, 732119104}},
    };
    // The end of an int range is left out. For the span 2^30 + 1, three whole spans fit into the
    // 2^32 possible draws, and the rest, nearly 2^30, has to be drawn again to keep the values
    // equally likely.
    for (const auto& c : cases) {
        rng.Reseed(c.seed);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(rng.Range(c.min, c.max), c.values[i]) << "seed " << c.seed << " #" << i;
    }
}

TEST(Rng, FloatRangeReachesBothEnds) {
    // Seeds whose first draw has the top 24 bits all clear / all set.
    constexpr std::uint32_t kLowest = 3054910, kHighest = 19333426;
    struct Case {
        float min, max;
    } cases[] = {{2.5f, 7.0f}, {0.1f, 0.7f}, {-3.0f, 1e7f}, {5.0f, -5.0f}, {-FLT_MAX, FLT_MAX}};
    // The ends must be hit exactly, also when they are given in reverse: for 5 to -5 the lowest
    // draw gives 5. For the last case max - min overflows a float, so the width can't be computed
    // directly.
    for (const auto& c : cases) {
        Rng low(kLowest), high(kHighest);
        EXPECT_EQ(low.Range(c.min, c.max), c.min) << c.min << ".." << c.max;
        EXPECT_EQ(high.Range(c.min, c.max), c.max) << c.min << ".." << c.max;
    }
    Rng high(kHighest);
    // Value includes 1 while Float01 stays below it, shown with the same draw, hence the reseed.
    EXPECT_EQ(high.Value(), 1.0f);
    high.Reseed(kHighest);
    EXPECT_LT(high.Float01(), 1.0f);

    Rng rng(9);
    for (int i = 0; i < 10000; ++i) {
        float v = rng.Range(-FLT_MAX, FLT_MAX);
        ASSERT_TRUE(v >= -FLT_MAX && v <= FLT_MAX) << v;
        float r = rng.Range(5.0f, -5.0f);
        ASSERT_TRUE(r >= -5.0f && r <= 5.0f) << r;
    }
}

TEST(Rng, IntRangeStaysBelowItsEnd) {
    struct Case {
        int min, max;
    } cases[] = {{0, 1}, {0, 3}, {-2, 2}, {INT_MAX - 1, INT_MAX}, {INT_MIN, INT_MAX}};
    Rng rng(77);
    for (const auto& c : cases) {
        // INT_MAX - INT_MIN is 4294967295, which does not fit an int.
        long long span = static_cast<long long>(c.max) - c.min;
        // Hits are counted only for spans up to 4, where 4000 draws reach each value; for larger
        // spans the list stays empty and the last loop does nothing.
        std::vector<int> hits(span <= 4 ? static_cast<size_t>(span) : 0, 0);
        for (int i = 0; i < 4000; ++i) {
            int v = rng.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            if (!hits.empty())
                ++hits[static_cast<size_t>(v - c.min)];
        }
        for (int h : hits)
            EXPECT_GT(h, 0) << c.min << ".." << c.max << " misses a value";
    }
}

TEST(Rng, EmptyIntRangeGivesItsStart) {
    struct Case {
        int min, max;
    } cases[] = {{3, 3}, {5, 2}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}};
    for (const auto& c : cases) {
        // Two generators with one seed: if the empty range used up a draw, their next values would
        // differ.
        Rng rng(1), untouched(1);
        EXPECT_EQ(rng.Range(c.min, c.max), c.min);
        EXPECT_EQ(rng.NextUInt(), untouched.NextUInt()) << "an empty range draws nothing";
    }
}

TEST(Random, GlobalGeneratorCanBeReseeded) {
    // The global state is shared by the process. Each call advances it, so both sides must make
    // the same calls in the same order.
    Random::InitState(12345);
    Rng same(12345);
    EXPECT_EQ(Random::Range(0, 10), same.Range(0, 10));
    EXPECT_EQ(Random::Value(), same.Value());
    EXPECT_EQ(Random::Range(1.0f, 2.0f), same.Range(1.0f, 2.0f));
    Random::InitState(12345);
    EXPECT_EQ(Random::Range(0, 10), 5);
}
