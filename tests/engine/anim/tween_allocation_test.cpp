/*
 * Measures that, once warmed up, starting and running tweens costs no heap allocation. Round
 * launches the same mixed batch on ten transforms and plays it to its end, so a later round can
 * reuse what an earlier one left in the pool. The first round is left uncounted, and the next
 * three run under an allocation counter.
 */
#include <gtest/gtest.h>

#include "engine/anim/tween.hpp"
#include "engine/anim/tween_system.hpp"
#include "tests/engine/anim/anim_fixture.hpp"
#include "tests/support/allocation_counter.hpp"

using namespace eng;
using eng::test::AnimTest;
using eng::test::FramesFor;

namespace {

class TweenAllocation : public AnimTest {
protected:
    // 50 tweens of every kind, with callbacks, run to their end.
    int Round() {
        // The callbacks hold this local by reference, so they must all have run before Round
        // returns. It gains 20 a round: ten moves and ten sequence callbacks.
        int completed = 0;
        for (int i = 0; i < 10; ++i) {
            Transform& t = *things[i];
            // Durations run from 0.25 to 0.7, so the tweens finish in different frames and the
            // pool is emptied out of step.
            const float d = 0.25f + 0.05f * static_cast<float>(i);
            DOMove(t, {1, 2, 3}, d).SetEase(Ease::OutBack).OnComplete([&] { ++completed; });
            DOScale(t, 2, d).SetLoops(2, LoopType::Yoyo).SetEase(bump);
            // The index is captured by value because the callback runs in Frames, after the loop
            // variable is gone.
            DOShakePosition(t, d, 0.3f).OnUpdate([&, i] { ticks += i; });
            TweenTo([this, i] { return values[i]; }, [this, i](float v) { values[i] = v; }, 5, d)
                .SetDelay(0.1f)
                .SetUpdate(true);
            NewSequence().Append(DOLocalRotate(t, {0, 0, 90}, d / 2)).AppendCallback([&] {
                ++completed;
            });
        }
        Frames(FramesFor(1.5f));  // the longest, the yoyo scale, takes 1.4 s
        return completed;
    }

    void SetUp() override {
        // The transforms are made once up front, so creating scene objects never falls inside the
        // counted part.
        for (auto*& t : things)
            t = &Make();
    }

    Transform* things[10];
    float values[10] = {};
    long ticks = 0;
    AnimationCurve bump{{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}};
};

}  // namespace

TEST_F(TweenAllocation, SteadyStateStartsAndRunsWithoutAllocating) {
    ASSERT_EQ(Round(), 20);  // warm up: the pool and its lists grow to their peak
    const auto capacity = TweenSystem::Get().Capacity();

    vindle::test::AllocationCounter counter;
    const int completed = Round() + Round() + Round();
    // The count is read before the checks below, so that whatever the test framework allocates is
    // not included.
    const long allocations = counter.Count();

    EXPECT_EQ(completed, 60);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(TweenSystem::Get().Capacity(), capacity);
    EXPECT_EQ(TweenSystem::Get().ActiveCount(), 0);
}
