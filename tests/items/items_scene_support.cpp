/*
 * Builds and drives the scene the item tests share: a headless engine holding the hub, level
 * manager, board, ball, player, camera and counters. The constructor puts these together in order
 * of dependence, then Build turns object records into a level that the manager owns. HoldBall,
 * ReleaseBall and StartPlay set the state of the ball and board, and Frames moves time on in fixed
 * steps. The hub's statics outlive a scene, so the test class resets them between scenes and after
 * the last one.
 */
#include <string>

#include "core/core_game_controller.hpp"
#include "core/global_game_data.hpp"
#include "core/level_data.hpp"
#include "core/vindle_consts.hpp"
#include "engine/input/input_system.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "items/item_templates.hpp"
#include "levels/hole_templates.hpp"
#include "levels/level_loader.hpp"
#include "play/input_manager.hpp"
#include "play/templates.hpp"
#include "tests/core/hub_fixture.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {

namespace {

// Schemes made here differ only in their checkpoint colours. The lamp test relies on how many each
// one has.
ColourScheme Scheme(std::vector<eng::Color> checkpointColours) {
    ColourScheme scheme;
    scheme.checkpointColours = std::move(checkpointColours);
    scheme.checkpointTextColour = {0.9f, 0.9f, 0.2f, 1};
    return scheme;
}

}  // namespace

ItemsScene::ItemsScene() {
    // The haptics backend is static and not owned by the engine, so it is set here and again in
    // the destructor.
    eng::Haptics::SetBackend(nullptr);
    engine_ = std::make_unique<eng::Engine>();
    engine_->AddSystem<eng::PhysicsWorld>();
    auto source = std::make_unique<eng::ScriptedInputSource>();
    // The pointer is taken before the move, because the input system owns the source afterwards
    // and the local one is empty.
    touches_ = source.get();
    engine_->AddSystem<eng::InputSystem>(std::move(source));
    audio_ = &engine_->AddSystem<eng::AudioSystem>();

    eng::CreateObject("CoreGameController")
        .AddComponent<CoreGameController>()
        .SetGameData(std::make_shared<const GlobalGameData>(LoadGlobalGameData()));
    FeedbackOptions feedback;
    feedback.soundFolder = "Sounds";
    feedback_ = CreateFeedbackServices(nullptr, feedback);

    levels_ = &eng::CreateObject("LevelManager").AddComponent<LevelManager>();
    // No loading sequence runs in this scene, so the flags it would end with are set by hand.
    levels_->SetLevelLoaded(true);
    levels_->SetLevelReady(true);
    levels_->SetMaxPosition(100);
    levels_->levelColourSchemes = {Scheme({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}}),
                                   Scheme({{1, 0, 1, 1}, {0, 1, 1, 1}})};
    eng::CreateObject("InputManager").AddComponent<InputManager>();

    // Templates have to be registered before the Instantiate calls below can find them by key.
    PlayTemplates::Register();
    HoleTemplates::Register();
    ItemTemplates::Register();
    camera_ = eng::Instantiate(PlayTemplates::kCamera)->GetComponent<CameraController>();
    platform_ = eng::Instantiate(PlayTemplates::kPlatform)->GetComponent<Platform>();
    ball_ = eng::Instantiate(PlayTemplates::kBall)->GetComponent<Ball>();
    player_ = eng::Instantiate(PlayTemplates::kPlayerController)->GetComponent<PlayerController>();
    checkPoints_ = &eng::CreateObject("CheckPointManager").AddComponent<CheckPointManager>();
    coins_ = &eng::CreateObject("CoinHUD").AddComponent<CoinHUD>();
    // The coin text needs the camera, so the camera is made first. The audio service was created
    // before it and gets its transform only now.
    coins_->CreateCoinText(*camera_->mainCam, *camera_->cameraTransform);
    feedback_.audio->cameraTransform = camera_->cameraTransform;
    Frames(1);
    CoreGameController::SetGameMode(GameMode::Arcade, true);
}

ItemsScene::~ItemsScene() {
    // The level is cleared while the engine and the manager that owns it still exist. The null
    // check covers a scene that never built one.
    if (Level* level = levels_ ? levels_->CurrentLevel() : nullptr)
        level->ClearLevel();
    engine_.reset();
    eng::Haptics::SetBackend(nullptr);
}

