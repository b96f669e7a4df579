/*
 * Turns a 32-bit seed into a repeatable number stream and maps each draw onto floats or integers.
 * Every mapping goes through NextUInt, which advances the four state words, so the values a caller
 * sees depend on the order and number of earlier draws. The free functions at the end forward to
 * one shared generator, so their callers all take from the same stream.
 */
#include "engine/core/random.hpp"

// A fused multiply-add rounds differently from a multiply then an add; keep the ranges the
// same on machines with and without one.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace eng {

namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint32_t Rotl(std::uint32_t x, int k) {
    // k must stay within 1 to 31: at 0 the right shift would be by 32, which is undefined for a
    // 32-bit value.
    return (x << k) | (x >> (32 - k));
}

}  // namespace

void Rng::Reseed(std::uint32_t seed) {
    std::uint64_t state = seed;
    // The first call advances state, so the second mixes a different value. The mixing is
    // one-to-one, so a and b cannot both be zero; four zero words would stay zero through every
    // later draw.
    std::uint64_t a = SplitMix64(state);
    std::uint64_t b = SplitMix64(state);
    s_[0] = static_cast<std::uint32_t>(a);
    s_[1] = static_cast<std::uint32_t>(a >> 32);
    s_[2] = static_cast<std::uint32_t>(b);
    s_[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t Rng::NextUInt() {
    // The result and t both come from s_[1] before the xors below change it. Those xors feed on
    // each other, so their order is part of the sequence.
    const std::uint32_t result = Rotl(s_[1] * 5u, 7) * 9u;
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float Rng::Float01() {
    // 24 bits fit a float exactly, so nothing rounds up to 1.
    return static_cast<float>(NextUInt() >> 8) * 0x1p-24f;
}

float Rng::Value() {
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Rng::Range(float min, float max) {
    // One draw is used even when min equals max.
    const float t = Value();
    // The top end exactly, which min + (max - min) * 1 can miss by a rounding.
    if (t >= 1.0f)
        return max;
    // In double, so that a span wider than the float range does not overflow.
    const double span = static_cast<double>(max) - static_cast<double>(min);
    const double offset = span * static_cast<double>(t);
    return static_cast<float>(static_cast<double>(min) + offset);
}

int Rng::Range(int minInclusive, int maxExclusive) {
    // An empty range returns without drawing, so the stream does not advance.
    if (minInclusive >= maxExclusive)
        return minInclusive;
    // Subtracting in 64 bits keeps the widest range, 2^32 - 1, from overflowing int.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    // The high half of the product is the offset. For Range(10, 16) a draw of 3000000000 gives
    // 18000000000, whose high half is 4, so the result is 14.
    std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * span;
    auto low = static_cast<std::uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span, worked out only when low might fall under it. For span 6 it is 4,
        // so low halves 0 to 3 are drawn again and each offset keeps the same number of draws.
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextUInt()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(m >> 32));
}

namespace Random {

Rng& Generator() {
    // Built on first use, so static initialisers elsewhere can call it too.
    static Rng cosmetic(0);
    return cosmetic;
}

void InitState(std::uint32_t seed) {
    Generator().Reseed(seed);
}

float Value() {
    return Generator().Value();
}

float Range(float min, float max) {
    return Generator().Range(min, max);
}

int Range(int minInclusive, int maxExclusive) {
    return Generator().Range(minInclusive, maxExclusive);
}

}  // namespace Random

}  // namespace eng
