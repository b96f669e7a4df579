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

#include "core/booster_collection.hpp"
#include "engine/core/json_members.hpp"
#include "persistence/member_merges.hpp"
#include "persistence/player_data_base.hpp"
#include "persistence/player_merge_rules.hpp"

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

    static constexpr auto kMembers =
        eng::Members(eng::Member("LevelName", &LevelProgressData::levelName),
                     eng::Member("IsComplete", &LevelProgressData::isComplete),
                     eng::Member("BoostersUsed", &LevelProgressData::boostersUsed),
                     eng::Member("CoinsCollected", &LevelProgressData::coinsCollected),
                     eng::Member("IsLocked", &LevelProgressData::isLocked));
};

/// The medals of another entry of the same level into `entry`, as every merge weighs them:
/// complete or complete, all coins or all coins, boosters used and boosters used.
void CombineMedals(LevelProgressData& entry, const LevelProgressData& other);

/// Two entries of one level read as one: their medals combined, locked and locked.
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

class VindlePlayerData final : public tallow::PlayerData<VindlePlayerData> {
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

    // The saved members, in their stored order: stored name, member, the local copy's and the
    // cloud conflict's merge rule (one rule where both merges agree), and a new player's value
    // where it is not the plain record's. The save time and the undeclared members are the
    // base's: every merge handles them itself.
    static constexpr auto kMembers = eng::Members(
        eng::Member("LevelProgressDatas", &VindlePlayerData::levelProgressDatas,
                    tallow::Merges{merge::ProgressIntoLiveTable{}, merge::ProgressLocalFirst{}}),
        eng::Member("LevelsFinished", &VindlePlayerData::levelsFinished,
                    tallow::Merges{merge::Higher{}}),
        eng::Member("LevelPack", &VindlePlayerData::levelPack, tallow::Merges{merge::Higher{}}),
        eng::Member("LevelsFinishedForPack", &VindlePlayerData::levelsFinishedForPack,
                    tallow::Merges{merge::PackProgress{}})
            .Default([] {
                return std::vector<int>{0, 0};
            }),
        eng::Member("InitialLogin", &VindlePlayerData::initialLogin,
                    tallow::Merges{merge::Higher{}}),
        eng::Member("Coins", &VindlePlayerData::coins, tallow::Merges{merge::CoinsOfMoreBalls{}}),
        eng::Member("Stars", &VindlePlayerData::stars, tallow::Merges{merge::Higher{}}),
        eng::Member<tallow::FloatForm>("DailyHighscore", &VindlePlayerData::dailyHighscore,
                                       tallow::Merges{merge::TodaysRunHighscore{}}),
        eng::Member<tallow::FloatForm>("DailyRunSeed", &VindlePlayerData::dailyRunSeed,
                                       tallow::Merges{merge::TodaysRunSeed{}}),
        eng::Member("BallSelection", &VindlePlayerData::ballSelection,
                    tallow::Merges{merge::BallOfMoreBallsOrLatest{}, merge::LatestBall{}}),
        eng::Member(
            "BallsUnlocked", &VindlePlayerData::ballsUnlocked,
            tallow::Merges{merge::AppendLocalOnlyBalls{}, merge::LocalThenRemoteOnlyBalls{}}),
        eng::Member(
            "Boosters", &VindlePlayerData::boosters,
            tallow::Merges{merge::HigherBoosters{.noteAbsentLive = true}, merge::HigherBoosters{}})
            .Default(BoosterCollection{}),
        eng::Member("DailyRewardTimestamp", &VindlePlayerData::dailyRewardTimestamp,
                    tallow::Merges{merge::Higher{}}),
        eng::Member("DailyRewardDay", &VindlePlayerData::dailyRewardDay,
                    tallow::Merges{merge::Higher{}}),
        eng::Member("HasShownNewLevelsBadge", &VindlePlayerData::hasShownNewLevelsBadge,
                    tallow::Merges{merge::Either{}}),
        eng::Member("LevelPackPopupShown", &VindlePlayerData::levelPackPopupShown,
                    tallow::Merges{merge::Higher{}}));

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

protected:
    /// Reading a new list drops the table built from the old one.
    void ReadMembers(const eng::Json& in) override;

private:
    void BuildTable() const;

    // The table is a cache of the list until the first change through it.
    mutable LevelProgressTable table_;
    mutable bool tableBuilt_ = false;
};

}  // namespace vindle
