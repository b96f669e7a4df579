#include "progression/coin_hud.hpp"

#include <cstdio>
#include <string>

#include "levels/level_manager.hpp"
#include "persistence/vindle_player_model.hpp"
#include "play/core_game_controller.hpp"

namespace vindle {

namespace {

/// At least two digits ("05", "123").
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

int MaxCoins() {
    const LevelManager* level = LevelManager::Instance();
    return level ? level->maxCoins : 0;
}

CurrentLevelProgress* Progress() {
    LevelManager* level = LevelManager::Instance();
    return level ? &level->LevelProgress : nullptr;
}

}  // namespace

void CoinHUD::Start() {
    CoreGameController::OnLevelRestart.Add(this, &CoinHUD::ResetCoinHUD);
    CoreGameController::OnLevelFailed.Add(this, &CoinHUD::RemoveLevelCoins);
    VindlePlayerModel::AddSaveDataListener(this);
}

void CoinHUD::OnDestroy() {
    Singleton<CoinHUD>::OnDestroy();
    VindlePlayerModel::RemoveListener(this);
}

VindlePlayerData* CoinHUD::CurrentData() const {
    if (currentData_)
        return currentData_.get();
    const auto* model = VindlePlayerModel::Instance();
    return model ? model->Data().get() : nullptr;
}

void CoinHUD::DrawAttemptText() {
    if (!coinText)
        return;
    if (CoreGameController::CurrentMode() != GameMode::Arcade)
        coinText->text = TwoDigits(levelCoins);
    else
        coinText->text = std::to_string(levelCoins) + "/" + std::to_string(MaxCoins());
}

void CoinHUD::ResetCoinHUD() {
    levelCoins = 0;
    storedCoins = 0;
    DrawAttemptText();
}

void CoinHUD::AddCoins(int /*amount*/) {
    // Every coin is worth one, whatever it says.
    ++levelCoins;
    if (CurrentLevelProgress* progress = Progress())
        progress->CoinsCollected = levelCoins;
}

void CoinHUD::UpdateText() {
    DrawAttemptText();
}

void CoinHUD::RemoveLevelCoins() {
    levelCoins = storedCoins;
    if (CurrentLevelProgress* progress = Progress())
        progress->CoinsCollected = storedCoins;
    // Only a level attempt can fail, so always the level form.
    if (coinText)
        coinText->text = std::to_string(levelCoins) + "/" + std::to_string(MaxCoins());
}

void CoinHUD::AddTotalCoins(int amount) {
    VindlePlayerData* data = CurrentData();
    if (!data)
        return;
    data->coins += amount;
    if (totalCoinText)
        totalCoinText->text = TwoDigits(data->coins);
}

void CoinHUD::OnDataLoaded() {
    if (const VindlePlayerData* data = CurrentData(); data && coinText)
        coinText->text = std::to_string(data->coins);
}

}  // namespace vindle
