#pragma once
// CoinHUD: the coin counter. It keeps the coins of the current attempt (shown as "3/12" in a
// level, "05" in the endless run, rolled back to the last checkpoint when an attempt fails) apart
// from the player's saved total, which only purchases and rewards change. It never saves.
//
// The attempt counter stands at the top middle of the play camera's view, the same place and
// size on screen however the camera moves or zooms; flying coins land on it (WorldPosition).
// Each landing replays the counter's pop clip and flashes its text.
//
// Every coin counted gets its place in the attempt's count (AddCoins). A checkpoint banks the
// count so far; a coin whose place is banked stays collected through the deaths that follow
// (IsBanked), so a coin taken before a checkpoint is never counted again after one.

#include <memory>
#include <string_view>

#include "core/manager_contracts.hpp"
#include "core/singleton.hpp"
#include "engine/anim/animation.hpp"
#include "engine/core/math.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"
#include "persistence/save_data_listener.hpp"
#include "persistence/vindle_player_data.hpp"

namespace vindle {

/// A coin's place in one attempt's count.
struct CoinTicket {
    /// Which attempt counted it (every ResetCoinHUD starts a new one); 0: none.
    int attempt = 0;
    /// 1 for the attempt's first coin.
    int place = 0;
};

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
    /// Played on the counter each time a coin lands; its object is put back to scale 1 and no
    /// rotation on a reset.
    eng::Ref<eng::Animation> coinAnimation;
    eng::Ref<eng::Transform> coinAnimationTransform;
    /// Played on the total panel whenever the total changes; the panel slides along local x.
    eng::Ref<eng::Animation> totalCoinParentAnimation;
    eng::Ref<eng::Transform> totalCoinTransform;
    /// The counter text's own colour; a flash alternates it with white.
    eng::Color defaultColour{1.0f, 0.86f, 0.35f, 1};

    /// The counter's height, and the height of its middle below the view's top, as fractions
    /// of the view's height.
    static constexpr float kTextHeight = 0.045f;
    static constexpr float kTextBelowTop = 0.06f;
    /// The total panel's local x when shown and when hidden.
    static constexpr float kTotalShownX = -54.9f;
    static constexpr float kTotalHiddenX = 700;
    static constexpr float kTotalSlideSeconds = 0.3f;
    /// Colour changes of one flash, and the time between them.
    static constexpr int kFlashToggles = 3;
    static constexpr float kFlashStep = 0.15f;

    /// Makes the attempt counter, which becomes coinText: a text at the top middle of
    /// `camera`'s view, a child of `follow`, the object that carries the camera at its origin
    /// (the camera rig, so the counter follows the view without lagging a frame, and not its
    /// shake). It keeps its place and size on screen when the camera zooms. Its pop clip is
    /// "CoinHUD_Pop".
    eng::TextRenderer& CreateCoinText(eng::Camera& camera, eng::Transform& follow);

    /// Where flying coins land: the counter's place in the world (its text's position), or the
    /// counter's own position without a text.
    eng::Vec3 WorldPosition() const;

    /// A fresh attempt count, drawn without animation. Joined to the hub's OnLevelRestart.
    void ResetCoinHUD() override;
    /// One coin of the attempt; the attempt's CoinsCollected follows at once, the text only when
    /// the coin lands (UpdateText). Returns the coin's place in the count.
    CoinTicket AddCoins(int amount);
    /// The count so far is banked at the checkpoint just reached.
    void CheckpointStoreCoins() { storedCoins = levelCoins; }
    /// The coin of `ticket` was counted in this attempt before its last checkpoint, so a death
    /// does not give it back.
    bool IsBanked(const CoinTicket& ticket) const;
    /// Redraws the count, then the pop and the flash.
    void UpdateText();
    void PlayTextAnim();
    /// Back to the checkpoint's count. Joined to the hub's OnLevelFailed.
    void RemoveLevelCoins();
    /// The saved total by a signed amount; nothing is saved here.
    void AddTotalCoins(int amount);
    /// Writes the total into its panel and slides it in; HideTotal slides it out.
    void ShowTotal();
    void HideTotal();

    /// The live player record: the model's own whenever there is a model (the record it
    /// handed over last may belong to a player who has left since), else the one handed over.
    VindlePlayerData* CurrentData() const;

    void SetCurrentData(std::shared_ptr<VindlePlayerData> currentData) override {
        currentData_ = std::move(currentData);
    }
    void OnDataSaved() override {}
    void OnDataLoaded() override;

    /// A flash runs (the text alternates between white and defaultColour).
    bool IsFlashing() const { return flashing_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void DrawAttemptText();
    void DrawLevelForm();
    /// Writes `value` into coinText unless it reads so already.
    void ShowCount(std::string_view value);
    /// Puts the counter where the view's size says.
    void PlaceCoinText(float viewSize);
    /// The flash: `toggles` colour changes kFlashStep apart, starting with white, ending on
    /// defaultColour.
    void StartFlash(int toggles);
    void ResetFlash();
    void FlashStep();

    std::shared_ptr<VindlePlayerData> currentData_;
    /// The view size the counter was placed for, and the one its font size was set at.
    float placedForSize_ = 0;
    float referenceSize_ = 0;
    int attempt_ = 1;
    bool flashing_ = false;
    int flashToggles_ = 0;
    int flashDone_ = 0;
    float flashTimer_ = 0;
};

}  // namespace vindle
