#include "persistence/vindle_player_data.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "persistence/date_time_offset.hpp"
#include "play/core_game_controller.hpp"

namespace vindle {

void to_json(eng::Json& json, const LevelProgressData& entry) {
    json = eng::Json::object();
    json["LevelName"] = entry.levelName;
    json["IsComplete"] = entry.isComplete;
    json["BoostersUsed"] = entry.boostersUsed;
    json["CoinsCollected"] = entry.coinsCollected;
    json["IsLocked"] = entry.isLocked;
}

void from_json(const eng::Json& json, LevelProgressData& entry) {
    eng::ExpectObject(json);
    eng::ReadMember(json, "LevelName", entry.levelName);
    eng::ReadMember(json, "IsComplete", entry.isComplete);
    eng::ReadMember(json, "BoostersUsed", entry.boostersUsed);
    eng::ReadMember(json, "CoinsCollected", entry.coinsCollected);
    eng::ReadMember(json, "IsLocked", entry.isLocked);
}

LevelProgressData CombineProgress(const LevelProgressData& a, const LevelProgressData& b) {
    LevelProgressData combined = a;
    combined.isComplete = a.isComplete || b.isComplete;
    combined.coinsCollected = a.coinsCollected || b.coinsCollected;
    combined.boostersUsed = a.boostersUsed && b.boostersUsed;
    combined.isLocked = a.isLocked && b.isLocked;
    return combined;
}

// ---------------------------------------------------------------------------------------------

const LevelProgressData* LevelProgressTable::Find(std::string_view levelName) const {
    auto it = index_.find(levelName);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

LevelProgressData* LevelProgressTable::Find(std::string_view levelName) {
    auto it = index_.find(levelName);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

void LevelProgressTable::Put(LevelProgressData entry) {
    if (LevelProgressData* existing = Find(entry.levelName)) {
        *existing = std::move(entry);
        return;
    }
    index_.emplace(entry.levelName, entries_.size());
    entries_.push_back(std::move(entry));
}

void LevelProgressTable::Clear() {
    entries_.clear();
    index_.clear();
}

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
    auto data = std::make_shared<VindlePlayerData>();
    data->saveTime = tallow::SaveClock::Now();
    data->extraData = eng::Json::object();
    data->boosters = BoosterCollection{};
    data->levelsFinishedForPack = std::vector<int>{0, 0};
    return data;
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
    const auto entries = ProgressTable().Entries();
    levelProgressDatas.assign(entries.begin(), entries.end());
}

void VindlePlayerData::OnPostLoad() {
    PlayerDataBase::OnPostLoad();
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
    if (!levelsFinishedForPack)
        levelsFinishedForPack.emplace();
    std::vector<int>& packs = *levelsFinishedForPack;
    if (packs.empty())
        packs.push_back(levelsFinished);
    if (packs.size() == 1)
        packs.push_back(0);
}

void VindlePlayerData::WriteMembers(eng::Json& out) const {
    out["LevelProgressDatas"] = levelProgressDatas;
    out["LevelsFinished"] = levelsFinished;
    out["LevelPack"] = levelPack;
    out["LevelsFinishedForPack"] =
        levelsFinishedForPack ? eng::Json(*levelsFinishedForPack) : eng::Json(nullptr);
    out["InitialLogin"] = initialLogin;
    out["Coins"] = coins;
    out["Stars"] = stars;
    out["DailyHighscore"] = tallow::FloatToJson(dailyHighscore);
    out["DailyRunSeed"] = tallow::FloatToJson(dailyRunSeed);
    out["BallSelection"] = ballSelection;
    out["BallsUnlocked"] = ballsUnlocked;
    out["Boosters"] = boosters ? eng::Json(*boosters) : eng::Json(nullptr);
    out["DailyRewardTimestamp"] = dailyRewardTimestamp;
    out["DailyRewardDay"] = dailyRewardDay;
    out["HasShownNewLevelsBadge"] = hasShownNewLevelsBadge;
    out["LevelPackPopupShown"] = levelPackPopupShown;
}

namespace {

template <class T>
void ReadList(const eng::Json& in, std::string_view name, std::vector<T>& out) {
    const eng::Json* member = eng::FindMember(in, name);
    if (!member)
        return;
    eng::ReadIn(name, [&] {
        if (!member->is_array())
            throw eng::JsonError("expected a list, got " + std::string(eng::JsonTypeName(*member)));
        std::vector<T> values;
        values.reserve(member->size());
        std::size_t i = 0;
        for (const eng::Json& item : *member) {
            eng::ReadIn("[" + std::to_string(i++) + "]", [&] {
                if constexpr (std::is_same_v<T, LevelProgressData>)
                    values.push_back(item.get<LevelProgressData>());
                else
                    values.push_back(eng::JsonAs<T>(item));
            });
        }
        out = std::move(values);
    });
}

void ReadFloat(const eng::Json& in, std::string_view name, float& out) {
    if (const eng::Json* member = eng::FindMember(in, name))
        eng::ReadIn(name, [&] { out = tallow::FloatFromJson(*member); });
}

}  // namespace

void VindlePlayerData::ReadMembers(const eng::Json& in) {
    // A null list reads as empty: a record must always be able to hold progress.
    ReadList(in, "LevelProgressDatas", levelProgressDatas);
    tableBuilt_ = false;
    eng::ReadMember(in, "LevelsFinished", levelsFinished);
    eng::ReadMember(in, "LevelPack", levelPack);
    if (eng::FindMember(in, "LevelsFinishedForPack")) {
        std::vector<int> packs;
        ReadList(in, "LevelsFinishedForPack", packs);
        levelsFinishedForPack = std::move(packs);
    } else {
        levelsFinishedForPack.reset();
    }
    eng::ReadMember(in, "InitialLogin", initialLogin);
    eng::ReadMember(in, "Coins", coins);
    eng::ReadMember(in, "Stars", stars);
    ReadFloat(in, "DailyHighscore", dailyHighscore);
    ReadFloat(in, "DailyRunSeed", dailyRunSeed);
    eng::ReadMember(in, "BallSelection", ballSelection);
    ReadList(in, "BallsUnlocked", ballsUnlocked);
    if (const eng::Json* member = eng::FindMember(in, "Boosters")) {
        BoosterCollection read;
        eng::ReadIn("Boosters", [&] { from_json(*member, read); });
        boosters = read;
    } else {
        boosters.reset();
    }
    eng::ReadMember(in, "DailyRewardTimestamp", dailyRewardTimestamp);
    eng::ReadMember(in, "DailyRewardDay", dailyRewardDay);
    eng::ReadMember(in, "HasShownNewLevelsBadge", hasShownNewLevelsBadge);
    eng::ReadMember(in, "LevelPackPopupShown", levelPackPopupShown);
}

}  // namespace vindle
