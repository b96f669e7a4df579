/*
 * Turns lists of keys into a function of time and carries them to and from JSON. The three
 * factories and FromJson all build through the constructor that takes a key list, which leaves
 * finite times and values in time order. Evaluate relies on that order for its binary search and
 * does not check it again. EvaluateCurveEase sits on top and stretches a tween's progress over the
 * curve's time.
 */
#include "engine/anim/animation_curve.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/anim/ease.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"

namespace eng {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // A NaN time would break the sort and the search, so such keys cannot stay.
    auto bad = std::remove_if(keys_.begin(), keys_.end(), [](const Keyframe& k) {
        return !std::isfinite(k.time) || !std::isfinite(k.value);
    });
    if (bad != keys_.end()) {
        Log::Error("Curve key with a time or value that is not a number dropped ({} of {})",
                   keys_.end() - bad, keys_.size());
        keys_.erase(bad, keys_.end());
    }
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // With both tangents equal to the slope the cubic becomes a straight line: (0, 0) to (2, 10)
    // gives slope 5. Equal times would divide by zero, so they get slope 0 and the two keys form a
    // jump from v0 to v1.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    // The second key does not alter the value, but it sets the curve's last time, which
    // EvaluateCurveEase scales by.
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    // Zero tangents leave v0 + (v1 - v0) * (3s² - 2s³): going from 0 to 10, a quarter of the way
    // in time gives 1.5625.
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

float AnimationCurve::Evaluate(float t) const noexcept {
    if (keys_.empty())
        return 0.0f;
    // Exactly at the first time falls through, so that of keys sharing it the last one holds.
    if (!(t >= keys_.front().time))  // also NaN
        return keys_.front().value;
    // Together with the check above, this guarantees that the search below finds a key after t and
    // has one before it, so neither next nor next - 1 leaves the list.
    if (t >= keys_.back().time)
        return keys_.back().value;

    // The first key after t; the key before it starts the segment. Keys sharing a time are
    // passed over together, so the segment always has a length.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                 [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    // A step must return before the cubic: at s = 0 an infinite tangent would be multiplied by 0
    // and give NaN. The earlier value holds until b.time, where b's own value takes over.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent))
        return a.value;

    // Tangents are per unit of time while s runs from 0 to 1, hence the factor dt on them below.
    // Keys (0, 0) and (2, 10) with tangents 5 at t = 0.5: s = 0.25, and 1.40625 + 1.5625 - 0.46875
    // = 2.5.
    float dt = b.time - a.time;
    float s = (t - a.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

namespace {

constexpr const char* kMembers[] = {"time", "value", "inTangent", "outTangent"};

// JSON keeps doubles; going through the float's shortest text writes 0.1f as 0.1 rather than
// 0.10000000149011612, and reads back as the same float.
Json FloatToJson(float f) {
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, f);
    // Starts as the plain conversion, which stays if the text cannot be read back. to_chars writes
    // no terminator, so its end pointer bounds the read.
    double d = f;
    std::from_chars(text, written.ptr, d);
    return d;
}

Json TangentToJson(float tangent) {
    if (std::isinf(tangent))
        return tangent > 0 ? "Infinity" : "-Infinity";
    return FloatToJson(tangent);
}

// Reads one member into `out`; false with the reason logged when it is there but unusable.
bool ReadMember(const Json& key, std::size_t index, const char* name, bool tangent, float& out) {
    auto it = key.find(name);
    if (it == key.end())
        return true;
    if (it->is_number()) {
        double v = it->get<double>();
        float f = static_cast<float>(v);
        // Checked after narrowing: 1e300 is finite as a double but does not fit a float, so it is
        // refused as a time or value.
        if (std::isfinite(f) || tangent) {
            out = f;
            return true;
        }
    } else if (tangent && it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        if (text == "Infinity" || text == "-Infinity") {
            out = text[0] == '-' ? -std::numeric_limits<float>::infinity()
                                 : std::numeric_limits<float>::infinity();
            return true;
        }
    }
    Log::Error("Curve key {}: '{}' is not a usable number: {}", index, name, it->dump());
    return false;
}

}  // namespace

Json AnimationCurve::ToJson() const {
    Json list = Json::array();
    for (const Keyframe& k : keys_) {
        Json key = Json::object();
        key[kMembers[0]] = FloatToJson(k.time);
        key[kMembers[1]] = FloatToJson(k.value);
        key[kMembers[2]] = TangentToJson(k.inTangent);
        key[kMembers[3]] = TangentToJson(k.outTangent);
        list.push_back(std::move(key));
    }
    return list;
}

std::optional<AnimationCurve> AnimationCurve::FromJson(const Json& json) {
    if (!json.is_array()) {
        Log::Error("Curve is not a list of keys: {}", json.dump());
        return std::nullopt;
    }
    std::vector<Keyframe> keys;
    keys.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const Json& key = json[i];
        if (!key.is_object()) {
            Log::Error("Curve key {} is not an object: {}", i, key.dump());
            return std::nullopt;
        }
        Keyframe k;
        // Stops at the first bad member, and one bad key rejects the whole curve. An empty list is
        // accepted and gives an empty curve.
        if (!ReadMember(key, i, kMembers[0], false, k.time) ||
            !ReadMember(key, i, kMembers[1], false, k.value) ||
            !ReadMember(key, i, kMembers[2], true, k.inTangent) ||
            !ReadMember(key, i, kMembers[3], true, k.outTangent))
            return std::nullopt;
        keys.push_back(k);
    }
    return AnimationCurve(std::move(keys));
}

float EvaluateCurveEase(const AnimationCurve& curve, float time, float duration) {
    if (curve.Empty())
        return EvaluateEase(kDefaultEase, time, duration);
    // A duration of 0 or less counts as finished. With the last key at 2, time 0.25 of duration
    // 0.5 samples the curve at 1.
    float progress = duration > 0 ? Clamp01(time / duration) : 1.0f;
    return curve.Evaluate(progress * curve.Keys().back().time);
}

}  // namespace eng
