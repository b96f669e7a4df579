// The play camera: following with the arcade ceiling, the level preview and its skip by tap, the
// success zoom, the size and scroll resets, the post-load placement, and the rig's pieces.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "core/core_game_controller.hpp"
#include "engine/input/screen.hpp"
#include "engine/routine/routine_handle.hpp"
#include "levels/hole_templates.hpp"
#include "levels/level_loader.hpp"
#include "play/hazard_collision.hpp"
#include "tests/play/camera_fixture.hpp"

namespace vindle::test {
namespace {

// Swaps the camera's target for one the test owns, so a single plain transform steers the follow.
// The frame run first lets the components start, before the target is put in place.
class CameraTest : public CameraSceneTest {
protected:
    CameraTest() {
        Frames(1);
        followed_ = &eng::CreateObject("Followed").GetTransform();
        target_ = std::make_shared<CameraTarget>();
        target_->shouldFollow = true;
        target_->followTransform = followed_;
        camera().currentTarget = target_;
    }

    /// Runs frames until `done` or `limit` frames; the frames it took.
    template <class F>
    int FramesUntil(F done, int limit = 1000) {
        // The condition is tested before each frame, so one that already holds costs no frames.
        // One that never holds returns the limit, which the frame counts or state checks after the
        // call then reject.
        int n = 0;
        while (!done() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }

    eng::Transform* followed_ = nullptr;
    std::shared_ptr<CameraTarget> target_;
};

TEST_F(CameraTest, FollowsItsTargetUpToTheArcadeTopAndDownOnlyWhenAllowed) {
    struct Case {
        const char* name;
        GameMode mode;
        float startY;
        float targetY;
        bool canFollowIfBelow = true;
        bool shouldMove = true;
        bool manual = false;
        std::optional<float> overrideY = std::nullopt;
        float expectedY;
    };
    // Top at 30: the view (13.5 either way) may rise to 16.5.
    const Case cases[] = {
        {"arcade stops at the top", GameMode::Arcade, 0, 100, true, true, false, {}, 16.5f},
        {"endless has no top", GameMode::Endless, 0, 100, true, true, false, {}, 100},
        {"down when allowed", GameMode::Arcade, 10, 0, true, true, false, {}, 0},
        {"not down when not allowed", GameMode::Arcade, 10, 0, false, true, false, {}, 10},
        {"up though it may not go down", GameMode::Arcade, 0, 10, false, true, false, {}, 10},
        {"a fixed point instead", GameMode::Arcade, 0, 100, true, true, false, 5.0f, 5},
        {"still level", GameMode::Arcade, 0, 10, true, false, false, {}, 0},
        {"held by hand", GameMode::Arcade, 0, 10, true, true, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreGameController::SetGameMode(c.mode, false);
        camera().maxPosition = 30;
        camera().shouldMove = c.shouldMove;
        // The cases share one camera, so both branches are needed: a case must not inherit manual
        // control from the one before it.
        c.manual ? camera().GetManualControl() : camera().ReturnControl();
        target_->canFollowIfBelow = c.canFollowIfBelow;
        target_->followOverridePosition = c.overrideY.has_value();
        target_->overridePosition = {0, c.overrideY.value_or(0), 0};
        followed_->SetPosition({4, c.targetY, 0});
        // The start is off the axis in x and z, and the followed transform sits at x 4. Ending at
        // x 0 and z -15 therefore shows that the follow centres the view and does not chase the
        // target sideways.
        PlaceCamera({3, c.startY, -12});
        bool overTop = false;
        // Each frame covers just a share of the remaining gap, so the camera closes in ever more
        // slowly and needs many frames to come within 0.01.
        for (int i = 0; i < 1000; ++i) {
            Frames(1);
            // Checked in every frame, so an overshoot that settles back later is still caught. At
            // rest the top edge is 16.5 + 13.5 = 30; the small margin absorbs float rounding.
            overTop |= c.mode == GameMode::Arcade && CameraPosition().y + CameraSize() > 30.0001f;
        }
        EXPECT_FALSE(overTop) << "the view's top edge passed the level's top";
        EXPECT_NEAR(CameraPosition().y, c.expectedY, 0.01f);
        // A camera that has no reason to move in y is not required to centre either, so x and z
        // are checked just for the cases that travel.
        if (c.shouldMove && !c.manual && c.expectedY != c.startY) {
            EXPECT_NEAR(CameraPosition().x, 0, 0.01f) << "following centres the view";
            EXPECT_NEAR(CameraPosition().z, -15, 0.01f);
        }
    }
}

TEST_F(CameraTest, FollowCoversItsShareOfTheRemainingDistanceEachFrame) {
    // A top this high puts the ceiling at 986.5, out of the way of the distances measured here.
    camera().maxPosition = 1000;
    camera().shouldMove = true;
    camera().ReturnControl();
    target_->followSpeed = 2.5f;
    target_->offset = 3;
    followed_->SetPosition({0, 97, 0});
    PlaceCamera({0, 0, -15});
    Frames(1);
    // 2.5 x 0.02 s: 5% of the 100 units to the target (its y plus the offset).
    EXPECT_NEAR(CameraPosition().y, 5, 1e-3f);
    Frames(1);
    // The share is taken from what is left: 95 units remain, so the second frame adds 4.75 and
    // ends at 9.75.
    EXPECT_NEAR(CameraPosition().y, 5 + 95 * 0.05f, 1e-3f);
}

TEST_F(CameraTest, CorrectionLowersOnlyPositionsWhoseTopEdgePassesTheTop) {
    camera().maxPosition = 30;
    struct Case {
        float y, expected;
    };
    // The limit is 30 - 13.5 = 16.5. A view that just touches the top stays as it is, and 16.6 is
    // the smallest step beyond it that must be pulled down. The correction edits the passed
    // position in place.
    for (const Case c : {Case{10, 10}, Case{16.5f, 16.5f}, Case{16.6f, 16.5f}, Case{80, 16.5f}}) {
        eng::Vec3 p{2, c.y, -7};
        camera().CorrectPositionForCamera(p);
        EXPECT_EQ(p.y, c.expected) << "from " << c.y;
        EXPECT_EQ(p.x, 2);
        EXPECT_EQ(p.z, -7);
    }
}

TEST_F(CameraTest, MultiScreenPreviewZoomsOutOfTheHoleThenScrollsDownFasterAfterATap) {
    const eng::Vec3 hole{2, 60, 0};
    PlaceCamera({hole.x, hole.y, -15});
    camera().mainCam->SetOrthographicSize(CameraController::kHoleSize);
    InputManager& input = scene().input();
    // Taken before the preview starts, as the baseline that shows whether its tap listener has
    // been removed again.
    const int tapListeners = input.OnTapDown.Count();
    const eng::RoutineHandle preview =
        camera().StartRoutine(camera().ZoomOutHoleSequence(hole, LevelType::MultiScreen));
    // No frame has run yet: the routine must take control as soon as it is started, or the follow
    // could move the camera in between.
    EXPECT_TRUE(camera().IsManuallyControlled());

    // One second out to the play size, ending 6 below the hole.
    const int zoomFrames = FramesUntil([&] { return CameraSize() == 13.5f; });
    // One second is 50 steps of 0.02 s; the tolerance of one allows for where the first and last
    // steps fall.
    EXPECT_NEAR(zoomFrames, 49, 1);
    EXPECT_EQ(CameraPosition(), (eng::Vec3{0, 54, -15}));

    // Counts downward movement as positive, so the result compares directly with speed times step.
    auto movedInOneFrame = [&] {
        const float before = CameraPosition().y;
        Frames(1);
        return before - CameraPosition().y;
    };
    Frames(1);
    // 20 units per second give 0.4 in a frame; after the tap, 110 units per second give 2.2.
    EXPECT_NEAR(movedInOneFrame(), 20 * kStep, 1e-4f);
    scene().Touch(0, kRightX);
    EXPECT_NEAR(movedInOneFrame(), 110 * kStep, 1e-4f) << "the tap's own frame is faster";
    EXPECT_EQ(input.OnTapDown.Count(), tapListeners) << "one tap is all it listens for";
    scene().Lift(0);
    Frames(1);
    scene().Touch(0, kLeftX);
    // A second tap must not raise the speed again, which fits the listener having been dropped
    // after the first.
    EXPECT_NEAR(movedInOneFrame(), 110 * kStep, 1e-4f);

    FramesUntil([&] { return !preview.IsRunning(); });
    EXPECT_EQ(CameraPosition(), player().camStartPosition);
    EXPECT_FALSE(camera().IsManuallyControlled());
}

TEST_F(CameraTest, SingleScreenPreviewOnlyZoomsStraightToTheStart) {
    const eng::Vec3 hole{3, 8, 0};
    PlaceCamera({hole.x, hole.y, -15});
    camera().mainCam->SetOrthographicSize(CameraController::kHoleSize);
    const eng::RoutineHandle preview =
        camera().StartRoutine(camera().ZoomOutHoleSequence(hole, LevelType::SingleScreen));
    // The x and y expected below are half of the hole's 3 and 8, because the start position lies
    // at 0 in both.
    Frames(24);
    // Half way in time: half way in size and along the straight line to the start.
    EXPECT_NEAR(CameraSize(), 0.2f + 13.3f * 0.5f, 0.02f);
    EXPECT_NEAR(CameraPosition().x, 1.5f, 0.01f);
    EXPECT_NEAR(CameraPosition().y, 4, 0.01f);
    // Tapped while the zoom still runs: in a single-screen level this must neither change the
    // scroll speed nor shorten the way to the start.
    scene().Touch(0, kRightX);
    Frames(1);
    EXPECT_EQ(camera().previewScrollSpeed, CameraController::kPreviewScrollSpeed)
        << "there is no scroll to skip";
    const int rest = FramesUntil([&] { return !preview.IsRunning(); });
    // 25 frames have already run, so 27 more allow about one second in total, which the zoom alone
    // uses up.
    EXPECT_LE(rest, 27) << "no scroll after the zoom";
    EXPECT_EQ(CameraPosition(), player().camStartPosition);
    EXPECT_EQ(CameraSize(), 13.5f);
    EXPECT_FALSE(camera().IsManuallyControlled());
}

TEST_F(CameraTest, SuccessZoomClosesInOnTheHoleAndKeepsTheCamera) {
    PlaceCamera({0, 5, -15});
    const eng::RoutineHandle zoom =
        camera().StartRoutine(camera().ZoomInHoleSequence({3, 8, 1}, 0.75f));
    const int frames = FramesUntil([&] { return !zoom.IsRunning(); });
    // 0.75 s divided by 0.02 s is 37.5, so the zoom ends in the 38th frame, give or take one.
    EXPECT_NEAR(frames, 38, 1);
    EXPECT_EQ(CameraPosition(), (eng::Vec3{3, 8, -15})) << "the camera keeps its depth";
    EXPECT_EQ(CameraSize(), CameraController::kHoleSize);
    EXPECT_TRUE(camera().IsManuallyControlled()) << "the next level start takes it back";
}

TEST_F(CameraTest, SizeResetReturnsToThePlaySizeInHalfASecond) {
    camera().mainCam->SetOrthographicSize(11.5f);
    const eng::RoutineHandle reset = camera().StartRoutine(camera().ResetCameraSizeSequence());
    const int frames = FramesUntil([&] { return !reset.IsRunning(); });
    EXPECT_NEAR(frames, 25, 1);
    EXPECT_EQ(CameraSize(), 13.5f);
}

// However tall the screen, play shows at least 12 units across; a screen that shows more at the
// authored size keeps it.
TEST_F(CameraTest, PlayKeepsItsWidthOnTallScreensAndItsSizeOnOthers) {
    struct Case {
        int width, height;
        float size;
    };
    // At size 13.5 a 1080x2400 screen shows 27 x 1080 / 2400 = 12.15 units across, just enough to
    // keep the size. At 600x2600 it would be 6.2, so the size grows to 6 x 2600 / 600 = 26.
    const Case cases[] = {
        {1080, 1920, 13.5f},
        {1080, 2400, 13.5f},
        {600, 2600, 26},
        {1920, 1080, 13.5f},
        {720, 2000, 2000.0f * 6 / 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        eng::Screen::SetSize(c.width, c.height);
        EXPECT_NEAR(camera().PlaySize(), c.size, 1e-3f);
        // The orthographic size is half the view's height, so the full width is twice the size
        // times the screen's aspect ratio.
        const auto across = [&] { return 2 * CameraSize() * c.width / c.height; };

        camera().ResetCameraSize();
        EXPECT_NEAR(CameraSize(), c.size, 1e-3f);
        EXPECT_GE(across(), CameraController::kMinPlayWidth - 1e-3f);

        PlaceCamera({3, 8, -15});
        camera().mainCam->SetOrthographicSize(CameraController::kHoleSize);
        const eng::RoutineHandle preview =
            camera().StartRoutine(camera().ZoomOutHoleSequence({3, 8, 0}, LevelType::SingleScreen));
        FramesUntil([&] { return !preview.IsRunning(); });
        EXPECT_NEAR(CameraSize(), c.size, 1e-3f) << "the level's zoom ends at the play size";

        // 11.5 differs from the expected size of every case, so the reset always has some way to
        // go.
        camera().mainCam->SetOrthographicSize(11.5f);
        const eng::RoutineHandle reset = camera().StartRoutine(camera().ResetCameraSizeSequence());
        FramesUntil([&] { return !reset.IsRunning(); });
        EXPECT_NEAR(CameraSize(), c.size, 1e-3f);
    }
    // The screen size outlives this fixture, so it is put back for whichever test runs next.
    eng::Screen::ResetSize();
}

TEST_F(CameraTest, ScrollBackGoesDownToTheResetHeightAndAlwaysCallsBack) {
    camera().maxPosition = 30;
    struct Case {
        const char* name;
        eng::Vec3 start;
        std::optional<float> checkPointY;
        eng::Vec3 expected;
        int maxFrames;
    };
    // The first case is also centred to x 0. A camera already below the reset height is not
    // scrolled up to it: it keeps its place, and the callback still has to come within two frames.
    const Case cases[] = {
        {"above the start", {1, 12, -15}, {}, {0, 0, -15}, 22},
        {"already below", {1, -3, -15}, {}, {1, -3, -15}, 2},
        // 5 + the ball's offset of 3 + 0.7; x and z stay.
        {"above a checkpoint", {1, 14, -15}, 5.0f, {1, 8.7f, -15}, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreGameController::FireEvent(CoreGameController::OnLevelRestart);
        if (c.checkPointY)
            ReachCheckPoint(4, *c.checkPointY);
        PlaceCamera(c.start);
        camera().ReturnControl();
        int called = 0;
        camera().ResetScrollingCamera([&] { ++called; });
        EXPECT_TRUE(camera().IsManuallyControlled());
        // The callback is what tells the caller to go on, so a missing one must fail here, after
        // at most 100 frames.
        const int frames = FramesUntil([&] { return called > 0; }, 100);
        EXPECT_LE(frames, c.maxFrames);
        // Three further frames give a routine that calls back twice the chance to show it.
        Frames(3);
        EXPECT_EQ(called, 1);
        EXPECT_EQ(CameraPosition(), c.expected);
        EXPECT_FALSE(camera().IsManuallyControlled());
    }
}

TEST_F(CameraTest, LowestPositionIsAboveTheCheckPointAndUnderTheTop) {
    camera().maxPosition = 30;
    EXPECT_EQ(camera().GetCamerasLowestPosition(), 0);
    ReachCheckPoint(0, 5);
    EXPECT_FLOAT_EQ(camera().GetCamerasLowestPosition(), 8.7f);
    // 20 + 3.7 would be 23.7, which puts the view's edge above the top, so the ceiling of 30 -
    // 13.5 = 16.5 wins over the checkpoint.
    ReachCheckPoint(0, 20);
    EXPECT_FLOAT_EQ(camera().GetCamerasLowestPosition(), 16.5f);
}

TEST_F(CameraTest, LoadedLevelSetsTheFollowAndTheTopAndPutsTheCameraAtItsHole) {
    // The hole templates and the pool are set up once, ahead of the first LoadLevel, and then
    // serve all the cases.
    HoleTemplates::Register();
    LevelLoader::SetPoolCapacities({});
    LevelLoader::InitialisePool();
    levels().SetMaxPosition(40);
    struct Case {
        const char* name;
        const char* level;  // nullptr: no level
        GameMode mode;
        bool shouldMove;
    };
    // Level_1 appears in both modes: it keeps the camera still in arcade and lets it move in
    // endless, so the mode outweighs the level's own type.
    const Case cases[] = {
        {"single screen", "Level_1", GameMode::Arcade, false},
        {"multi screen", "Level_4", GameMode::Arcade, true},
        {"endless", "Level_1", GameMode::Endless, true},
        {"no level", nullptr, GameMode::Arcade, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreGameController::SetGameMode(c.mode, false);
        // Put back for each case. Without this, the case with no level would start from the
        // previous hole and could not show that the camera was left alone.
        PlaceCamera({0, 0, -15});
        camera().mainCam->SetOrthographicSize(13.5f);
        std::unique_ptr<Level> level = c.level ? LevelLoader::LoadLevel(c.level) : nullptr;
        // The event gets a plain pointer while the unique_ptr keeps ownership until the end of
        // this pass. Without a level the pointer is null, and the listeners have to cope with
        // that.
        CoreGameController::FireEvent(CoreGameController::OnPostLevelLoaded, level.get());
        EXPECT_EQ(camera().shouldMove, c.shouldMove);
        // 40 from the level manager plus a margin of 4; it is set even when no level came with the
        // event.
        EXPECT_EQ(camera().maxPosition, 44) << "the level's top and the camera's margin";
        if (level) {
            const eng::Vec3 hole = level->LevelTarget()->GetTransform().Position();
            EXPECT_EQ(CameraPosition(), (eng::Vec3{hole.x, hole.y, -15}));
            EXPECT_EQ(CameraSize(), CameraController::kHoleSize);
            // The level is cleared while it still exists; the unique_ptr destroys it right after,
            // at the end of the pass.
            level->ClearLevel();
        } else {
            EXPECT_EQ(CameraPosition(), (eng::Vec3{0, 0, -15}));
            EXPECT_EQ(CameraSize(), 13.5f);
        }
    }
}

TEST_F(CameraTest, RigCarriesTheViewTheShakeThePulseAndAKillTriggerBelowTheView) {
    EXPECT_EQ(eng::Camera::Main(), camera().mainCam.Get());
    EXPECT_EQ(CameraSize(), camera().cameraSize);
    ASSERT_TRUE(camera().killTrigger);
    auto* hazard = camera().killTrigger->GetComponent<HazardCollision>();
    ASSERT_NE(hazard, nullptr);
    EXPECT_EQ(hazard->deathSourceType, BallDeathSource::Fall);
    PlaceCamera({0, 20, -15});
    EXPECT_LT(camera().killTrigger->GetTransform().Position().y, 20 - 13.5f)
        << "below the view's bottom edge";
    // With the camera at y 20 this is exactly the bottom edge, 6.5, while the trigger must lie
    // strictly lower so a ball still in view does not touch it.
    EXPECT_FLOAT_EQ(camera().LowestTransform->Position().y, 20 - 13.5f);
    camera().DisableKillTrigger();
    EXPECT_FALSE(camera().killTrigger->ActiveSelf());
    camera().EnableKillTrigger();
    EXPECT_TRUE(camera().killTrigger->ActiveSelf());

    camera().ShakeCamera(0.5f, 0.3f);
    camera().PulseCamera();
    Frames(3);
    // The shake moves a transform of its own, so it is read as a local position. It has to return
    // to exactly zero, or each shake would leave the view slightly displaced.
    EXPECT_GT(camera().shakeTransform->LocalPosition().SqrMagnitude(), 0);
    EXPECT_TRUE(camera().cameraAnim->IsPlaying("Camera_Pulse"));
    // Together with the three frames above this is 0.86 s, by which time both the shake and the
    // pulse must have ended.
    Frames(40);
    EXPECT_EQ(camera().shakeTransform->LocalPosition(), eng::Vec3::Zero()) << "and it settles";
    EXPECT_FALSE(camera().cameraAnim->IsPlaying());
}

}  // namespace
}  // namespace vindle::test
