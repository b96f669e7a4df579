#pragma once
// Ease kinds and their evaluation as plain functions of (time, duration).
// Level data stores the kind as a 32-bit number or by name, so the numbering below is frozen:
// append only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/json.hpp"

namespace eng {

enum class Ease : std::int32_t {
    Unset,  // the default ease, OutQuad
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
    INTERNAL_Zero,    // a tween of no length: already at its end
    INTERNAL_Custom,  // eased by a curve; without one it acts as the default ease
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
/// Back's overshoot that gives a 10% swing past the ends.
inline constexpr float kDefaultOvershoot = 1.70158f;

/// Names indexed by the numeric value of the kind.
inline constexpr std::array<std::string_view, 38> kEaseNames = {
    "Unset",         "Linear",          "InSine",  "OutSine",  "InOutSine",  "InQuad",
    "OutQuad",       "InOutQuad",       "InCubic", "OutCubic", "InOutCubic", "InQuart",
    "OutQuart",      "InOutQuart",      "InQuint", "OutQuint", "InOutQuint", "InExpo",
    "OutExpo",       "InOutExpo",       "InCirc",  "OutCirc",  "InOutCirc",  "InElastic",
    "OutElastic",    "InOutElastic",    "InBack",  "OutBack",  "InOutBack",  "InBounce",
    "OutBounce",     "InOutBounce",     "Flash",   "InFlash",  "OutFlash",   "InOutFlash",
    "INTERNAL_Zero", "INTERNAL_Custom",
};
static_assert(static_cast<std::size_t>(Ease::INTERNAL_Custom) + 1 == kEaseNames.size());

// Level data and tuning files store eases by name.
template <>
struct EnumNames<Ease> {
    static constexpr std::string_view typeName = "Ease";
    static constexpr auto entries = EnumEntriesFromNames<Ease>(kEaseNames);
};

/// The kind's name; empty for a number outside the set.
constexpr std::string_view EaseToString(Ease ease) {
    auto i = static_cast<std::int32_t>(ease);
    return i >= 0 && i < static_cast<std::int32_t>(kEaseNames.size()) ? kEaseNames[i]
                                                                      : std::string_view{};
}

/// The kind of that exact name (case matters); nothing for an unknown name.
constexpr std::optional<Ease> EaseFromString(std::string_view name) {
    for (std::size_t i = 0; i < kEaseNames.size(); ++i) {
        if (kEaseNames[i] == name)
            return static_cast<Ease>(i);
    }
    return std::nullopt;
}

/// Eased progress at `time` of a tween lasting `duration` (both in seconds). 0 at time <= 0 and
/// exactly 1 at time >= duration (a duration <= 0 is already at its end), so a loop that waits for
/// the end value stops. Between, Back and Elastic swing past 0..1.
/// - Back: `overshootOrAmplitude` is the overshoot (0 turns it into a cubic).
/// - Elastic: `overshootOrAmplitude` is the amplitude, below 1 acting as 1; `period` is in
///   seconds, 0 meaning 0.3 * duration (0.45 * duration for InOut).
/// - Flash kinds: `overshootOrAmplitude` is the number of flashes (rounded, at least 1); an odd
///   count ends at 1 and an even one back at 0. `period`, clamped to -1..1, is the power: 0 keeps
///   every flash full, 1 fades them out over time, -1 starts them faint and grows them.
/// Unset, INTERNAL_Custom and numbers outside the set act as the default ease.
float EvaluateEase(Ease ease, float time, float duration,
                   float overshootOrAmplitude = kDefaultOvershoot, float period = 0);

using EaseFunction = float (*)(float time, float duration, float overshootOrAmplitude,
                               float period);

/// The same evaluation as a function pointer, for code that picks its ease once and runs it every
/// frame.
EaseFunction GetEaseFunction(Ease ease);

}  // namespace eng
