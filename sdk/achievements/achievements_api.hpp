/*
 * Lets callers unlock and list achievements through one interface, each answer arriving as a task
 * that yields a VelmoraResult, whichever implementation stands behind it.
 */
#pragma once
// Listing and unlocking the game's achievements.

#include <string>
#include <vector>

#include "engine/routine/task.hpp"
#include "sdk/achievements/achievement.hpp"
#include "sdk/core/velmora_result.hpp"

namespace vindle::sdk {

class IAchievementsApi {
public:
    virtual ~IAchievementsApi() = default;
    virtual eng::Task<VelmoraResult<Achievement>> UnlockAchievement(
        std::string achievementName) = 0;
    virtual eng::Task<VelmoraResult<std::vector<Achievement>>> GetAchievements() = 0;
};

}  // namespace vindle::sdk
