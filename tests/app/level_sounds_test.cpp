// In the real Game scene, a level object's sounds play: a one-shot at the object and a loop
// that takes a pooled source while the camera is near, both measured against the play camera.

#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/headless_audio_backend.hpp"
#include "engine/scene/scene_object.hpp"
#include "feedback/audio_loop_distance.hpp"
#include "feedback/audio_manager.hpp"
#include "levels/level.hpp"
#include "levels/level_object_base.hpp"
#include "play/camera_controller.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

using LevelSoundsTest = HeadlessTest;

TEST_F(LevelSoundsTest, ALevelObjectsSoundsPlayInTheGameScene) {
    app::HeadlessSettings settings = AtLevel("Level_1", "", 10000);
    settings.sounds = true;
    app::HeadlessRun run(settings);
    for (int i = 0; i < 5; ++i)
        run.Step();
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(audio->peg && audio->laserEnabled);
    const eng::HeadlessAudioBackend* played =
        eng::AudioSystem::Current()->BackendAs<eng::HeadlessAudioBackend>();
    ASSERT_NE(played, nullptr);

    // The level's first placed object, brought to the camera's height.
    const Level* level = LevelManager::Instance()->CurrentLevel();
    ASSERT_TRUE(level && !level->LevelObjects().empty());
    LevelObjectBase* object = level->LevelObjects().front().Get();
    ASSERT_NE(object, nullptr);
    const eng::Transform* camera = CameraController::Instance()->cameraTransform.Get();
    ASSERT_NE(camera, nullptr);
    eng::Transform& at = object->GetTransform();
    at.SetPosition({1, camera->Position().y + 2, at.Position().z});

    audio->CheckAudioDistance(at, audio->peg);
    run.Step();
    const auto* oneShot = played->Last(audio->peg->Name());
    ASSERT_NE(oneShot, nullptr) << "the one-shot did not play";
    EXPECT_TRUE(oneShot->oneShot);

    auto& loop = object->GetSceneObject().AddComponent<AudioLoopDistance>();
    loop.clip = audio->laserEnabled;
    for (int i = 0; i < 30; ++i)
        run.Step();
    const auto* looping = played->Last(audio->laserEnabled->Name());
    ASSERT_NE(looping, nullptr) << "the loop took no source";
    EXPECT_TRUE(looping->live);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "no camera to measure"), 0);
}

}  // namespace
}  // namespace vindle::test
