#pragma once
// The player record on the key-value source with its local copy, as the editor's branch of the
// start-up sets it up: for tests of the screens that read and save it.

#include <memory>
#include <string>

#include "persistence/local_save.hpp"
#include "persistence/player_prefs_source.hpp"
#include "persistence/vindle_player_model.hpp"

namespace vindle::test {

inline void StartKeyValueRecord(LocalSave& localSave, VindlePlayerModel& model,
                                const std::string& player) {
    localSave.CreateFile(player, "");
    localSave.SetDefaultData(player, "");
    LocalSave* local = &localSave;
    model.Initialize(player,
                     std::make_shared<tallow::PlayerPrefsDataSourceParameters<VindlePlayerData>>(
                         "Save0", [local] { return local->GetDefaultData(); }),
                     std::make_shared<tallow::PlayerPrefsSource<VindlePlayerData>>());
}

}  // namespace vindle::test
