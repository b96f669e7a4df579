/*
 * Builds the Game scene and starts play in it. LoadGameScene registers the templates and loads the
 * scene; during that load Build makes the managers, camera, ball and menus and gathers pointers to
 * them in a GameScene. StartLevel and StartEndlessRun take that GameScene, set the mode, generate
 * the level, start its sequence and swap Home for the game menu. When settings.startUp is set, the
 * player record, the hub and the pool are left to the start-up. Standard exceptions from building
 * the scene or generating a level come out as GameStartError.
 */
#include "app/game_scene.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "app/colour_schemes.hpp"
#include "core/core_game_controller.hpp"
#include "core/daily_run_manager.hpp"
#include "core/global_game_data.hpp"
#include "core/vindle_consts.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "fx/effect_templates.hpp"
#include "items/check_point_manager.hpp"
#include "items/item_templates.hpp"
#include "levels/chunk_manager.hpp"
#include "levels/chunk_weight_data.hpp"
#include "levels/hole_templates.hpp"
#include "levels/level_loader.hpp"
#include "levels/level_manager.hpp"
#include "levels/object_pool_capacity.hpp"
#include "menus/hub_canvas.hpp"
#include "menus/menu_canvases.hpp"
#include "menus/menu_manager.hpp"
#include "menus/pause.hpp"
#include "menus/pause_settings_canvases.hpp"
#include "menus/save_notice.hpp"
#include "menus/settings.hpp"
#include "menus/splash_screen.hpp"
#include "menus/velmora_manager.hpp"
#include "persistence/local_save.hpp"
#include "persistence/player_prefs_source.hpp"
#include "persistence/vindle_player_model.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/input_manager.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"
#include "play/templates.hpp"
#include "progression/ball_list.hpp"
#include "progression/booster_controller.hpp"
#include "progression/coin_hud.hpp"
#include "progression/level_complete.hpp"
#include "progression/results_screen.hpp"

