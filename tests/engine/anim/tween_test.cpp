/*
 * Exercises single tweens from creation to their end, mostly by moving a transform through
 * simulated frames and comparing it with values worked out from the ease. Parameterised fixtures
 * cover eases, loop types and ways of ending; the other tests deal with delays, pausing, time
 * scale, dead targets, awaiting routines, throwing callbacks, slot reuse and shakes. Handles are
 * kept after their tween is over, since a stale handle must report inactive and do nothing. Final
 * values are often compared exactly, while values along the way get a tolerance.
 */
#include "engine/anim/tween.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/anim/tween_system.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/time.hpp"
#include "tests/engine/anim/anim_fixture.hpp"

using namespace eng;
using eng::test::AnimTest;
using eng::test::FramesFor;
using eng::test::Host;
using eng::test::Swatch;

namespace {

struct EaseCase {
    const char* name;
    Ease ease;
    float atHalf;  // of the way from 0 to 10, at half time
};

class TweenEase : public AnimTest, public ::testing::WithParamInterface<EaseCase> {};

}  // namespace

TEST_P(TweenEase, ShapesTheMoveAndEndsOnTheTarget) {
    Transform& t = Make();
    Tween tween = DOMoveX(t, 10, 1);
    // Unset stands for not calling SetEase at all, so that case checks the ease a tween is born
    // with.
    if (GetParam().ease != Ease::Unset)
        tween.SetEase(GetParam().ease);
    Frames(FramesFor(0.5f));
    EXPECT_NEAR(t.Position().x, GetParam().atHalf, 1e-4f);
    EXPECT_TRUE(tween.IsPlaying());
    Frames(FramesFor(0.5f));
    EXPECT_EQ(t.Position().x, 10.0f);  // exactly: code that waits for equality must end
    EXPECT_FALSE(tween.IsActive());
}

