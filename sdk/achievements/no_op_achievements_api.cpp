/*
 * Answers achievement requests locally with fixed data, through the same task type the interface
 * promises.
 */
#include "sdk/achievements/no_op_achievements_api.hpp"

#include "sdk/core/thread_pool_task.hpp"

namespace vindle::sdk {

eng::Task<VelmoraResult<Achievement>> NoOpAchievementsApi::UnlockAchievement(
    std::string achievementName) {
    // The closure owns the name, since the work may run after this function has returned.
    return RunOnThreadPool([name = std::move(achievementName)] {
        return VelmoraResult<Achievement>::FromData(Achievement{name, false});
    });
}

eng::Task<VelmoraResult<std::vector<Achievement>>> NoOpAchievementsApi::GetAchievements() {
    return RunOnThreadPool([] { return VelmoraResult<std::vector<Achievement>>::FromData({}); });
}

}  // namespace vindle::sdk