namespace vindle::app {

namespace {

constexpr std::string_view kSceneName = VindleConsts::GAME_SCENE_NAME;

// Makes a new object on every call, so a second call for the same T gives a second component.
template <class T>
T& Single(std::string name) {
    return eng::CreateObject(std::move(name)).AddComponent<T>();
}

template <class T>
T& FromTemplate(std::string_view path) {
    eng::SceneObject* object = eng::Instantiate(path);
    // A template that cannot be made and one without the wanted component end in the same error.
    // The templates must be registered before this is called.
    T* component = object ? object->GetComponent<T>() : nullptr;
    if (!component)
        throw GameStartError("The template " + std::string(path) + " is missing or broken");
    return *component;
}

void StartPlayerRecord(LocalSave& localSave, VindlePlayerModel& model,
                       const std::string& playerId) {
    const std::string slot(VindleConsts::SAVE_SLOT_ID);
    localSave.PrepareDefaultData(playerId, "");
    // The lambda may run after this function has returned, so it holds the component's address and
    // not the reference parameter. The LocalSave must outlive the model's use of it.
    LocalSave* local = &localSave;
    model.Initialize(playerId,
                     std::make_shared<tallow::PlayerPrefsDataSourceParameters<VindlePlayerData>>(
                         slot, [local] { return local->GetDefaultData(); }),
                     std::make_shared<tallow::PlayerPrefsSource<VindlePlayerData>>());
}

/// The ring behind the ball takes the current scheme's colour.
eng::Color BackgroundRingColour() {
    const LevelManager* levels = LevelManager::Instance();
    if (!levels || levels->levelColourSchemes.empty())
        return eng::Color::White();
    // An index out of range takes the nearest scheme: with 3 schemes, 5 reads scheme 2 and -1
    // reads scheme 0.
    const auto last = static_cast<int>(levels->levelColourSchemes.size()) - 1;
    return levels
        ->levelColourSchemes[static_cast<std::size_t>(
            std::clamp(levels->currentColourScheme, 0, last))]
        .backgroundRingColour;
}

// Makes the objects so that each one exists before a later step needs it. The plain pointers
// stored in the result own nothing, so a GameScene is good only while these objects live.
GameScene Build(const GameSceneSettings& settings, const HoleTemplates::HoleMaterials& holeLook) {
    GameScene scene;

    eng::SceneObject& hubObject = eng::CreateObject("CoreGameController");
    scene.hub = &hubObject.AddComponent<CoreGameController>();
    scene.hub->SetGameData(std::make_shared<const GlobalGameData>(LoadGlobalGameData()));

    scene.localSave = &Single<LocalSave>("LocalSave");
    scene.playerModel = &Single<VindlePlayerModel>("PlayerModel");
    scene.settingsModel = &Single<VindleSettingsModel>("SettingsModel");
    // Only a direct start sets up the record and the settings here. StartHub, which LoadGameScene
    // calls afterwards for such a start, builds on that record.
    if (!settings.startUp) {
        StartPlayerRecord(*scene.localSave, *scene.playerModel, settings.playerId);
        // Read at the first frame; the settings page mirrors it when it starts.
        scene.settingsModel->InitializeFor(settings.playerId);
        (void)scene.settingsModel->LoadDataAsync(nullptr, [](const auto& result) {
            // A failed read of the settings is logged and does not stop the load.
            eng::Log::Error("Settins failed with {}", result.errorCode);
        });
    }

    FeedbackOptions feedback;
    feedback.soundFolder = settings.sounds ? "Sounds" : "";
    feedback.addEffects = EffectTemplates::AddWipes;
    scene.feedback = CreateFeedbackServices(nullptr, feedback);
    if (scene.feedback.haptics)
        scene.feedback.haptics->isEditorSource = [] {
            // Looked up on each call because the LevelManager does not exist yet at this point; a
            // pointer taken now would be null.
            const LevelManager* levels = LevelManager::Instance();
            return levels && levels->isEditor;
        };
    if (scene.feedback.haptics)
        scene.feedback.haptics->hapticOnSource = [] {
            const Settings* page = Settings::Instance();
            // Haptics count as on while there is no settings page.
            return !page || page->hapticOn;
        };

    scene.input = &Single<InputManager>("InputManager");

    scene.levelManager = &Single<LevelManager>("LevelManager");
    scene.levelManager->objectPoolCapacities = LoadObjectPoolCapacities();
    scene.levelManager->boosterIntroIndex = settings.boosterIntroIndex;
    // The loader gets the same capacities as the manager, and must have them before InitialisePool
    // at the end of this function.
    LevelLoader::SetPoolCapacities(scene.levelManager->objectPoolCapacities);
    // The levels' look: the schemes, and the materials every hole and flag draws with, which
    // a scheme recolours at each level build.
    scene.levelManager->levelColourSchemes = LoadColourSchemes();
    // These must be the materials the templates were registered with, or a scheme would recolour
    // ones that nothing draws with.
    scene.levelManager->holeMaterials = {holeLook.border};
    scene.levelManager->flagMaterial = holeLook.flag;

    scene.dailyClock = &Single<DailyRunManager>("DailyRunManager");
    // StartEndlessRun reads its deadline from this copy, so it has to be set before an endless run
    // starts.
    scene.dailyClock->timeServer = settings.timeServer;
    scene.chunks = &Single<ChunkManager>("ChunkManager");
    try {
        scene.chunks->SetChunkWeightData(LoadChunkWeightData());
    } catch (const std::exception& e) {
        // Turned into a GameStartError here, so the message reaches the player without the general
        // prefix that LoadGameScene puts before other exceptions.
        throw GameStartError(e.what());
    }

    scene.camera = &FromTemplate<CameraController>(PlayTemplates::kCamera);
    scene.platform = &FromTemplate<Platform>(PlayTemplates::kPlatform);
    scene.ball = &FromTemplate<Ball>(PlayTemplates::kBall);
    scene.player = &FromTemplate<PlayerController>(PlayTemplates::kPlayerController);
    // A function and not a colour, so the ring can follow a scheme that changes after the scene is
    // built.
    scene.player->backgroundRingColourSource = BackgroundRingColour;
    EffectTemplates::CreateScrollingBackground(*scene.levelManager);

    // Made before the pause and settings pages, which are built into it.
    scene.menus = &Single<MenuManager>("MenuManager");
    scene.menus->currentPlayerId = settings.playerId;
    scene.menus->inEditor = settings.inEditor;
    BuildMenuCanvases(*scene.menus);
    BuildLoader(*scene.menus);
    if (settings.startUp)
        scene.velmora = &Single<VelmoraManager>("VelmoraManager");
    scene.pause = &Single<Pause>("Pause");
    BuildPauseCanvas(*scene.pause, *scene.menus);
    scene.settings = &Single<Settings>("Settings");
    BuildSettingsPage(*scene.settings, *scene.menus);
    scene.checkPoints = &Single<CheckPointManager>("CheckPointManager");
    scene.coins = &Single<CoinHUD>("CoinHUD");
    // Checked before the coin text and the save notice below dereference both pointers.
    if (!scene.camera->mainCam || !scene.camera->cameraTransform)
        throw GameStartError("The template " + std::string(PlayTemplates::kCamera) +
                             " has no camera");
    scene.coins->CreateCoinText(*scene.camera->mainCam, *scene.camera->cameraTransform);
    scene.saveNotice = &SaveNotice::Create(*scene.camera->mainCam, *scene.camera->cameraTransform);
    // Level objects' sounds play or wait by their height against the play camera.
    if (scene.feedback.audio)
        scene.feedback.audio->cameraTransform = scene.camera->cameraTransform;
    scene.boosters = &Single<BoosterController>("BoosterController");
    scene.results = &Single<LevelComplete>("LevelComplete");
    try {
        // The results screen and the lambda share the list, so it lives as long as either of them
        // does.
        auto balls = std::make_shared<const balls::BallList>(balls::BallList::Load());
        scene.results->ballList = balls;
        // The endless score counts with the chosen ball's multiplier.
        scene.player->distanceMultiplierSource = [balls] {
            const auto* model = VindlePlayerModel::Instance();
            // Without a loaded record, ball 0 is taken. The selection is read on each call, so a
            // newly chosen ball counts without any further set-up.
            const balls::BallData* ball =
                balls->BallAt(model && model->Data() ? model->Data()->ballSelection : 0);
            // No ball at that index leaves the score as it is, with a factor of 1.
            return ball ? ball->scoreMultiplier : 1.0f;
        };
        // A missing results menu or canvas group only skips the binding; the scene still loads.
        if (const Menu* results = scene.menus->FindMenu(MenuState::LevelComplete);
            results && results->canvasGroup)
            BindResultsScreen(*scene.results, results->canvasGroup->GetSceneObject());
    } catch (const std::exception& e) {
        throw GameStartError(e.what());
    }

    // Last: the pool makes its instances from every template registered above (the start-up
    // builds it in its own time).
    if (!settings.startUp)
        LevelLoader::InitialisePool();
    return scene;
}

}  // namespace

// Holes and items get the same materials, so recolouring them once reaches both. This must come
// before Build, which makes objects from these templates.
void RegisterGameTemplates(const HoleTemplates::HoleMaterials& holeMaterials) {
    PlayTemplates::Register();
    HoleTemplates::Register(holeMaterials);
    ItemTemplates::Register(holeMaterials);
}

GameScene LoadGameScene(const GameSceneSettings& settings, eng::LoadSceneMode mode) {
    // This scene's own materials: a scheme applied in it recolours nothing of an earlier one.
    const HoleTemplates::HoleMaterials holeLook = HoleTemplates::CreateMaterials();
    RegisterGameTemplates(holeLook);
    // The builder runs inside LoadScene; it reads this load's settings and leaves its result.
    struct Load {
        GameSceneSettings settings;
        HoleTemplates::HoleMaterials holeLook;
        std::optional<GameScene> built;
        std::exception_ptr failure;
    };
    // The registered builder captures nothing, so it finds this call's data through a static
    // pointer. The pointer leads to a local variable and is set only around LoadScene.
    static Load* current = nullptr;
    Load load{settings, holeLook, std::nullopt, nullptr};
    current = &load;
    eng::SceneManager::RegisterScene(std::string(kSceneName), [](eng::Scene&) {
        // Loading the scene by its name from elsewhere ends here with a log line and an empty
        // scene, since there are no settings to build from.
        if (!current) {
            eng::Log::Error("Scene Game is built by LoadGameScene");
            return;
        }
        try {
            current->built = Build(current->settings, current->holeLook);
        } catch (...) {
            // Kept and thrown again after LoadScene has returned, so the exception does not cut
            // through the scene manager and the static pointer is still reset.
            current->failure = std::current_exception();
        }
    });
    eng::Scene* loaded = eng::SceneManager::LoadScene(kSceneName, mode);
    current = nullptr;
    // What play makes later belongs to the game, not to the splash it was loaded over.
    if (loaded && !load.failure)
        eng::SceneManager::SetActiveScene(*loaded);
    if (load.failure) {
        // A GameStartError passes unchanged, as its words are already meant for the player. Other
        // standard exceptions get a prefix saying what was being done.
        try {
            std::rethrow_exception(load.failure);
        } catch (const GameStartError&) {
            throw;
        } catch (const std::exception& e) {
            throw GameStartError(std::string("The game scene could not be built: ") + e.what());
        }
    }
    // Covers a load that neither failed nor built anything, for instance because the builder was
    // never run.
    if (!load.built)
        throw GameStartError("The game scene could not be built");
    // Once every singleton of the scene is awake: the hub from the loaded record (the start-up
    // does it once it has loaded the record).
    if (!settings.startUp) {
        try {
            StartHub();
        } catch (const std::exception& e) {
            throw GameStartError(std::string("The hub could not be set up: ") + e.what());
        }
    }
    return *load.built;
}

void StartEndlessRun(const GameScene& scene, bool askTimeServer) {
    LevelManager* levels = scene.levelManager;
    if (!levels || !scene.dailyClock || !scene.chunks)
        throw GameStartError("The game scene is not loaded");
    // The day must be known before its tower is built. The query ends by its own deadline.
    DailyRunManager& clock = *scene.dailyClock;
    // With askTimeServer false no new query is sent here, but the wait below still applies.
    if (askTimeServer)
        clock.StartQuery();
    // One second beyond the query's own deadline, so the query normally ends first: a deadline of
    // 3 seconds gives up after 4. The steady clock keeps the limit right even if the system time
    // is changed meanwhile.
    const auto giveUp =
        std::chrono::steady_clock::now() + clock.timeServer.deadline + std::chrono::seconds(1);
    // Blocks the calling thread, checking every 2 milliseconds. Running out of time is no error:
    // play goes on with the day the clock has by then.
    while (!clock.IsFinished() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    eng::Log::Info("Daily run of day {} (clock corrected by {} ms)", clock.randomSeed(),
                   clock.TimeDifference());

    // Set before the level is generated, because the level flow follows the mode.
    CoreGameController::SetGameMode(GameMode::Endless, true);
    try {
        levels->GenerateCurrentLevel(0);
    } catch (const std::exception& e) {
        throw GameStartError(e.what());
    }
    // The sequence is a routine that plays out over later frames; this only starts it.
    levels->StartRoutine(levels->StartLevelSequence(), "StartLevelSequence");
    if (MenuManager* menus = scene.menus) {
        // The hub and its tab bar make way for play, as the play button's transition does.
        UpdateCanvasGroup::DeactivateCanvasGroup(menus->hub);
        menus->DisableMenu(MenuState::Home);
        menus->EnableMenu(MenuState::Game);
        menus->currentMenuState = MenuState::Game;
    }
}

// An empty result means that there is nothing to tell the player: no LocalSave exists or the retry
// went well. Otherwise it is the reason the progress was not saved.
std::string SaveBeforeQuit() {
    LocalSave* local = LocalSave::Instance();
    if (!local || local->RetryFailedSave())
        return {};
    eng::Log::Warning("Progress not saved at quit: {}", local->SaveError());
    return local->SaveError();
}

void RunSceneStartFrame(float dt) {
    eng::Engine* engine = eng::Engine::Current();
    if (!engine)
        throw GameStartError("The game scene has no engine to run on");
    // One complete engine frame, not just a start step, so time in the game moves on by dt.
    engine->Frame(dt);
}

// Settles on a pack and an index, from the name or as given, and checks them before anything is
// changed. A wrong choice therefore leaves the mode, the record and the menus as they were.
void StartLevel(const GameScene& scene, const LevelChoice& level) {
    LevelManager* levels = scene.levelManager;
    VindlePlayerModel* model = scene.playerModel;
    // The record's data can be missing even though the model exists, and the pack is written into
    // it below.
    if (!levels || !model || !model->Data())
        throw GameStartError("The game scene is not loaded");

    std::span<const LevelListData> packs;
    try {
        packs = LevelManager::LevelPackList();
    } catch (const std::exception& e) {
        throw GameStartError(e.what());
    }

    int pack = level.pack;
    int index = level.index;
    if (level.ByName()) {
        bool inOrder = false;
        // The inner break leaves only the search of one pack; the flag ends the outer loop. A name
        // that stands in two orders takes the first one found.
        for (std::size_t p = 0; p < packs.size() && !inOrder; ++p) {
            const auto& order = packs[p].levelOrder;
            for (std::size_t i = 0; i < order.size(); ++i) {
                if (order[i] == level.name) {
                    pack = static_cast<int>(p);
                    index = static_cast<int>(i);
                    inOrder = true;
                    break;
                }
            }
        }
        // Only levels the game can reach: a level order, a chunk of the endless run or a level
        // named in no order would play with no pack to unlock or to save against.
        if (!inOrder) {
            std::string why = "There is no level named '" + level.name + "' in the level orders";
            if (level.name.ends_with(".json"))
                why += " (name it without \".json\")";
            // Both checks are needed before front(), which must not be called on an empty list.
            if (!packs.empty() && !packs.front().levelOrder.empty())
                why += "; name one such as '" + packs.front().levelOrder.front() +
                       "', or give PACK:INDEX";
            throw GameStartError(why);
        }
    } else {
        // Packs and levels count from 0, so with 3 packs the valid numbers are 0 to 2. The sign is
        // tested before the cast below, which would turn -1 into a huge index.
        if (pack < 0 || pack >= static_cast<int>(packs.size()))
            throw GameStartError("There is no level pack " + std::to_string(pack) +
                                 "; the game has " + std::to_string(packs.size()));
        const auto& order = packs[static_cast<std::size_t>(pack)].levelOrder;
        if (index < 0 || index >= static_cast<int>(order.size()))
            throw GameStartError("Level pack " + std::to_string(pack) + " has no level " +
                                 std::to_string(index) + "; it has " +
                                 std::to_string(order.size()));
    }

    // Arcade, as the play button sets it: the level flow follows the mode.
    CoreGameController::SetGameMode(GameMode::Arcade, true);
    try {
        // The pack and the index must both be in place before GenerateCurrentLevel, which takes no
        // level name. The pack goes into the player's loaded record, so the choice outlasts this
        // level.
        model->Data()->levelPack = pack;
        levels->currentLevelIndex = index;
        levels->GenerateCurrentLevel(0);
        levels->StartRoutine(levels->StartLevelSequence(), "StartLevelSequence");
    } catch (const GameStartError&) {
        throw;
    } catch (const std::exception& e) {
        throw GameStartError(e.what());
    }
    if (MenuManager* menus = scene.menus) {
        UpdateCanvasGroup::DeactivateCanvasGroup(menus->hub);
        menus->DisableMenu(MenuState::Home);
        // Closed as well as Home, so a level started from the results does not leave that page
        // over play.
        menus->DisableMenu(MenuState::LevelComplete);
        menus->EnableMenu(MenuState::Game);
        // Set by hand to agree with the menus switched above.
        menus->currentMenuState = MenuState::Game;
    }
}

}  // namespace vindle::app
