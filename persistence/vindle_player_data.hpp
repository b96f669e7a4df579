#pragma once
// The saved player record: progress per level, pack progress, coins, stars, balls, boosters,
// the daily run and daily reward, pop-up flags.
//
// Progress lives in two forms: the saved list `levelProgressDatas`, and the lookup table every
// read and change goes through. The table is built from the list after each load and save
// through the model, and on first use of a record read any other way (the local copy), so a
// record that was never loaded still knows its progress. Before a save the list is rebuilt
// from the table, in the order names were first added.
//
// `levelsFinishedForPack` and `boosters` are absent on a record read without them: the pack
// repair and the merges tell absent from empty.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.hpp"
#include "levels/booster_collection.hpp"
#include "persistence/player_data_base.hpp"

namespace vindle {

struct LevelProgressData {
    std::string levelName;
    bool isComplete = false;
    /// True until the level is finished without boosters.
    bool boostersUsed = false;
    bool coinsCollected = false;
    /// Made for a level never played; nothing reads it.
    bool isLocked = false;

    bool operator==(const LevelProgressData&) const = default;
};

void to_json(eng::Json& json, const LevelProgressData& entry);
void from_json(const eng::Json& json, LevelProgressData& entry);

/// Two entries of one level read as one: complete or complete, all coins or all coins,
/// boosters used and boosters used, locked and locked.
LevelProgressData CombineProgress(const LevelProgressData& a, const LevelProgressData& b);

/// Level name to progress, in the order names were first added. Replacing an entry keeps its
/// place.
class LevelProgressTable {
public:
    const LevelProgressData* Find(std::string_view levelName) const;
    LevelProgressData* Find(std::string_view levelName);
    bool Contains(std::string_view levelName) const { return Find(levelName) != nullptr; }
    /// Replaces the entry of its name, or appends it.
    void Put(LevelProgressData entry);
    std::span<const LevelProgressData> Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }
    void Clear();

    /// From a saved list; entries of a name already seen are combined into the first
    /// (CombineProgress). Returns how many were combined.
    std::size_t Rebuild(std::span<const LevelProgressData> list);

private:
    std::vector<LevelProgressData> entries_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

class VindlePlayerData final : public tallow::PlayerDataBase {
public:
    /// The plain record, as the JSON reader and the cloud merge make it: empty lists, and the
    /// pack progress, boosters and undeclared members absent.
    VindlePlayerData() = default;

    /// A new player's record, stamped now.
    static std::shared_ptr<VindlePlayerData> GetDefaultData();

    std::vector<LevelProgressData> levelProgressDatas;
    int levelsFinished = 0;
    int levelPack = 0;
    std::optional<std::vector<int>> levelsFinishedForPack;
    int initialLogin = 0;
    int coins = 0;
    int stars = 0;
    float dailyHighscore = 0.0f;
    /// The day number the high score belongs to.
    float dailyRunSeed = 0.0f;
    int ballSelection = 0;
    std::vector<std::string> ballsUnlocked;
    std::optional<BoosterCollection> boosters;
    /// The daily clock's day stamp of the last collected reward.
    std::int64_t dailyRewardTimestamp = 0;
    int dailyRewardDay = 0;
    bool hasShownNewLevelsBadge = false;
    int levelPackPopupShown = 0;

    bool IsBallUnlocked(std::string_view identifier) const;

    /// A completion: replaces the level's entry (in place when it has one).
    void UpdateProgressForLevel(const std::string& levelName, bool boosterUsed,
                                bool coinsCollected);
    /// The level's entry; for a level never played a locked, incomplete entry with boosters
    /// used is added and "level not in progress table" logged.
    LevelProgressData GetLevelProgressForLevel(const std::string& levelName);

    /// The lookup table, built from the saved list on first use.
    LevelProgressTable& ProgressTable();
    const LevelProgressTable& ProgressTable() const;

    /// The saved list becomes the table's entries.
    void OnPreSave() override;
    /// Builds the table, raises CoreGameController::OnPostDataLoad, repairs the pack
    /// progress to at least two entries, logs "Post load".
    void OnPostLoad() override;
    /// Builds the table again, logs "Post Save".
    void OnPostSave() override;

    /// Absent becomes [levelsFinished, 0]; [] becomes [levelsFinished]; one entry gets a 0
    /// after it.
    void RepairPackProgress();

    static constexpr std::string_view kMembers[] = {
        "LevelProgressDatas",
        "LevelsFinished",
        "LevelPack",
        "LevelsFinishedForPack",
        "InitialLogin",
        "Coins",
        "Stars",
        "DailyHighscore",
        "DailyRunSeed",
        "BallSelection",
        "BallsUnlocked",
        "Boosters",
        "DailyRewardTimestamp",
        "DailyRewardDay",
        "HasShownNewLevelsBadge",
        "LevelPackPopupShown",
    };

protected:
    std::span<const std::string_view> DeclaredMembers() const override { return kMembers; }
    void WriteMembers(eng::Json& out) const override;
    void ReadMembers(const eng::Json& in) override;

private:
    void BuildTable() const;

    // The table is a cache of the list until the first change through it.
    mutable LevelProgressTable table_;
    mutable bool tableBuilt_ = false;
};

}  // namespace vindle
