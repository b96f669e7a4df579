/*
 * Evaluates a gradient from two independent key lists, one for colour and one for alpha. The
 * constructor sorts both by time, which Blend relies on to find the neighbours of t; Evaluate runs
 * Blend once per channel.
 */
#include "engine/render/gradient.hpp"

#include <algorithm>
#include <utility>

namespace eng {

namespace {

// The value at t between the keys around it (sorted by time), held flat past both ends.
template <class K>
float Blend(const std::vector<K>& keys, float t, auto value, float none) {
    if (keys.empty())
        return none;
    // Negated so that a NaN t also takes the first key; further down, upper_bound would return
    // end() for it.
    if (!(t > keys.front().time))
        return value(keys.front());
    if (t >= keys.back().time)
        return value(keys.back());
    // t now lies strictly inside the range, so a key exists on both sides. With keys at 0.2 and
    // 0.6, t = 0.3 gives f = 0.25.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float x, const K& k) { return x < k.time; });
    const K& b = *next;
    const K& a = *(next - 1);
    const float span = b.time - a.time;
    const float f = span > 0 ? (t - a.time) / span : 1.0f;
    return value(a) + (value(b) - value(a)) * f;
}

}  // namespace

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys)
    : colorKeys_(std::move(colorKeys)), alphaKeys_(std::move(alphaKeys)) {
    // Stable, so keys sharing a time keep the order given and form a hard step.
    std::stable_sort(colorKeys_.begin(), colorKeys_.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys_.begin(), alphaKeys_.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
}

Gradient Gradient::Between(Color start, Color end) {
    return Gradient({{start, 0}, {end, 1}}, {{start.a, 0}, {end.a, 1}});
}

Color Gradient::Evaluate(float t) const {
    using CK = GradientColorKey;
    // Without keys each channel falls back to 1, opaque white.
    return {Blend(
                colorKeys_, t, [](const CK& k) { return k.color.r; }, 1.0f),
            Blend(
                colorKeys_, t, [](const CK& k) { return k.color.g; }, 1.0f),
            Blend(
                colorKeys_, t, [](const CK& k) { return k.color.b; }, 1.0f),
            Blend(
                alphaKeys_, t, [](const GradientAlphaKey& k) { return k.alpha; }, 1.0f)};
}

}  // namespace eng
