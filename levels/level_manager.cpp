/*
 * Runs a level from choice to play and keeps the daily score. GenerateCurrentLevel clears what was
 * there, picks a colour scheme, then either starts the endless run through ChunkManager or loads
 * the pack's level at currentLevelIndex, resets its objects and announces it. StartLevelSequence
 * is a separate coroutine that places board, ball and camera, previews the target and gives
 * control to the player; it expects the level to be built already. A level supplied through
 * SetCurrentLevel skips loading, and EditorDelay finishes its set-up and starts it. Deaths reset
 * the current level's objects only in arcade mode.
 */
#include "levels/level_manager.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/contact_contracts.hpp"
#include "core/core_game_controller.hpp"
#include "core/daily_run_manager.hpp"
#include "core/vindle_consts.hpp"
#include "core/yielders.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/platform/resources.hpp"
#include "engine/routine/waits.hpp"
#include "engine/ui/graphic.hpp"
#include "levels/chunk_manager.hpp"
#include "levels/level_loader.hpp"
#include "persistence/vindle_player_model.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/control_hand_over.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"
#include "sdk/core/velmora_games_sdk.hpp"
#include "sdk/stats/stats_api.hpp"

namespace vindle {

namespace {

constexpr float kBoardSettleSeconds = 0.25f;
constexpr std::string_view kFlagTextureProperty = "MainTex";
/// Template name of the coins a level counts.
constexpr std::string_view kCoinName = "Coin";

std::optional<std::vector<LevelListData>>& PackListCache() {
    static std::optional<std::vector<LevelListData>> cache;
    return cache;
}

// Pack numbers start at 0 and become the file name's suffix, "_0" for the first. One missing file
// throws, which leaves the cache in LevelPackList unfilled, so the next call reads again.
std::vector<LevelListData> ReadPackLists() {
    std::vector<LevelListData> packs;
    packs.reserve(VindleConsts::LEVEL_PACK_COUNT);
    for (int pack = 0; pack < VindleConsts::LEVEL_PACK_COUNT; ++pack) {
        const std::string resource = std::string(VindleConsts::LEVEL_FOLDER_NAME) + "/" +
                                     std::string(VindleConsts::LEVEL_ORDER_FILENAME) + "_" +
                                     std::to_string(pack);
        std::optional<std::string> text = eng::Resources::LoadText(resource);
        if (!text)
            throw std::runtime_error("The level order file " + resource + " is missing");
        packs.push_back(ReadLevelListData(*text, resource));
    }
    return packs;
}

bool BallAppearing() {
    const Ball* ball = Ball::Instance();
    return ball && ball->ballAnim && ball->ballAnim->IsPlaying();
}

}  // namespace

// --- level packs --------------------------------------------------------------------------------

std::span<const LevelListData> LevelManager::LevelPackList() {
    // The returned span, and the reference CurrentLevelList gives out, point into the cache and
    // dangle after ResetLevelPackList.
    auto& cache = PackListCache();
    if (!cache)
        cache = ReadPackLists();
    return *cache;
}

void LevelManager::ResetLevelPackList() {
    PackListCache().reset();
}

int LevelManager::CurrentLevelPack() {
    const int count = static_cast<int>(LevelPackList().size());
    const auto* model = VindlePlayerModel::Instance();
    const int stored = model && model->Data() ? model->Data()->levelPack : 0;
    // A stored pack outside the list falls back to the nearest one: with two packs, 5 becomes 1
    // and -1 becomes 0.
    return std::clamp(stored, 0, count - 1);
}

const LevelListData& LevelManager::CurrentLevelList() {
    const int pack = CurrentLevelPack();
    return LevelPackList()[static_cast<std::size_t>(pack)];
}

// --- building -----------------------------------------------------------------------------------

void LevelManager::GenerateCurrentLevel(int /*seed*/) {
    LevelLoader::LevelObjectPool()->ReturnAllToPool();
    ClearLevel(false);
    ApplyColourScheme(currentLevelIndex);
    if (PlayerController* player = PlayerController::Instance())
        player->ResetDistanceText();

    if (CoreGameController::CurrentMode() == GameMode::Endless) {
        LevelProgress.ResetProgress();
        ChunkManager* chunks = ChunkManager::Instance();
        if (chunks)
            chunks->StartEndlessMode(TodaysSeed());
        else
            eng::Log::Error("LevelManager: this scene has no endless run to start");
        CoreGameController::FireEvent(CoreGameController::OnPostLevelLoaded,
                                      chunks ? chunks->CurrentHighestLevel() : nullptr);
        levelLoaded_ = true;
        if (ICoinCounter* coins = Contract<ICoinCounter>::Get())
            coins->ResetCoinHUD();
        return;
    }

    levelReady_ = false;
    LevelProgress.ResetProgress();
    // The old level goes first, so a level that fails to build leaves none behind.
    currentLevel_.reset();
    const LevelListData& order = CurrentLevelList();
    if (currentLevelIndex < 0 || currentLevelIndex >= static_cast<int>(order.levelOrder.size()))
        throw std::out_of_range("Level index " + std::to_string(currentLevelIndex) +
                                " is outside pack " + std::to_string(CurrentLevelPack()) +
                                ", which has " + std::to_string(order.levelOrder.size()) +
                                " levels");
    currentLevel_ =
        LevelLoader::LoadLevel(order.levelOrder[static_cast<std::size_t>(currentLevelIndex)]);
    maxPosition_ = currentLevel_->MaxYPosition();
    InitialiseCurrentLevel();
    AfterLevelBuilt();
}

// Objects are reset before levelReady_ goes up, and GenerateCurrentLevel calls this before
// AfterLevelBuilt, so listeners of OnPostLevelLoaded see objects already reset.
void LevelManager::InitialiseCurrentLevel() {
    LevelProgress.ResetProgress();
    ResetLevel(false);
    levelReady_ = true;
}

void LevelManager::AfterLevelBuilt() {
    CoreGameController::FireEvent(CoreGameController::OnPostLevelLoaded, currentLevel_.get());
    levelLoaded_ = true;
    // Reset again after the event, so progress that its listeners recorded does not count towards
    // the new level.
    LevelProgress.ResetProgress();
    maxCoins = 0;
    if (currentLevel_) {
        for (const eng::Ref<LevelObjectBase>& object : currentLevel_->LevelObjects())
            if (object && object->GetPrefabName() == kCoinName)
                ++maxCoins;
    }
    if (ICoinCounter* coins = Contract<ICoinCounter>::Get())
        coins->ResetCoinHUD();
}

void LevelManager::SetCurrentLevel(std::unique_ptr<Level> level) {
    currentLevel_ = std::move(level);
    // The top height is copied here because this path bypasses GenerateCurrentLevel; a null level
    // gives 0.
    maxPosition_ = currentLevel_ ? currentLevel_->MaxYPosition() : 0;
}

void LevelManager::ApplyColourScheme(int levelIndex) {
    if (levelColourSchemes.empty()) {
        currentColourScheme = 0;
        return;
    }
    // The first level of either pack always looks the same.
    const bool firstLevel =
        CoreGameController::CurrentMode() == GameMode::Arcade && levelIndex == 0;
    // The index relies on Range leaving out its upper bound: with four schemes it may give 0 to 3.
    currentColourScheme =
        firstLevel ? 0 : eng::Random::Range(0, static_cast<int>(levelColourSchemes.size()));
    const ColourScheme& scheme = levelColourSchemes[static_cast<std::size_t>(currentColourScheme)];
    for (const eng::MaterialRef& material : holeMaterials)
        if (material)
            material->SetColor(_BorderColour, scheme.holeBorderColour);
    if (flagMaterial && scheme.flag)
        flagMaterial->SetTexture(kFlagTextureProperty, scheme.flag);
    if (IBackground* background = Contract<IBackground>::Get())
        background->SetBackgroundTexture(scheme.background);
    if (const IPause* pause = Contract<IPause>::Get())
        if (eng::Image* button = pause->PauseButtonImage())
            button->color = scheme.pauseButtonColour;
}

void LevelManager::Awake() {
    ManagerBase<LevelManager>::Awake();
    Contract<ILevelFlow>::Bind<LevelManager>();
}

LevelType LevelManager::ScreenTypeOf(const Level& level) const {
    return level.ScreenType();
}

const ILevelTarget* LevelManager::TargetOf(const Level& level) const {
    // A level without a target gives a null pointer, and dynamic_cast passes null through, so
    // callers get null in that case and for an object that is not an ILevelTarget.
    return dynamic_cast<const ILevelTarget*>(level.LevelTarget());
}

void LevelManager::ClearLevel(bool /*destroy*/) {
    levelReady_ = false;
    // In endless mode the chunks belong to ChunkManager, and currentLevel_ is left alone;
    // otherwise the level is emptied but stays allocated until it is replaced.
    if (CoreGameController::CurrentMode() == GameMode::Endless) {
        if (ChunkManager* chunks = ChunkManager::Instance())
            chunks->ClearChunks();
    } else if (currentLevel_) {
        currentLevel_->ClearLevel();
    }
}

void LevelManager::ResetLevel(bool resetOnDeath) {
    if (!currentLevel_)
        return;
    // By index over the live list: a reset may not add objects, but a destroyed one reads as
    // gone and is skipped.
    const auto& objects = currentLevel_->LevelObjects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        LevelObjectBase* object = objects[i].Get();
        // With resetOnDeath false every live object is reset; with true, those whose ResetOnDeath
        // is false keep their state through the death.
        if (!object || (resetOnDeath && !object->ResetOnDeath()))
            continue;
        object->ResetLevelObject();
    }
}

