#pragma once
// PlayerExperience: the current player's experience value, re-read whenever the player
// changes. The reward fields are set on the scene object and not used yet.

#include "core/singleton.hpp"
#include "persistence/user_save_data.hpp"

namespace vindle {

class PlayerExperience final : public Singleton<PlayerExperience>, public SaveDataChanged {
public:
    float currentExperience = 0.0f;
    float targetExperience = 0.0f;
    float levelCompleteReward = 0.0f;
    float bonusReward = 0.0f;

    void OnSaveDataChanged() override;

protected:
    /// Registers with UserSaveData the first time it becomes active.
    void OnEnable() override;

private:
    bool registered_ = false;
};

}  // namespace vindle
