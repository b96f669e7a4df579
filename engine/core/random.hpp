#pragma once
// Our own random generator, so that a seed gives the same numbers on every machine and
// compiler: xoshiro128** seeded through splitmix64, with fixed mappings to ranges. Standard
// library distributions differ between libraries and are never used for game logic.

#include <cstdint>

namespace eng {

class Rng {
public:
    explicit Rng(std::uint32_t seed = 0) { Reseed(seed); }

    /// The state words are two splitmix64 outputs from `seed`, low half first.
    void Reseed(std::uint32_t seed);

    std::uint32_t NextUInt();
    /// [0, 1): the top 24 bits times 2^-24.
    float Float01();
    /// [0, 1] with both ends reachable: the top 24 bits over 2^24 - 1.
    float Value();
    /// Between min and max, both ends included (either order).
    float Range(float min, float max);
    /// [minInclusive, maxExclusive), unbiased (Lemire's multiply with rejection); min when
    /// the range is empty.
    int Range(int minInclusive, int maxExclusive);

private:
    std::uint32_t s_[4];
};

/// The one cosmetic generator shared by effects and small choices; main thread only. Starts
/// from seed 0; tests reseed it.
namespace Random {

void InitState(std::uint32_t seed);
float Value();
float Range(float min, float max);
int Range(int minInclusive, int maxExclusive);
Rng& Generator();

}  // namespace Random

}  // namespace eng
