#pragma once
// CoinHUD: the coin counter. It keeps the coins of the current attempt (shown as "3/12" in a
// level, "05" in the endless run, rolled back to the last checkpoint when an attempt fails) apart
// from the player's saved total, which only purchases and rewards change. It never saves.

#include <memory>

#include "engine/render/text_renderer.hpp"
#include "engine/scene/ref.hpp"
#include "persistence/save_data_listener.hpp"
#include "persistence/vindle_player_data.hpp"
#include "play/singleton.hpp"

namespace vindle {

class CoinHUD final : public Singleton<CoinHUD>,
                      public tallow::ISaveDataListener<VindlePlayerData> {
public:
    /// Coins of the current attempt, and their count when it last reached a checkpoint.
    int levelCoins = 0;
    int storedCoins = 0;
    eng::Ref<eng::TextRenderer> coinText;
    eng::Ref<eng::TextRenderer> totalCoinText;

    /// A fresh attempt count, drawn without animation. Joined to the hub's OnLevelRestart.
    void ResetCoinHUD();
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
    void Start() override;
    void OnDestroy() override;

private:
    void DrawAttemptText();

    std::shared_ptr<VindlePlayerData> currentData_;
};

}  // namespace vindle
