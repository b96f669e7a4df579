#include "engine/anim/ease.hpp"

#include <cmath>

#include "engine/core/math.hpp"

namespace eng {
namespace {

constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// The curves below see only 0 < t < d; Guarded handles the ends so that every kind starts at
// exactly 0 and ends at exactly 1 whatever rounding the formula has.
using Curve = float (*)(float t, float d, float a, float p);

float LinearCurve(float t, float d, float, float) {
    return t / d;
}

float InSineCurve(float t, float d, float, float) {
    return 1.0f - std::cos(t / d * kHalfPi);
}
float OutSineCurve(float t, float d, float, float) {
    return std::sin(t / d * kHalfPi);
}
float InOutSineCurve(float t, float d, float, float) {
    return -0.5f * (std::cos(kPi * t / d) - 1.0f);
}

// Power eases: In is x^n, Out mirrors it, InOut joins the two halves at 0.5.
template <int N>
float PowIn(float x) {
    float r = x;
    for (int i = 1; i < N; ++i)
        r *= x;
    return r;
}
template <int N>
float InPowCurve(float t, float d, float, float) {
    return PowIn<N>(t / d);
}
template <int N>
float OutPowCurve(float t, float d, float, float) {
    return 1.0f - PowIn<N>(1.0f - t / d);
}
template <int N>
float InOutPowCurve(float t, float d, float, float) {
    float x = t / d * 2.0f;
    if (x < 1.0f)
        return 0.5f * PowIn<N>(x);
    return 1.0f - 0.5f * PowIn<N>(2.0f - x);
}

float InExpoCurve(float t, float d, float, float) {
    return std::exp2(10.0f * (t / d - 1.0f));
}
float OutExpoCurve(float t, float d, float, float) {
    return 1.0f - std::exp2(-10.0f * t / d);
}
float InOutExpoCurve(float t, float d, float, float) {
    float x = t / d * 2.0f;
    if (x < 1.0f)
        return 0.5f * std::exp2(10.0f * (x - 1.0f));
    return 0.5f * (2.0f - std::exp2(-10.0f * (x - 1.0f)));
}

float InCircCurve(float t, float d, float, float) {
    float x = t / d;
    return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - x * x));
}
float OutCircCurve(float t, float d, float, float) {
    float x = t / d - 1.0f;
    return std::sqrt(std::fmax(0.0f, 1.0f - x * x));
}
float InOutCircCurve(float t, float d, float, float) {
    float x = t / d * 2.0f;
    if (x < 1.0f)
        return -0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - x * x)) - 1.0f);
    x -= 2.0f;
    return 0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - x * x)) + 1.0f);
}

// Elastic: a decaying sine. The phase shift s puts the start of the swing at the ends; with an
// amplitude of 1 it is a quarter period.
struct ElasticShape {
    float amplitude, period, shift;
};
ElasticShape Elastic(float d, float a, float p, float defaultPeriodScale) {
    if (p == 0 || !std::isfinite(p))
        p = d * defaultPeriodScale;
    if (!(a >= 1.0f))
        return {1.0f, p, p / 4.0f};
    return {a, p, p / kTwoPi * std::asin(1.0f / a)};
}
float InElasticCurve(float t, float d, float a, float p) {
    ElasticShape e = Elastic(d, a, p, 0.3f);
    float x = t / d - 1.0f;
    return -(e.amplitude * std::exp2(10.0f * x) * std::sin((x * d - e.shift) * kTwoPi / e.period));
}
float OutElasticCurve(float t, float d, float a, float p) {
    ElasticShape e = Elastic(d, a, p, 0.3f);
    float x = t / d;
    return e.amplitude * std::exp2(-10.0f * x) * std::sin((x * d - e.shift) * kTwoPi / e.period) +
           1.0f;
}
float InOutElasticCurve(float t, float d, float a, float p) {
    ElasticShape e = Elastic(d, a, p, 0.45f);
    float x = t / d * 2.0f - 1.0f;
    float wave = e.amplitude * std::sin((x * d - e.shift) * kTwoPi / e.period);
    if (x < 0.0f)
        return -0.5f * std::exp2(10.0f * x) * wave;
    return 0.5f * std::exp2(-10.0f * x) * wave + 1.0f;
}

float InBackCurve(float t, float d, float s, float) {
    float x = t / d;
    return x * x * ((s + 1.0f) * x - s);
}
float OutBackCurve(float t, float d, float s, float) {
    float x = t / d - 1.0f;
    return x * x * ((s + 1.0f) * x + s) + 1.0f;
}
float InOutBackCurve(float t, float d, float s, float) {
    // Each half covers half the distance, so the overshoot is scaled to keep the same swing.
    s *= 1.525f;
    float x = t / d * 2.0f;
    if (x < 1.0f)
        return 0.5f * (x * x * ((s + 1.0f) * x - s));
    x -= 2.0f;
    return 0.5f * (x * x * ((s + 1.0f) * x + s) + 2.0f);
}

