/*
 * Gives a test a started engine, the services under test and the recorders that show what they
 * did. The constructor builds these in order: haptics backend, engine, audio system, camera,
 * services. Tests then change state through the accessors, move time on with Frames, and read
 * played(), felt() and log.
 */
#pragma once
// A running engine with a headless audio system, the haptics stand-in, and the feedback
// services built as the Game scene builds them, with silent clips of known lengths.

#include <gtest/gtest.h>

#include <optional>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/headless_audio_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "feedback/feedback_services.hpp"

namespace vindle::test {

inline constexpr float kFrame = 1.0f / 60.0f;

class FeedbackTest : public ::testing::Test {
protected:
    explicit FeedbackTest(FeedbackOptions options = Silent()) {
        eng::Haptics::SetBackend(nullptr);
        engine_.emplace();
        system_ = &engine_->AddSystem<eng::AudioSystem>();
        camera_ = &eng::CreateObject("Main Camera");
        services_ = CreateFeedbackServices(nullptr, options);
        audio().cameraTransform = &camera_->GetTransform();
    }
    // Ends the engine while services_ and log still exist; by member order services_ would be
    // destroyed first.
    ~FeedbackTest() override { engine_.reset(); }

    // Pools of two are small enough for a test to exhaust. It is static so that it can be the
    // constructor's default argument.
    static FeedbackOptions Silent() {
        FeedbackOptions o;
        o.obstacleSources = 2;
        o.obstacleLoopSources = 2;
        o.soundFolder = "";
        return o;
    }

    void Frames(int n = 1) { engine_->RunFrames(n, kFrame); }
    AudioManager& audio() { return *services_.audio; }
    HapticManager& haptics() { return *services_.haptics; }
    ParticleEffects::ParticleEffectManager& effects() { return *services_.effects; }
    eng::HeadlessAudioBackend& played() { return *system_->BackendAs<eng::HeadlessAudioBackend>(); }
    eng::RecordingHaptics& felt() { return *eng::Haptics::Recorder(); }
    eng::Transform& camera() { return camera_->GetTransform(); }

    eng::LogCapture log;

private:
    std::optional<eng::Engine> engine_;
    eng::AudioSystem* system_ = nullptr;
    eng::SceneObject* camera_ = nullptr;
    FeedbackServices services_;
};

}  // namespace vindle::test
