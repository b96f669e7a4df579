#pragma once
// CoreGameController: the game-event hub of scene "Game". It keeps the current game mode, the
// static events through which play, levels, items, progression and menus tell each other what
// happened, and hands out the tuning data.
//
// Events are static, so they outlive the hub: a listener whose component was destroyed is
// skipped and dropped by eng::Event itself. The hub empties most of them when it wakes and when
// it is destroyed (also a duplicate hub), so listeners join only after the hub has woken:
// singletons when they start, level objects when they are enabled or initialised.

#include <memory>
#include <utility>

#include "core/game_mode.hpp"
#include "core/global_game_data.hpp"
#include "core/singleton.hpp"
#include "engine/scene/event.hpp"

namespace vindle {

class Level;
class Ball;
class HoleTrigger;
class Coin;
enum class BoosterType : int;

class CoreGameController final : public Singleton<CoreGameController> {
public:
    // Emptied by ClearEvents. A Level argument may be none (the endless run has no level).
    static inline eng::Event<Level*> OnPostLevelLoaded;
    static inline eng::Event<Level*> OnLevelReady;
    static inline eng::Event<bool> OnPlayerControlChanged;
    static inline eng::Event<> OnLevelRestart;
    static inline eng::Event<> OnBallDestroyed;
    static inline eng::Event<> OnLevelFailed;
    static inline eng::Event<Level*> OnLevelComplete;
    static inline eng::Event<> OnLevelQuit;
    static inline eng::Event<Ball&, HoleTrigger&> OnBallEnteredHole;
    static inline eng::Event<Ball&> OnBallHitObstacle;
    static inline eng::Event<BoosterType> OnBoosterUsed;
    static inline eng::Event<> OnPostDataLoad;
    static inline eng::Event<Coin&> OnCoinCollected;

    // Kept through the hub's wake and destruction.
    static inline eng::Event<> OnGamePaused;
    static inline eng::Event<> OnGameResumed;
    static inline eng::Event<> OnBallLandedOnPlatform;
    static inline eng::Event<> OnBallLeftPlatform;
    /// Raised only by SetGameMode.
    static inline eng::Event<GameMode> OnGameModeChanged;

    /// Arcade until the first SetGameMode.
    static GameMode CurrentMode() { return currentMode_; }
    /// Stores the mode and, with `fireEvent`, raises OnGameModeChanged even when the mode is
    /// already current: the managers re-subscribe on every raise.
    static void SetGameMode(GameMode mode, bool fireEvent);
    /// Boosters exist in arcade levels only.
    static bool CanUseBoosters() { return currentMode_ == GameMode::Arcade; }

    /// The hub's tuning data, or none without a hub. With no hub registered yet it looks one up
    /// in the loaded scenes and registers it; call it from a start hook or later.
    static std::shared_ptr<const GlobalGameData> GetGameData();

    /// Raises `listeners` with the arguments; nothing happens without listeners.
    template <class... Params, class... Args>
    static void FireEvent(eng::Event<Params...>& listeners, Args&&... arguments) {
        listeners.Raise(std::forward<Args>(arguments)...);
    }

    /// Empties the thirteen level and play events; the pause, board-contact and mode events
    /// keep their listeners.
    static void ClearEvents();

    /// Assigned by the scene that holds the hub.
    void SetGameData(std::shared_ptr<const GlobalGameData> gameData) {
        gameData_ = std::move(gameData);
    }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline GameMode currentMode_ = GameMode::Arcade;
    std::shared_ptr<const GlobalGameData> gameData_;
};

}  // namespace vindle
