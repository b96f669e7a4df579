#include "engine/anim/ease.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace eng;

namespace {

std::vector<Ease> AllEases() {
    std::vector<Ease> all;
    for (std::size_t i = 0; i < kEaseNames.size(); ++i)
        all.push_back(static_cast<Ease>(i));
    return all;
}

bool IsFlash(Ease e) {
    return e == Ease::Flash || e == Ease::InFlash || e == Ease::OutFlash || e == Ease::InOutFlash;
}

}  // namespace

TEST(Ease, NumberingAndNamesAreStable) {
    // Level data stores these numbers; a reorder would silently change every stored ease.
    static_assert(sizeof(Ease) == 4);
    struct Case {
        Ease ease;
        int number;
        std::string_view name;
    } cases[] = {
        {Ease::Unset, 0, "Unset"},
        {Ease::Linear, 1, "Linear"},
        {Ease::OutQuad, 6, "OutQuad"},
        {Ease::InOutExpo, 19, "InOutExpo"},
        {Ease::InElastic, 23, "InElastic"},
        {Ease::InOutBounce, 31, "InOutBounce"},
        {Ease::Flash, 32, "Flash"},
        {Ease::InOutFlash, 35, "InOutFlash"},
        {Ease::INTERNAL_Zero, 36, "INTERNAL_Zero"},
        {Ease::INTERNAL_Custom, 37, "INTERNAL_Custom"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.ease), c.number) << c.name;
        EXPECT_EQ(EaseToString(c.ease), c.name);
    }
}

TEST(Ease, NamesRoundTripAndRejectStrangers) {
    for (Ease e : AllEases()) {
        std::string_view name = EaseToString(e);
        ASSERT_FALSE(name.empty()) << static_cast<int>(e);
        EXPECT_EQ(EaseFromString(name), e) << name;
    }
    static_assert(EaseFromString("InOutBack") == Ease::InOutBack);
    for (std::string_view bad : {"", "outquad", "OutQuad ", "Out Quad", "6", "INTERNAL"})
        EXPECT_EQ(EaseFromString(bad), std::nullopt) << '"' << bad << '"';
    EXPECT_EQ(EaseToString(static_cast<Ease>(38)), "");
    EXPECT_EQ(EaseToString(static_cast<Ease>(-1)), "");
}

TEST(Ease, EveryKindStartsAtZeroAndEndsAtExactlyOne) {
    // Exactness matters: tween loops wait for the end value by equality.
    struct Params {
        float duration, overshoot, period;
    } params[] = {{1, kDefaultOvershoot, 0}, {0.37f, 2.5f, 0.1f}, {2.7f, -20, 0.3f}};
    for (Ease e : AllEases()) {
        if (IsFlash(e))
            continue;  // their ends depend on the flash count, below
        for (const auto& p : params) {
            SCOPED_TRACE(::testing::Message() << EaseToString(e) << " d=" << p.duration);
            float start = e == Ease::INTERNAL_Zero ? 1.0f : 0.0f;
            EXPECT_EQ(EvaluateEase(e, 0, p.duration, p.overshoot, p.period), start);
            EXPECT_EQ(EvaluateEase(e, -0.5f, p.duration, p.overshoot, p.period), start);
            EXPECT_EQ(EvaluateEase(e, std::nanf(""), p.duration, p.overshoot, p.period), start);
            EXPECT_EQ(EvaluateEase(e, p.duration, p.duration, p.overshoot, p.period), 1.0f);
            EXPECT_EQ(EvaluateEase(e, p.duration * 3, p.duration, p.overshoot, p.period), 1.0f);
            // A tween of no length is already done rather than dividing by zero.
            EXPECT_EQ(EvaluateEase(e, 0, 0, p.overshoot, p.period), 1.0f);
            EXPECT_EQ(EvaluateEase(e, 0.1f, -1, p.overshoot, p.period), 1.0f);
            // Just before the end every kind is close to its end (Circ arrives steepest).
            float late = EvaluateEase(e, p.duration * 0.9999f, p.duration, p.overshoot, p.period);
            EXPECT_NEAR(late, 1.0f, 0.02f);
        }
    }
}

TEST(Ease, SmoothKindsRiseMonotonicallyWithinZeroToOne) {
    const Ease kinds[] = {
        Ease::Unset,      Ease::Linear,     Ease::InSine,    Ease::OutSine,    Ease::InOutSine,
        Ease::InQuad,     Ease::OutQuad,    Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,
        Ease::InOutCubic, Ease::InQuart,    Ease::OutQuart,  Ease::InOutQuart, Ease::InQuint,
        Ease::OutQuint,   Ease::InOutQuint, Ease::InExpo,    Ease::OutExpo,    Ease::InOutExpo,
        Ease::InCirc,     Ease::OutCirc,    Ease::InOutCirc,
    };
    const float d = 1.3f;
    const int steps = 2000;
    for (Ease e : kinds) {
        float prev = 0;
        for (int i = 0; i <= steps; ++i) {
            float v = EvaluateEase(e, d * static_cast<float>(i) / steps, d);
            ASSERT_GE(v, prev) << EaseToString(e) << " step " << i;
            ASSERT_LE(v, 1.0f) << EaseToString(e) << " step " << i;
            prev = v;
        }
    }
}

