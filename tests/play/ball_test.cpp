/*
 * Puts the ball into a full play scene, changes its state or surroundings, steps the engine with
 * Frames, then reads back its transform, body, renderer, meshes, haptics and raised events.
 * Obstacles made by the BallTest fixture write into one shared list of lines, so a test with
 * several phases clears that list between them or compares the whole record. Tests of a ball in
 * play call StartPlay first; the others set up the ball by hand after a first frame. Several
 * checks count frames, with a fixed step of 0.02 s, so an added or dropped frame changes the
 * expected numbers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_game_controller.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/world.hpp"
#include "feedback/particle_effect_manager.hpp"
#include "tests/play/play_scene_fixture.hpp"

namespace vindle::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Lines = std::vector<std::string>;

class BallTest : public PlaySceneTest {
protected:
    Ball& ball() { return scene().ball(); }

    /// A static box with a journal on it: a trigger, or solid.
    Journal& Obstacle(const std::string& name, eng::Vec3 position, eng::Vec2 size,
                      bool trigger = true) {
        eng::SceneObject& o = eng::CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& box = o.AddComponent<eng::BoxCollider2D>();
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        auto& journal = o.AddComponent<Journal>();
        // The journals share the fixture's list, so a single assertion sees what several objects
        // were told and in which order.
        journal.lines = &lines;
        return journal;
    }
    eng::Vec3 BallPosition() { return ball().ballTransform->Position(); }

    Lines lines;
};

class BallSoundTest : public PlaySceneTest {
protected:
    BallSoundTest() : PlaySceneTest(PlayScene::Options{true}) {}
};

TEST_F(BallSoundTest, EnableBallMakesItReadyWhereItWasPut) {
    Ball& ball = scene().ball();
    const auto texture = eng::Texture::FromPixels("chosen", 1, 1, {255, 0, 0, 255});
    ball.ballTextureSource = [&] { return texture; };
    Frames(1);
    // Apart from the position, each value set here is the opposite of what EnableBall must leave
    // behind, so a reset step that did nothing would fail its check. The position is the one value
    // that has to survive the call.
    ball.ballTransform->SetPosition({2, 3, -1});
    ball.ballTransform->SetLocalScale({2, 2, 2});
    ball.ballTransform->SetEulerAngles({0, 0, 70});
    ball.inHole = true;
    ball.magnets->SetActive(true);
    ball.ballRenderer->SetEnabled(false);
    ball.SetCollisionFlags(BallCollisionFlags::None);
    ball.EnableBallPhysics();

    ball.EnableBall();
    EXPECT_EQ(ball.ballTransform->Position(), (eng::Vec3{2, 3, -1})) << "left where it was put";
    EXPECT_EQ(ball.ballTransform->LocalScale(), (eng::Vec3{0.8f, 0.8f, 0.8f}));
    EXPECT_EQ(ball.ballTransform->Rotation(), eng::Quat::Identity());
    EXPECT_EQ(ball.ballMaterial->GetTexture("MainTex"), texture);
    EXPECT_TRUE(ball.BallCameraTarget()->shouldFollow);
    EXPECT_FALSE(ball.magnets->ActiveSelf());
    EXPECT_FALSE(ball.inHole);
    EXPECT_EQ(ball.ballRigidbody->BodyType(), eng::RigidbodyType2D::Kinematic);
    EXPECT_FALSE(ball.ballRigidbody->IsSimulated());
    EXPECT_TRUE(ball.ballRenderer->IsEnabled());
    EXPECT_TRUE(ball.ballAnim->IsPlaying("Ball_PopIn"));
    EXPECT_EQ(scene().felt().Count(eng::HapticImpact::Medium), 1);
    EXPECT_EQ(scene().played().CountOf("ballIn"), 1);
    EXPECT_EQ(ball.CollisionFlags(), BallCollisionFlags::Default);
    // The pop-in has a real length, so sequences can wait on it.
    int frames = 0;
    // The cap turns a clip that never ends into a failure instead of a hang. The bounds below
    // accept 6 to 99 frames, about 0.12 to 2 seconds.
    while (ball.ballAnim->IsPlaying() && frames < 100) {
        Frames(1);
        ++frames;
    }
    EXPECT_GT(frames, 5);
    EXPECT_LT(frames, 100);
}

TEST_F(BallTest, StartTakesTheTuningDataAndTheLevelReadyMakesItInteractable) {
    Frames(1);
    const GlobalGameData& data = scene().gameData();
    EXPECT_EQ(ball().ballRigidbody->Mass(), data.ballData.mass);
    EXPECT_EQ(ball().ballRigidbody->GravityScale(), data.ballData.gravityScale);
    EXPECT_EQ(ball().ballRigidbody->Drag(), data.ballData.linearDrag);
    EXPECT_EQ(ball().ballRigidbody->AngularDrag(), data.ballData.angularDrag);
    EXPECT_EQ(ball().BallCameraTarget()->offset, data.ballCameraOffSet);
    EXPECT_EQ(ball().BallCameraTarget()->followTransform, ball().ballTransform);

    // A radius set beforehand gives the ready event something to overwrite. Without it, a handler
    // that ignored the default radius could go unnoticed.
    ball().SetCollectibleRadius(5);
    CoreGameController::FireEvent(CoreGameController::OnLevelReady, nullptr);
    EXPECT_TRUE(ball().IsInteractable());
    EXPECT_EQ(ball().ballCollectibleAssist->Radius(), data.defaultCollectibleRadius);

    // Item collection follows player control.
    scene().player().SetCanControl(false);
    EXPECT_FALSE(ball().canCollectItems);
    EXPECT_FALSE(ball().ballCollectibleAssist->collider->IsEnabled());
    scene().player().SetCanControl(true);
    EXPECT_TRUE(ball().ballCollectibleAssist->collider->IsEnabled());
}

TEST_F(BallTest, OnBoardChangeRaisesOneEventInTheFrameItIsSeen) {
    Lines events;
    // Each entry carries the frame count at which it was raised, so the last check can tie an
    // event to its frame and not just to an order.
    auto landed = CoreGameController::OnBallLandedOnPlatform.Add(
        [&] { events.push_back("landed " + std::to_string(eng::Time::FrameCount())); });
    auto left = CoreGameController::OnBallLeftPlatform.Add(
        [&] { events.push_back("left " + std::to_string(eng::Time::FrameCount())); });
    scene().StartPlay();
    ASSERT_EQ(events.size(), 1u);
    // A search that may only match at position 0 is a prefix test; the frame number behind the
    // word depends on how long StartPlay took.
    EXPECT_EQ(events[0].rfind("landed", 0), 0u);
    events.clear();

    Frames(10);
    EXPECT_THAT(events, ElementsAre()) << "unchanged frames raise nothing";
    // With physics off, the ball stays where it is put, so the two position changes below are the
    // only causes of events.
    ball().DisableBallPhysics(true);
    const eng::Vec3 p = BallPosition();
    ball().ballTransform->SetPosition({p.x, p.y + 2, p.z});
    Frames(1);
    const auto frame = eng::Time::FrameCount();
    ball().ballTransform->SetPosition(p);
    // Only the first of these three frames may add a line: the return is seen at once, and the two
    // unchanged frames after it stay silent.
    Frames(3);
    EXPECT_THAT(events, ElementsAre("left " + std::to_string(frame),
                                    "landed " + std::to_string(frame + 1)));
}

TEST_F(BallTest, BlinksBetweenFourAndFiveSecondsAfterTheLast) {
    scene().StartPlay();
    float previous = 0;
    int blinks = 0;
    bool swapped = false;
    // 3000 steps of 0.02 s are 60 seconds. Gaps of 5 seconds give 12 blinks and gaps of 4 give 15;
    // the lower bound of 11 leaves room for an unfinished gap.
    for (int i = 0; i < 60 * 50; ++i) {  // a minute
        Frames(1);
        // The timer grows until a blink sets it back, so a drop marks a blink and the value before
        // it is the length of the gap. That value was read one step before the limit was crossed,
        // which is why the lower bound gives way by one step.
        if (ball().blinkTimer < previous) {
            ++blinks;
            EXPECT_GT(previous, 4.0f - kStep);
            EXPECT_LE(previous, 5.0f);
            swapped = swapped || ball().ballMeshFilter->mesh == ball().blinkMesh;
        }
        previous = ball().blinkTimer;
    }
    EXPECT_GE(blinks, 11);
    EXPECT_LE(blinks, 15);
    EXPECT_TRUE(swapped);
    // 15 steps are 0.3 s, enough for a blink begun in the loop's last frame to run out.
    Frames(15);
    EXPECT_EQ(ball().ballMeshFilter->mesh, ball().defaultMesh) << "back after 0.2 s";
}

TEST_F(BallTest, NotInteractableBallPassesTriggersButItsCollectAreaStillPicksUp) {
    scene().StartPlay();
    const eng::Vec3 p = BallPosition();
    ball().SetIsInteractable(false);
    Obstacle("coin", p, {0.2f, 0.2f});
    Frames(3);
    // Three frames inside the trigger give one line, so the overlap is told on entry and not
    // repeated.
    EXPECT_THAT(lines, ElementsAre("coin ball overlap"));
    lines.clear();

    ball().SetIsInteractable(true);
    Obstacle("gate", p + eng::Vec3{0, 0.2f, 0}, {0.2f, 0.2f});
    Frames(2);
    // The coin gets two stays and no enter, because the ball was already inside it when it became
    // interactable. The gate gets its enter in the first frame and its stay in the second. The
    // order between the two objects within a frame is left open.
    EXPECT_THAT(lines, UnorderedElementsAre("gate ball overlap", "gate ball enter",
                                            "gate ball stay", "coin ball stay", "coin ball stay"));
}

TEST_F(BallTest, TriggerInsideTheCollectAreaButOffTheBallIsNotTheBalls) {
    scene().StartPlay();
    ball().SetIsInteractable(true);
    ball().SetCollectibleRadius(2);
    // 1.2 from the ball's centre: in the collect area (1.6 across at the ball's scale), clear
    // of the ball (0.36).
    Journal& near = Obstacle("near", BallPosition() + eng::Vec3{1.2f, 0, 0}, {0.2f, 0.2f});
    Frames(3);
    EXPECT_THAT(lines, ElementsAre("near ball overlap"));
    near.GetSceneObject().SetActive(false);
    Frames(1);
    // The list was not cleared, so this compares the whole record: a trigger the ball never
    // entered must not report an exit when it is switched off.
    EXPECT_THAT(lines, ElementsAre("near ball overlap")) << "no exit for the ball either";
}

TEST_F(BallTest, CollisionThatClearsOverridesEndsThemBeforeTheObjectIsTold) {
    scene().StartPlay();
    ball().SetIsInteractable(true);
    FakeOverride& running = MakeOverride("override");
    ball().OverrideControl(running);
    Journal& wall = Obstacle("wall", BallPosition() + eng::Vec3{0, 3, 0}, {2, 0.5f}, false);
    wall.clearOverrides = true;
    wall.canOverlap = false;
    bool clearedFirst = false;
    wall.onCollision = [&] {
        // Sampled inside the collision callback, because once Frames returns both steps are over
        // and their order can no longer be told.
        clearedFirst = ball().CurrentOverride() == nullptr && running.Count("Stop") == 1;
    };
    // The wall's lower edge is 2.75 above the ball's centre. At 12 units per second the ball needs
    // roughly 0.2 s to get there, and 20 frames give it 0.4 s.
    ball().ballRigidbody->SetVelocity({0, 12});
    Frames(20);
    EXPECT_THAT(lines, ElementsAre("wall ball hit"));
    EXPECT_TRUE(clearedFirst);
    // An override cleared by a collision is cut off with Stop; it must not also count as finished.
    EXPECT_EQ(running.Count("Finish"), 0);
}

TEST_F(BallTest, TrapHoleSinksTheBallStraightDownAndHidesItAfterAboutAThirdOfASecond) {
    scene().StartPlay();
    int destroyed = 0;
    auto counter = CoreGameController::OnBallDestroyed.Add([&] { ++destroyed; });
    eng::SceneObject& hole = eng::CreateObject("hole point");
    const eng::Vec3 start = BallPosition();
    // The hole is off to the side on purpose: the ball takes over its y and z, while the 0.3 in x
    // has to be ignored.
    hole.GetTransform().SetPosition(start + eng::Vec3{0.3f, -0.4f, 1.5f});
    // Drops the haptics felt while play was starting, so the final count holds just the trap's
    // pulses.
    scene().felt().Clear();

    ball().HitTrapHole(hole.GetTransform());
    EXPECT_TRUE(ball().inHole);
    EXPECT_EQ(ball().targetHolePoint, &hole.GetTransform());
    EXPECT_FALSE(scene().player().CanControl());
    EXPECT_EQ(destroyed, 1);
    int visibleFrames = 0;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        EXPECT_EQ(BallPosition().x, start.x) << "x never changes";
        if (ball().ballRenderer->IsEnabled())
            ++visibleFrames;
    }
    EXPECT_EQ(BallPosition(), (eng::Vec3{start.x, start.y - 0.4f, start.z + 1.5f}));
    // 0.3 s is 15 steps, the first taken at entry; the ball goes on the frame after both
    // timers are through.
    EXPECT_EQ(visibleFrames, 14);
    EXPECT_EQ(scene().felt().Count(eng::HapticImpact::Medium), 2) << "two pulses 0.1 s apart";
}

TEST_F(BallTest, CollectedItemFlashesAtTheItemAndSparksAtTheBall) {
    scene().StartPlay();
    eng::SceneObject& coin = eng::CreateObject("coin");
    coin.GetTransform().SetPosition({4, 5, 0});
    // A timer well away from zero makes the reset visible. No frame runs after the call, so the
    // blink has to begin within OnCollectedItem itself.
    ball().blinkTimer = 3;
    ball().OnCollectedItem(coin.GetTransform());
    auto& table = scene().feedback().effects->effectTable;
    using ParticleEffects::ParticleEffectType;
    // Both effects take x and y from their object but a fixed z of -6, whatever depth the coin or
    // the ball has.
    EXPECT_EQ(table.at(ParticleEffectType::Flash)->GetTransform().Position(),
              (eng::Vec3{4, 5, -6}));
    const eng::Vec3 p = BallPosition();
    EXPECT_EQ(table.at(ParticleEffectType::Spark)->GetTransform().Position(),
              (eng::Vec3{p.x, p.y, -6}));
    EXPECT_EQ(ball().blinkTimer, 0);
    EXPECT_EQ(ball().ballMeshFilter->mesh, ball().blinkMesh);
}

}  // namespace
}  // namespace vindle::test
