/*
 * Pins down how AnimationCurve evaluates, sorts and filters its keys, how it travels through JSON,
 * and how EvaluateCurveEase turns it into a tween's progress. No engine is needed; tests that
 * expect a report hold a LogCapture of their own. Values at keys and in held stretches are mostly
 * compared exactly, while points inside a segment usually get a tolerance for float rounding.
 */
#include "engine/anim/animation_curve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.hpp"

using namespace eng;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The size check uses ASSERT, which returns from this helper and not from the calling test, but
// that is enough to keep the indexing below in bounds. Exact comparison also works for infinite
// tangents, since infinity equals itself.
void ExpectSameKeys(const AnimationCurve& a, const AnimationCurve& b) {
    ASSERT_EQ(a.Keys().size(), b.Keys().size());
    for (std::size_t i = 0; i < a.Keys().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.Keys()[i].time, b.Keys()[i].time);
        EXPECT_EQ(a.Keys()[i].value, b.Keys()[i].value);
        EXPECT_EQ(a.Keys()[i].inTangent, b.Keys()[i].inTangent);
        EXPECT_EQ(a.Keys()[i].outTangent, b.Keys()[i].outTangent);
    }
}

}  // namespace

TEST(AnimationCurve, HitsKeysAndHoldsOutsideThem) {
    // Steep tangents, so a wrong segment or tangent scale would move the values at the keys.
    AnimationCurve curve({{0.5f, 2, 9, -7}, {1.25f, -1, 4, 4}, {3, 6, -5, 8}});
    EXPECT_EQ(curve.Evaluate(0.5f), 2);
    EXPECT_EQ(curve.Evaluate(1.25f), -1);
    EXPECT_EQ(curve.Evaluate(3), 6);
    EXPECT_EQ(curve.Evaluate(-100), 2);
    EXPECT_EQ(curve.Evaluate(0.4999f), 2);
    EXPECT_EQ(curve.Evaluate(3.0001f), 6);
    EXPECT_EQ(curve.Evaluate(kInf), 6);
    EXPECT_EQ(curve.Evaluate(-kInf), 2);
    // NaN compares false with every key time, so it has no place in the order; the first key's
    // value is the defined answer.
    EXPECT_EQ(curve.Evaluate(std::nanf("")), 2);

    // No keys evaluate to 0, and a single key holds its value everywhere because there is no
    // segment to interpolate.
    EXPECT_EQ(AnimationCurve().Evaluate(1), 0);
    AnimationCurve single({{2, 5, 1, 1}});
    EXPECT_EQ(single.Evaluate(-1), 5);
    EXPECT_EQ(single.Evaluate(2), 5);
    EXPECT_EQ(single.Evaluate(9), 5);
}

TEST(AnimationCurve, ReproducesACubicFromItsTangents) {
    // A Hermite segment is exact for a cubic, however unevenly the keys are spaced.
    auto f = [](float t) { return t * t * t - 2 * t * t + 0.5f * t + 1; };
    // The derivative of f, used as both tangents of each key.
    auto df = [](float t) { return 3 * t * t - 4 * t + 0.5f; };
    AnimationCurve curve;
    {
        std::vector<Keyframe> keys;
        // The segments are 1.2, 0.3 and 2 long, so a tangent not scaled by its own segment's
        // length would miss the cubic.
        for (float t : {-1.0f, 0.2f, 0.5f, 2.5f})
            keys.push_back({t, f(t), df(t), df(t)});
        curve = AnimationCurve(keys);
    }
    // 71 samples, 0.05 apart, from the first key to the last with both ends included.
    for (int i = 0; i <= 70; ++i) {
        float t = -1 + 3.5f * static_cast<float>(i) / 70;
        EXPECT_NEAR(curve.Evaluate(t), f(t), 1e-4f) << t;
    }
}

