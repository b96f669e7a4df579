#include "progression/coin_hud.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/core_game_controller.hpp"
#include "core/vindle_utils.hpp"
#include "engine/render/sorting_layers.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "levels/level_manager.hpp"
#include "persistence/vindle_player_model.hpp"

namespace vindle {

namespace {

/// Room for two numbers and a slash; counts are formatted here, not in new strings.
using CountText = std::array<char, 32>;

/// At least two digits ("05", "123").
std::string_view TwoDigits(int value, CountText& buffer) {
    const int length = std::snprintf(buffer.data(), buffer.size(), "%02d", value);
    return {buffer.data(), static_cast<std::size_t>(std::clamp(length, 0, 31))};
}

/// The plain number ("7").
std::string_view Plain(int value, CountText& buffer) {
    const int length = std::snprintf(buffer.data(), buffer.size(), "%d", value);
    return {buffer.data(), static_cast<std::size_t>(std::clamp(length, 0, 31))};
}

/// The level form, collected over the level's coins ("3/12").
std::string_view OutOf(int collected, int max, CountText& buffer) {
    const int length = std::snprintf(buffer.data(), buffer.size(), "%d/%d", collected, max);
    return {buffer.data(), static_cast<std::size_t>(std::clamp(length, 0, 31))};
}

void Show(eng::TextRenderer& text, std::string_view value) {
    if (text.text != value)
        text.text.assign(value);
}

/// In front of the camera: nothing on the stage is nearer.
constexpr float kTextDepth = 1;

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

eng::TextRenderer& CoinHUD::CreateCoinText(eng::Camera& camera, eng::Transform& follow) {
    eng::SceneObject& object = eng::CreateObject("CoinText", &follow);
    auto& text = object.AddComponent<eng::TextRenderer>();
    // The top layer: the counter stands above the stage.
    text.SetSortingLayerName(eng::SortingLayers::Layers().back());
    hudCamera = &camera;
    referenceSize_ = camera.OrthographicSize();
    text.fontSize = kTextHeight * 2 * referenceSize_;
    coinText = &text;
    PlaceCoinText(referenceSize_);
    DrawAttemptText();
    return text;
}

void CoinHUD::PlaceCoinText(float viewSize) {
    placedForSize_ = viewSize;
    eng::Transform& placed = coinText->GetTransform();
    placed.SetLocalPosition({0, viewSize * (1 - 2 * kTextBelowTop), kTextDepth});
    // Scaled with the view, so a zoom leaves it as big on screen.
    const float scale = viewSize / referenceSize_;
    placed.SetLocalScale({scale, scale, 1});
}

void CoinHUD::LateUpdate() {
    const eng::Camera* camera = hudCamera.Get();
    if (camera && coinText && camera->OrthographicSize() != placedForSize_)
        PlaceCoinText(camera->OrthographicSize());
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

void CoinHUD::ShowCount(std::string_view value) {
    if (coinText)
        Show(*coinText, value);
}

void CoinHUD::DrawAttemptText() {
    if (CoreGameController::CurrentMode() != GameMode::Arcade) {
        CountText buffer;
        ShowCount(TwoDigits(levelCoins, buffer));
    } else {
        DrawLevelForm();
    }
}

void CoinHUD::DrawLevelForm() {
    CountText buffer;
    ShowCount(OutOf(levelCoins, MaxCoins(), buffer));
}

void CoinHUD::Awake() {
    Singleton<CoinHUD>::Awake();
    Contract<ICoinCounter>::Bind<CoinHUD>();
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
    DrawLevelForm();
}

void CoinHUD::AddTotalCoins(int amount) {
    VindlePlayerData* data = CurrentData();
    if (!data)
        return;
    data->coins = VindleUtils::AddClamped(data->coins, amount);
    if (totalCoinText) {
        CountText buffer;
        Show(*totalCoinText, TwoDigits(data->coins, buffer));
    }
}

void CoinHUD::OnDataLoaded() {
    if (const VindlePlayerData* data = CurrentData()) {
        CountText buffer;
        ShowCount(Plain(data->coins, buffer));
    }
}

}  // namespace vindle
