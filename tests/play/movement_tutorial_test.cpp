/*
 * Starts the movement hint in a play scene and follows its fade frame by frame through the text's
 * alpha. One test lets the fade-in finish and taps to end it, the other quits the level midway.
 * Both end with the hint switched off and marked finished.
 */
#include <gtest/gtest.h>

#include "core/core_game_controller.hpp"
#include "tests/play/play_scene_fixture.hpp"

namespace vindle::test {
namespace {

class MovementTutorialTest : public PlaySceneTest {
protected:
    MovementTutorialTest() {
        Frames(1);
        tutorial_ = scene().player().movementTutorial.Get();
        // The level start switches the hint on, then starts it.
        tutorial_->GetSceneObject().SetActive(true);
        tutorial_->StartTutorial();
    }

    float Alpha() const { return tutorial_->tutorialText->color.a; }
    // All three objects have to be active, so switching off just one already counts as hidden.
    bool Shown() const {
        return tutorial_->GetSceneObject().ActiveSelf() && tutorial_->handsParent->ActiveSelf() &&
               tutorial_->tutorialText->GetSceneObject().ActiveSelf();
    }

    MovementTutorial* tutorial_ = nullptr;
};

TEST_F(MovementTutorialTest, FadesInThenOutAtTheFirstTapOnly) {
    // The first step of the fade runs as it starts.
    EXPECT_GT(Alpha(), 0);
    EXPECT_LT(Alpha(), 0.2f);
    EXPECT_TRUE(Shown());
    float last = Alpha();
    int frames = 0;
    // The cap of 50 frames makes a stalled fade fail the test below instead of hanging it.
    while (Alpha() < 1 && frames < 50) {
        Frames(1);
        ++frames;
        EXPECT_GE(Alpha(), last);
        last = Alpha();
        for (const auto& hand : tutorial_->hands)
            EXPECT_EQ(hand->color, tutorial_->tutorialText->color);
    }
    // The extra one is the step already taken when the tutorial started. A frame is 0.02 s, so
    // 0.15 s needs 7.5 steps, which rounds up to 8.
    EXPECT_EQ(frames + 1, 8) << "0.15 s";

    scene().Touch(0, kLeftX);
    Frames(3);
    EXPECT_TRUE(tutorial_->isFinished);
    const float fading = Alpha();
    EXPECT_LT(fading, 1);
    // A second tap neither restarts nor stops the fade.
    scene().Lift(0);
    Frames(1);
    scene().Touch(0, kRightX);
    Frames(1);
    EXPECT_LT(Alpha(), fading);
    Frames(10);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(tutorial_->GetSceneObject().ActiveSelf());
}

TEST_F(MovementTutorialTest, LevelQuitDuringTheFadeInHidesItAtOnce) {
    Frames(3);
    ASSERT_GT(Alpha(), 0);
    ASSERT_LT(Alpha(), 1);
    CoreGameController::FireEvent(CoreGameController::OnLevelQuit);
    EXPECT_FALSE(tutorial_->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(tutorial_->handsParent->ActiveSelf());
    EXPECT_TRUE(tutorial_->isFinished);
    // Quitting stops the fade where it stands, so alpha keeps its midway value instead of going to
    // 0.
    const float alpha = Alpha();
    Frames(10);
    EXPECT_EQ(Alpha(), alpha) << "no fade goes on";
}

}  // namespace
}  // namespace vindle::test