// For the ease from (1, 2) to (3, 6), t = 1.5 gives s = 0.25, and 3 * 0.0625 - 2 * 0.015625 =
// 0.15625 of the rise of 4, so 2.625. A line whose ends share a time is a jump, and the later
// value, 7, holds.
TEST(AnimationCurve, NamedShapes) {
    struct Case {
        const char* name;
        AnimationCurve curve;
        float t, expected;
    } cases[] = {
        {"linear", AnimationCurve::Linear(0, 0, 2, 4), 0.5f, 1},
        {"linear", AnimationCurve::Linear(0, 0, 2, 4), 1.5f, 3},
        {"linear given backwards", AnimationCurve::Linear(2, 4, 0, 0), 0.5f, 1},
        {"linear falling", AnimationCurve::Linear(1, 3, 3, -1), 2.5f, 0},
        {"linear of no length", AnimationCurve::Linear(1, 3, 1, 7), 1, 7},
        // A tent: each segment takes the tangent on its own side of the peak.
        {"tent", AnimationCurve({{0, 0, 0, 1}, {1, 1, 1, -1}, {2, 0, -1, 0}}), 0.5f, 0.5f},
        {"tent", AnimationCurve({{0, 0, 0, 1}, {1, 1, 1, -1}, {2, 0, -1, 0}}), 1.25f, 0.75f},
        {"constant", AnimationCurve::Constant(0, 1, 0.4f), 0.7f, 0.4f},
        {"constant", AnimationCurve::Constant(0, 1, 0.4f), 5, 0.4f},
        // Flat ends: 3 s^2 - 2 s^3 of the way.
        {"ease in-out", AnimationCurve::EaseInOut(1, 2, 3, 6), 2, 4},
        {"ease in-out", AnimationCurve::EaseInOut(1, 2, 3, 6), 1.5f, 2 + 4 * 0.15625f},
        {"ease in-out", AnimationCurve::EaseInOut(1, 2, 3, 6), 2.5f, 6 - 4 * 0.15625f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.name << " at " << c.t;
}

TEST(AnimationCurve, SortsKeysAndTreatsSharedTimesAsAJump) {
    AnimationCurve curve({{2, 5}, {1, 0}, {0, 0}, {1, 5}});
    ASSERT_EQ(curve.Keys().size(), 4u);
    EXPECT_EQ(curve.Keys()[0].time, 0);
    EXPECT_EQ(curve.Keys()[3].time, 2);
    // Keys at the same time keep the order they came in; the later one holds from then on.
    EXPECT_EQ(curve.Keys()[1].value, 0);
    EXPECT_EQ(curve.Keys()[2].value, 5);
    // Both keys of this first segment are 0 with flat tangents, so the value stays 0 right up to
    // the jump.
    EXPECT_EQ(curve.Evaluate(0.999f), 0);
    EXPECT_EQ(curve.Evaluate(1), 5);
    EXPECT_EQ(curve.Evaluate(1.5f), 5);

    // Enough keys that an unstable sort would reorder the pairs.
    std::vector<Keyframe> steps;
    // The times go in backwards but each pair goes in as 0 then 1, so sorting must reverse the
    // times without swapping the pairs.
    for (int i = 29; i >= 0; --i) {
        steps.push_back({static_cast<float>(i), 0});
        steps.push_back({static_cast<float>(i), 1});
    }
    AnimationCurve stairs(steps);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(stairs.Evaluate(static_cast<float>(i)), 1) << i;
}

TEST(AnimationCurve, InfiniteTangentHoldsAStep) {
    // The infinite tangent may be on either end of a segment: the first key's out tangent holds 1
    // until time 1, and the last key's in tangent holds 3 until time 2.
    AnimationCurve curve({{0, 1, 0, kInf}, {1, 3, 0, 0}, {2, 0, -kInf, 0}});
    EXPECT_EQ(curve.Evaluate(0.5f), 1);
    EXPECT_EQ(curve.Evaluate(1), 3);
    EXPECT_EQ(curve.Evaluate(1.9f), 3);
    EXPECT_EQ(curve.Evaluate(2), 0);
}

TEST(AnimationCurve, DropsKeysThatAreNotNumbers) {
    LogCapture log;
    AnimationCurve curve({{0, 0}, {std::nanf(""), 9}, {1, kInf}, {2, 4}});
    // Two keys are dropped, one for its time and one for its value, yet a curve reports only once.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Curve key"), 1);
    ASSERT_EQ(curve.Keys().size(), 2u);
    // Half way between the remaining keys (0, 0) and (2, 4) with flat tangents.
    EXPECT_EQ(curve.Evaluate(1), 2);
}

TEST(AnimationCurve, JsonRoundTrip) {
    // JSON has no number for infinity, so infinite tangents are written as strings and must come
    // back as the same floats.
    AnimationCurve curve({{0, 0, 0, 0.3f}, {0.1f, 0.75f, 1.5f, kInf}, {1, 1, -kInf, 0}});
    Json json = curve.ToJson();
    // Shortest float text keeps hand-edited files readable.
    EXPECT_EQ(json.dump(), R"([{"time":0.0,"value":0.0,"inTangent":0.0,"outTangent":0.3},)"
                           R"({"time":0.1,"value":0.75,"inTangent":1.5,"outTangent":"Infinity"},)"
                           R"({"time":1.0,"value":1.0,"inTangent":"-Infinity","outTangent":0.0}])");
    auto back = AnimationCurve::FromJson(Json::parse(json.dump()));
    ASSERT_TRUE(back);
    ExpectSameKeys(curve, *back);
    EXPECT_EQ(AnimationCurve().ToJson().dump(), "[]");
}

TEST(AnimationCurve, JsonReadingIsLenientOnlyWhereItIsSafe) {
    // Missing members keep 0, integers are numbers, and keys may come in any order.
    auto read = AnimationCurve::FromJson(
        Json::parse(R"([{"time": 2, "value": 4}, {"value": 1, "outTangent": 0.5}, {}])"));
    ASSERT_TRUE(read);
    // The two keys without a time both land at 0 and keep their file order, ahead of the key at 2
    // that was written first.
    ExpectSameKeys(*read, AnimationCurve({{0, 1, 0, 0.5f}, {0, 0, 0, 0}, {2, 4, 0, 0}}));

    // One bad member refuses the whole curve. The string "Infinity" is accepted for tangents only,
    // not for a value, and 1e39 fits a double but overflows a float.
    const char* bad[] = {
        R"({"time": 0})",
        R"([{"time": 0}, 3])",
        R"([{"time": "0"}])",
        R"([{"time": 0, "value": null}])",
        R"([{"time": 0, "value": "Infinity"}])",
        R"([{"time": 1e39}])",
        R"([{"inTangent": "inf"}])",
        R"([{"outTangent": [1]}])",
    };
    for (const char* text : bad) {
        // A new capture for each text, so the expected count of one is not carried over from the
        // previous text.
        LogCapture log;
        EXPECT_FALSE(AnimationCurve::FromJson(Json::parse(text))) << text;
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "Curve"), 1) << text;
    }
}

