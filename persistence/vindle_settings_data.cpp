/*
 * Writes and reads the settings by hand under matching keys; a key renamed in one method must be
 * renamed in the other, or its value no longer survives a save and load.
 */
#include "persistence/vindle_settings_data.hpp"

namespace vindle {

void VindleSettingsData::WriteMembers(eng::Json& out) const {
    out["MuteAudio"] = muteAudio;
    out["DisableHaptics"] = disableHaptics;
    out["MuteMusic"] = muteMusic;
    out["EnableNotifications"] = enableNotifications;
    out["RatingsCooldown"] = ratingsCooldown;
}

void VindleSettingsData::ReadMembers(const eng::Json& in) {
    eng::ReadMember(in, "MuteAudio", muteAudio);
    eng::ReadMember(in, "DisableHaptics", disableHaptics);
    eng::ReadMember(in, "MuteMusic", muteMusic);
    eng::ReadMember(in, "EnableNotifications", enableNotifications);
    eng::ReadMember(in, "RatingsCooldown", ratingsCooldown);
}

}  // namespace vindle
