#pragma once
// LocalSave: the device's own copy of the player record, compact JSON under the key
// player + "_" + slot + "_SAVE" of the preferences store (the game passes the empty slot, so
// "<player>__SAVE"). Every write goes to disk at once, atomically.
//
// At start-up the copy is the player model's default record, and after the cloud load it is
// merged into the live record, so progress made on this device that never reached the cloud is
// kept. The copy is always stored under the record's owner, the player model's PlayerId, so
// one player's record never lands in another player's key, whoever is signed in by then.
//
// A copy that cannot be read is never a dead end: it is kept under "<key>_CORRUPT" (or
// "_CORRUPT2", "_CORRUPT3"), logged, and made again from the live or the default record. The
// last kKeptCorruptCopies are kept, the newest under the highest number.

#include <memory>
#include <string>

#include "core/singleton.hpp"
#include "persistence/set_aside.hpp"
#include "persistence/vindle_player_data.hpp"

namespace vindle {

class LocalSave final : public Singleton<LocalSave> {
public:
    static constexpr int kKeptCorruptCopies = tallow::kKeptCorruptCopies;

    static std::string Key(const std::string& playerId, const std::string& slotId);

    bool FileExists(const std::string& playerId, const std::string& slotId) const;
    /// Stores a new player's record under the key.
    void CreateFile(const std::string& playerId, const std::string& slotId);
    /// Reads the key into a new record (no hooks run), which GetDefaultData then answers. A key
    /// that is missing, holds null or does not parse is made again from a new record.
    void SetDefaultData(const std::string& playerId, const std::string& slotId);
    /// CreateFile when the key is missing, then SetDefaultData: what the start-up and a change
    /// of player do before the player model is set up.
    void PrepareDefaultData(const std::string& playerId, const std::string& slotId);
    /// The same record on every call (a new player's record when none was read yet): the
    /// player model's default provider.
    std::shared_ptr<VindlePlayerData> GetDefaultData();

    /// Stamps the live record now and stores it, its progress list rebuilt from the table,
    /// under the record owner's key. `playerId` is who the caller believes is playing. False
    /// when it could not be written (a full disk, a read-only folder): the live record keeps
    /// what was won, the stored one stays as it was, and SaveError() says why until a later
    /// save goes through.
    bool Save(const std::string& playerId, const std::string& slotId);
    /// Why the last write failed; empty when nothing is left unsaved.
    const std::string& SaveError() const { return saveError_; }
    /// Writes again what a failed save left unsaved (the game calls it at quit); true when
    /// nothing is left unsaved.
    bool RetryFailedSave();
    /// Merges the stored copy into the live record in place, then saves it as above.
    void MergeLocalSave(const std::string& playerId, const std::string& slotId);

    /// The local merge's rules: `local` into `live`, in place. `today` is the daily clock's day
    /// number.
    static void MergeInto(VindlePlayerData& live, const VindlePlayerData& local, float today);

private:
    /// The record stored under `key`, or null after setting an unreadable text aside.
    static std::shared_ptr<VindlePlayerData> ReadCopy(const std::string& key);

    /// Stores `record` under `key` at once; false, with the reason kept, when it fails.
    bool Store(const std::string& key, const VindlePlayerData& record);

    std::shared_ptr<VindlePlayerData> defaultData_;
    std::string saveError_;
};

}  // namespace vindle
