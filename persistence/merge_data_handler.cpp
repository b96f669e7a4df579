#include "persistence/merge_data_handler.hpp"

#include <stdexcept>

#include "persistence/merge_utils.hpp"

namespace vindle {

eng::Task<tallow::ConflictResolutionResult<VindlePlayerData>>
MergeDataHandler::ResolveConflictAsync(std::shared_ptr<VindlePlayerData> localData,
                                       std::shared_ptr<VindlePlayerData> remoteData) {
    using Result = tallow::ConflictResolutionResult<VindlePlayerData>;
    try {
        if (!localData || !remoteData)
            throw std::invalid_argument("a conflict merge needs both records");
        return eng::Task<Result>::FromResult(ResolveConflict(*localData, *remoteData));
    } catch (...) {
        return eng::Task<Result>::FromException(std::current_exception());
    }
}

tallow::ConflictResolutionResult<VindlePlayerData> MergeDataHandler::ResolveConflict(
    const VindlePlayerData& localData, const VindlePlayerData& remoteData) {
    return {tallow::ConflictResolution::Merge,
            Merge(localData, remoteData, tallow::SaveClock::Now(), tallow::SaveClock::Today())};
}

std::shared_ptr<VindlePlayerData> MergeDataHandler::Merge(const VindlePlayerData& local,
                                                          const VindlePlayerData& remote,
                                                          const tallow::DateTimeOffset& now,
                                                          float today) {
    using namespace MergeUtils;
    auto merged = std::make_shared<VindlePlayerData>();
    VindlePlayerData& m = *merged;
    m.saveTime = now;

    if (local.ballsUnlocked.size() != remote.ballsUnlocked.size())
        m.coins =
            local.ballsUnlocked.size() > remote.ballsUnlocked.size() ? local.coins : remote.coins;
    else
        m.coins = TakeHigherInt(local.coins, remote.coins);
    m.stars = TakeHigherInt(local.stars, remote.stars);
    m.ballSelection =
        TakeLatestInt(local.saveTime, remote.saveTime, local.ballSelection, remote.ballSelection);

    for (const auto* side : {&local, &remote})
        for (const std::string& id : side->ballsUnlocked)
            if (!m.IsBallUnlocked(id))
                m.ballsUnlocked.push_back(id);

    const BoosterCollection l = local.boosters.value_or(BoosterCollection{});
    const BoosterCollection r = remote.boosters.value_or(BoosterCollection{});
    BoosterCollection boosters;
    boosters.magnetAmount = TakeHigherInt(l.magnetAmount, r.magnetAmount);
    boosters.hammerAmount = TakeHigherInt(l.hammerAmount, r.hammerAmount);
    boosters.barrierAmount = TakeHigherInt(l.barrierAmount, r.barrierAmount);
    m.boosters = boosters;

    m.dailyRewardDay = TakeHigherInt(local.dailyRewardDay, remote.dailyRewardDay);
    m.dailyRewardTimestamp =
        TakeHigherLong(local.dailyRewardTimestamp, remote.dailyRewardTimestamp);

    const bool localToday = local.dailyRunSeed == today;
    const bool remoteToday = remote.dailyRunSeed == today;
    if (localToday || !remoteToday) {
        m.dailyRunSeed = local.dailyRunSeed;
        m.dailyHighscore = localToday && remoteToday
                               ? TakeHigherFloat(local.dailyHighscore, remote.dailyHighscore)
                               : local.dailyHighscore;
    } else {
        m.dailyRunSeed = remote.dailyRunSeed;
        m.dailyHighscore = remote.dailyHighscore;
    }

    m.initialLogin = TakeHigherInt(local.initialLogin, remote.initialLogin);
    m.levelPackPopupShown = TakeHigherInt(local.levelPackPopupShown, remote.levelPackPopupShown);
    m.levelPack = TakeHigherInt(local.levelPack, remote.levelPack);
    m.levelsFinished = TakeHigherInt(local.levelsFinished, remote.levelsFinished);
    m.hasShownNewLevelsBadge =
        TakeHigherBool(local.hasShownNewLevelsBadge, remote.hasShownNewLevelsBadge);

    m.levelsFinishedForPack =
        MergePackProgress(local.levelsFinishedForPack, remote.levelsFinishedForPack);

    // Local entries first, each combined with the remote entry of its level; then the levels
    // only the remote side has. A level named twice on one side is combined, not dropped.
    LevelProgressTable remoteTable;
    remoteTable.Rebuild(remote.levelProgressDatas);
    LevelProgressTable progress;
    for (const LevelProgressData& entry : local.levelProgressDatas) {
        if (LevelProgressData* seen = progress.Find(entry.levelName)) {
            *seen = CombineProgress(*seen, entry);
        } else if (const LevelProgressData* other = remoteTable.Find(entry.levelName)) {
            progress.Put({entry.levelName, TakeHigherBool(entry.isComplete, other->isComplete),
                          TakeLowerBool(entry.boostersUsed, other->boostersUsed),
                          TakeHigherBool(entry.coinsCollected, other->coinsCollected), false});
        } else {
            progress.Put(entry);
        }
    }
    for (const LevelProgressData& entry : remoteTable.Entries())
        if (!progress.Contains(entry.levelName))
            progress.Put(entry);
    const auto entries = progress.Entries();
    m.levelProgressDatas.assign(entries.begin(), entries.end());

    const bool remoteLater = local.saveTime < remote.saveTime;
    const VindlePlayerData& later = remoteLater ? remote : local;
    const VindlePlayerData& earlier = remoteLater ? local : remote;
    if (later.extraData || earlier.extraData) {
        eng::Json extras = later.extraData.value_or(eng::Json::object());
        if (earlier.extraData && earlier.extraData->is_object())
            for (const auto& [name, value] : earlier.extraData->items())
                if (!extras.contains(name))
                    extras[name] = value;
        m.extraData = std::move(extras);
    }
    return merged;
}

}  // namespace vindle
