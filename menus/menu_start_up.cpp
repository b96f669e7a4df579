// The menu manager's part of the game's start: InitialLogin, begun by the splash, and the
// initialisation it shares with a change of player.

#include <stdexcept>
#include <string>

#include "core/daily_run_manager.hpp"
#include "core/vindle_consts.hpp"
#include "engine/core/log.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "levels/level_loader.hpp"
#include "levels/level_manager.hpp"
#include "menus/hub_controller.hpp"
#include "menus/level_selection.hpp"
#include "menus/menu_manager.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/settings.hpp"
#include "menus/velmora_manager.hpp"
#include "persistence/local_save.hpp"
#include "persistence/player_prefs_source.hpp"
#include "persistence/vindle_player_model.hpp"

namespace vindle {

namespace {

void SetActive(const eng::Ref<eng::SceneObject>& object, bool active) {
    if (object)
        object->SetActive(active);
}

void Step(std::string_view what) {
    eng::Log::Info("Start-up: {}", what);
}

/// The first level of the first pack is won.
bool FirstLevelComplete(VindlePlayerData& record) {
    const auto packs = LevelManager::LevelPackList();
    if (packs.empty() || packs.front().levelOrder.empty())
        return false;
    return record.GetLevelProgressForLevel(packs.front().levelOrder.front()).isComplete;
}

}  // namespace

PlayerRecordSource MenuManager::GetEditorDataSource(const std::string& slotId) {
    LocalSave* local = LocalSave::Instance();
    PlayerRecordSource pair;
    pair.source = std::make_shared<tallow::PlayerPrefsSource<VindlePlayerData>>();
    pair.parameters = std::make_shared<tallow::PlayerPrefsDataSourceParameters<VindlePlayerData>>(
        slotId, [local]() -> std::shared_ptr<VindlePlayerData> {
            return local ? local->GetDefaultData() : nullptr;
        });
    return pair;
}

void MenuManager::LoadErrorHandler(
    const tallow::SerializationResult<VindlePlayerData>& serializationResult) {
    throw std::runtime_error(serializationResult.errorCode);
}

eng::Routine MenuManager::UnloadSceneRoutine(std::string sceneName) {
    const eng::AsyncOperation unloading = eng::SceneManager::UnloadSceneAsync(sceneName);
    while (!unloading.IsDone())
        co_await eng::NextFrame{};
}

eng::Routine MenuManager::InitialLogin() {
    isInitialLogin = true;
    ShowLoading();
    const std::string slotId(VindleConsts::SAVE_SLOT_ID);
    LocalSave* local = LocalSave::Instance();
    if (!local)
        throw std::logic_error("The start-up needs the local copy of the player record");

    std::string userId;
    PlayerRecordSource pair;
    if (inEditor) {
        userId = std::string(kEditorUserId);
    } else {
        // Nothing goes on until the platform names its player.
        for (;;) {
            const VelmoraManager* velmora = VelmoraManager::Instance();
            if (velmora && velmora->IsCurrProfileLoggedIn()) {
                userId = velmora->currentPlayerId;
                break;
            }
            co_await eng::NextFrame{};
        }
    }
    local->PrepareDefaultData(userId, "");
    pair = inEditor ? GetEditorDataSource(slotId) : VelmoraManager::GetVelmoraDataSource(slotId);
    // Local saves go to this player, also in the editor, where no platform names one.
    currentPlayerId = userId;
    Step(std::string("player ") + (inEditor ? "of the editor" : "of the platform"));

    VindleSettingsModel::Initialize(userId);
    auto* playerModel = VindlePlayerModel::Instance();
    if (!playerModel)
        throw std::logic_error("The start-up needs the player model");
    playerModel->Initialize(userId, pair.parameters, pair.source);
    UpdateCanvasGroup::ActivateCanvasGroup(hub);
    EnableMenu(MenuState::Home);
    if (auto* settings = VindleSettingsModel::Instance())
        co_await settings->LoadData([](const auto& result) {
            eng::Log::Error("Settins failed with {}", result.errorCode);
        });
    Step("settings loaded");

    // Played over, a record that could not be loaded would replace the saved one at the next
    // save; so nothing goes on without it, but the player is told and may try again.
    for (;;) {
        std::string failure;
        try {
            co_await playerModel->LoadData(&MenuManager::LoadErrorHandler);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (failure.empty())
            break;
        eng::Log::Error("Start-up: the player record could not be loaded: {}", failure);
        co_await WaitForRetry();
        playerModel->Initialize(userId, pair.parameters, pair.source);
    }
    Step("player record loaded");

    local->MergeLocalSave(userId, "");
    Step("local copy merged");
    co_await Initialise();
    Step("initialised");

    co_await UnloadSceneRoutine(std::string(kSplashSceneName));
    Step("splash unloaded");

    LevelLoader::InitialisePool();
    SetActive(loader, false);
    co_await TransitionOut();
    Step("pool built, transition out");

    ShowAccessButton(true);
    VelmoraManager* velmora = VelmoraManager::Instance();
    isInitialLogin = false;
    startUpEnded = true;
    // First run: reminders stay off until the player says otherwise.
    if (!Settings::ReminderPromptShown()) {
        auto* record = VindlePlayerModel::Instance();
        const bool promptDue = record && record->Data() && FirstLevelComplete(*record->Data());
        if (!promptDue)
            if (Settings* settings = Settings::Instance())
                settings->NotificationOff();
    }
    // Home laid out, with the new-pack pop-up when one is due.
    if (HubController* hubController = HubController::Instance())
        hubController->ResetHub();
    SetActive(eventSystem, true);
    Step("input on");
    // A change of player seen meanwhile is loaded now, not written over.
    if (velmora && !inEditor)
        velmora->OnInitialLoginEnded(userId);
}

eng::Routine MenuManager::WaitForRetry() {
    retryAsked_ = false;
    SetActive(loaderIndicator, false);
    SetActive(loadFailed, true);
    SetEventSystemActive(true);
    while (!retryAsked_)
        co_await eng::NextFrame{};
    SetEventSystemActive(false);
    SetActive(loadFailed, false);
    SetActive(loaderIndicator, true);
}

void MenuManager::OnRetryLoadButton() {
    if (!loadFailed || !loadFailed->ActiveInHierarchy() || retryAsked_)
        return;
    PlayTapFeedback(HapticIntensity::Medium);
    retryAsked_ = true;
}

eng::Routine MenuManager::Initialise() {
    if (DailyRunManager* clock = DailyRunManager::Instance())
        co_await clock->UpdateRandomSeed();
    if (LevelSelection* selection = LevelSelection::Instance())
        selection->InitialiseLevelSelection();
    if (Settings* settings = Settings::Instance())
        settings->InitialiseSettings();
    if (HubController* hubController = HubController::Instance())
        hubController->UpdateLevelButtonText();
}

}  // namespace vindle
