/*
 * Measures allocations in three states of one running scene: a push under way, the board held at
 * its limit, and the ball rolling after the lift. Uncounted frames between the measurements let
 * each state establish itself first.
 */
#include <gtest/gtest.h>

#include "tests/play/play_scene_fixture.hpp"
#include "tests/support/allocation_counter.hpp"

namespace vindle::test {
namespace {

class PlayAllocationTest : public PlaySceneTest {
protected:
    /// Allocations over `frames` frames.
    long Count(int frames) {
        // Created before the frames run and read before it leaves scope, so setup stays outside
        // the count.
        AllocationCounter counter;
        Frames(frames);
        return counter.Count();
    }
};

TEST_F(PlayAllocationTest, SteadyFramesOfPlayAllocateNothing) {
    scene().StartPlay(-2);
    scene().Touch(0, kRightX);
    // The first frames of a push may grow buffers once.
    Frames(3);
    EXPECT_EQ(Count(10), 0) << "pushing";
    ASSERT_TRUE(scene().platform().isMoving);
    Frames(20);
    ASSERT_FALSE(scene().platform().isMoving);
    EXPECT_EQ(Count(20), 0) << "held at the limit: a push begun and ended every step";
    scene().Lift(0);
    Frames(3);
    EXPECT_EQ(Count(20), 0) << "the ball rolling on the resting board";
}

}  // namespace
}  // namespace vindle::test