// --- level start --------------------------------------------------------------------------------

eng::Vec3 LevelManager::PreviewTargetPosition() const {
    // The first object in list order that calls itself the level target wins, whatever
    // Level::LevelTarget holds. Without one, the camera's start position is used, and a fixed
    // point if there is no player either.
    if (currentLevel_) {
        for (const eng::Ref<LevelObjectBase>& ref : currentLevel_->LevelObjects()) {
            LevelObjectBase* object = ref.Get();
            auto* target = object ? dynamic_cast<ILevelTarget*>(object) : nullptr;
            if (target && target->IsLevelTarget())
                return target->TargetTransform().Position();
        }
    }
    const PlayerController* player = PlayerController::Instance();
    return player ? player->camStartPosition : eng::Vec3{0, 0, -15};
}

eng::Routine LevelManager::StartLevelSequence() {
    const bool endless = CoreGameController::CurrentMode() == GameMode::Endless;

    CoreGameController::FireEvent(CoreGameController::OnLevelRestart);
    levelReady_ = false;
    IGameMenus::SetGameMenuInteraction(false);
    {
        // These pointers stay inside the block because the coroutine may be suspended later and
        // the objects destroyed meanwhile; the steps after each wait fetch Instance again and skip
        // what is gone. Missing parts throw here, before anything is moved.
        PlayerController* player = PlayerController::Instance();
        Platform* platform = Platform::Instance();
        Ball* ball = Ball::Instance();
        CameraController* camera = CameraController::Instance();
        if (!player || !platform || !ball || !camera)
            throw std::logic_error(
                "The level cannot start: the scene lacks the board, ball, player controller or "
                "camera");
        if (platform->platformTransform)
            platform->platformTransform->SetPosition(player->platformStartPosition);
        camera->GetManualControl();
        if (ball->ballTransform)
            ball->ballTransform->SetPosition(player->ballStartPosition);
        if (endless) {
            if (camera->cameraTransform)
                camera->cameraTransform->SetPosition(player->camStartPosition);
        }
    }
    if (!endless) {
        const LevelType screenType =
            currentLevel_ ? currentLevel_->ScreenType() : LevelType::MultiScreen;
        co_await CameraController::Instance()->ZoomOutHoleSequence(PreviewTargetPosition(),
                                                                   screenType);
    }

    if (Platform* platform = Platform::Instance()) {
        platform->EnablePlatform();
        // The board's physics stay off through the settling wait and the ball's appearance, and
        // come back just before control is handed over.
        platform->DisablePlatformPhysics();
    }
    co_await Yielders::Get(kBoardSettleSeconds);

    if (Ball* ball = Ball::Instance()) {
        ball->SetIsInteractable(false);
        ball->EnableBall();
    }
    // A ball that is destroyed, or has no animation, counts as finished, so the wait cannot hang
    // on it.
    while (BallAppearing())
        co_await eng::NextFrame{};

    if (Ball* ball = Ball::Instance())
        ball->SetIsInteractable(true);
    PlayerController* player = PlayerController::Instance();
    if (player) {
        // Control stays off here until HandOverControl, so the movement tutorial, shown only for
        // index 0 of pack 0 outside endless mode, is started before the hand-over.
        player->SetCanControl(false);
        if (!endless && currentLevelIndex == 0 && CurrentLevelPack() == 0 &&
            player->movementTutorial) {
            player->movementTutorial->GetSceneObject().SetActive(true);
            player->movementTutorial->StartTutorial();
        }
    }
    if (Platform* platform = Platform::Instance())
        platform->EnablePlatformPhysics();

    co_await HandOverControl(HandOverAfter::LevelStart);
    // Distance counts only once the hand-over has finished, and only in endless mode. The player
    // is fetched again because the wait may have outlived the earlier pointer.
    if (PlayerController* p = PlayerController::Instance())
        p->calculateDistance = endless;
}

