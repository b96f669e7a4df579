#pragma once
// The record models of the game's two saved records.

#include <memory>
#include <string>

#include "persistence/player_model.hpp"
#include "persistence/vindle_player_data.hpp"
#include "persistence/vindle_settings_data.hpp"

namespace vindle {

class VindlePlayerModel final : public tallow::PlayerModel<VindlePlayerData> {};

class VindleSettingsModel final : public tallow::PlayerModel<VindleSettingsData> {
public:
    using tallow::PlayerModel<VindleSettingsData>::Initialize;

    /// Sets the registered settings model up with the player's settings file
    /// (<player>_<player>_SAVE.json); logs an error when no settings model is registered.
    static void Initialize(const std::string& playerId);
    /// The same for this model, registered or not (a scene being built).
    void InitializeFor(const std::string& playerId);
    /// A new settings record stamped now: notifications on, everything else off.
    static std::shared_ptr<VindleSettingsData> GetDefaultData();

private:
    static void SetUp(tallow::PlayerModel<VindleSettingsData>& model, const std::string& playerId);
};

}  // namespace vindle
