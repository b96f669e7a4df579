/*
 * Keeps currentExperience in step with the save data: OnEnable registers this object as a
 * responder once, and OnSaveDataChanged then reads the stored value again, or 0 by default.
 */
#include "persistence/player_experience.hpp"

#include "engine/core/log.hpp"

namespace vindle {

void PlayerExperience::OnEnable() {
    if (registered_)
        return;
    UserSaveData* saveData = UserSaveData::Instance();
    if (!saveData) {
        eng::Log::Warning("PlayerExperience: no UserSaveData to register with");
        // registered_ stays false, so the next enabling tries again.
        return;
    }
    saveData->AddResponder(this);
    registered_ = true;
}

void PlayerExperience::OnSaveDataChanged() {
    if (UserSaveData* saveData = UserSaveData::Instance())
        currentExperience = saveData->LoadFloat(saveData->playerExperienceKey, 0.0f);
}

}  // namespace vindle
