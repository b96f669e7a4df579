#pragma once
// LevelComplete: the results screen after a won level and after a daily run. What it decides and
// records: the three medals of a level (complete, all coins, no boosters) and the stars the new
// ones give, the coins added to the saved total, the unlock of the next level, the level's saved
// progress, the daily run's score; then the local save and the switch of the menus to the
// results. The timed presentation of all this comes with the screen itself.

#include <array>

#include "core/manager_contracts.hpp"
#include "core/singleton.hpp"
#include "engine/routine/routine.hpp"

namespace vindle {

/// One star that flies to the total when its medal was earned for the first time.
struct LevelCompleteStarMovement {
    bool isActive = false;
};

class LevelComplete final : public Singleton<LevelComplete>, public IResults {
public:
    /// Medal order: complete, all coins, no boosters.
    static constexpr int kComplete = 0;
    static constexpr int kAllCoins = 1;
    static constexpr int kNoBoosters = 2;

    std::array<LevelCompleteStarMovement, 3> starMovements{};
    /// Medals revealed so far by the presentation, and the stars it shows.
    int starCount = 0;
    int currentStars = 0;
    /// This attempt's medals, combined with the level's saved ones.
    bool allCoins = false;
    bool boostersUsed = false;

    /// Records the finished run and opens the results; the player controller's success and
    /// endless-fail sequences call it after the level was cleared.
    void OnLevelComplete() override;
    void StopGetPlayerPositionCoroutine() override {}
    /// The presentation of the mode; nothing yet.
    void StartLevelCompleteSequence() {}

protected:
    void Awake() override;

private:
    void InitialiseArcadeModeMenu();
    void InitialiseEndlessModeMenu();
    eng::Routine EnterResultsScreen();
};

}  // namespace vindle
