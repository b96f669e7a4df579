#pragma once
// The saved settings record: sound, music, haptics, notifications, the review counter. Kept
// as a JSON file per player.

#include <memory>
#include <span>
#include <string_view>

#include "persistence/player_data_base.hpp"

namespace vindle {

class VindleSettingsData final : public tallow::PlayerDataBase {
public:
    VindleSettingsData() = default;

    bool muteAudio = false;
    bool disableHaptics = false;
    bool muteMusic = false;
    bool enableNotifications = true;
    /// Finished levels towards the store review prompt.
    int ratingsCooldown = 0;

    static constexpr std::string_view kMembers[] = {
        "MuteAudio", "DisableHaptics", "MuteMusic", "EnableNotifications", "RatingsCooldown",
    };

protected:
    std::span<const std::string_view> DeclaredMembers() const override { return kMembers; }
    void WriteMembers(eng::Json& out) const override;
    void ReadMembers(const eng::Json& in) override;
};

}  // namespace vindle
