#pragma once
// The stand-alone achievements: none listed, and any unlock answers that achievement unlocked.

#include "sdk/achievements/achievements_api.hpp"

namespace vindle::sdk {

class NoOpAchievementsApi final : public IAchievementsApi {
public:
    eng::Task<VelmoraResult<Achievement>> UnlockAchievement(std::string achievementName) override;
    eng::Task<VelmoraResult<std::vector<Achievement>>> GetAchievements() override;
};

}  // namespace vindle::sdk