eng::HeadlessAudioBackend& ItemsScene::played() {
    return *audio_->BackendAs<eng::HeadlessAudioBackend>();
}

void ItemsScene::Frames(int n) {
    engine_->RunFrames(n, kStep);
}

Level& ItemsScene::Build(std::string_view levelObjects) {
    // The old level's objects go before the new ones are made, so two levels never share the
    // scene.
    if (Level* old = levels_->CurrentLevel())
        old->ClearLevel();
    const std::string text = std::string(R"({"Name": "Fixture", "Type": "MultiScreen", )") +
                             R"("LevelObjects": )" + std::string(levelObjects) + "}";
    auto level = std::make_unique<Level>(ReadLevelData(text, "fixture"), nullptr);
    // Moving the pointer does not move the level, so this reference stays good after the manager
    // takes ownership.
    Level& built = *level;
    levels_->SetCurrentLevel(std::move(level));
    // Counted afresh for each build, and before the counter is reset, because the counter shows
    // this total: two coins give "0/2".
    levels_->maxCoins = 0;
    for (const auto& object : built.LevelObjects())
        if (object && object->GetPrefabName() == "Coin")
            ++levels_->maxCoins;
    CoreGameController::FireEvent(CoreGameController::OnPostLevelLoaded, &built);
    coins_->ResetCoinHUD();
    return built;
}

void ItemsScene::HoldBall(float x, float y) {
    ball_->SetIsInteractable(true);
    ball_->DisableBallPhysics(false);
    ball_->SetCanCollectItems(true);
    ball_->ballTransform->SetPosition({x, y, VindleConsts::BALL_Z});
}

void ItemsScene::ReleaseBall() {
    ball_->EnableBallPhysics();
}

void ItemsScene::StartPlay() {
    platform_->platformTransform->SetPosition(player_->platformStartPosition);
    ball_->ballTransform->SetPosition(player_->ballStartPosition);
    platform_->EnablePlatform();
    platform_->DisablePlatformPhysics();
    // The ball cannot touch anything and the board has no physics until the appearing animation is
    // over. Only then are contacts, control and gravity switched on.
    ball_->SetIsInteractable(false);
    ball_->EnableBall();
    // At least one frame runs before the animation is asked whether it still plays.
    do {
        Frames(1);
    } while (ball_->ballAnim->IsPlaying());
    ball_->SetIsInteractable(true);
    platform_->EnablePlatformPhysics();
    player_->EnablePlayerControl();
    ball_->EnableBallPhysics();
    // Ten frames, 0.2 s, pass with the ball simulated before the test goes on.
    Frames(10);
}

ItemsTest::ItemsTest() {
    NewScene();
}

void ItemsTest::NewScene() {
    // The old scene must be gone before the statics are reset. Leaving it to emplace would tear it
    // down after the reset.
    scene_.reset();
    ResetHubStatics();
    LevelLoader::SetPoolCapacities({});
    scene_.emplace();
}

ItemsTest::~ItemsTest() {
    // Without this explicit reset the member would be destroyed after the body, and so after the
    // statics were cleared.
    scene_.reset();
    ResetHubStatics();
}

std::string Object(std::string_view name, float x, float y, std::string_view parameters,
                   std::string_view behaviors, float zRotation) {
    // The texts are joined as they are, without escaping, so parameters and behaviors must already
    // be valid JSON. The position gets x, y and a fixed z of 0, and the rotation turns about z
    // alone.
    std::string record = R"({"Name": ")" + std::string(name) + R"(", "Category": ")" +
                         std::string(LevelLoader::GetCategoryForObject(name)) + R"(", )";
    record += R"("TransformData": {"Position": ")" + eng::FormatFloat(x) + "," +
              eng::FormatFloat(y) + R"(,0", "Scale": "1,1,1", "Rotation": "0,0,)" +
              eng::FormatFloat(zRotation) + R"("}, )";
    record += R"("Parameters": )" + std::string(parameters) + R"(, "Behaviors": )" +
              std::string(behaviors) + "}";
    return record;
}

}  // namespace vindle::test
