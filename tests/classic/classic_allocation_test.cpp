#include <gtest/gtest.h>

#include "tests/classic/classic_fixture.hpp"
#include "tests/support/allocation_counter.hpp"

using namespace vindle::classic;
using namespace vindle::classic::test;

namespace {

class ClassicAllocationTest : public ClassicTest {
protected:
    long Count(int frames) {
        vindle::test::AllocationCounter counter;
        Frames(frames);
        return counter.Count();
    }
};

}  // namespace

TEST_F(ClassicAllocationTest, SteadyFramesOfPlayAllocateNothing) {
    // The busiest shipped level: a moving goal hole, trap holes, a peg and every extra ball.
    Play(10);
    Seconds(1);  // the extra balls have joined
    EXPECT_EQ(Count(30), 0) << "resting";
    Touch(0, kRightX);
    Frames(3);  // a touch is logged as it begins
    EXPECT_EQ(Count(20), 0) << "pushing";
    Lift(0);
    Frames(3);
    EXPECT_EQ(Count(20), 0) << "the ball rolling on the resting bar";
}