// --- deaths and modes ---------------------------------------------------------------------------

void LevelManager::LevelFailedHandler() {
    ResetLevel(true);
}

void LevelManager::OnGameModeChanged(GameMode gameMode) {
    // Removing first keeps a repeated switch to arcade from registering the handler twice, which
    // would reset the level twice per death; any other mode ends up without it.
    CoreGameController::OnLevelFailed.Remove(this, &LevelManager::LevelFailedHandler);
    if (gameMode == GameMode::Arcade)
        CoreGameController::OnLevelFailed.Add(this, &LevelManager::LevelFailedHandler);
}

// --- queries ------------------------------------------------------------------------------------

bool LevelManager::isBoosterTutorial() const {
    return currentLevel_ && currentLevel_->Data() && isBoosterTutorial(*currentLevel_->Data());
}

bool LevelManager::isBoosterTutorial(const IReadOnlyLevelData& levelData) {
    if (!levelData.IsTutorial())
        return false;
    // Without a default case a compiler can warn when a tutorial type is added and not sorted
    // here; the last return covers values outside the enum.
    switch (levelData.TutorialType()) {
        case TutorialType::Magnet:
        case TutorialType::Hammer:
        case TutorialType::Blockers:
            return true;
        case TutorialType::Movement:
        case TutorialType::Slingshot:
            return false;
    }
    return false;
}

