#pragma once
// Gradient: a colour and an alpha that change along 0..1, each through its own keys, blended
// linearly between keys and held flat past the first and last. No key reads white (alpha 1).

#include <vector>

#include "engine/core/math.hpp"

namespace eng {

struct GradientColorKey {
    Color color;  // its alpha is ignored
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class Gradient {
public:
    Gradient() = default;
    /// Keys are sorted by time (equal times keep their order).
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    /// From `start` at 0 to `end` at 1, alpha included.
    static Gradient Between(Color start, Color end);

    /// Never allocates.
    Color Evaluate(float t) const;

    const std::vector<GradientColorKey>& ColorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphaKeys_; }

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace eng
