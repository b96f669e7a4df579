#pragma once
// LevelManager: runs a level's life. It builds the current level of the player's pack (or starts
// the endless run of chunks), runs the level-start sequence that previews the level, brings in
// board and ball and hands control to the player, resets the level's objects after a death,
// clears the level, and keeps the level index, the attempt's counters and the level's top height.
//
// Life of a level: GenerateCurrentLevel (ready once initialised) -> StartLevelSequence (not
// ready, ready again when control is given) -> play, resets after deaths -> ClearLevel.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_mode.hpp"
#include "core/level_data.hpp"
#include "core/manager_base.hpp"
#include "core/manager_contracts.hpp"
#include "engine/core/math.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"
#include "engine/routine/routine.hpp"
#include "levels/current_level_progress.hpp"
#include "levels/level.hpp"
#include "levels/object_pool_capacity.hpp"

namespace vindle {

/// The look of one level: background, flags, hole borders, pause button, checkpoints, the ring
/// behind the ball and the colours that cycling holes run through.
struct ColourScheme {
    eng::TextureRef background;
    eng::TextureRef flag;
    eng::Color holeBorderColour = eng::Color::White();
    eng::Color pauseButtonColour = eng::Color::White();
    eng::Color checkpointTextColour = eng::Color::White();
    eng::Color backgroundRingColour = eng::Color::White();
    std::vector<eng::Color> holeColours;
    std::vector<eng::Color> checkpointColours;
};

/// What the daily run's score needs from outside the level flow. Unset, today's seed comes from
/// the daily clock (DailyRunManager; the device's UTC day without one) and the day's best goes
/// to the games service as the stat "Daily_Score".
struct EndlessRunHooks {
    /// Today's seed of the daily run.
    std::function<int()> randomSeed;
    /// The daily leaderboard.
    std::function<void(float score)> submitDailyScore;
};

/// The day's best as the games service's stat "Daily_Score", rounded to the nearest whole
/// number, a half to the even one.
void SubmitDailyScoreStat(float score);

class LevelManager final : public ManagerBase<LevelManager>, public ILevelFlow {
public:
    /// Name of the border colour property of the hole materials.
    static constexpr std::string_view _BorderColour = "Color_ab8a1543dc094d1dbbbb39cbb81d6752";

    // Scene values.
    /// The level editor drives play.
    bool isEditor = false;
    std::vector<ObjectPoolCapacity> objectPoolCapacities;
    /// The level index from which the booster bar opens.
    int boosterIntroIndex = 0;
    std::vector<ColourScheme> levelColourSchemes;
    std::vector<eng::MaterialRef> holeMaterials;
    eng::MaterialRef flagMaterial;
    EndlessRunHooks endlessRun;

    /// Index in the current pack's level order; the menus set it.
    int currentLevelIndex = 0;
    int currentColourScheme = 0;
    /// The attempt's counters, one record for the manager's life.
    CurrentLevelProgress LevelProgress;
    /// Coin objects in the current level.
    int maxCoins = 0;
    /// The distance score of the last daily run, and whether it beat the stored one.
    float currentScore = 0;
    bool newHighscore = false;

    /// The arcade level being played; the endless run does not set it.
    Level* CurrentLevel() const override { return currentLevel_.get(); }
    /// The level editor's level, built elsewhere; MaxPosition follows it.
    void SetCurrentLevel(std::unique_ptr<Level> level);

    /// True once a level or the first chunks have been built; never set back.
    bool LevelLoaded() const override { return levelLoaded_; }
    void SetLevelLoaded(bool loaded) { levelLoaded_ = loaded; }
    /// True while the level accepts play (the board's contacts, pause and the cutter read it).
    bool LevelReady() const override { return levelReady_; }
    void SetLevelReady(bool ready) override { levelReady_ = ready; }
    /// The level's top height for the camera.
    float MaxPosition() const override { return maxPosition_; }
    void SetMaxPosition(float maxPosition) { maxPosition_ = maxPosition; }

    /// The level orders of pack 0 and pack 1, read on first use and kept for the run. A
    /// missing or malformed order file throws (std::runtime_error, eng::JsonError) and is
    /// read again on the next use.
    static std::span<const LevelListData> LevelPackList();
    /// Forgets the pack lists (tests, a new resource folder).
    static void ResetLevelPackList();
    /// The level order of the saved record's LevelPack, clamped into the known packs: a stored
    /// pack out of range (a newer version's, or a bad merge) must not stop the game. The
    /// stored value is left as it is.
    static const LevelListData& CurrentLevelList();
    /// The saved record's LevelPack as CurrentLevelList reads it.
    static int CurrentLevelPack();

    /// Builds the level to play from the pack's order at currentLevelIndex (arcade), or starts
    /// the endless run; `seed` is unused. Throws std::out_of_range for an index outside the
    /// order, and what the loader throws for a missing or malformed file; nothing of the failed
    /// level is left then, and the manager is as after ClearLevel.
    void GenerateCurrentLevel(int seed);
    /// Starts play: the preview, board and ball in, the booster bar or control, ready.
    eng::Routine StartLevelSequence();
    /// Not ready; the chunks (endless) or the current level are cleared. `destroy` is unused.
    void ClearLevel(bool destroy) override;
    bool InEditor() const override { return isEditor; }
    void CountDeath() override { ++LevelProgress.Deaths; }
    LevelType ScreenTypeOf(const Level& level) const override;
    const ILevelTarget* TargetOf(const Level& level) const override;
    /// Resets every object of the current level, after a death only those that reset on death.
    void ResetLevel(bool resetOnDeath);
    void ProgressToNextLevel() { ++currentLevelIndex; }

    /// The current level is a tutorial of a booster (magnet, hammer, blockers).
    bool isBoosterTutorial() const;
    static bool isBoosterTutorial(const IReadOnlyLevelData& levelData);
    void SetTutorialComplete(TutorialType tutorialType);
    int GetPoolCapacity(std::string_view name) const;
    /// Keeps the day's best distance (reset on a new day) and submits it; the results screen
    /// saves the record.
    void SaveDailyRunScore();
    /// The level editor's start: build (endless) or initialise the level already set, then
    /// start it.
    eng::Routine EditorDelay(GameMode gameMode, int seed);

    /// Where the preview starts: the first live level target's position, else the player
    /// controller's camera start.
    eng::Vec3 PreviewTargetPosition() const;

    void OnGameModeChanged(GameMode gameMode) override;

protected:
    void Awake() override;

private:
    void LevelFailedHandler();
    void ApplyColourScheme(int levelIndex);
    void InitialiseCurrentLevel();
    void AfterLevelBuilt();
    int TodaysSeed() const;

    std::unique_ptr<Level> currentLevel_;
    bool levelLoaded_ = false;
    bool levelReady_ = false;
    float maxPosition_ = 0;
};

}  // namespace vindle
