/*
 * Drives the player controller through scripted touches and direct calls, then reads the outcome
 * from the board, ball, texts, recorded sounds and haptics. Most cases call StartPlay first,
 * because it places the pieces and hands over control; the distance and text cases work without
 * it. The slow motion cases add a camera and record the interface switch, since that routine
 * changes time, pitch, music, zoom and input together and must restore them all.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_game_controller.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/world.hpp"
#include "play/camera_controller.hpp"
#include "tests/play/play_scene_fixture.hpp"

namespace vindle::test {
namespace {

using ::testing::ElementsAre;

class PlayerControllerTest : public PlaySceneTest {
protected:
    // Loads the authored sounds, because later tests look up plays by clip name and check their
    // volumes.
    PlayerControllerTest() : PlaySceneTest(PlayScene::Options{true}) {}

    PlayerController& player() { return scene().player(); }
    Ball& ball() { return scene().ball(); }
    Platform& board() { return scene().platform(); }

    // Puts a text renderer on an object of its own, so a test can assign it to the player and read
    // back what was written.
    eng::TextRenderer& Text(const std::string& name) {
        return eng::CreateObject(name).AddComponent<eng::TextRenderer>();
    }
};

// The tap side is recorded even while control is off, but the board must not turn at all, hence
// the exact zero angle. The finger stays down throughout, so the push starts without a new touch.
TEST_F(PlayerControllerTest, TapWithoutControlIsKeptAndPushesOnceControlReturns) {
    scene().StartPlay();
    player().SetCanControl(false);
    scene().Touch(0, kRightX);
    Frames(5);
    EXPECT_EQ(player().tapSide, TapSides::Right);
    EXPECT_FALSE(board().isMoving);
    EXPECT_EQ(scene().BoardAngle(), 0);

    player().SetCanControl(true);
    Frames(1);
    EXPECT_TRUE(board().isMoving) << "the next fixed step starts the push";
    Frames(5);
    EXPECT_GT(scene().BoardAngle(), 0);
}

// The side is chosen when the finger goes down. A move from x 900 to x 200 crosses to the left
// half, yet the angle must keep growing in the positive, counter-clockwise direction.
TEST_F(PlayerControllerTest, SlidingAHeldFingerAcrossKeepsPushingTheFirstSide) {
    scene().StartPlay();
    scene().Touch(0, kRightX);
    Frames(3);
    scene().Move(0, kLeftX);
    Frames(10);
    EXPECT_EQ(player().tapSide, TapSides::Right);
    EXPECT_GT(scene().BoardAngle(), 2);
}

// The second set to true changes nothing but is still announced, so listeners see one call for
// each set, not one for each change.
TEST_F(PlayerControllerTest, EverySetOfCanControlIsAnnounced) {
    std::vector<bool> seen;
    auto listener =
        CoreGameController::OnPlayerControlChanged.Add([&](bool value) { seen.push_back(value); });
    player().SetCanControl(true);
    player().SetCanControl(true);
    player().SetCanControl(false);
    EXPECT_THAT(seen, ElementsAre(true, true, false));
}

TEST_F(PlayerControllerTest, DistanceIsTheWholeHeightClimbedHalvesToEven) {
    eng::TextRenderer& text = Text("distance");
    player().distanceText = &text;
    Frames(1);
    // With physics off the ball stays where each case puts it while the frame runs, so the height
    // read is exactly the one set.
    ball().DisableBallPhysics(true);
    player().calculateDistance = true;
    struct Case {
        float climbed;
        float multiplier;
        const char* shown;
    };
    // Ties go to the even number: 2.5 shows 02 and 3.5 shows 04. The multiplier applies before
    // rounding, so 1.25 x 2 is 2.5 and shows 02. Climbing below the start is held at zero, and the
    // two-digit padding leaves 100 untouched.
    for (const Case c : {Case{2.5f, 1, "02"}, Case{3.5f, 1, "04"}, Case{-1, 1, "00"},
                         Case{12.4f, 1, "12"}, Case{1.25f, 2, "02"}, Case{100.5f, 1, "100"}}) {
        player().distanceMultiplier = c.multiplier;
        const eng::Vec3 start = player().ballStartPosition;
        ball().ballTransform->SetPosition({start.x, start.y + c.climbed, start.z});
        Frames(1);
        EXPECT_EQ(text.text, c.shown) << c.climbed << " x " << c.multiplier;
    }

    // Two coins in the endless run add 20 to what is shown.
    player().distanceMultiplier = 1;
    player().UpdateAdditionalDistance();
    player().UpdateAdditionalDistance();
    Frames(1);
    EXPECT_EQ(text.text, "120");

    player().calculateDistance = false;
    // A height of 500 would change the text at once if the count were still running.
    ball().ballTransform->SetPosition({0, 500, -1});
    Frames(1);
    EXPECT_EQ(text.text, "120") << "not counting";
}

TEST_F(PlayerControllerTest, ResetDistanceTextShowsTheCounterOnlyInTheEndlessRun) {
    eng::TextRenderer& distance = Text("distance");
    eng::TextRenderer& multiplier = Text("multiplier");
    eng::SceneObject& parent = eng::CreateObject("multiplier parent");
    player().distanceText = &distance;
    player().multiplierText = &multiplier;
    player().multiplierParent = &parent;
    player().distanceMultiplierSource = [] { return 1.5f; };
    for (GameMode mode : {GameMode::Endless, GameMode::Arcade}) {
        CoreGameController::SetGameMode(mode, false);
        // Nonzero leftovers make the zero check below meaningful. The texts and the multiplier are
        // rewritten in both modes; only the visibility depends on the mode.
        player().distanceTravelled = 7;
        player().additionalDistance = 30;
        player().ResetDistanceText();
        const bool endless = mode == GameMode::Endless;
        EXPECT_EQ(distance.GetSceneObject().ActiveSelf(), endless);
        EXPECT_EQ(parent.ActiveSelf(), endless);
        EXPECT_EQ(distance.text, "00");
        EXPECT_EQ(player().distanceTravelled + player().additionalDistance, 0);
        EXPECT_EQ(player().distanceMultiplier, 1.5f);
        EXPECT_EQ(multiplier.text, "<size=50>x</size>1.5");
    }
}

// Everything a reset must undo is switched on first: a running override, the blocker, the magnets,
// the hint and a push in progress. Without that setup, many of the checks below would pass even if
// the reset did nothing.
TEST_F(PlayerControllerTest, ResetPlayerPutsThePiecesAway) {
    scene().StartPlay();
    eng::SceneObject& hint = eng::CreateObject("slingshot hint");
    player().slingshotTutorial = &hint;
    FakeOverride& flight = MakeOverride("flight");
    ball().OverrideControl(flight);
    board().EnableBlocker(true);
    ball().magnets->SetActive(true);
    scene().Touch(0, kRightX);
    Frames(3);

    player().ResetPlayer();
    EXPECT_FALSE(player().CanControl());
    EXPECT_EQ(player().tapSide, TapSides::Null);
    EXPECT_FALSE(ball().ballRigidbody->IsSimulated());
    EXPECT_EQ(ball().CurrentOverride(), nullptr);
    // Exactly one stop: clearing the override must tell it so, and must not do it twice.
    EXPECT_EQ(flight.Count("Stop"), 1);
    EXPECT_EQ(board().platformBody->BodyType(), eng::RigidbodyType2D::Kinematic);
    EXPECT_EQ(board().platformBody->Constraints(), eng::RigidbodyConstraints2D::FreezeAll);
    EXPECT_FALSE(board().isMoving);
    EXPECT_FALSE(board().blocker->ActiveSelf());
    EXPECT_FALSE(ball().ballRenderer->IsEnabled());
    EXPECT_FALSE(board().platformRenderer->IsEnabled());
    EXPECT_FALSE(ball().magnets->ActiveSelf());
    EXPECT_FALSE(hint.ActiveSelf());

    // A level built afterwards does the same.
    player().SetCanControl(true);
    CoreGameController::FireEvent(CoreGameController::OnPostLevelLoaded, nullptr);
    EXPECT_FALSE(player().CanControl());
}

// One scene runs through all the causes in turn, so each pass has to leave the pieces fit for the
// next StartPlay. The look of a death depends on the source and on the running override: the same
// laser source keeps the ball visible and plays BallHit under Explosion, but hides it under Zap.
TEST_F(PlayerControllerTest, DeathByCause) {
    struct Case {
        const char* name;
        BallDeathSource source;
        BallDeathOptions overrideLook;  // Default: no override running
        bool ballShown;
        bool deathAnimation;
        const char* sound;
        float volume;
    };
    const Case cases[] = {
        {"fall", BallDeathSource::Fall, BallDeathOptions::Default, false, false, "fail", 0.75f},
        {"out of bounds", BallDeathSource::PlatformOutOfBounds, BallDeathOptions::Default, false,
         false, "fail", 0.75f},
        {"obstacle", BallDeathSource::Obstacle, BallDeathOptions::Default, true, true, "rocketHit",
         1},
        {"laser while exploding", BallDeathSource::Laser, BallDeathOptions::Explosion, true, true,
         "laserHit", 1},
        {"laser", BallDeathSource::Laser, BallDeathOptions::Zap, false, false, "laserHit", 1},
        {"hole", BallDeathSource::Hole, BallDeathOptions::Default, true, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().StartPlay();
        ball().SetIsInteractable(true);
        player().calculateDistance = true;
        // Default stands for no override at all, so none is made for those rows.
        if (c.overrideLook != BallDeathOptions::Default) {
            FakeOverride& o = MakeOverride(c.name);
            o.death = c.overrideLook;
            ball().OverrideControl(o);
        }
        int destroyed = 0;
        auto counter = CoreGameController::OnBallDestroyed.Add([&] { ++destroyed; });
        // Cleared after StartPlay, so the counts below cover only what the failure itself plays
        // and triggers.
        scene().played().Clear();
        scene().felt().Clear();

        player().OnLevelFailed(c.source);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(ball().ballRenderer->IsEnabled(), c.ballShown);
        EXPECT_EQ(ball().ballAnim->IsPlaying("BallHit"), c.deathAnimation);
        if (c.sound) {
            // Asserted rather than expected, because the next line dereferences the last play of
            // this clip.
            ASSERT_EQ(scene().played().CountOf(c.sound), 1);
            EXPECT_FLOAT_EQ(scene().played().Last(c.sound)->volume, c.volume);
        } else {
            // A hole death must make no sound of any kind here, not merely lack a particular clip.
            EXPECT_TRUE(scene().played().Plays().empty());
        }
        EXPECT_FALSE(ball().IsInteractable());
        EXPECT_EQ(scene().felt().Count(eng::HapticImpact::Heavy), 1);
        EXPECT_FALSE(player().CanControl());
        EXPECT_FALSE(player().calculateDistance);
        player().ResetPlayer();
        // Gives 0.6 s for leftovers of this death to run out before the next case.
        Frames(30);
    }
}

// Both kinds of hole freeze the pieces and stop the count. Only the trap hole announces the ball
// as destroyed, which is why the expected count is 0 for success and 1 otherwise.
TEST_F(PlayerControllerTest, HoleEntryFreezesThePiecesAndStopsTheCount) {
    for (bool success : {true, false}) {
        SCOPED_TRACE(success ? "target hole" : "trap hole");
        scene().StartPlay();
        player().calculateDistance = true;
        int destroyed = 0;
        auto counter = CoreGameController::OnBallDestroyed.Add([&] { ++destroyed; });
        player().OnHoleEntered(success);
        EXPECT_FALSE(player().CanControl());
        EXPECT_FALSE(player().calculateDistance);
        EXPECT_EQ(board().platformBody->BodyType(), eng::RigidbodyType2D::Kinematic);
        EXPECT_FALSE(ball().ballRigidbody->IsSimulated());
        EXPECT_EQ(destroyed, success ? 0 : 1);
        player().ResetPlayer();
    }
}

TEST_F(PlayerControllerTest, BackgroundRingSpreadsFromTheBallAndHides) {
    scene().StartPlay();
    player().backgroundRingColourSource = [] { return eng::Color{0, 1, 0, 1}; };
    player().EnableBackgroundRing();
    eng::SpriteRenderer& ring = *player().backgroundRing;
    const eng::Vec3 b = ball().ballTransform->Position();
    // The ring takes the ball's x and y but sits at z 0, not at the ball's depth.
    EXPECT_EQ(ring.GetTransform().Position(), (eng::Vec3{b.x, b.y, 0}));
    EXPECT_EQ(ring.color, (eng::Color{0, 1, 0, 1}));
    EXPECT_TRUE(ring.GetSceneObject().ActiveSelf());
    Frames(50);
    EXPECT_GT(ring.GetTransform().LocalScale().x, 20);
    // 50 and 55 frames make 2.1 s, just past the end of the tween.
    Frames(55);
    EXPECT_FALSE(ring.GetSceneObject().ActiveSelf()) << "gone once the 2 s tween is done";
    EXPECT_FLOAT_EQ(ring.GetTransform().LocalScale().x, 51.96152f);
}

// Adds the camera that the zoom works on and logs each interface switch in order, so a test can
// see both that input was turned off and that it came back. The single frame at the end lets the
// new components start.
class SlowMotionTest : public PlayerControllerTest {
protected:
    SlowMotionTest() {
        eng::SceneObject& object = eng::CreateObject("Main Camera");
        auto& camera = object.AddComponent<eng::Camera>();
        camera.SetOrthographicSize(13.5f);
        object.AddComponent<CameraController>().mainCam = &camera;
        camera_ = &camera;
        player().interfaceInputSwitch = [this](bool on) { interface_.push_back(on); };
        Frames(1);
    }

    eng::AudioSource& music() { return *scene().feedback().audio->musicSource; }
    eng::AudioSource& game() { return *scene().feedback().audio->gameSource; }

    eng::Camera* camera_ = nullptr;
    std::vector<bool> interface_;
};

TEST_F(SlowMotionTest, SlowsClosesInHoldsAndComesBack) {
    player().StartRoutine(player().SlowTimeSequence());
    player().StartRoutine(player().SlowTimeSequence());
    // No frame has run yet, so the routine must switch the interface off as soon as it is started.
    EXPECT_THAT(interface_, ElementsAre(false)) << "a second start while it runs is dropped";
    Frames(4);
    EXPECT_EQ(eng::Time::TimeScale(), 0.11f);
    EXPECT_EQ(game().pitch, 0.35f);
    EXPECT_EQ(scene().played().CountOf("slowMoIn"), 1);

    int frames = 0;
    // The zoom and the music fade may end on different frames, so the loop waits for both. The cap
    // of 100 frames turns an endless fade into a failure instead of a hang.
    while ((camera_->OrthographicSize() > 11.5f || music().volume > 0) && frames < 100) {
        Frames(1);
        ++frames;
    }
    ASSERT_LT(frames, 100) << "the fade ends";
    // The hold is measured in real time, because at a time scale of 0.11 the scaled clock would
    // advance only about 0.07 s in 0.65 s.
    const float reached = eng::Time::RealtimeSinceStartup();
    while (eng::Time::TimeScale() != 1 && frames < 200) {
        Frames(1);
        ++frames;
    }
    // The state is polled once a frame, so the bounds allow one step below and two above: 0.63 s
    // to 0.69 s.
    EXPECT_GE(eng::Time::RealtimeSinceStartup() - reached, 0.65f - kStep);
    EXPECT_LE(eng::Time::RealtimeSinceStartup() - reached, 0.65f + 2 * kStep);
    EXPECT_EQ(game().pitch, 1);
    EXPECT_EQ(music().volume, PlayerController::kMusicVolume);
    EXPECT_EQ(scene().played().CountOf("slowMoOut"), 1);
    EXPECT_THAT(interface_, ElementsAre(false, true));
    EXPECT_FALSE(player().IsSlowTimeRunning());
    // The camera is checked later than the rest, since its way back may still be running when the
    // time scale returns to 1.
    Frames(40);
    EXPECT_EQ(camera_->OrthographicSize(), 13.5f) << "back to the play size";
}

TEST_F(SlowMotionTest, ResetPlayerCuttingItShortPutsTimePitchMusicAndInputBack) {
    player().StartRoutine(player().SlowTimeSequence());
    Frames(8);
    ASSERT_EQ(eng::Time::TimeScale(), 0.11f);
    // Proves the fade had begun, so finding the full volume after the reset shows it was restored.
    ASSERT_LT(music().volume, PlayerController::kMusicVolume);

    player().ResetPlayer();
    EXPECT_EQ(eng::Time::TimeScale(), 1);
    EXPECT_EQ(game().pitch, 1);
    EXPECT_EQ(music().volume, PlayerController::kMusicVolume);
    EXPECT_THAT(interface_, ElementsAre(false, true));
    EXPECT_FALSE(player().IsSlowTimeRunning());

    // And the next coin can slow time again.
    player().StartRoutine(player().SlowTimeSequence());
    Frames(4);
    EXPECT_EQ(eng::Time::TimeScale(), 0.11f);
}

}  // namespace
}  // namespace vindle::test
