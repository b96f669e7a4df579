/*
 * Builds levels from a small list and checks what the controller made of them: the timeline,
 * sizes, placing and colours, then what a rebuild or a game over keeps, hides or replaces. Build
 * only calls the controller and runs no frame, so a test can read the planned times and the state
 * before play straight after it. UntilBegin or UntilPlay then runs frames until input is on in the
 * Level stage, which is when balls and holes come to life.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "classic/color_sets.hpp"
#include "classic/hex_hole_behaviour.hpp"
#include "classic/home_hole_behaviour.hpp"
#include "classic/peg_behaviour.hpp"
#include "engine/scene/templates.hpp"
#include "tests/classic/classic_fixture.hpp"

using namespace vindle::classic;
using namespace vindle::classic::test;

namespace {

// The tests pick these by index. Level 0 has a trap hole of each size, the first by leaving the
// size out, and two pegs. Level 1 has neither, for the shortest start. Level 2 sets one ball and
// one peg as obstacles for placing antagonists.
constexpr const char* kLevels = R"({"levels": [
    {"balls": [{"position": {"x": 0}}], "homeHoles": [{"position": {"x": 4, "y": 9}}],
     "hexHoles": [{"position": {"x": -4, "y": 0}}, {"position": {"x": -2, "y": 0}, "size": 1},
                  {"position": {"x": 2, "y": 0}, "size": 2}],
     "pegs": [{"position": {"x": 0, "y": 4}, "upFor": 1, "downFor": 1},
              {"position": {"x": 3, "y": 4}, "upFor": 1, "downFor": 1}]},
    {"balls": [{"position": {"x": 1}}], "homeHoles": [{"position": {"x": -4, "y": 11.5}}]},
    {"balls": [{"position": {"x": 1.5}}], "homeHoles": [{"position": {"x": -4, "y": 9}}],
     "pegs": [{"position": {"x": -3.4, "y": -1}, "upFor": 9, "downFor": 1}]}
]})";

class ClassicLevelBuildTest : public ClassicTest {
protected:
    // The fixture's first frame has already read the shipped list, so replacing it here holds for
    // the whole test.
    ClassicLevelBuildTest() { UseLevels(kLevels); }
    void Build(int level, bool next = false) {
        // Input goes off before the build because the waits take input on in the Level stage as
        // the sign that play has begun.
        control().SetControlAbility(false);
        control().level = level;
        control().ShowLevel(next);
    }
    /// Seconds from now until play begins.
    float UntilBegin() {
        int frames = 0;
        // Gives up after 300 frames, so a level that never begins gives 6 s and fails the caller's
        // comparison instead of hanging.
        while (!(control().stage() == Stages::Level && control().canControl) && frames < 300) {
            Frames(1);
            ++frames;
        }
        return static_cast<float>(frames) * kFrame;
    }
};

}  // namespace

TEST_F(ClassicLevelBuildTest, ThePiecesAppearOneAfterAnother) {
    // Level 0 with 3 trap holes and 2 pegs: h = 0.25, l = 0.2.
    Build(0);
    const Control& c = control();
    ASSERT_EQ(c.hexHoles.size(), 3u);
    ASSERT_EQ(c.pegs.size(), 2u);
    const struct {
        const char* name;
        const AnimationGroupRef& group;
        float in;
        float out;
        bool removable;
    } cases[] = {
        {"trap holes", c.hexHoleGroup, 0.25f, 0.1f, true},
        {"last peg", c.pegGroup, 0.35f, 0.3f, true},
        {"last skull", c.skullSmallGroup, 0.2f, 0.1f, true},
        {"bar", c.barGroup, 0.45f, 0, false},
        {"logo", c.vindleLogoGroup, 0.55f, -1, false},
        {"made with love", c.madeWithLoveGroup, 0.65f, -1, false},
        {"balls", c.ballGroup, 0.75f, 0.2f, true},
        {"counter", c.counterGroup, 0.75f, 0.1f, false},
        {"home button", c.buttonHomeGroup, 1.15f, 0, false},
        {"skip button", c.buttonSkipGroup, 1.15f, 0, false},
        {"skip hint", c.buttonHideSkipGroup, 1.65f, 0, true},
        {"delay", c.delayLevelGroup, 1.75f, 0.8f, false},
        {"antagonists", c.antogonistBallGroup, 0.75f, 0, true},
    };
    // The bar comes in at h + l = 0.45 and what follows keeps a fixed distance from it: the balls
    // 0.3 s later at 0.75, the buttons at 1.15 and the delay 1.3 s later at 1.75, which is also
    // when the whole in-run is over.
    for (const auto& g : cases) {
        SCOPED_TRACE(g.name);
        EXPECT_NEAR(g.group->timeIn, g.in, 1e-5f);
        EXPECT_NEAR(g.group->timeOut, g.out, 1e-5f);
        EXPECT_EQ(g.group->removable, g.removable);
    }
    EXPECT_NEAR(c.levelController->overTimeIn, 1.75f, 1e-5f);
    EXPECT_TRUE(c.tutorialShowing);  // the hands show on levels 0 and 1
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "IsNextLevel False"), 1);
    // Play can only begin on a whole frame: 1.75 s is 87.5 frames, so the nearest possible count
    // is already half a frame off.
    EXPECT_NEAR(UntilBegin(), 1.75f, kFrame * 1.5f);
}

TEST_F(ClassicLevelBuildTest, ALevelWithoutTrapsOrPegsBeginsAfter1Point4) {
    Build(1);
    // With no traps or pegs to wait for, the bar comes in at 0.1 instead of 0.45. The same 1.3 s
    // after it give the 1.4 s until play.
    EXPECT_NEAR(control().barGroup->timeIn, 0.1f, 1e-6f);
    EXPECT_NEAR(UntilBegin(), 1.4f, kFrame * 1.5f);
    // The highest goal hole sets the height limit.
    EXPECT_EQ(control().maxY, 11.5f);
}

TEST_F(ClassicLevelBuildTest, TrapHolesTakeTheirSizeFromTheRecord) {
    Build(0);
    const float radii[] = {0.525f, 0.79f, 1.185f};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(control().hexHoles[i]->holeCollider->Radius(), radii[i]);
        // Off until play begins.
        EXPECT_FALSE(control().hexHoles[i]->holeCollider->IsEnabled());
    }
    EXPECT_EQ(control().pegs[0]->upFor, 1.0f);
    ASSERT_TRUE(UntilPlay());
    for (const auto& hole : control().hexHoles)
        EXPECT_TRUE(hole->holeCollider->IsEnabled());
}

TEST_F(ClassicLevelBuildTest, AntagonistsArePlacedOffBallsAndPegsBelowThem) {
    Build(2);  // a player ball at 1.5 and a peg at (-3.4, -1)
    const struct {
        eng::Vec3 wished;
        float x;
    } cases[] = {
        {{0.2f, -5, 0}, 2.5f},  // to 1, then 1 + (1 + 0.5) past the ball
        {{0, -5, 0}, -1},       // the middle counts as left
        {{-3, -2, 0}, -3},      // the peg is above: ignored
        {{-3, 0, 0}, -4.4f},    // the peg is below: -3 - (1 + 0.4)
        {{9, -5, 0}, 5.5f},     // kept within the bar
        {{-0.5f, -5, 0}, -1},   // at least 1 from the middle
        {{1.2f, 3, 0}, 2.5f},   // 1.2 is 0.3 from the ball: 1.2 + 1.3
    };
    // A spot closer than 1 to an obstacle moves outward, away from the middle, until it is exactly
    // 1 past it: 1.5 + 1 = 2.5 for the ball and -3.4 - 1 = -4.4 for the peg. Only x changes.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.wished.x << ", " << c.wished.y);
        const eng::Vec3 placed = control().moveBall(c.wished);
        EXPECT_NEAR(placed.x, c.x, 1e-5f);
        EXPECT_EQ(placed.y, c.wished.y);
    }
}

TEST_F(ClassicLevelBuildTest, ColourSetsFollowTheLevelInFives) {
    auto sets = std::make_shared<ColorSets>();
    // The red channel carries the set's index in tenths, so the background colour tells which set
    // was chosen.
    for (int i = 0; i < 4; ++i)
        sets->sets.push_back({eng::Color{static_cast<float>(i) / 10, 0, 0, 1}, {}});
    const struct {
        std::size_t count;
        int level;
        float red;
    } cases[] = {{4, 12, 0.2f}, {2, 12, 0.0f}, {4, 4, 0.0f}, {4, 5, 0.1f}, {4, 21, 0.0f}};
    // The set is level / 5 in whole numbers, wrapped by the number of sets. Level 12 gives 2,
    // which is set 2 of four but wraps to set 0 of two; level 21 gives 4 and wraps to 0 of four.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " sets, level " << c.level);
        auto some = std::make_shared<ColorSets>();
        some->sets.assign(sets->sets.begin(), sets->sets.begin() + static_cast<long>(c.count));
        control().colorSets = some;
        // Enough levels in the list for the index.
        control().levels.levels.resize(static_cast<std::size_t>(c.level) + 1,
                                       control().levels.levels[1]);
        Build(c.level);
        EXPECT_FLOAT_EQ(control().backgroundColor.r, c.red);
    }
}

TEST_F(ClassicLevelBuildTest, ColourSetsRecolourTemplatesAndPiecesOnScreen) {
    auto sets = std::make_shared<ColorSets>();
    sets->sets.push_back({eng::Color::Black(), {{"Classic/HomeHole", {0, 0, 1, 1}}}});
    // Set before the build, which applies the colours. Both results are checked: the template's
    // stored data, from which later pieces are made, and the hole now in the level.
    control().colorSets = sets;
    Build(1);
    const auto& data = eng::Templates::Find("Classic/HomeHole")->Data();
    EXPECT_EQ(data["Colour"], eng::Json::array({0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(control().homeHoles[0]->hole->color, (eng::Color{0, 0, 1, 1}));
}

TEST_F(ClassicLevelBuildTest, DeathsAreKeptOnAReplayAndResetForTheNextLevel) {
    Build(1);
    ASSERT_TRUE(UntilPlay());
    // The death is counted within this call, before any frame runs.
    control().ShowGameOver(false);
    EXPECT_EQ(control().deathCounter, 1);
    Build(1, false);
    EXPECT_EQ(control().deathCounter, 1);
    Build(1, true);
    EXPECT_EQ(control().deathCounter, 0);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "IsNextLevel True"), 1);
}

TEST_F(ClassicLevelBuildTest, TheBarLogoAndCounterOutliveALevelsClearing) {
    Build(0);
    ASSERT_TRUE(UntilPlay());
    // These handles are taken before the rebuild because the controller's own fields may then
    // point to new pieces. A handle tests false once its object is gone, which tells a kept piece
    // from a replaced one.
    const eng::Ref<eng::Animator> barObject = control().barAnimator;
    const eng::Ref<eng::Animator> logo = control().vindleLogoAnimator;
    const eng::Ref<eng::Animator> counter = control().counterAnimator;
    const eng::Ref<HexHoleBehaviour> trap = control().hexHoles[0];
    const eng::Ref<PegBehaviour> peg = control().pegs[0];
    Build(1, true);
    Frames(1);
    EXPECT_TRUE(barObject && logo && counter);
    EXPECT_FALSE(trap);
    EXPECT_FALSE(peg);
    // The bar of the next level is the same bar, and still found under its object.
    EXPECT_TRUE(control().platform);
    ASSERT_TRUE(UntilPlay());
}

TEST_F(ClassicLevelBuildTest, RespawnedBallsWaitAsTheFirstOnesDid) {
    Build(1);
    ASSERT_TRUE(UntilPlay());
    const eng::Vec3 spawn = BallPosition();
    control().ShowGameOver(false);
    // Just past the respawn, so the ball read below is the new one.
    Seconds(0.9f);  // the respawn runs 0.8 s after the game over
    ASSERT_EQ(control().playerBalls.size(), 1u);
    BallBehaviour& ball = PlayerBall();
    // Input is off for the respawn's 1.5 s: the new ball must not fall meanwhile.
    EXPECT_EQ(ball.ballRigidbody->BodyType(), eng::RigidbodyType2D::Kinematic);
    EXPECT_TRUE(ball.ballCollider->IsTrigger());
    EXPECT_FALSE(ball.ballCollider->IsEnabled());
    EXPECT_TRUE(ball.animator->IsEnabled());
    // Now 1.9 s after the game over, still short of the 0.8 + 1.5 = 2.3 s at which input returns.
    // Nothing may have moved the ball, so its position is compared exactly.
    Seconds(1);
    EXPECT_EQ(BallPosition(), spawn);
    ASSERT_TRUE(UntilPlay());
    EXPECT_EQ(ball.ballRigidbody->BodyType(), eng::RigidbodyType2D::Dynamic);
    EXPECT_FALSE(ball.ballCollider->IsTrigger());
    EXPECT_FALSE(ball.animator->IsEnabled());
}

TEST_F(ClassicLevelBuildTest, EveryGameOverHidesTheBallsItDoesNotDestroyThem) {
    Build(1);
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        // From the second pass on this waits out the respawn, so each attempt ends with a ball
        // that is in play.
        ASSERT_TRUE(UntilPlay());
        const eng::Ref<eng::SceneObject> ball = control().playerBalls.at(0);
        control().ShowGameOver(false);
        // Two frames are well short of the 0.8 s respawn, so the handle still means the ball that
        // was just lost.
        Frames(2);
        // From the second game over on, the respawn's groups still hold the live balls.
        EXPECT_TRUE(ball);
        EXPECT_TRUE(control().platform);
    }
    EXPECT_EQ(control().deathCounter, 3);
}

TEST_F(ClassicLevelBuildTest, TheTutorialHandsGoAtTheFirstTouchOfPlay) {
    Build(1);
    ASSERT_TRUE(UntilPlay());
    EXPECT_TRUE(control().tutorialShowing);
    EXPECT_EQ(control().tutorialHandsAnimator->CurrentState(), "Show");
    Touch(0, kLeftX);
    // The touch is queued for the next frame, and that one frame must both deliver it and send the
    // hands away.
    Frames(1);
    EXPECT_FALSE(control().tutorialShowing);
    EXPECT_EQ(control().tutorialHandsAnimator->CurrentState(), "Hide");
}

TEST_F(ClassicLevelBuildTest, ASecondLevelBuildsOnlyWhenThereIsSuchALevel) {
    // The list holds levels 0 to 2. An index outside it is reported as an error and builds
    // nothing, so the ball list stays as empty as it was.
    control().level = 7;
    control().ShowLevel(false);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "level 7 is not in the list of 3"), 1);
    EXPECT_TRUE(control().playerBalls.empty());
}
