/*
 * Checks the cached wait objects that routines co_await. Get returns a reference, so the tests
 * compare addresses to see whether two durations share an object and whether it stays put as the
 * cache grows. The last test runs a routine through engine frames to see when a zero wait resumes.
 */
#include "core/yielders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/routine/routine.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/world.hpp"

namespace {

using vindle::Yielders::Get;

TEST(Yielders, OneObjectPerExactDuration) {
    struct Case {
        float a, b;
        bool same;
    };
    // NaN is unequal even to itself, so a lookup by plain equality would miss its entry every
    // time.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.5f, 0.5f, true},
        {0.5f, 0.50001f, false},
        {0.1f, std::nextafter(0.1f, 1.0f), false},
        {0.0f, -0.0f, true},
        // Every NaN shares one entry, so a bad duration cannot grow the cache each frame.
        {nan, -nan, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(&Get(c.a) == &Get(c.b), c.same);
        EXPECT_EQ(&Get(c.a), &Get(c.a));
    }
    EXPECT_EQ(Get(0.25f).Seconds(), 0.25f);
}

TEST(Yielders, CachedObjectsStayPutAsTheCacheGrows) {
    const eng::WaitForSeconds* first = &Get(1.5f);
    // 500 new durations force the cache to grow; storage that moved its elements would leave the
    // pointer dangling.
    for (int i = 0; i < 500; ++i)
        Get(1000.0f + static_cast<float>(i));
    EXPECT_EQ(&Get(1.5f), first);
    EXPECT_EQ(first->Seconds(), 1.5f);
}

class Ticker final : public eng::Component {
public:
    int ticks = 0;
    eng::Routine Tick(float seconds) {
        for (;;) {
            co_await Get(seconds);
            ++ticks;
        }
    }
};

TEST(Yielders, ZeroWaitLastsExactlyOneFrame) {
    eng::Engine engine;
    auto& ticker = eng::CreateObject("Ticker").AddComponent<Ticker>();
    ticker.StartRoutine(ticker.Tick(0));
    // The endless loop in Tick has only this wait to stop it, so a zero wait must still suspend
    // until the next frame.
    for (int frame = 1; frame <= 5; ++frame) {
        engine.Frame(1.0f / 60);
        EXPECT_EQ(ticker.ticks, frame);
    }
}

}  // namespace
