// The hand-over that ends a level start and a reset after a death: one routine, so both give
// control the same way; only the level start announces the level as ready.

#include "play/control_hand_over.hpp"

#include <gtest/gtest.h>

#include "core/core_game_controller.hpp"
#include "tests/play/play_scene_fixture.hpp"

namespace vindle::test {
namespace {

class ControlHandOverTest : public PlaySceneTest {};

TEST_F(ControlHandOverTest, GivesControlThenReadiesTheLevelAfterAStartAndAfterAReset) {
    struct Case {
        const char* name;
        GameMode mode;
        HandOverAfter after;
        int readyEvents;
    };
    // No booster bar in this scene: the arcade mode hands over as the endless run does.
    const Case cases[] = {
        {"arcade start", GameMode::Arcade, HandOverAfter::LevelStart, 1},
        {"arcade reset", GameMode::Arcade, HandOverAfter::Reset, 0},
        {"endless start", GameMode::Endless, HandOverAfter::LevelStart, 1},
        {"endless reset", GameMode::Endless, HandOverAfter::Reset, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreGameController::SetGameMode(c.mode, false);
        LevelManager& levels = scene().level();
        PlayerController& player = scene().player();
        levels.SetLevelReady(false);
        player.SetCanControl(false);
        scene().ball().DisableBallPhysics(true);

        int readyEvents = 0;
        bool controlWhenReady = false;
        bool flagWhenReady = true;
        const auto joined = CoreGameController::OnLevelReady.Add([&](Level*) {
            ++readyEvents;
            controlWhenReady = player.CanControl();
            flagWhenReady = levels.LevelReady();
        });
        player.StartRoutine(HandOverControl(c.after));
        Frames(1);

        EXPECT_EQ(readyEvents, c.readyEvents);
        if (c.readyEvents) {
            EXPECT_TRUE(controlWhenReady);  // control first, then the announcement
            EXPECT_FALSE(flagWhenReady);    // and the flag after it
        }
        EXPECT_TRUE(player.CanControl());
        EXPECT_TRUE(levels.LevelReady());
        EXPECT_EQ(scene().ball().ballRigidbody->BodyType(), eng::RigidbodyType2D::Dynamic);
        EXPECT_TRUE(scene().ball().ballRigidbody->IsSimulated());
    }
}

}  // namespace
}  // namespace vindle::test
