/*
 * Keeps level progress in a table of entries in insertion order, with a map from level name to
 * position beside it, and copies it to and from the saved list around saves and loads. Reads and
 * completions go through ProgressTable, which builds the table when tableBuilt_ is false.
 * OnPreSave then writes the table over levelProgressDatas, so a direct edit to the list after the
 * table is built is lost there unless BuildTable runs in between.
 */
#include "persistence/vindle_player_data.hpp"

#include <utility>

#include "core/core_game_controller.hpp"
#include "engine/core/log.hpp"
#include "persistence/date_time_offset.hpp"
#include "persistence/merge_utils.hpp"

namespace vindle {

// The name and the lock are left to the caller. False is the better value for boostersUsed, so a
// run with boosters and one without combine to false.
void CombineMedals(LevelProgressData& entry, const LevelProgressData& other) {
    entry.isComplete = MergeUtils::TakeHigherBool(entry.isComplete, other.isComplete);
    entry.coinsCollected = MergeUtils::TakeHigherBool(entry.coinsCollected, other.coinsCollected);
    entry.boostersUsed = MergeUtils::TakeLowerBool(entry.boostersUsed, other.boostersUsed);
}

LevelProgressData CombineProgress(const LevelProgressData& a, const LevelProgressData& b) {
    LevelProgressData combined = a;
    CombineMedals(combined, b);
    // One unlocked entry is enough to unlock the level: true and false give false.
    combined.isLocked = a.isLocked && b.isLocked;
    return combined;
}

// ---------------------------------------------------------------------------------------------

const LevelProgressData* LevelProgressTable::Find(std::string_view levelName) const {
    auto it = index_.find(levelName);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

// The pointer leads into entries_, so a Put that appends, a Clear or a Rebuild can leave it
// dangling.
LevelProgressData* LevelProgressTable::Find(std::string_view levelName) {
    auto it = index_.find(levelName);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

void LevelProgressTable::Put(LevelProgressData entry) {
    if (LevelProgressData* existing = Find(entry.levelName)) {
        *existing = std::move(entry);
        return;
    }
    // Runs before the push and the move: the size is still the position the entry is about to take
    // (3 when three are held), and the name has not been moved away yet.
    index_.emplace(entry.levelName, entries_.size());
    entries_.push_back(std::move(entry));
}

void LevelProgressTable::Clear() {
    entries_.clear();
    index_.clear();
}

// For the names A, B, A the table ends with A, B and the result is 1. The list must not be a view
// of this table's own entries, which Clear empties first.
std::size_t LevelProgressTable::Rebuild(std::span<const LevelProgressData> list) {
    Clear();
    entries_.reserve(list.size());
    std::size_t combined = 0;
    for (const LevelProgressData& entry : list) {
        if (LevelProgressData* existing = Find(entry.levelName)) {
            *existing = CombineProgress(*existing, entry);
            ++combined;
        } else {
            Put(entry);
        }
    }
    return combined;
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<VindlePlayerData> VindlePlayerData::GetDefaultData() {
    return NewRecord();
}

bool VindlePlayerData::IsBallUnlocked(std::string_view identifier) const {
    for (const std::string& id : ballsUnlocked)
        if (id == identifier)
            return true;
    return false;
}

void VindlePlayerData::UpdateProgressForLevel(const std::string& levelName, bool boosterUsed,
                                              bool coinsCollected) {
    ProgressTable().Put({levelName, true, boosterUsed, coinsCollected, false});
}

LevelProgressData VindlePlayerData::GetLevelProgressForLevel(const std::string& levelName) {
    LevelProgressTable& table = ProgressTable();
    if (const LevelProgressData* entry = table.Find(levelName))
        return *entry;
    // Boosters count as used because that is the weaker value: combined with a real finish without
    // boosters it gives way.
    LevelProgressData entry{levelName, false, true, false, true};
    table.Put(entry);
    eng::Log::Info("level not in progress table");
    return entry;
}

LevelProgressTable& VindlePlayerData::ProgressTable() {
    if (!tableBuilt_)
        BuildTable();
    return table_;
}

const LevelProgressTable& VindlePlayerData::ProgressTable() const {
    if (!tableBuilt_)
        BuildTable();
    return table_;
}

void VindlePlayerData::BuildTable() const {
    // A stored list may name a level twice (written by an older build); combining keeps the
    // best of both instead of refusing the whole record.
    if (std::size_t combined = table_.Rebuild(levelProgressDatas); combined > 0)
        eng::Log::Warning("Progress list named {} level(s) more than once; combined the entries",
                          combined);
    tableBuilt_ = true;
}

void VindlePlayerData::OnPreSave() {
    PlayerDataBase::OnPreSave();
    // Goes through ProgressTable so that a record whose table was never built first fills it from
    // the list, instead of saving an empty one.
    const auto entries = ProgressTable().Entries();
    levelProgressDatas.assign(entries.begin(), entries.end());
}

void VindlePlayerData::OnPostLoad() {
    PlayerDataBase::OnPostLoad();
    // Built before the event is raised, so its handlers find the loaded levels in the table.
    BuildTable();
    CoreGameController::FireEvent(CoreGameController::OnPostDataLoad);
    RepairPackProgress();
    eng::Log::Info("Post load");
}

void VindlePlayerData::OnPostSave() {
    PlayerDataBase::OnPostSave();
    BuildTable();
    eng::Log::Info("Post Save");
}

void VindlePlayerData::RepairPackProgress() {
    // The three checks feed each other: with levelsFinished at 12, an absent list becomes [], then
    // [12], then [12, 0]. A list of two or more is left as it is.
    if (!levelsFinishedForPack)
        levelsFinishedForPack.emplace();
    std::vector<int>& packs = *levelsFinishedForPack;
    if (packs.empty())
        packs.push_back(levelsFinished);
    if (packs.size() == 1)
        packs.push_back(0);
}

void VindlePlayerData::ReadMembers(const eng::Json& in) {
    PlayerData::ReadMembers(in);
    // Only the flag is cleared; the old entries stay until the next build, which empties the table
    // first.
    tableBuilt_ = false;
}

}  // namespace vindle
