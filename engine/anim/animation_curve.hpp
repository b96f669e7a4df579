#pragma once
// Authored keyframe curves: the slingshot's width and alpha along its aiming line, and eases
// drawn by hand for menu and board tweens.

#include <optional>
#include <span>
#include <vector>

#include "engine/core/json.hpp"

namespace eng {

/// One key. Tangents are slopes (value per unit of time) on either side of the key; an infinite
/// tangent holds the segment flat at the earlier key's value (a step).
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

/// A curve through its keys, cubic Hermite between neighbours and flat outside the first and
/// last key. With no key it is 0 everywhere.
class AnimationCurve {
public:
    AnimationCurve() = default;
    /// Keys are sorted by time; keys at the same time keep their order and make a jump (the later
    /// one holds from that time on). Keys with a time or value that is not finite are dropped
    /// with an error.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// `value` from t0 to t1.
    static AnimationCurve Constant(float t0, float t1, float value);
    /// From (t0, v0) to (t1, v1), flat at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    /// O(log n); never allocates.
    float Evaluate(float t) const noexcept;

    std::span<const Keyframe> Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }

    /// A list of objects {"time", "value", "inTangent", "outTangent"}. Infinite tangents are
    /// written as the texts "Infinity" and "-Infinity", which JSON numbers cannot hold.
    Json ToJson() const;
    /// Reads what ToJson writes; a missing member keeps its default of 0 and keys may come in any
    /// order. Anything else logs an error and gives nothing.
    static std::optional<AnimationCurve> FromJson(const Json& json);

private:
    std::vector<Keyframe> keys_;
};

/// A curve as an ease: the tween's progress time / duration runs over the curve's time from 0 to
/// its last key, and the result is the curve's value there. The end value is the last key's value
/// (an authored bump may come back to 0). An empty curve acts as the default ease.
float EvaluateCurveEase(const AnimationCurve& curve, float time, float duration);

}  // namespace eng