// Four parabolic arcs, each bounce a quarter of the height of the one before.
float OutBounceAt(float x) {
    constexpr float k = 7.5625f;
    if (x < 1.0f / 2.75f)
        return k * x * x;
    if (x < 2.0f / 2.75f) {
        x -= 1.5f / 2.75f;
        return k * x * x + 0.75f;
    }
    if (x < 2.5f / 2.75f) {
        x -= 2.25f / 2.75f;
        return k * x * x + 0.9375f;
    }
    x -= 2.625f / 2.75f;
    return k * x * x + 0.984375f;
}
float InBounceCurve(float t, float d, float, float) {
    return 1.0f - OutBounceAt(1.0f - t / d);
}
float OutBounceCurve(float t, float d, float, float) {
    return OutBounceAt(t / d);
}
float InOutBounceCurve(float t, float d, float, float) {
    float x = t / d * 2.0f;
    if (x < 1.0f)
        return 0.5f * (1.0f - OutBounceAt(1.0f - x));
    return 0.5f * OutBounceAt(x - 1.0f) + 0.5f;
}

template <Curve F>
float Guarded(float time, float duration, float a, float p) {
    if (!(duration > 0) || time >= duration)
        return 1.0f;
    if (!(time > 0))
        return 0.0f;
    return F(time, duration, a, p);
}

float DefaultEase(float time, float duration, float a, float p) {
    return Guarded<OutPowCurve<2>>(time, duration, a, p);
}

float AtEnd(float, float, float, float) {
    return 1.0f;
}

// Flashes: the value runs 0 -> 1 -> 0 ... once per flash, each run shaped by `Shape`. The power
// blends the runs toward the straight line from 0 to the end value: a fading flash calms down
// around where it will stop, and both ends stay put whatever the power.
int FlashCount(float flashes) {
    if (!(flashes > 1.0f))
        return 1;
    return static_cast<int>(std::lround(std::fmin(flashes, 1e6f)));
}

template <float (*Shape)(float)>
float FlashCurve(float time, float duration, float flashes, float power) {
    int n = FlashCount(flashes);
    float end = (n % 2 == 1) ? 1.0f : 0.0f;
    if (!(duration > 0) || time >= duration)
        return end;
    if (!(time > 0))
        return 0.0f;
    float x = time / duration;
    float u = x * static_cast<float>(n);
    int k = static_cast<int>(u);
    if (k >= n)
        k = n - 1;
    float s = Shape(u - static_cast<float>(k));
    float wave = (k % 2 == 0) ? s : 1.0f - s;

    power = std::isnan(power) ? 0.0f : Clamp(power, -1.0f, 1.0f);
    float strength = power >= 0 ? 1.0f - power * x : 1.0f + power * (1.0f - x);
    float line = end * x;
    return line + (wave - line) * strength;
}

float FlatRun(float s) {
    return s;
}
float InRun(float s) {
    return s * s;
}
float OutRun(float s) {
    return 1.0f - (1.0f - s) * (1.0f - s);
}
float InOutRun(float s) {
    return s < 0.5f ? 2.0f * s * s : 1.0f - 2.0f * (1.0f - s) * (1.0f - s);
}

constexpr std::array<EaseFunction, kEaseNames.size()> kFunctions = {
    DefaultEase,                 // Unset
    Guarded<LinearCurve>,        // Linear
    Guarded<InSineCurve>,        // InSine
    Guarded<OutSineCurve>,       // OutSine
    Guarded<InOutSineCurve>,     // InOutSine
    Guarded<InPowCurve<2>>,      // InQuad
    Guarded<OutPowCurve<2>>,     // OutQuad
    Guarded<InOutPowCurve<2>>,   // InOutQuad
    Guarded<InPowCurve<3>>,      // InCubic
    Guarded<OutPowCurve<3>>,     // OutCubic
    Guarded<InOutPowCurve<3>>,   // InOutCubic
    Guarded<InPowCurve<4>>,      // InQuart
    Guarded<OutPowCurve<4>>,     // OutQuart
    Guarded<InOutPowCurve<4>>,   // InOutQuart
    Guarded<InPowCurve<5>>,      // InQuint
    Guarded<OutPowCurve<5>>,     // OutQuint
    Guarded<InOutPowCurve<5>>,   // InOutQuint
    Guarded<InExpoCurve>,        // InExpo
    Guarded<OutExpoCurve>,       // OutExpo
    Guarded<InOutExpoCurve>,     // InOutExpo
    Guarded<InCircCurve>,        // InCirc
    Guarded<OutCircCurve>,       // OutCirc
    Guarded<InOutCircCurve>,     // InOutCirc
    Guarded<InElasticCurve>,     // InElastic
    Guarded<OutElasticCurve>,    // OutElastic
    Guarded<InOutElasticCurve>,  // InOutElastic
    Guarded<InBackCurve>,        // InBack
    Guarded<OutBackCurve>,       // OutBack
    Guarded<InOutBackCurve>,     // InOutBack
    Guarded<InBounceCurve>,      // InBounce
    Guarded<OutBounceCurve>,     // OutBounce
    Guarded<InOutBounceCurve>,   // InOutBounce
    FlashCurve<FlatRun>,         // Flash
    FlashCurve<InRun>,           // InFlash
    FlashCurve<OutRun>,          // OutFlash
    FlashCurve<InOutRun>,        // InOutFlash
    AtEnd,                       // INTERNAL_Zero
    DefaultEase,                 // INTERNAL_Custom
};

}  // namespace

EaseFunction GetEaseFunction(Ease ease) {
    auto i = static_cast<std::int32_t>(ease);
    if (i < 0 || i >= static_cast<std::int32_t>(kFunctions.size()))
        return DefaultEase;
    return kFunctions[static_cast<std::size_t>(i)];
}

float EvaluateEase(Ease ease, float time, float duration, float overshootOrAmplitude,
                   float period) {
    return GetEaseFunction(ease)(time, duration, overshootOrAmplitude, period);
}

}  // namespace eng
