#pragma once
// CoinHUD: the coin counter. It keeps the coins of the current attempt (shown as "3/12" in a
// level, "05" in the endless run, rolled back to the last checkpoint when an attempt fails) apart
// from the player's saved total, which only purchases and rewards change. It never saves.
//
// The attempt counter stands at the top middle of the play camera's view, the same place and
// size on screen however the camera moves or zooms.

#include <memory>
#include <string_view>

#include "core/manager_contracts.hpp"
#include "core/singleton.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/scene/ref.hpp"
#include "persistence/save_data_listener.hpp"
#include "persistence/vindle_player_data.hpp"

namespace vindle {

class CoinHUD final : public Singleton<CoinHUD>,
                      public ICoinCounter,
                      public tallow::ISaveDataListener<VindlePlayerData> {
public:
    /// Coins of the current attempt, and their count when it last reached a checkpoint.
    int levelCoins = 0;
    int storedCoins = 0;
    eng::Ref<eng::TextRenderer> coinText;
    eng::Ref<eng::TextRenderer> totalCoinText;
    /// The view the counter stands in (set by CreateCoinText).
    eng::Ref<eng::Camera> hudCamera;

    /// The counter's height, and the height of its middle below the view's top, as fractions
    /// of the view's height.
    static constexpr float kTextHeight = 0.045f;
    static constexpr float kTextBelowTop = 0.06f;

    /// Makes the attempt counter, which becomes coinText: a text at the top middle of
    /// `camera`'s view, a child of `follow`, the object that carries the camera at its origin
    /// (the camera rig, so the counter follows the view without lagging a frame, and not its
    /// shake). It keeps its place and size on screen when the camera zooms.
    eng::TextRenderer& CreateCoinText(eng::Camera& camera, eng::Transform& follow);

    /// A fresh attempt count, drawn without animation. Joined to the hub's OnLevelRestart.
    void ResetCoinHUD() override;
    /// One coin of the attempt; the attempt's CoinsCollected follows at once, the text only when
    /// the coin lands (UpdateText).
    void AddCoins(int amount);
    void UpdateText();
    void CheckpointStoreCoins() { storedCoins = levelCoins; }
    /// Back to the checkpoint's count. Joined to the hub's OnLevelFailed.
    void RemoveLevelCoins();
    /// The saved total by a signed amount; nothing is saved here.
    void AddTotalCoins(int amount);

    /// The live player record: the one the model handed over, else the model's own; none
    /// without a model.
    VindlePlayerData* CurrentData() const;

    void SetCurrentData(std::shared_ptr<VindlePlayerData> currentData) override {
        currentData_ = std::move(currentData);
    }
    void OnDataSaved() override {}
    void OnDataLoaded() override;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void DrawAttemptText();
    void DrawLevelForm();
    /// Writes `value` into coinText unless it reads so already.
    void ShowCount(std::string_view value);
    /// Puts the counter where the view's size says.
    void PlaceCoinText(float viewSize);

    std::shared_ptr<VindlePlayerData> currentData_;
    /// The view size the counter was placed for, and the one its font size was set at.
    float placedForSize_ = 0;
    float referenceSize_ = 0;
};

}  // namespace vindle
