// Bumpers throw the ball along their direction with their force and send the board away below;
// a level text shows its text (or nothing) and keeps its box.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/tween.hpp"
#include "engine/scene/scene_object.hpp"
#include "items/bumper.hpp"
#include "items/level_text.hpp"
#include "levels/level_loader.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

using BumperTest = ItemsTest;

// Calls the bumper's handler directly, without a physics step, so the velocity read afterwards is
// the throw alone. The ball is given a velocity first to show that it is cleared and not added to.
TEST_F(BumperTest, AThrowStopsTheBallThenPushesAndSpinsItAndSendsTheBoardAway) {
    struct Case {
        const char* what;
        const char* parameters;
        eng::Vec2 impulse;
        float spin;
    };
    const Case cases[] = {
        {"up and left",
         R"({"BumperDirection": "-1,1,0", "BumperForce": "10"})",
         {-7.0711f, 7.0711f},
         -0.25f},
        {"no direction: stopped and spun, no push", R"({"BumperForce": "10"})", {0, 0}, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewScene();
        scene().Build("[" + Object("Bumper", 0, 0, c.parameters) + "]");
        scene().StartPlay();
        Ball& ball = scene().ball();
        Bumper& bumper = *scene().Objects<Bumper>()[0];
        const float mass = ball.ballRigidbody->Mass();
        ball.ballRigidbody->SetVelocity({3, -2});
        const float boardY = scene().platform().platformTransform->Position().y;
        bumper.OnBallEnter(ball);
        const eng::Vec2 v = ball.ballRigidbody->Velocity();
        // For a ball that was stopped first, velocity times mass is the impulse; a rest of the
        // earlier (3, -2) would show up here.
        EXPECT_NEAR(v.x * mass, c.impulse.x, 1e-3f);
        EXPECT_NEAR(v.y * mass, c.impulse.y, 1e-3f);
        EXPECT_NE(ball.ballRigidbody->AngularVelocity(), 0);
        // Only the sign is compared, not the amount; a direction with x = 0 counts as positive.
        EXPECT_EQ(ball.ballRigidbody->AngularVelocity() > 0, c.spin > 0)
            << "the spin's sign follows the direction's x";
        EXPECT_FALSE(scene().player().CanControl());
        EXPECT_FALSE(scene().platform().isActive);
        // One of the three sounds is played, whichever it is, and only once.
        EXPECT_EQ(scene().played().CountOf("bumper_0") + scene().played().CountOf("bumper_1") +
                      scene().played().CountOf("bumper_2"),
                  1);
        // 30 frames give the board time to finish its way to the centre, 20 units below where it
        // was.
        Frames(30);
        const eng::Vec3 board = scene().platform().platformTransform->Position();
        EXPECT_NEAR(board.x, 0, 1e-4f);
        EXPECT_NEAR(board.y, boardY - 20, 1e-3f);
    }
}

TEST_F(BumperTest, ItsForceIsItsDirectionNormalisedAndItsStrength) {
    scene().Build(
        "[" + Object("Bumper", 0, 0, R"({"BumperDirection": "0,3,0", "BumperForce": "6"})") + "]");
    const Bumper& bumper = *scene().Objects<Bumper>()[0];
    // The length 3 of the stored direction is dropped and does not scale the force of 6.
    EXPECT_EQ(bumper.ForceDirection(), eng::Vec3(0, 1, 0));
    EXPECT_EQ(bumper.Force(), 6);
    EXPECT_TRUE(bumper.ClearOverridesOnCollision());
}

TEST_F(BumperTest, ALevelTextShowsItsTextOrNothingAndKeepsItsBoxWhenSaved) {
    scene().Build("[" +
                  Object("LevelText", 0, 3,
                         R"({"Text": "Hold <size=0.8>both</size> sides", "Size": "6,2,0"})") +
                  "," + Object("LevelText", 0, 6, R"({"Size": "4,1,0"})") + "]");
    auto texts = scene().Objects<LevelText>();
    // The markup inside the text is passed on as it stands.
    EXPECT_EQ(texts[0]->textMesh->text, "Hold <size=0.8>both</size> sides");
    EXPECT_EQ(texts[1]->textMesh->text, "");
    // The box is kept as x and y only; the third number of the stored size is written back as 0.
    EXPECT_EQ(texts[1]->size, eng::Vec2(4, 1));
    // A text never set is written as an empty text, not refused.
    ParameterTable written = ParameterTable::object();
    LevelLoader::UpdateParametersFromLevelObject(*texts[1], written);
    EXPECT_EQ(written["Text"], "");
    EXPECT_EQ(written["Size"], "4,1,0");
}

}  // namespace
}  // namespace vindle::test
