/*
 * Turns a finished run into saved results and then opens the results menu. OnLevelComplete resets
 * the view and reads the star total from before the win, then branches by game mode. Both the
 * arcade and the endless branch write into the live player record, save it locally and start
 * EnterResultsScreen, which switches the menus and starts the presentation. The order matters: the
 * star display is set up before new medals raise the total, and the local save comes after the
 * record's changes.
 */
#include "progression/level_complete.hpp"

#include <cmath>
#include <string>

#include "core/core_game_controller.hpp"
#include "core/vindle_utils.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "fx/background_scroll.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"
#include "menus/menu_widgets.hpp"
#include "persistence/local_save.hpp"
#include "persistence/vindle_player_model.hpp"
#include "play/camera_controller.hpp"
#include "progression/coin_hud.hpp"
#include "progression/results_view.hpp"

namespace vindle {

using namespace results;

namespace {

VindlePlayerData* PlayerData() {
    const auto* model = VindlePlayerModel::Instance();
    // Null without a model or without a record, so callers check it before use. The pointer is
    // borrowed: the model's record keeps ownership.
    return model ? model->Data().get() : nullptr;
}

void SaveLocally() {
    LocalSave* local = LocalSave::Instance();
    const auto* model = VindlePlayerModel::Instance();
    if (!local || !model) {
        eng::Log::Error("LevelComplete: no local save in this scene; the result is not saved");
        return;
    }
    // A failed save is logged and nothing is undone: the record in memory keeps the new coins,
    // stars and progress, and the results still open.
    if (!local->Save(model->PlayerId(), ""))
        eng::Log::Warning(
            "LevelComplete: the result is kept but not saved ({}); it is saved again at the next "
            "save point and at quit",
            local->SaveError());
}

void AddTotalCoins(int amount) {
    // The counter is preferred because it also refreshes the total on screen. Without one the same
    // clamped sum goes straight into the record, so the coins are added once either way.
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
    SetActive(endlessParent, false);
    SetActive(levelsParent, false);
    SetLocalX(totalCoinTransform, kTotalsHiddenX);
    SetLocalX(totalStarsTransform, kTotalsHiddenX);
    SetActive(totalStarsTransform, false);
    SetActive(starProgressParent, false);

    const VindlePlayerData* data = PlayerData();
    const int stars = data ? data->stars : 0;
    // The next ball is the one the stars before this win lead to.
    nextBall.reset();
    if (ballList)
        if (const balls::BallData* next = ballList->GetNextBall(stars))
            nextBall = *next;

    SetActive(ballLock, true);
    SetActive(newBall, false);
    SetActive(newBallGlow, false);
    SetActive(newBallText, false);
    SetActive(starParams, true);
    InitialiseStarProgress(stars);
    // Stays at the total from before the win while the record moves ahead. With 10 stars and two
    // new medals the record goes to 12 here, but the screen starts at 10 and AddStar counts up as
    // stars land.
    currentStars = stars;

    // The arcade branch sets these flags but does not clear them, so without this a star earned on
    // an earlier results screen would fly again.
    for (LevelCompleteStarMovement& star : starMovements)
        star.isActive = false;
    switch (CoreGameController::CurrentMode()) {
        case GameMode::Endless:
            InitialiseEndlessModeMenu();
            break;
        case GameMode::Arcade:
            InitialiseArcadeModeMenu();
            break;
        // Nothing is recorded and no results menu opens in this mode.
        case GameMode::Pachinko:
            break;
    }
}

void LevelComplete::InitialiseStarProgress(int stars) {
    if (!nextBall)
        return;
    // The bar spans the stretch from the previous ball's stars to the next one's, while the text
    // counts what is left: a ball at 20 stars with 14 owned gives 6.
    const float previous = ballList ? ballList->GetPreviousBallStars(*nextBall) : 0.0f;
    if (LocalizedText* text = starParams.Get())
        text->SetParameter("PROGRESS", nextBall->stars - stars);
    starProgress = balls::StarProgress(stars, previous, nextBall->stars);
    if (eng::Image* bar = starProgressBar.Get())
        bar->fillAmount = starProgress;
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
    // A pack beyond the stored list gets its entry here, with zeros for packs skipped on the way.
    // Zero means that the pack's first level is the newest open one: winning pack 2 with one entry
    // stored grows the list to three.
    if (static_cast<int>(finished.size()) <= p)
        finished.resize(static_cast<std::size_t>(p) + 1, 0);
    // The entry is the index of the newest open level. If it is 4, winning level 4 makes it 5, and
    // replaying level 2 leaves it alone.
    if (finished[static_cast<std::size_t>(p)] == i)
        finished[static_cast<std::size_t>(p)] = i + 1;

    CurrentLevelProgress& progress = levels->LevelProgress;
    // Booster uses since the last checkpoint are not counted yet: no booster registry so far.
    boostersUsed = progress.BoostersUsed > 0;
    // A level without coins meets this with 0 >= 0, so winning it is enough for the coin medal.
    allCoins = progress.CoinsCollected >= levels->maxCoins;

    // Paid on every recorded win, replays included, unlike the stars, which come from newly earned
    // medals.
    AddTotalCoins(progress.CoinsCollected);

    const LevelListData& order = LevelManager::CurrentLevelList();
    std::string orderName;
    if (i >= 0 && i < static_cast<int>(order.levelOrder.size()))
        orderName = order.levelOrder[static_cast<std::size_t>(i)];
    const Level* level = levels->CurrentLevel();
    const std::string fileName = level && level->Data() ? level->Data()->Name() : std::string();
    // Progress is read and stored under the level order's name, the key stored records use: a
    // file whose own name differs would otherwise read a fresh entry at every win and count
    // its medals again. A level played on its own (the editor's, a check) is in no order.
    const std::string levelName = orderName.empty() ? fileName : orderName;
    if (!orderName.empty() && !fileName.empty() && fileName != orderName)
        eng::Log::Warning(
            "LevelComplete: the level file {} calls itself {}; progress is kept "
            "under {}",
            orderName, fileName, orderName);
    // Read before UpdateProgressForLevel writes this win, since the medal tests below need the
    // state the level had earlier.
    const LevelProgressData saved = data->GetLevelProgressForLevel(levelName);

    const bool tutorial = levels->isBoosterTutorial();
    if (tutorial) {
        // Once the tutorial is completed, the boosters used in it do not cost the no-booster
        // medal.
        if (progress.TutorialComplete)
            boostersUsed = false;
        SetActive(tutorialText, true);
        SetActive(noBoosterText, false);
    } else {
        SetActive(noBoosterText, true);
        SetActive(tutorialText, false);
    }

    int newMedals = 0;
    // The saved flag works in reverse: true means no booster-free win is on record yet, so the
    // medal is new when it was true and this attempt used none.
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
    // From 0 to 3 stars per win: a first win with all coins and no boosters can give three, a
    // replay that earns nothing new gives none.
    data->stars = VindleUtils::AddClamped(data->stars, newMedals);

    // A medal once earned stays.
    if (!saved.boostersUsed)
        boostersUsed = false;
    if (saved.coinsCollected)
        allCoins = true;
    data->UpdateProgressForLevel(levelName, boostersUsed, allCoins);

    // The view before the presentation.
    for (LevelCompleteStar& medal : levelCompleteStars) {
        SetActive(medal.star, false);
        SetActive(medal.emptyStar, false);
    }
    SetActive(levelsParent, true);
    // Both rows are hidden and moved aside, so whichever one the presentation slides in starts
    // from the same place.
    for (const auto* buttons : {&levelButtons, &lastLevelButtons})
        for (const eng::Ref<eng::RectTransform>& button : *buttons) {
            SetActive(button, false);
            SetLocalX(button, kButtonHiddenX);
        }
    ResetContainer(menuContainer);
    if (LocalizedText* title = levelParams.Get())
        title->SetParameter("VALUE", i + 1);
    SetIcon(levelCompleteStars[kComplete], complete);
    SetIcon(levelCompleteStars[kAllCoins], allCoins ? complete : failed);
    // The colours are swapped compared with the coin icon because a true flag here means the medal
    // is missing.
    SetIcon(levelCompleteStars[kNoBoosters], boostersUsed ? failed : complete);
    SetBallX(menuBall, kBallRestX);

    // Saved before the routine starts, so the result does not depend on the presentation running
    // to its end.
    SaveLocally();
    StartRoutine(EnterResultsScreen(), "EnterResultsScreen");
}

void LevelComplete::InitialiseEndlessModeMenu() {
    LevelManager* levels = LevelManager::Instance();
    if (levels) {
        // Called before the score texts are filled, so the best score and the highscore mark are
        // read after the run has been handed in.
        levels->SaveDailyRunScore();
        if (eng::Text* text = currentScore.Get())
            text->SetText(TwoDigits(levels->currentScore));
        if (const VindlePlayerData* data = PlayerData(); data && bestScore)
            bestScore->SetText(TwoDigits(data->dailyHighscore));
        SetActive(newHighscoreText, levels->newHighscore);
        AddTotalCoins(levels->LevelProgress.CoinsCollected);
    }
    SetActive(endlessParent, true);
    for (const eng::Ref<eng::RectTransform>& button : endlessButtons) {
        SetActive(button, false);
        SetLocalX(button, kButtonHiddenX);
    }
    SetBallX(endlessMenuBall, kBallRestX);
    ResetContainer(menuContainer);
    SaveLocally();
    if (LocalizedText* celebration = celebrationLocalize.Get();
        celebration && !celebrationTerms.empty())
        celebration->SetTerm(celebrationTerms[static_cast<std::size_t>(
            eng::Random::Range(0, static_cast<int>(celebrationTerms.size())))]);
    // The position starts in its waiting state: loader visible, both possible outcomes hidden.
    SetActive(positionLoader, true);
    SetActive(positionText, false);
    SetActive(noConnection, false);
    StartRoutine(EnterResultsScreen(), "EnterResultsScreen");
}

eng::Routine LevelComplete::EnterResultsScreen() {
    MenuManager* menus = MenuManager::Instance();
    // Leaving here skips the presentation but loses no result, as both callers saved first.
    if (!menus)
        co_return;
    menus->EnableMenu(MenuState::LevelComplete);
    // Touches stay off while the presentation runs.
    menus->DisableMenuInteraction(MenuState::LevelComplete);
    menus->previousMenuState = MenuState::Game;
    menus->currentMenuState = MenuState::LevelComplete;
    if (BackgroundScroll* background = BackgroundScroll::Instance())
        background->SetBackgroundActive(false);
    if (CameraController* camera = CameraController::Instance())
        camera->ResetCameraSize();
    if (CoreGameController::CurrentMode() == GameMode::Endless) {
        co_await menus->CircleWipeOut();
        // Fetched again because the manager may have gone while the wipe was awaited, which would
        // leave the old pointer dangling.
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
    // Reached in both modes, after the wipe in the endless one and without waiting in arcade.
    StartLevelCompleteSequence();
}

}  // namespace vindle
