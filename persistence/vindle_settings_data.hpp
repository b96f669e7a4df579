#pragma once
// The saved settings record: sound, music, haptics, notifications, the review counter. Kept
// as a JSON file per player.

#include "engine/core/json_members.hpp"
#include "persistence/player_data_base.hpp"

namespace vindle {

class VindleSettingsData final : public tallow::PlayerData<VindleSettingsData> {
public:
    VindleSettingsData() = default;

    bool muteAudio = false;
    bool disableHaptics = false;
    bool muteMusic = false;
    bool enableNotifications = true;
    /// Finished levels towards the store review prompt.
    int ratingsCooldown = 0;

    // The saved members, in their stored order. Nothing merges the settings record.
    static constexpr auto kMembers =
        eng::Members(eng::Member("MuteAudio", &VindleSettingsData::muteAudio),
                     eng::Member("DisableHaptics", &VindleSettingsData::disableHaptics),
                     eng::Member("MuteMusic", &VindleSettingsData::muteMusic),
                     eng::Member("EnableNotifications", &VindleSettingsData::enableNotifications),
                     eng::Member("RatingsCooldown", &VindleSettingsData::ratingsCooldown));
};

}  // namespace vindle