TEST(AnimationCurve, AsAnEase) {
    AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_EQ(EvaluateCurveEase(smooth, 0, 0.4f), 0);
    EXPECT_EQ(EvaluateCurveEase(smooth, -1, 0.4f), 0);
    // Elapsed 0.2 of 0.4 is half way, where the symmetric ease is at 0.5.
    EXPECT_NEAR(EvaluateCurveEase(smooth, 0.2f, 0.4f), 0.5f, 1e-6f);
    EXPECT_EQ(EvaluateCurveEase(smooth, 0.4f, 0.4f), 1);
    EXPECT_EQ(EvaluateCurveEase(smooth, 7, 0.4f), 1);
    // A tween of no duration is already finished, so it gives the end value instead of dividing by
    // zero.
    EXPECT_EQ(EvaluateCurveEase(smooth, 0, 0), 1);

    // The tween runs over the curve's time from 0 to its last key, whatever that length is.
    AnimationCurve longer = AnimationCurve::Linear(0, 0, 2, 1);
    // A quarter of the way through a curve 2 long is time 0.5, where the line has reached 0.25.
    EXPECT_NEAR(EvaluateCurveEase(longer, 0.25f, 1), 0.25f, 1e-6f);
    AnimationCurve late = AnimationCurve::Linear(0.5f, 0, 1, 1);
    // Progress 0.4 comes before the first key at 0.5, so that key's value is held.
    EXPECT_EQ(EvaluateCurveEase(late, 0.4f, 1), 0);
    EXPECT_NEAR(EvaluateCurveEase(late, 0.75f, 1), 0.5f, 1e-6f);

    // An authored bump ends where its last key is, not at 1.
    AnimationCurve bump({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    EXPECT_EQ(EvaluateCurveEase(bump, 2, 2), 0);
    EXPECT_EQ(EvaluateCurveEase(bump, 1, 2), 1);

    // No keys: the default ease rather than a tween that never moves.
    EXPECT_EQ(EvaluateCurveEase(AnimationCurve(), 0.5f, 1), 0.75f);
    EXPECT_EQ(EvaluateCurveEase(AnimationCurve(), 1, 1), 1);
}