TEST(Ease, KnownValues) {
    // Duration 2 so that a formula forgetting to divide by the duration shows.
    struct Case {
        Ease ease;
        float progress, expected;
    } cases[] = {
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::Unset, 0.5f, 0.75f},
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.75f, 0.96875f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.25f, 0.5f - 0.5f * std::sqrt(0.5f)},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InOutCirc, 0.5f, 0.5f},
        // Bounce: the arcs meet the top at 1/2.75 and 2/2.75.
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 2.0f / 2.75f, 1.0f},
        {Ease::OutBounce, 0.9f, 0.988125f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
        {Ease::InOutBounce, 0.75f, 0.8828125f},
        {Ease::InOutBounce, 0.5f, 0.5f},
    };
    const float d = 2;
    for (const auto& c : cases)
        EXPECT_NEAR(EvaluateEase(c.ease, c.progress * d, d), c.expected, 2e-6f)
            << EaseToString(c.ease) << " at " << c.progress;
}

TEST(Ease, InMirrorsOutAndInOutJoinsTheHalves) {
    // In(t) = 1 - Out(d - t); InOut is In on the first half and Out on the second, each at half
    // scale. Back and Elastic scale their parameters for InOut, so they only take the mirror.
    // Elastic mirrors only at amplitude 1, where its phase shift is a quarter period.
    struct Family {
        Ease in, out, inOut;
        bool halvesJoin;
        float param = kDefaultOvershoot;
    } families[] = {
        {Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
        {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
        {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
        {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
        {Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
        {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false, 1.0f},
    };
    const float d = 1.6f;
    for (const auto& f : families) {
        for (int i = 1; i < 40; ++i) {
            float t = d * static_cast<float>(i) / 40;
            SCOPED_TRACE(::testing::Message() << EaseToString(f.in) << " t=" << t);
            EXPECT_NEAR(EvaluateEase(f.in, t, d, f.param),
                        1.0f - EvaluateEase(f.out, d - t, d, f.param), 1e-5f);
            if (!f.halvesJoin)
                continue;
            float expected = t < d / 2 ? 0.5f * EvaluateEase(f.in, 2 * t, d)
                                       : 0.5f + 0.5f * EvaluateEase(f.out, 2 * t - d, d);
            EXPECT_NEAR(EvaluateEase(f.inOut, t, d), expected, 1e-5f);
        }
    }
}

TEST(Ease, BackSwingGrowsWithTheOvershoot) {
    // x^2 ((s + 1) x - s) has its least value -4 s^3 / (27 (s + 1)^2) at x = 2 s / (3 (s + 1)).
    auto inDip = [](float s) { return -4 * s * s * s / (27 * (s + 1) * (s + 1)); };
    auto extreme = [](Ease e, float s, bool lowest) {
        float best = lowest ? 1e9f : -1e9f;
        for (int i = 0; i <= 20000; ++i) {
            float v = EvaluateEase(e, static_cast<float>(i) / 20000, 1, s);
            best = lowest ? std::min(best, v) : std::max(best, v);
        }
        return best;
    };
    for (float s : {kDefaultOvershoot, 2.5f, 0.5f}) {
        SCOPED_TRACE(s);
        EXPECT_NEAR(extreme(Ease::InBack, s, true), inDip(s), 1e-4f);
        EXPECT_NEAR(extreme(Ease::OutBack, s, false), 1 - inDip(s), 1e-4f);
        // InOut runs each half at half size with 1.525 times the overshoot.
        EXPECT_NEAR(extreme(Ease::InOutBack, s, true), 0.5f * inDip(1.525f * s), 1e-4f);
        EXPECT_NEAR(extreme(Ease::InOutBack, s, false), 1 - 0.5f * inDip(1.525f * s), 1e-4f);
    }
    EXPECT_NEAR(extreme(Ease::InBack, kDefaultOvershoot, true), -0.1f, 1e-4f);
    // With no overshoot Back is a plain cubic.
    for (float x : {0.2f, 0.5f, 0.9f})
        EXPECT_NEAR(EvaluateEase(Ease::InBack, x, 1, 0), EvaluateEase(Ease::InCubic, x, 1), 1e-6f);
}

TEST(Ease, ElasticPeriodAndAmplitude) {
    // Out: 2^(-10x) sin((x d - s) 2 pi / p) + 1 with s = p / 4 at amplitude 1: the first crest is
    // at x d = p / 2.
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.15f, 1, 1, 0.3f), 1 + std::pow(2.0f, -1.5f),
                1e-5f);
    // Period 0 is 0.3 of the duration, so the crest moves with the duration.
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.3f, 2, 1, 0), 1 + std::pow(2.0f, -1.5f), 1e-5f);
    // Amplitude 2: s = p asin(1/2) / (2 pi) = p / 12, crest at x d = p / 12 + p / 4.
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.1f, 1, 2, 0.3f), 2.0f, 1e-5f);

    struct DefaultPeriod {
        Ease ease;
        float scale;
    } defaults[] = {{Ease::InElastic, 0.3f}, {Ease::OutElastic, 0.3f}, {Ease::InOutElastic, 0.45f}};
    for (const auto& c : defaults) {
        for (float d : {0.55f, 2.0f}) {
            for (int i = 1; i < 20; ++i) {
                float t = d * static_cast<float>(i) / 20;
                SCOPED_TRACE(::testing::Message()
                             << EaseToString(c.ease) << " d=" << d << " t=" << t);
                float byDefault = EvaluateEase(c.ease, t, d, 1, 0);
                EXPECT_NEAR(byDefault, EvaluateEase(c.ease, t, d, 1, d * c.scale), 1e-5f);
                // Authored amplitudes such as -20, -7.5 and -0.01 all act as 1.
                for (float a : {-20.0f, -7.5f, -0.01f, 0.0f, 0.5f, std::nanf("")})
                    EXPECT_NEAR(EvaluateEase(c.ease, t, d, a, 0), byDefault, 1e-6f) << a;
            }
        }
    }
}

