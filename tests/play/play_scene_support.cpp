/*
 * Assembles the scene that the play tests drive, then advances it in fixed steps. The constructor
 * brings up systems first, then the hub and its data, feedback, level and input objects, and
 * finally the player's pieces from their templates. StartPlay turns that idle scene into one with
 * a settled ball and control switched on.
 */
#include <algorithm>

#include "core/core_game_controller.hpp"
#include "core/global_game_data.hpp"
#include "core/vindle_consts.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "fx/effect_templates.hpp"
#include "play/templates.hpp"
#include "tests/play/play_scene_fixture.hpp"

namespace vindle::test {

PlayScene::PlayScene(Options options) {
    eng::Haptics::SetBackend(nullptr);
    engine_ = std::make_unique<eng::Engine>();
    engine_->AddSystem<eng::PhysicsWorld>();
    auto source = std::make_unique<eng::ScriptedInputSource>();
    // Taken before the unique_ptr is moved into the input system on the next line; the touch
    // helpers script events through this pointer.
    touches_ = source.get();
    inputSystem_ = &engine_->AddSystem<eng::InputSystem>(std::move(source));
    audio_ = &engine_->AddSystem<eng::AudioSystem>();

    eng::SceneObject& hub = eng::CreateObject("CoreGameController");
    gameData_ = std::make_shared<const GlobalGameData>(LoadGlobalGameData());
    hub.AddComponent<CoreGameController>().SetGameData(gameData_);

    FeedbackOptions feedback;
    feedback.obstacleSources = 1;
    feedback.obstacleLoopSources = 1;
    feedback.soundFolder = options.sounds ? "Sounds" : "";
    feedback.addEffects = EffectTemplates::AddWipes;
    feedback_ = CreateFeedbackServices(nullptr, feedback);

    level_ = &eng::CreateObject("LevelManager").AddComponent<LevelManager>();
    level_->SetLevelLoaded(true);
    level_->SetLevelReady(true);
    level_->SetMaxPosition(100);
    input_ = &eng::CreateObject("InputManager").AddComponent<InputManager>();

    PlayTemplates::Register();
    platform_ = eng::Instantiate(PlayTemplates::kPlatform)->GetComponent<Platform>();
    ball_ = eng::Instantiate(PlayTemplates::kBall)->GetComponent<Ball>();
    player_ = eng::Instantiate(PlayTemplates::kPlayerController)->GetComponent<PlayerController>();
}

PlayScene::~PlayScene() {
    // Members are destroyed in reverse order, which would leave engine_, declared first, until
    // last. Resetting it here tears it down while gameData_ and feedback_ still exist.
    engine_.reset();
    eng::Haptics::SetBackend(nullptr);
}

eng::HeadlessAudioBackend& PlayScene::played() {
    return *audio_->BackendAs<eng::HeadlessAudioBackend>();
}

void PlayScene::Frames(int n) {
    engine_->RunFrames(n, kStep);
}

// Uses up 21 frames plus the pop-in, so a touch queued before this call is served during it. Queue
// touches after it returns.
void PlayScene::StartPlay(float ballX, float height) {
    // Starts run in the first frame; the pieces are placed after it, as a level start does.
    Frames(1);
    platform_->platformTransform->SetPosition(player_->platformStartPosition);
    const eng::Vec3 board = player_->platformStartPosition;
    ball_->ballTransform->SetPosition({board.x + ballX, board.y + height, VindleConsts::BALL_Z});
    platform_->EnablePlatform();
    platform_->DisablePlatformPhysics();
    ball_->SetIsInteractable(false);
    ball_->EnableBall();
    // The body runs before the check, so at least one frame passes after EnableBall.
    do {
        Frames(1);
    } while (ball_->ballAnim->IsPlaying());
    ball_->SetIsInteractable(true);
    platform_->EnablePlatformPhysics();
    player_->EnablePlayerControl();
    // Let the ball settle on the board.
    Frames(20);
}

float PlayScene::BoardAngle() const {
    return platform_->platformBody->Rotation();
}

// Compares whole strings, so a partial call name counts nothing.
int FakeOverride::Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

FakeOverride& MakeOverride(std::string name, int priority) {
    auto& o = eng::CreateObject(std::move(name)).AddComponent<FakeOverride>();
    o.priority = priority;
    return o;
}

}  // namespace vindle::test