void LevelManager::SetTutorialComplete(TutorialType tutorialType) {
    if (currentLevel_ && currentLevel_->IsTutorial() &&
        currentLevel_->TutorialType() == tutorialType)
        LevelProgress.TutorialComplete = true;
}

int LevelManager::GetPoolCapacity(std::string_view name) const {
    return vindle::GetPoolCapacity(objectPoolCapacities, name);
}

// The first source available wins: the endlessRun hook, then the daily clock, then whole days in
// UTC, which change at midnight UTC.
int LevelManager::TodaysSeed() const {
    if (endlessRun.randomSeed)
        return endlessRun.randomSeed();
    if (const DailyRunManager* clock = DailyRunManager::Instance())
        return clock->randomSeed();
    return static_cast<int>(eng::WholeDaysSinceEpoch(eng::SystemUtcNow()));
}

// The score is clamped as a double because double holds 2147483647 exactly and float does not,
// which keeps the cast in range. Under the default rounding mode 12.5 gives 12 and 13.5 gives 14;
// negative scores, NaN and infinity give 0.
void SubmitDailyScoreStat(float score) {
    sdk::IVelmoraGamesSdk* games = sdk::VelmoraGamesSdk::Instance();
    sdk::IStatsApi* stats = games ? games->StatsApi() : nullptr;
    if (!stats) {
        eng::Log::Warning("No games service: the daily score is not submitted");
        return;
    }
    // Halves go to the even neighbour, as the service's boards round.
    const double rounded =
        std::isfinite(score) ? std::clamp<double>(std::nearbyint(score), 0, 2147483647.0) : 0;
    stats->SubmitStatRecord({"Daily_Score", static_cast<std::int32_t>(rounded)});
}

void LevelManager::SaveDailyRunScore() {
    auto* model = VindlePlayerModel::Instance();
    VindlePlayerData* data = model ? model->Data().get() : nullptr;
    if (!data) {
        eng::Log::Error("LevelManager: no player record; the daily run's score is not kept");
        return;
    }
    const float today = static_cast<float>(TodaysSeed());
    // A new day's seed drops the previous best first, so even a low first score of the day becomes
    // the high score as long as it is above 0.
    if (data->dailyRunSeed != today) {
        data->dailyHighscore = 0;
        data->dailyRunSeed = today;
    }
    newHighscore = false;
    const PlayerController* player = PlayerController::Instance();
    currentScore = player ? player->distanceTravelled + player->additionalDistance : 0;
    // The day's best is submitted below, not this run's score: with a best of 40, a run of 35
    // leaves newHighscore false and sends 40 again. Equalling the best is not a new high score.
    if (currentScore > data->dailyHighscore) {
        newHighscore = true;
        data->dailyHighscore = currentScore;
    }
    if (endlessRun.submitDailyScore)
        endlessRun.submitDailyScore(data->dailyHighscore);
    else
        SubmitDailyScoreStat(data->dailyHighscore);
}

eng::Routine LevelManager::EditorDelay(GameMode gameMode, int seed) {
    co_await Yielders::endOfFrame;
    // Outside endless mode the level is expected to have been given through SetCurrentLevel;
    // GenerateCurrentLevel would replace it with the one from the pack.
    if (gameMode == GameMode::Endless) {
        GenerateCurrentLevel(seed);
    } else {
        InitialiseCurrentLevel();
        AfterLevelBuilt();
    }
    co_await StartLevelSequence();
}

}  // namespace vindle