TEST(Ease, FlashCountsFlashesAndWeighsThemByPower) {
    struct Case {
        Ease ease;
        float flashes, power, progress, expected;
    } cases[] = {
        // One flash is a single run up.
        {Ease::Flash, 1, 0, 0.3f, 0.3f},
        {Ease::Flash, 1, 0, 1.0f, 1.0f},
        // Two flashes: up, then back down to where it began.
        {Ease::Flash, 2, 0, 0.25f, 0.5f},
        {Ease::Flash, 2, 0, 0.5f, 1.0f},
        {Ease::Flash, 2, 0, 0.75f, 0.5f},
        {Ease::Flash, 2, 0, 1.0f, 0.0f},
        {Ease::Flash, 3, 0, 1.0f, 1.0f},
        {Ease::Flash, 4, 0, 1.0f, 0.0f},
        // Counts round; nothing below one.
        {Ease::Flash, 2.4f, 0, 1.0f, 0.0f},
        {Ease::Flash, kDefaultOvershoot, 0, 1.0f, 0.0f},
        {Ease::Flash, 0, 0, 1.0f, 1.0f},
        {Ease::Flash, -3, 0, 0.5f, 0.5f},
        // Power 1 fades the crests toward the resting line, -1 grows them from it.
        {Ease::Flash, 4, 1, 0.25f, 0.75f},
        {Ease::Flash, 4, 1, 0.75f, 0.25f},
        {Ease::Flash, 4, -1, 0.25f, 0.25f},
        {Ease::Flash, 4, -1, 0.75f, 0.75f},
        {Ease::Flash, 4, 5, 0.25f, 0.75f},
        {Ease::Flash, 3, 1, 1.0f / 3, 7.0f / 9},
        {Ease::Flash, 4, 1, 1.0f, 0.0f},
        {Ease::Flash, 3, -1, 1.0f, 1.0f},
        // The In, Out and InOut forms shape each run.
        {Ease::InFlash, 1, 0, 0.5f, 0.25f},
        {Ease::OutFlash, 1, 0, 0.5f, 0.75f},
        {Ease::InOutFlash, 1, 0, 0.25f, 0.125f},
        {Ease::InFlash, 2, 0, 0.75f, 0.75f},
        {Ease::OutFlash, 2, 0, 1.0f, 0.0f},
    };
    const float d = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << EaseToString(c.ease) << " n=" << c.flashes
                                          << " power=" << c.power << " at " << c.progress);
        EXPECT_NEAR(EvaluateEase(c.ease, c.progress * d, d, c.flashes, c.power), c.expected, 1e-5f);
        EXPECT_EQ(EvaluateEase(c.ease, 0, d, c.flashes, c.power), 0.0f);
    }
    // Ends are exact, like every other kind.
    EXPECT_EQ(EvaluateEase(Ease::Flash, 3, 3, 3, 0.7f), 1.0f);
    EXPECT_EQ(EvaluateEase(Ease::InOutFlash, 9, 3, 2, -0.3f), 0.0f);
    EXPECT_EQ(EvaluateEase(Ease::OutFlash, 0, 0, 5, 0), 1.0f);
}

TEST(Ease, UnsetCustomAndUnknownNumbersUseTheDefault) {
    for (float t : {0.1f, 0.5f, 0.77f}) {
        float expected = EvaluateEase(Ease::OutQuad, t, 1);
        EXPECT_EQ(EvaluateEase(Ease::Unset, t, 1), expected);
        EXPECT_EQ(EvaluateEase(Ease::INTERNAL_Custom, t, 1), expected);
        EXPECT_EQ(EvaluateEase(static_cast<Ease>(1000), t, 1), expected);
        EXPECT_EQ(EvaluateEase(static_cast<Ease>(-4), t, 1), expected);
        EXPECT_EQ(EvaluateEase(Ease::INTERNAL_Zero, t, 1), 1.0f);
    }
    EXPECT_EQ(GetEaseFunction(Ease::OutBounce)(0.5f, 1, 0, 0), 0.765625f);
}
