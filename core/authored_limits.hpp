#pragma once
// The sizes and counts the authored files may hold: what a level can use, well inside what the
// physics and memory can take (a ball radius of 1e38 stops Box2D's mass computation; a pool of
// two thousand million objects grows until the system stops the game). Readers refuse anything
// outside with the value and the limit.

#include <cstddef>

namespace vindle::AuthoredLimits {

/// The smallest radius, length, thickness or mass: zero would make a shape with no area.
inline constexpr float kMinSize = 0.001f;
/// A radius or thickness: the screen is 12 units wide.
inline constexpr float kMaxSize = 10.0f;
/// A length, a distance, a trigger's side.
inline constexpr float kMaxLength = 100.0f;
inline constexpr float kMaxMass = 1000.0f;
inline constexpr float kMaxGravityScale = 100.0f;
/// Each part of a placed object's scale, either sign.
inline constexpr float kMaxScale = 100.0f;
/// Each part of a placed object's position, either sign: far past the tallest level.
inline constexpr float kMaxCoordinate = 100000.0f;

/// Objects a pool keeps for one template.
inline constexpr int kMaxPoolCapacity = 1000;
/// Objects placed in one level file, behaviours on one object, levels in one order, chunks
/// in the manifest.
inline constexpr std::size_t kMaxLevelObjects = 10000;
inline constexpr std::size_t kMaxBehaviors = 64;
inline constexpr std::size_t kMaxLevels = 10000;

}  // namespace vindle::AuthoredLimits
