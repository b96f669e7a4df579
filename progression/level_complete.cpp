#include "progression/level_complete.hpp"

#include <string>

#include "core/core_game_controller.hpp"
#include "core/vindle_utils.hpp"
#include "engine/core/log.hpp"
#include "fx/background_scroll.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"
#include "persistence/local_save.hpp"
#include "persistence/vindle_player_model.hpp"
#include "play/camera_controller.hpp"
#include "progression/coin_hud.hpp"

namespace vindle {

namespace {

VindlePlayerData* PlayerData() {
    const auto* model = VindlePlayerModel::Instance();
    return model ? model->Data().get() : nullptr;
}

void SaveLocally() {
    LocalSave* local = LocalSave::Instance();
    const auto* model = VindlePlayerModel::Instance();
    if (!local || !model) {
        eng::Log::Error("LevelComplete: no local save in this scene; the result is not saved");
        return;
    }
    if (!local->Save(model->PlayerId(), ""))
        eng::Log::Warning(
            "LevelComplete: the result is kept but not saved ({}); it is saved again at the next "
            "save point and at quit",
            local->SaveError());
}

void AddTotalCoins(int amount) {
    if (CoinHUD* coins = CoinHUD::Instance())
        coins->AddTotalCoins(amount);
    else if (VindlePlayerData* data = PlayerData())
        data->coins = VindleUtils::AddClamped(data->coins, amount);
}

}  // namespace

void LevelComplete::Awake() {
    Singleton<LevelComplete>::Awake();
    Contract<IResults>::Bind<LevelComplete>();
}

void LevelComplete::OnLevelComplete() {
    // No ball catalogue yet, so no next ball: the stars are counted but none flies.
    if (const VindlePlayerData* data = PlayerData())
        currentStars = data->stars;
    for (LevelCompleteStarMovement& star : starMovements)
        star.isActive = false;
    switch (CoreGameController::CurrentMode()) {
        case GameMode::Endless:
            InitialiseEndlessModeMenu();
            break;
        case GameMode::Arcade:
            InitialiseArcadeModeMenu();
            break;
        case GameMode::Pachinko:
            break;
    }
}

void LevelComplete::InitialiseArcadeModeMenu() {
    starCount = 0;
    LevelManager* levels = LevelManager::Instance();
    VindlePlayerData* data = PlayerData();
    if (!levels || !data) {
        eng::Log::Error("LevelComplete: no level manager or player record; nothing recorded");
        return;
    }
    const int i = levels->currentLevelIndex;
    const int p = LevelManager::CurrentLevelPack();

    // The unlock: winning the newest open level opens the next; replays change nothing.
    if (!data->levelsFinishedForPack)
        data->RepairPackProgress();
    std::vector<int>& finished = *data->levelsFinishedForPack;
    if (static_cast<int>(finished.size()) <= p)
        finished.resize(static_cast<std::size_t>(p) + 1, 0);
    if (finished[static_cast<std::size_t>(p)] == i)
        finished[static_cast<std::size_t>(p)] = i + 1;

    // Booster uses since the last checkpoint are not counted yet: no booster bar so far.
    CurrentLevelProgress& progress = levels->LevelProgress;
    boostersUsed = progress.BoostersUsed > 0;
    allCoins = progress.CoinsCollected >= levels->maxCoins;

    AddTotalCoins(progress.CoinsCollected);

    const LevelListData& order = LevelManager::CurrentLevelList();
    std::string orderName;
    if (i >= 0 && i < static_cast<int>(order.levelOrder.size()))
        orderName = order.levelOrder[static_cast<std::size_t>(i)];
    const Level* level = levels->CurrentLevel();
    const std::string levelName = level && level->Data() ? level->Data()->Name() : orderName;
    // A level played on its own (the editor's, a check) is in no order: its own name then.
    const LevelProgressData saved =
        data->GetLevelProgressForLevel(orderName.empty() ? levelName : orderName);

    if (levels->isBoosterTutorial() && progress.TutorialComplete)
        boostersUsed = false;

    int newMedals = 0;
    if (saved.boostersUsed && !boostersUsed) {
        starMovements[kNoBoosters].isActive = true;
        ++newMedals;
    }
    if (!saved.coinsCollected && allCoins) {
        starMovements[kAllCoins].isActive = true;
        ++newMedals;
    }
    if (!saved.isComplete) {
        starMovements[kComplete].isActive = true;
        ++newMedals;
    }
    data->stars = VindleUtils::AddClamped(data->stars, newMedals);

    // A medal once earned stays.
    if (!saved.boostersUsed)
        boostersUsed = false;
    if (saved.coinsCollected)
        allCoins = true;
    data->UpdateProgressForLevel(levelName, boostersUsed, allCoins);

    SaveLocally();
    StartRoutine(EnterResultsScreen(), "EnterResultsScreen");
}

void LevelComplete::InitialiseEndlessModeMenu() {
    LevelManager* levels = LevelManager::Instance();
    if (levels) {
        levels->SaveDailyRunScore();
        AddTotalCoins(levels->LevelProgress.CoinsCollected);
    }
    SaveLocally();
    StartRoutine(EnterResultsScreen(), "EnterResultsScreen");
}

eng::Routine LevelComplete::EnterResultsScreen() {
    MenuManager* menus = MenuManager::Instance();
    if (!menus)
        co_return;
    menus->EnableMenu(MenuState::LevelComplete);
    menus->DisableMenuInteraction(MenuState::LevelComplete);
    menus->previousMenuState = MenuState::Game;
    menus->currentMenuState = MenuState::LevelComplete;
    if (BackgroundScroll* background = BackgroundScroll::Instance())
        background->SetBackgroundActive(false);
    if (CameraController* camera = CameraController::Instance())
        camera->ResetCameraSize();
    if (CoreGameController::CurrentMode() == GameMode::Endless) {
        co_await menus->CircleWipeOut();
        menus = MenuManager::Instance();
        if (!menus)
            co_return;
        if (menus->transitionCanvas)
            menus->transitionCanvas->SetActive(true);
        if (eng::Image* image = menus->transitionImage.Get()) {
            image->GetSceneObject().SetActive(true);
            image->color = menus->enabledColour;
        }
    }
    StartLevelCompleteSequence();
}

}  // namespace vindle
