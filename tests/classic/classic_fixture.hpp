#pragma once
// The classic scene on a headless engine of its own (physics, scripted touches, recorded
// sound), from the real blueprints, clips and colour sets in assets/, with the preferences kept
// in memory. Frames are 0.02 s, one fixed step each, so a frame and a physics step are the same
// count; every test starts after the scene's first frame, with the level list read.
//
// Touch(...) goes down in the next frame. UseLevels replaces the list with a test's own.

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "classic/ball_behaviour.hpp"
#include "classic/classic_scene.hpp"
#include "classic/control.hpp"
#include "classic/level_format.hpp"
#include "classic/platform_behaviour.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/headless_audio_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace vindle::classic::test {

inline constexpr float kFrame = 0.02f;
/// Screen x of a finger on each half of the virtual 1080-wide screen.
inline constexpr float kLeftX = 200;
inline constexpr float kRightX = 900;

inline int FramesFor(float seconds) {
    return static_cast<int>(seconds / kFrame + 0.5f);
}

class ClassicTest : public ::testing::Test {
protected:
    /// With `sounds` the shared feedback services load the game's sounds.
    explicit ClassicTest(bool sounds = false) {
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
        engine_ = std::make_unique<eng::Engine>();
        engine_->AddSystem<eng::PhysicsWorld>();
        auto& input = engine_->AddSystem<eng::InputSystem>();
        audio_ = &engine_->AddSystem<eng::AudioSystem>();
        auto touches = std::make_unique<eng::ScriptedInputSource>();
        touches_ = touches.get();
        input.SetSource(std::move(touches));
        ClassicSceneSettings settings;
        settings.sounds = sounds;
        scene_ = LoadClassicScene(settings);
        Frames(1);
    }
    ~ClassicTest() override {
        engine_.reset();
        eng::Prefs::SetCurrent(nullptr);
    }

    Control& control() const { return *scene_.control; }
    PlatformBehaviour& bar() const { return *control().platform; }

    void Frames(int n) { engine_->RunFrames(n, kFrame); }
    void Seconds(float seconds) { Frames(FramesFor(seconds)); }
    /// Frames until play is on (at most `limit`); false when it never came.
    bool UntilPlay(int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (control().stage() == Stages::Level && control().canControl)
                return true;
            Frames(1);
        }
        return control().stage() == Stages::Level && control().canControl;
    }

    void Touch(int finger, float x, float y = 960) {
        touches_->Add(touches_->Frame() + 1, eng::InputEvent::FingerDown(finger, {x, y}));
    }
    void Lift(int finger) {
        touches_->Add(touches_->Frame() + 1, eng::InputEvent::FingerUp(finger));
    }

    /// The test's own level list, as the document's text.
    void UseLevels(std::string_view text) { control().levels = ParseLevelEditorLevels(text); }
    /// Builds `level` of the list (as from a screen, with input off) and runs until play begins.
    void Play(int level) {
        control().SetControlAbility(false);
        control().level = level;
        control().ShowLevel(false);
        ASSERT_TRUE(UntilPlay());
    }

    BallBehaviour& PlayerBall(std::size_t i = 0) const {
        return *control().playerBalls.at(i)->GetComponent<BallBehaviour>();
    }
    eng::Vec3 BallPosition(std::size_t i = 0) const { return PlayerBall(i).body->Position(); }
    eng::ScriptedInputSource& touches() { return *touches_; }
    eng::HeadlessAudioBackend& played() const {
        return *audio_->BackendAs<eng::HeadlessAudioBackend>();
    }

    eng::LogCapture log;

private:
    std::unique_ptr<eng::Engine> engine_;
    eng::ScriptedInputSource* touches_ = nullptr;
    eng::AudioSystem* audio_ = nullptr;
    ClassicScene scene_;
};

}  // namespace vindle::classic::test
