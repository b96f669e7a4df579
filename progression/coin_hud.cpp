#include "progression/coin_hud.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/core_game_controller.hpp"
#include "core/vindle_utils.hpp"
#include "engine/anim/tween.hpp"
#include "engine/core/log.hpp"
#include "engine/render/sorting_layers.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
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
constexpr std::string_view kPopClip = "CoinHUD_Pop";

int MaxCoins() {
    const LevelManager* level = LevelManager::Instance();
    return level ? level->maxCoins : 0;
}

CurrentLevelProgress* Progress() {
    LevelManager* level = LevelManager::Instance();
    return level ? &level->LevelProgress : nullptr;
}

bool IsWhite(eng::Color c) {
    const float r = c.r - 1, g = c.g - 1, b = c.b - 1, a = c.a - 1;
    return r * r + g * g + b * b + a * a < 1e-10f;
}

}  // namespace

void CoinHUD::Start() {
    CoreGameController::OnLevelRestart.Add(this, &CoinHUD::ResetCoinHUD);
    CoreGameController::OnLevelFailed.Add(this, &CoinHUD::RemoveLevelCoins);
    VindlePlayerModel::AddSaveDataListener(this);
}

eng::TextRenderer& CoinHUD::CreateCoinText(eng::Camera& camera, eng::Transform& follow) {
    // The holder is placed and scaled with the view; the count below it pops on its own scale,
    // so the placement and the clip never fight.
    eng::SceneObject& holder = eng::CreateObject("CoinText", &follow);
    eng::SceneObject& object = eng::CreateObject("Count", &holder.GetTransform());
    auto& text = object.AddComponent<eng::TextRenderer>();
    // The top layer: the counter stands above the stage.
    text.SetSortingLayerName(eng::SortingLayers::Layers().back());
    text.color = defaultColour;
    hudCamera = &camera;
    referenceSize_ = camera.OrthographicSize();
    text.fontSize = kTextHeight * 2 * referenceSize_;
    coinText = &text;
    auto& animation = object.AddComponent<eng::Animation>();
    animation.playAutomatically = false;
    animation.AddClip(kPopClip);
    coinAnimation = &animation;
    coinAnimationTransform = &object.GetTransform();
    PlaceCoinText(referenceSize_);
    DrawAttemptText();
    return text;
}

void CoinHUD::PlaceCoinText(float viewSize) {
    placedForSize_ = viewSize;
    eng::Transform& text = coinText->GetTransform();
    eng::Transform& placed = text.Parent() ? *text.Parent() : text;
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

eng::Vec3 CoinHUD::WorldPosition() const {
    if (const eng::TextRenderer* text = coinText.Get())
        return text->GetTransform().Position();
    return GetTransform().Position();
}

VindlePlayerData* CoinHUD::CurrentData() const {
    // The model's record is the live one: a player change replaces it without telling us.
    if (const auto* model = VindlePlayerModel::Instance(); model && model->Data())
        return model->Data().get();
    return currentData_.get();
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
    // Coins counted before are no longer banked anywhere.
    ++attempt_;
    DrawAttemptText();
    if (coinAnimation)
        coinAnimation->Stop();
    if (eng::Transform* animated = coinAnimationTransform.Get()) {
        animated->SetLocalRotation(eng::Quat::Identity());
        animated->SetLocalScale({1, 1, 1});
    }
    ResetFlash();
}

CoinTicket CoinHUD::AddCoins(int /*amount*/) {
    // Every coin is worth one, whatever it says.
    ++levelCoins;
    const int max = MaxCoins();
    if (CoreGameController::CurrentMode() == GameMode::Arcade && max > 0 && levelCoins > max) {
        // A level cannot give more than it holds; more would save coins and medals never won.
        eng::Log::Error("CoinHUD: {} coins counted in a level of {}; kept at {}", levelCoins, max,
                        max);
        levelCoins = max;
    }
    if (CurrentLevelProgress* progress = Progress())
        progress->CoinsCollected = levelCoins;
    return {attempt_, levelCoins};
}

bool CoinHUD::IsBanked(const CoinTicket& ticket) const {
    return ticket.attempt == attempt_ && ticket.place > 0 && ticket.place <= storedCoins;
}

void CoinHUD::UpdateText() {
    DrawAttemptText();
    PlayTextAnim();
}

void CoinHUD::PlayTextAnim() {
    if (coinAnimation) {
        coinAnimation->Stop();
        coinAnimation->Play();
    }
    StartFlash(kFlashToggles);
}

void CoinHUD::StartFlash(int toggles) {
    // Restarting a flash restarts its count.
    flashToggles_ = toggles;
    flashDone_ = 0;
    flashing_ = true;
    FlashStep();
}

void CoinHUD::ResetFlash() {
    flashing_ = false;
    if (coinText)
        coinText->color = defaultColour;
}

void CoinHUD::FlashStep() {
    flashTimer_ = 0;
    eng::TextRenderer* text = coinText.Get();
    if (!text || flashDone_ >= flashToggles_) {
        ResetFlash();
        return;
    }
    text->color = IsWhite(text->color) ? defaultColour : eng::Color::White();
    ++flashDone_;
}

void CoinHUD::Update() {
    if (!flashing_)
        return;
    flashTimer_ += eng::Time::DeltaTime();
    if (flashTimer_ >= kFlashStep)
        FlashStep();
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
    if (totalCoinParentAnimation)
        totalCoinParentAnimation->Play();
}

void CoinHUD::ShowTotal() {
    if (const VindlePlayerData* data = CurrentData(); data && totalCoinText) {
        CountText buffer;
        Show(*totalCoinText, TwoDigits(data->coins, buffer));
    }
    if (eng::Transform* panel = totalCoinTransform.Get())
        eng::DOLocalMoveX(*panel, kTotalShownX, kTotalSlideSeconds);
}

void CoinHUD::HideTotal() {
    if (eng::Transform* panel = totalCoinTransform.Get())
        eng::DOLocalMoveX(*panel, kTotalHiddenX, kTotalSlideSeconds);
}

void CoinHUD::OnDataLoaded() {
    if (const VindlePlayerData* data = CurrentData()) {
        CountText buffer;
        ShowCount(Plain(data->coins, buffer));
    }
}

}  // namespace vindle
