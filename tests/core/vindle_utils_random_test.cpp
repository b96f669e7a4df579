// Random choice in VindleUtils.

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/vindle_utils.hpp"
#include "engine/core/random.hpp"

namespace {

namespace VU = vindle::VindleUtils;

// A seed whose first float draw is the very top of the range.
constexpr std::uint32_t kTopDrawSeed = 19333426;

// The float range includes its upper end, so a draw can equal the sum of the weights. With weights
// 1 and 0 and a draw of 1.0 the pick is index 1, even though its weight is 0.
TEST(WeightedRandom, DrawEqualToTheSumFallsToTheLastIndex) {
    eng::Rng probe(kTopDrawSeed);
    ASSERT_EQ(probe.Range(0.0f, 1.0f), 1.0f);

    const std::array<float, 2> weights = {1, 0};
    // A fresh generator with the same seed, because the probe has already used up its first draw.
    eng::Rng random(kTopDrawSeed);
    EXPECT_EQ(VU::GetWeightedRandom(weights, random), 1);
}

TEST(WeightedRandom, FollowsTheWeights) {
    struct Case {
        std::vector<float> weights;
        std::vector<double> shares;
    };
    const Case cases[] = {
        {{1, 3}, {0.25, 0.75}},
        {{0, 2, 0, 2}, {0, 0.5, 0, 0.5}},
        {{5}, {1}},
    };
    // One seeded generator serves all cases in turn, so the hits are the same on every run, but
    // adding or reordering cases changes the later draws.
    eng::Rng random(11);
    constexpr int kDraws = 8000;
    for (const Case& c : cases) {
        std::vector<int> hits(c.weights.size());
        for (int i = 0; i < kDraws; ++i)
            ++hits.at(static_cast<std::size_t>(VU::GetWeightedRandom(c.weights, random)));
        for (std::size_t i = 0; i < hits.size(); ++i) {
            SCOPED_TRACE(i);
            // A zero weight is checked exactly, since the 0.03 tolerance would let up to 240 of
            // 8000 picks slip through.
            if (c.shares[i] == 0)
                EXPECT_EQ(hits[i], 0);  // short of a top draw, which these seeds never make
            else
                EXPECT_NEAR(hits[i] / static_cast<double>(kDraws), c.shares[i], 0.03);
        }
    }
}

TEST(RandomChoice, EmptyInputIsRefused) {
    EXPECT_THROW(VU::GetWeightedRandom(std::vector<float>{}), std::invalid_argument);
    EXPECT_THROW(VU::GetRandomElement(std::vector<int>{}), std::invalid_argument);
}

TEST(RandomElement, UniformOverTheElements) {
    const std::vector<std::string> names = {"a", "b", "c", "d"};
    eng::Rng random(3);
    std::array<int, 4> hits{};
    for (int i = 0; i < 4000; ++i) {
        const std::string pick = VU::GetRandomElement(names, random);
        ++hits.at(static_cast<std::size_t>(pick[0] - 'a'));
    }
    // The standard deviation of each count is about 27, so 120 is more than four of them.
    for (int h : hits)
        EXPECT_NEAR(h, 1000, 120);
}

// The overload without a generator draws from the global one. Seeded alike, both sequences stay in
// step only if each pick uses one draw.
TEST(RandomElement, UsesTheEngineGenerator) {
    const std::vector<int> values = {10, 20, 30, 40, 50, 60, 70};
    eng::Random::InitState(42);
    eng::Rng same(42);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(VU::GetRandomElement(values), values[same.Range(0, 7)]);
}

}  // namespace