// Half way, OutQuad gives 1 - 0.5 * 0.5 = 0.75 and InQuad gives 0.25, each times the distance of
// 10. The default has to match OutQuad.
INSTANTIATE_TEST_SUITE_P(Eases, TweenEase,
                         ::testing::Values(EaseCase{"Default", Ease::Unset, 7.5f},
                                           EaseCase{"OutQuad", Ease::OutQuad, 7.5f},
                                           EaseCase{"InQuad", Ease::InQuad, 2.5f},
                                           EaseCase{"Linear", Ease::Linear, 5.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AnimTest, TweenTakesItsFirstStepInTheFrameAfterItIsMade) {
    Transform& t = Make();
    t.SetPosition({1, 2, 3});
    Tween tween;
    auto& host = t.GetSceneObject().AddComponent<Host>();
    // The lambda captures nothing and takes parameters instead: those are kept in the coroutine
    // frame, whereas captures would vanish with the temporary lambda at the end of this statement.
    host.StartRoutine([](Transform& target, Tween& out) -> Routine {
        co_await NextFrame{};
        out = DOMove(target, {5, 2, 3}, 0.25f).SetEase(Ease::Linear);
    }(t, tween));
    Frames(1);  // the routine makes it in this frame's routine phase
    ASSERT_TRUE(tween.IsPlaying());
    EXPECT_EQ(t.Position().x, 1.0f);
    // Half of 0.25 s takes x half way from 1 to 5, which is 3. A step already taken in the frame
    // that made the tween would put it ahead.
    Frames(FramesFor(0.125f));
    EXPECT_NEAR(t.Position().x, 3.0f, 1e-5f);
    Frames(FramesFor(0.125f));
    EXPECT_TRUE(ExactlyEqual(t.Position(), Vec3{5, 2, 3}));
}

TEST_F(AnimTest, DelayWaitsAndTheStartIsReadWhenItEnds) {
    Transform& t = Make();
    Tween tween = DOLocalMoveY(t, 10, 0.5f).SetDelay(0.25f).SetEase(Ease::Linear);
    Frames(FramesFor(0.125f));
    EXPECT_EQ(t.LocalPosition().y, 0.0f);
    t.SetLocalPosition({0, 4, 0});  // moved by someone else during the delay
    Frames(FramesFor(0.125f));
    EXPECT_EQ(t.LocalPosition().y, 4.0f);
    EXPECT_TRUE(tween.IsPlaying());
    // Half way from the 4 read at the end of the delay to 10 is 7; a start read at creation would
    // give 5.
    Frames(FramesFor(0.25f));
    EXPECT_NEAR(t.LocalPosition().y, 7.0f, 1e-5f);
    Frames(FramesFor(0.25f));
    EXPECT_EQ(t.LocalPosition().y, 10.0f);
}

namespace {

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    // This falls a quarter into the second leg, where the loop types differ.
    float atOneAndAQuarter;  // InQuad from 0 to 10 over 1 s, at 1.25 s
    float atEnd;
};

class TweenLoops : public AnimTest, public ::testing::WithParamInterface<LoopCase> {};

}  // namespace

TEST_P(TweenLoops, EndWhereTheyShould) {
    const LoopCase& c = GetParam();
    Transform& t = Make();
    int completions = 0;
    Tween tween = DOLocalMoveX(t, 10, 1).SetEase(Ease::InQuad).SetLoops(c.loops, c.type);
    tween.OnComplete([&] { ++completions; });
    Frames(FramesFor(1.25f));
    // A yoyo leg back is the forward leg mirrored in time, not a second forward ease.
    EXPECT_NEAR(t.LocalPosition().x, c.atOneAndAQuarter, 1e-4f);
    // The rest of the run depends on the case: 0.75 s for two loops, 1.75 s for three.
    Frames(FramesFor(c.loops - 1.25f));
    EXPECT_EQ(t.LocalPosition().x, c.atEnd);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
}

// InQuad at 0.25 is 0.0625, so Restart gives 0.625, and Incremental adds the 10 of the first leg.
// Yoyo reads the ease at 0.75 instead, 0.5625, giving 5.625. An even number of yoyo legs ends at
// the start, an odd one on the target.
INSTANTIATE_TEST_SUITE_P(Loops, TweenLoops,
                         ::testing::Values(LoopCase{"Restart", 2, LoopType::Restart, 0.625f, 10},
                                           LoopCase{"YoyoEven", 2, LoopType::Yoyo, 5.625f, 0},
                                           LoopCase{"YoyoOdd", 3, LoopType::Yoyo, 5.625f, 10},
                                           LoopCase{"Incremental", 2, LoopType::Incremental,
                                                    10.625f, 20}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AnimTest, EndlessYoyoKeepsSwingingUntilKilled) {
    Transform& t = Make();
    bool completed = false;
    Tween tween = DOMoveY(t, 2, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    tween.OnComplete([&] { completed = true; });
    Frames(FramesFor(10.25f));  // 20 legs and half of the next, forward
    EXPECT_NEAR(t.Position().y, 1.0f, 1e-4f);
    // That makes 21.5 legs. The odd leg runs backward, so the same height is reached from the
    // other side.
    Frames(FramesFor(0.5f));
    EXPECT_NEAR(t.Position().y, 1.0f, 1e-4f);  // half way back
    EXPECT_TRUE(tween.IsPlaying());
    // A loop count of -1 has no end of its own, so Kill is what stops it, leaving the value in
    // place and OnComplete uncalled.
    tween.Kill();
    Frames(5);
    EXPECT_NEAR(t.Position().y, 1.0f, 1e-4f);
    EXPECT_FALSE(completed);
}

namespace {

struct EndCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the cases capture nothing.
    void (*end)(const Tween&);
    float position;  // after ending it at a quarter of the way
    int completions;
};

class TweenEnding : public AnimTest, public ::testing::WithParamInterface<EndCase> {};

}  // namespace

TEST_P(TweenEnding, CompletesAtMostOnce) {
    Transform& t = Make();
    int completions = 0;
    Tween tween = DOMoveX(t, 8, 1).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Frames(FramesFor(0.25f));
    GetParam().end(tween);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(t.Position().x, GetParam().position);
    // Long enough for the tween to have finished by itself, so a survivor would show in the
    // position or the count.
    Frames(FramesFor(1));
    EXPECT_EQ(t.Position().x, GetParam().position);
    EXPECT_EQ(completions, GetParam().completions);
    GetParam().end(tween);  // a dead handle does nothing
    EXPECT_EQ(completions, GetParam().completions);
}

// A plain Kill stays at a quarter of 8, which is 2, without completing. Kill(true) and Complete
// both jump to 8 and call OnComplete once.
INSTANTIATE_TEST_SUITE_P(
    Endings, TweenEnding,
    ::testing::Values(EndCase{"Kill", [](const Tween& tw) { tw.Kill(); }, 2, 0},
                      EndCase{"KillComplete", [](const Tween& tw) { tw.Kill(true); }, 8, 1},
                      EndCase{"Complete", [](const Tween& tw) { tw.Complete(); }, 8, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AnimTest, OnCompleteThatEndsItsOwnTweenRunsOnce) {
    Transform& t = Make();
    int completions = 0;
    // The handle is declared first so that the callback can refer to it; by the time the callback
    // runs, the assignment has been made.
    Tween tween;
    tween = DOScale(t, 2, 0.25f).OnComplete([&] {
        // Both calls re-enter the tween while it is completing. If either started completion
        // again, the callback would recurse and the count would pass 1.
        ++completions;
        tween.Complete();
        tween.Kill(true);
    });
    Frames(FramesFor(0.5f));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(ExactlyEqual(t.LocalScale(), Vec3{2, 2, 2}));
}

TEST_F(AnimTest, KillTweensOfStopsOnlyThatTargetsTweens) {
    Transform& a = Make("A");
    Transform& b = Make("B");
    Tween moveA = DOMoveX(a, 10, 1);
    Tween scaleA = DOScale(a, 3, 1);
    Tween moveB = DOMoveX(b, 10, 1);
    float value = 0;
    // This tween works through a getter and setter and names no target, so killing by target must
    // pass it by.
    Tween free = TweenTo([&] { return value; }, [&](float v) { value = v; }, 1, 1);
    Frames(4);

    EXPECT_EQ(KillTweensOf(a.GetSceneObject()), 2);  // the object names its transform's tweens
    EXPECT_FALSE(moveA.IsActive());
    EXPECT_FALSE(scaleA.IsActive());
    EXPECT_TRUE(moveB.IsActive());
    EXPECT_TRUE(free.IsActive());

    // With complete set, the move jumps to its end and is still counted as killed. The second call
    // finds nothing left.
    EXPECT_EQ(KillTweensOf(b, /*complete=*/true), 1);
    EXPECT_EQ(b.Position().x, 10.0f);
    EXPECT_EQ(KillTweensOf(b), 0);
}

TEST_F(AnimTest, UnscaledTweenRunsAtTimeScaleZero) {
    Transform& t = Make();
    Tween scaled = DOMoveX(t, 1, 0.25f);
    Tween unscaled = DOMoveY(t, 1, 0.25f).SetUpdate(true);
    // Scaled time now stands still, so only the tween that SetUpdate(true) put on unscaled time
    // can advance.
    Time::SetTimeScale(0);
    Frames(FramesFor(0.5f));
    EXPECT_EQ(t.Position().x, 0.0f);
    EXPECT_TRUE(scaled.IsPlaying());
    EXPECT_EQ(t.Position().y, 1.0f);
    EXPECT_FALSE(unscaled.IsActive());
}

TEST_F(AnimTest, PausedTweenHoldsItsPlace) {
    Transform& t = Make();
    Tween tween = DOMoveX(t, 1, 0.5f).SetEase(Ease::Linear);
    Frames(FramesFor(0.25f));
    tween.Pause();
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_TRUE(tween.IsActive());
    // A whole second passes, twice the tween's duration. Play must then need just the 0.25 s that
    // was left at the pause.
    Frames(FramesFor(1));
    EXPECT_NEAR(t.Position().x, 0.5f, 1e-5f);
    tween.Play();
    Frames(FramesFor(0.25f));
    EXPECT_EQ(t.Position().x, 1.0f);
}

TEST_F(AnimTest, RelativeAndAngularTargets) {
    Transform& t = Make();
    t.SetPosition({2, 0, 0});
    t.SetEulerAngles({0, 0, 350});
    // The relative target is added to the start: 2 + 3 = 5.
    DOMoveX(t, 3, 0.5f).SetRelative();
    // From 350 to 10 the short way is 20 degrees, so half time lies at 0. That may also read as
    // nearly 360, so the check uses DeltaAngle instead of the raw angle.
    Tween turn = DORotate(t, {0, 0, 10}, 0.5f).SetEase(Ease::Linear);
    Frames(FramesFor(0.25f));
    // The short way, through 0, not back round through 180.
    EXPECT_NEAR(DeltaAngle(t.EulerAngles().z, 0), 0, 1e-3f);
    EXPECT_TRUE(turn.IsPlaying());
    Frames(FramesFor(0.25f));
    EXPECT_EQ(t.Position().x, 5.0f);
    EXPECT_NEAR(t.EulerAngles().z, 10, 1e-3f);

    // A relative turn goes all the way round as often as asked.
    std::vector<float> seen;
    DOLocalRotate(t, {0, 0, 720}, 1).SetRelative().SetEase(Ease::Linear).OnUpdate([&] {
        seen.push_back(t.LocalEulerAngles().z);
    });
    Frames(FramesFor(1));
    // The angle grows steadily, so a reading below the one before it means it passed 360. Starting
    // at 10 and turning 720 crosses that point twice.
    int wraps = 0;
    for (std::size_t i = 1; i < seen.size(); ++i)
        wraps += seen[i] < seen[i - 1];
    EXPECT_EQ(wraps, 2);
    EXPECT_NEAR(DeltaAngle(t.LocalEulerAngles().z, 10), 0, 1e-3f);
}

TEST_F(AnimTest, CurveEaseMayBringTheValueBack) {
    Transform& t = Make();
    // A bump: up to 1 at half time and back to 0.
    AnimationCurve bump({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    // The curve scales the way to the target: 1 at half time gives 4, and its last key, 0, brings
    // x back. The tween must end on the curve's final value, not on the target.
    Tween tween = DOLocalMoveX(t, 4, 1).SetEase(bump);
    Frames(FramesFor(0.5f));
    EXPECT_NEAR(t.LocalPosition().x, 4.0f, 1e-5f);
    Frames(FramesFor(0.5f));
    EXPECT_EQ(t.LocalPosition().x, 0.0f);
    EXPECT_FALSE(tween.IsActive());
}

namespace {}  // namespace

TEST_F(AnimTest, ColourTweenDrivesItsPlugInAndEndsWithIt) {
    Transform& t = Make();
    auto& swatch = t.GetSceneObject().AddComponent<Swatch>();
    DOColor(swatch, Color{0, 0.5f, 1, 0}, 0.5f).SetEase(Ease::Linear);
    Frames(FramesFor(0.25f));
    // These midpoints imply a swatch that starts with 1 in each checked channel: red goes 1 to 0,
    // green 1 to 0.5, alpha 1 to 0.
    EXPECT_NEAR(swatch.color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(swatch.color.g, 0.75f, 1e-5f);
    EXPECT_NEAR(swatch.color.a, 0.5f, 1e-5f);
    Frames(FramesFor(0.25f));
    EXPECT_EQ(swatch.color, (Color{0, 0.5f, 1, 0}));

    Tween again = DOColor(swatch, Color::White(), 1);
    // Only the component is destroyed here; its object stays, and the tween must still end.
    Destroy(swatch);
    Frames(2);
    EXPECT_FALSE(again.IsActive());
}

TEST_F(AnimTest, DestroyedTargetKillsItsTweenSilently) {
    Transform& t = Make();
    int completions = 0;
    Tween tween = DOMoveX(t, 5, 1).OnComplete([&] { ++completions; });
    // One tween is running, one still waits out its delay and one is paused, because the last two
    // are not being stepped when the target goes away.
    Tween later = DOScale(t, 5, 1).SetDelay(3);
    Tween paused = DOMoveY(t, 5, 1);
    paused.Pause();
    Frames(3);
    Destroy(t.GetSceneObject());
    EXPECT_FALSE(tween.IsActive());  // the object is gone at once, so is its tween
    Frames(2);
    EXPECT_FALSE(later.IsActive());
    EXPECT_FALSE(paused.IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(TweenSystem::Get().ActiveCount(), 0);
    // Losing a target is not an error: no callback runs and nothing is logged.
    EXPECT_TRUE(log.Lines().empty());
}

namespace {

// The handle is taken by value so that it lives in the coroutine frame, but the counter is a
// reference and must outlive the routine.
Routine AwaitTween(Tween tween, int& resumed) {
    co_await tween.WaitForCompletion();
    ++resumed;
}

}  // namespace

TEST_F(AnimTest, RoutinesAwaitCompletionOrKill) {
    Transform& t = Make();
    auto& host = t.GetSceneObject().AddComponent<Host>();
    int finished = 0, killed = 0, gone = 0;
    Tween runs = DOMoveX(t, 1, 0.25f);
    Tween stopped = DOMoveY(t, 1, 10);
    host.StartRoutine(AwaitTween(runs, finished));
    host.StartRoutine(AwaitTween(stopped, killed));
    host.StartRoutine(AwaitTween(Tween(), gone));  // nothing to wait for: goes straight on
    // StartRoutine runs the body up to its first real wait, so an empty handle lets the routine
    // finish within the call.
    EXPECT_EQ(gone, 1);

    Frames(FramesFor(0.25f));
    EXPECT_EQ(finished, 0);  // completed in the animate phase, after the routines ran
    Frames(1);
    EXPECT_EQ(finished, 1);

    // A kill releases the waiting routine as well, though not from inside Kill: it resumes when
    // routines run in the next frame.
    stopped.Kill();
    EXPECT_EQ(killed, 0);
    Frames(1);
    EXPECT_EQ(killed, 1);
}

TEST_F(AnimTest, CallbackErrorsAreLoggedAndTheFrameGoesOn) {
    Transform& t = Make();
    Tween throws = DOMoveX(t, 1, 0.25f).OnComplete([] { throw std::runtime_error("boom"); });
    float value = 0;
    // The getter throws when the tween asks for its start value. A single logged error shows that
    // the tween is dropped instead of trying again each frame.
    Tween badGetter =
        TweenTo([]() -> float { throw std::runtime_error("no value"); }, [](float) {}, 1, 1);
    // Runs beside the two that throw, to show that their errors do not cut the frame short for
    // others.
    Tween fine = TweenTo([&] { return value; }, [&](float v) { value = v; }, 1, 0.5f);
    Frames(FramesFor(0.5f));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "boom"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "no value"), 1);
    EXPECT_FALSE(throws.IsActive());
    EXPECT_FALSE(badGetter.IsActive());
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(fine.IsActive());
}

TEST_F(AnimTest, NewTweensReuseSlotsAndOldHandlesStayDead) {
    Transform& t = Make();
    Tween first = DOMoveX(t, 1, 0.1f);
    // The first tween ends here and gives its slot back, so the second one needs no growth of the
    // pool.
    Frames(FramesFor(0.25f));
    const auto capacity = TweenSystem::Get().Capacity();
    Tween second = DOMoveX(t, 2, 0.1f);
    EXPECT_EQ(TweenSystem::Get().Capacity(), capacity);
    EXPECT_FALSE(first.IsActive());
    // Killing through the stale handle must not touch the second tween, even if that now sits in
    // the same slot.
    first.Kill();
    EXPECT_TRUE(second.IsActive());
    EXPECT_FALSE(first == second);
}

TEST_F(AnimTest, ShakeRepeatsForASeedAndEndsWhereItStarted) {
    Transform& t = Make();
    t.SetLocalPosition({1, 2, 3});
    // Reseeds, shakes once and returns the position seen at each update. The frames outlast the
    // shake, so the callback is finished with path before it is returned.
    auto record = [&](std::uint32_t seed) {
        Random::InitState(seed);
        std::vector<Vec3> path;
        DOShakePosition(t, 0.5f, 0.3f, 10, 90).OnUpdate([&] { path.push_back(t.LocalPosition()); });
        Frames(FramesFor(0.75f));
        return path;
    };
    const auto a = record(7);
    const auto b = record(7);
    const auto c = record(8);
    // One update per frame for 0.5 s; the remaining frames of the recording must add none.
    ASSERT_EQ(a.size(), static_cast<std::size_t>(FramesFor(0.5f)));
    ASSERT_EQ(a.size(), b.size());
    float largest = 0;
    bool differs = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(ExactlyEqual(a[i], b[i])) << i;
        differs |= !ExactlyEqual(a[i], c[i]);
        EXPECT_EQ(a[i].z, 3.0f);  // the shake stays in its plane
        largest = std::max(largest, Distance(a[i], {1, 2, 3}));
    }
    EXPECT_TRUE(differs);
    // The lower bound rules out a shake that hardly moves, and the upper one holds it to the
    // strength of 0.3 plus rounding.
    EXPECT_GT(largest, 0.1f);
    EXPECT_LE(largest, 0.3f + 1e-5f);
    // An exact return also matters to the comparison above, since each recording starts from where
    // the previous one ended.
    EXPECT_TRUE(ExactlyEqual(t.LocalPosition(), Vec3{1, 2, 3}));

    t.SetLocalEulerAngles({0, 0, 30});
    const Quat before = t.LocalRotation();
    bool turned = false;
    // One frame more than 1 degree away is enough, which proves that the rotation really left its
    // start.
    DOShakeRotation(t, 0.5f, 20).OnUpdate([&] { turned |= Angle(t.LocalRotation(), before) > 1; });
    Frames(FramesFor(0.5f));
    EXPECT_TRUE(turned);
    const Quat after = t.LocalRotation();
    // Components are compared exactly, since a small angle between the two would hide drift that
    // adds up over repeated shakes.
    EXPECT_TRUE(after.x == before.x && after.y == before.y && after.z == before.z &&
                after.w == before.w);
}
