#pragma once
// The classic game's level list: one JSON document, the resource "levels", stored as UTF-16
// little-endian text with no header. Its records share nothing with the current game's level
// files: vectors are {"x", "y", "z"} objects, numbers are 32-bit floats, a trap hole's size is an
// integer.
//
// Reading is strict about what is there and lenient about what is not: an absent member keeps
// its default (an empty list, 0, false, the zero vector) and members no record names are
// ignored, but a member of the wrong kind (a string where a number belongs, a size of 1.5) makes
// the whole list unusable, with an error naming the member. So does an odd byte count, a lone
// surrogate or text that is not JSON. A leading byte-order mark is accepted.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace vindle::classic {

struct BallSerializableSettings {
    /// Only x is used: the ball starts at the template's own height.
    eng::Vec3 position;
};

struct AntogonistBallSerializableSettings {
    /// Wished position; x is moved off other balls and pegs when the level is built.
    eng::Vec3 position;
};

struct SmallBallSerializableSettings {
    /// x is clamped to -5.5 .. 5.5 when the ball is made.
    eng::Vec3 position;
};

struct SmallSideBallSerializableSettings {
    /// The sign of x picks the side it comes in from, y its height.
    eng::Vec3 position;
    /// Push toward the middle; 0 or less makes no ball.
    float force = 0;
    /// Copied into the ball; no effect on play.
    float diffY = 0;
};

struct HomeHoleSerializableSettings {
    eng::Vec3 position;
    bool isMovable = false;
    /// Fraction of the A-to-B path per second.
    float speed = 0;
    /// A movable hole starts here rather than at position.
    eng::Vec3 pointA;
    eng::Vec3 pointB;
};

enum class HexHoleSize : std::int32_t { Simple = 0, Medium = 1, Large = 2 };

struct HexHoleSerializableSettings {
    eng::Vec3 position;
    /// Stored as a number; values outside the three sizes are kept (the hole then keeps its
    /// template's look and never captures).
    HexHoleSize size = HexHoleSize::Simple;
};

struct PegSerializableSettings {
    eng::Vec3 position;
    /// Seconds up each time, and down at least before it may rise again.
    float upFor = 0;
    float downFor = 0;
};

struct LevelEditorLevelInfo {
    std::vector<BallSerializableSettings> balls;
    std::vector<AntogonistBallSerializableSettings> antogonistBalls;
    std::vector<SmallBallSerializableSettings> smallBalls;
    std::vector<SmallSideBallSerializableSettings> smallSideBalls;
    std::vector<HomeHoleSerializableSettings> homeHoles;
    std::vector<HexHoleSerializableSettings> hexHoles;
    std::vector<PegSerializableSettings> pegs;
};

struct LevelEditorLevels {
    /// In play order; the index is the level's number, from 0.
    std::vector<LevelEditorLevelInfo> levels;
};

/// Bytes that are not UTF-16LE text.
class Utf16Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The bytes as UTF-16 little-endian code units, in UTF-8; a byte-order mark is kept as a
/// character. Throws Utf16Error for an odd byte count or a surrogate without its pair.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes);
/// The other way: how the list's resource is made from its text.
std::vector<std::uint8_t> Utf8ToUtf16Le(std::string_view text);

/// Parses the document's text (a leading byte-order mark is skipped). Throws eng::JsonError
/// naming `source` and the member for anything it cannot read.
LevelEditorLevels ParseLevelEditorLevels(std::string_view text, std::string_view source = "levels");

}  // namespace vindle::classic
