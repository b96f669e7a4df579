#pragma once
// The player's pieces on the headless engine: physics, scripted touches, clips, tweens, the
// headless audio and haptics stand-ins, the hub with the authored tuning data, the feedback
// services, a level manager that says a level is loaded and ready, the input manager, and the
// board, ball and player controller from their templates.
//
// Frames are 0.02 s, one fixed step each, so "step" and "frame" are the same count. Touches are
// scripted against the next frame: Touch(0, kRightX) goes down in the next frame.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/contact_contracts.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/headless_audio_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/engine.hpp"
#include "feedback/feedback_services.hpp"
#include "levels/level_manager.hpp"
#include "play/ball.hpp"
#include "play/ball_control.hpp"
#include "play/input_manager.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"
#include "tests/core/hub_fixture.hpp"

namespace vindle::test {

inline constexpr float kStep = 0.02f;
/// Screen x of a finger on each half of the virtual 1080-wide screen.
inline constexpr float kLeftX = 200;
inline constexpr float kRightX = 900;

/// The scene, owned by whoever runs it: a test fixture, or a determinism run that builds two
/// in a row.
class PlayScene {
public:
    struct Options {
        /// Load the authored sounds (slower); otherwise none are loaded.
        bool sounds = false;
    };

    PlayScene() : PlayScene(Options{}) {}
    explicit PlayScene(Options options);
    ~PlayScene();
    PlayScene(const PlayScene&) = delete;
    PlayScene& operator=(const PlayScene&) = delete;

    eng::Engine& engine() { return *engine_; }
    Platform& platform() { return *platform_; }
    Ball& ball() { return *ball_; }
    PlayerController& player() { return *player_; }
    InputManager& input() { return *input_; }
    LevelManager& level() { return *level_; }
    FeedbackServices& feedback() { return feedback_; }
    eng::HeadlessAudioBackend& played();
    eng::RecordingHaptics& felt() { return *eng::Haptics::Recorder(); }
    eng::InputSystem& inputSystem() { return *inputSystem_; }
    const GlobalGameData& gameData() const { return *gameData_; }

    void Frames(int n = 1);
    /// Frame number the scripted source serves next.
    int NextFrame() const { return touches_->Frame() + 1; }
    void Touch(int finger, float x, float y = 500) {
        touches_->Add(NextFrame(), eng::InputEvent::FingerDown(finger, {x, y}));
    }
    void Move(int finger, float x, float y = 500) {
        touches_->Add(NextFrame(), eng::InputEvent::FingerMove(finger, {x, y}));
    }
    void Lift(int finger) { touches_->Add(NextFrame(), eng::InputEvent::FingerUp(finger)); }
    void Cancel(int finger) { touches_->Add(NextFrame(), eng::InputEvent::FingerCancel(finger)); }
    eng::ScriptedInputSource& script() { return *touches_; }

    /// What a level start does, with the ball `height` above the board's centre at `ballX`:
    /// board shown and frozen, ball shown, interactable, then control on. Runs until the ball's
    /// pop-in has played.
    void StartPlay(float ballX = 0, float height = 0.55f);

    /// The board's angle in degrees (counter-clockwise positive), read from its body.
    float BoardAngle() const;

private:
    std::unique_ptr<eng::Engine> engine_;
    eng::ScriptedInputSource* touches_ = nullptr;
    eng::InputSystem* inputSystem_ = nullptr;
    eng::AudioSystem* audio_ = nullptr;
    std::shared_ptr<const GlobalGameData> gameData_;
    FeedbackServices feedback_;
    LevelManager* level_ = nullptr;
    InputManager* input_ = nullptr;
    Platform* platform_ = nullptr;
    Ball* ball_ = nullptr;
    PlayerController* player_ = nullptr;
};

class PlaySceneTest : public ::testing::Test {
protected:
    PlaySceneTest() {
        ResetHubStatics();
        scene_.emplace();
    }
    explicit PlaySceneTest(PlayScene::Options options) {
        ResetHubStatics();
        scene_.emplace(options);
    }
    ~PlaySceneTest() override {
        scene_.reset();
        ResetHubStatics();
    }

    PlayScene& scene() { return *scene_; }
    void Frames(int n = 1) { scene_->Frames(n); }

    eng::LogCapture log;

private:
    std::optional<PlayScene> scene_;
};

/// An override whose answers a test sets and whose calls it reads back, in order; with a
/// journal they also go there as "<object name> <call>", which outlives the override.
class FakeOverride : public eng::Component, public IBallControlOverride {
public:
    BallControlOptions options = BallControlOptions::None;
    BallCollisionFlags flags = BallCollisionFlags::Default;
    BallDeathOptions death = BallDeathOptions::Default;
    int priority = 0;
    bool finished = false;
    bool movePlatform = false;
    bool paused = false;
    std::vector<std::string> calls;
    std::vector<std::string>* journal = nullptr;
    int ticks = 0;

    int Count(const std::string& call) const;

    BallControlOptions ControlOptions() const override { return options; }
    BallCollisionFlags CollisionFlags() const override { return flags; }
    BallDeathOptions DeathOptions() const override { return death; }
    bool IsPaused() const override { return paused; }
    void SetIsPaused(bool value) override { paused = value; }
    void OnCancelInput() override { Note("CancelInput"); }
    void OnPaused() override { Note("Paused"); }
    void OnResumed() override { Note("Resumed"); }
    void StopOverride() override { Note("Stop"); }
    bool IsFinished() const override { return finished; }
    int Priority() const override { return priority; }
    bool MovePlatformAfterFinish() const override { return movePlatform; }
    void Tick(Ball& /*ball*/) override { ++ticks; }
    void FinishOverride(Ball& /*ball*/) override { Note("Finish"); }

private:
    void Note(const std::string& call) {
        calls.push_back(call);
        if (journal)
            journal->push_back(GetSceneObject().Name() + " " + call);
    }
};

/// Runs `onFixed` in its fixed update; made after the scene, it runs after the player
/// controller's push and before the physics step.
class FixedProbe : public eng::Component {
public:
    std::function<void()> onFixed;
    void FixedUpdate() override {
        if (onFixed)
            onFixed();
    }
};

/// A level object that writes the board's and the ball's calls into a journal:
/// "<name> <call>".
class Journal : public eng::Component,
                public IPlatformInteractable,
                public IBallInteractable,
                public IBallCollidable,
                public IBallOverlappable {
public:
    std::vector<std::string>* lines = nullptr;
    bool clearOverrides = false;
    bool canOverlap = true;
    std::function<void()> onCollision;

    void OnPlatformEnter(Platform&) override { Note("platform enter"); }
    void OnPlatformStay(Platform&) override { Note("platform stay"); }
    void OnPlatformExit(Platform&) override { Note("platform exit"); }
    void OnBallEnter(Ball&) override { Note("ball enter"); }
    void OnBallStay(Ball&) override { Note("ball stay"); }
    void OnBallExit(Ball&) override { Note("ball exit"); }
    void OnBallCollisionEnter(Ball&) override {
        Note("ball hit");
        if (onCollision)
            onCollision();
    }
    bool ClearOverridesOnCollision() const override { return clearOverrides; }
    bool CanOverlap() const override { return canOverlap; }
    void OnBallOverlap(Ball&) override { Note("ball overlap"); }

private:
    void Note(const char* what) {
        if (lines)
            lines->push_back(GetSceneObject().Name() + " " + what);
    }
};

/// A fake override on an object of its own.
FakeOverride& MakeOverride(std::string name, int priority = 0);

}  // namespace vindle::test
