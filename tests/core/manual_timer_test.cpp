/*
 * Runs a timer through whole engine frames and checks when it expires, that it follows scaled
 * time, and what a reset does. A component owns the timer and advances it from Update, so one
 * engine.Frame call moves it by one frame. Every test creates its own engine before the object.
 */
#include "core/manual_timer.hpp"

#include <gtest/gtest.h>

#include "engine/scene/engine.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/world.hpp"

namespace {

using vindle::ManualTimer;

// Advances its timer once per frame, the way the missile and the cannon do.
class TimerUser final : public eng::Component {
public:
    ManualTimer timer{2.0f};
    void Update() override { timer.UpdateTimer(); }
};

TEST(ManualTimer, ExpiresOnlyPastItsEnd) {
    eng::Engine engine;
    auto& user = eng::CreateObject("User").AddComponent<TimerUser>();
    // Eight steps of 0.25 sum to exactly 2.0 in binary floats, so the equality below needs no
    // tolerance.
    for (int i = 0; i < 8; ++i)
        engine.Frame(0.25f);
    // Exactly at the end is not yet expired.
    ASSERT_EQ(user.timer.CurrentTime(), 2.0f);
    EXPECT_FALSE(user.timer.IsExpired());

    engine.Frame(1.0f / 1024);
    EXPECT_TRUE(user.timer.IsExpired());
}

TEST(ManualTimer, CountsGameTime) {
    eng::Engine engine;
    auto& user = eng::CreateObject("User").AddComponent<TimerUser>();
    eng::Time::SetTimeScale(0.5f);
    engine.Frame(0.25f);
    EXPECT_EQ(user.timer.CurrentTime(), 0.125f);
    eng::Time::SetTimeScale(0);
    engine.Frame(0.25f);
    EXPECT_EQ(user.timer.CurrentTime(), 0.125f);
}

TEST(ManualTimer, ResetStartsOverWithTheOldOrANewEnd) {
    eng::Engine engine;
    auto& user = eng::CreateObject("User").AddComponent<TimerUser>();
    // Nine frames give 2.25, past the end at 2.0.
    for (int i = 0; i < 9; ++i)
        engine.Frame(0.25f);
    ASSERT_TRUE(user.timer.IsExpired());

    user.timer.Reset();
    EXPECT_EQ(user.timer.CurrentTime(), 0);
    EXPECT_EQ(user.timer.MaxTime(), 2.0f);
    EXPECT_FALSE(user.timer.IsExpired());

    user.timer.Reset(0.2f);
    EXPECT_EQ(user.timer.CurrentTime(), 0);
    // 0.25 passes the new end of 0.2 but not the old 2.0, so expiry proves the new end is in use.
    engine.Frame(0.25f);
    EXPECT_TRUE(user.timer.IsExpired());
}

}  // namespace
