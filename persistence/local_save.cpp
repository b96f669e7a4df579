#include "persistence/local_save.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "persistence/date_time_offset.hpp"
#include "persistence/member_merges.hpp"
#include "persistence/player_prefs_source.hpp"
#include "persistence/set_aside.hpp"
#include "persistence/vindle_player_model.hpp"

namespace vindle {

namespace {

std::string SetAside(const std::string& key, const std::string& text) {
    static const tallow::AsideStore prefs{
        [](const std::string& name) { return eng::Prefs::HasKey(name); },
        [](const std::string& name) { return eng::Prefs::GetString(name); },
        [](const std::string& name, const std::string& value) {
            eng::Prefs::SetString(name, value);
        },
        [](const std::string& name) { eng::Prefs::DeleteKey(name); },
    };
    return tallow::SetAside(prefs, key, text);
}

tallow::PlayerModel<VindlePlayerData>* LiveModel() {
    return VindlePlayerModel::Instance();
}

}  // namespace

bool LocalSave::Store(const std::string& key, const VindlePlayerData& record) {
    std::string failed = tallow::StorePreference(key, tallow::SerializeRecord(record, false), true);
    if (!failed.empty()) {
        eng::Log::Error("Local copy '{}' not stored: {}", key, failed);
        saveError_ = std::move(failed);
        return false;
    }
    saveError_.clear();
    return true;
}

bool LocalSave::RetryFailedSave() {
    if (saveError_.empty())
        return true;
    // The store still holds every value it could not write; writing it now is the retry.
    if (auto saved = eng::Prefs::Save(); !saved) {
        saveError_ = saved.Error();
        return false;
    }
    eng::Log::Info("Local copy saved after all");
    saveError_.clear();
    return true;
}

std::string LocalSave::Key(const std::string& playerId, const std::string& slotId) {
    return playerId + "_" + slotId + "_SAVE";
}

bool LocalSave::FileExists(const std::string& playerId, const std::string& slotId) const {
    return eng::Prefs::HasKey(Key(playerId, slotId));
}

void LocalSave::CreateFile(const std::string& playerId, const std::string& slotId) {
    Store(Key(playerId, slotId), *VindlePlayerData::GetDefaultData());
}

std::shared_ptr<VindlePlayerData> LocalSave::ReadCopy(const std::string& key) {
    const std::string text = eng::Prefs::GetString(key);
    std::string reason = "it holds no record";
    try {
        if (auto record = tallow::ParseRecord<VindlePlayerData>(text, "local copy"))
            return record;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (!text.empty()) {
        const std::string aside = SetAside(key, text);
        eng::Log::Error("Local copy '{}' could not be read ({}); kept it as '{}'", key, reason,
                        aside);
    }
    return nullptr;
}

void LocalSave::PrepareDefaultData(const std::string& playerId, const std::string& slotId) {
    if (!FileExists(playerId, slotId))
        CreateFile(playerId, slotId);
    SetDefaultData(playerId, slotId);
}

void LocalSave::SetDefaultData(const std::string& playerId, const std::string& slotId) {
    const std::string key = Key(playerId, slotId);
    std::shared_ptr<VindlePlayerData> record = ReadCopy(key);
    if (!record) {
        record = VindlePlayerData::GetDefaultData();
        Store(key, *record);
    }
    defaultData_ = std::move(record);
}

std::shared_ptr<VindlePlayerData> LocalSave::GetDefaultData() {
    if (!defaultData_)
        defaultData_ = VindlePlayerData::GetDefaultData();
    return defaultData_;
}

bool LocalSave::Save(const std::string& playerId, const std::string& slotId) {
    auto* model = LiveModel();
    const std::shared_ptr<VindlePlayerData> live = model ? model->Data() : nullptr;
    if (!live) {
        eng::Log::Error("LocalSave.Save: there is no live player record to store");
        return false;
    }
    if (playerId != model->PlayerId())
        eng::Log::Debug("LocalSave.Save for '{}': stored under the record's owner '{}'", playerId,
                        model->PlayerId());
    live->saveTime = tallow::SaveClock::Now();
    // The table holds completions the list has not seen yet.
    live->OnPreSave();
    return Store(Key(model->PlayerId(), slotId), *live);
}

void LocalSave::MergeLocalSave(const std::string& playerId, const std::string& slotId) {
    auto* model = LiveModel();
    const std::shared_ptr<VindlePlayerData> live = model ? model->Data() : nullptr;
    if (!live) {
        eng::Log::Error("LocalSave.MergeLocalSave: there is no live player record");
        return;
    }
    const std::string& owner = model->PlayerId();
    if (playerId != owner)
        eng::Log::Warning(
            "LocalSave.MergeLocalSave for '{}': merged the copy of the record's owner '{}'",
            playerId, owner);
    if (auto local = ReadCopy(Key(owner, slotId)))
        MergeInto(*live, *local, tallow::SaveClock::Today());
    (void)Save(owner, slotId);
}

void LocalSave::MergeInto(VindlePlayerData& live, const VindlePlayerData& local, float today) {
    // The rules weigh the live record as it was, while the live object itself changes.
    const VindlePlayerData before = live;
    tallow::MergeMembers<tallow::MergeOf::LocalCopy>(VindlePlayerData::kMembers,
                                                     PlayerMergeSides{live, local, before, today});

    // Members a newer version wrote into the copy stay, even when the live record lacks them.
    if (local.extraData && local.extraData->is_object() && !local.extraData->empty()) {
        if (!live.extraData || !live.extraData->is_object())
            live.extraData = eng::Json::object();
        for (const auto& [name, value] : local.extraData->items())
            if (!live.extraData->contains(name))
                (*live.extraData)[name] = value;
    }
}

}  // namespace vindle
