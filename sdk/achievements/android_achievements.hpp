#pragma once
// Achievements on the device, through the bridge.

#include <optional>

#include "sdk/achievements/achievements_api.hpp"
#include "sdk/interop/java_object.hpp"

namespace vindle::sdk {

namespace AndroidJavaConverter {
/// "name" and "isLocked"; none for a null object.
std::optional<Achievement> ToAchievementEntry(const JavaObject& data);
/// A list of achievements; null items are skipped.
std::vector<Achievement> ToAchievementsResult(const JavaObject& data);
}  // namespace AndroidJavaConverter

class AndroidAchievements final : public IAchievementsApi {
public:
    explicit AndroidAchievements(JavaObject bridge) : bridge_(std::move(bridge)) {}

    /// An answer without an achievement fails the task: the caller asked for one by name.
    eng::Task<VelmoraResult<Achievement>> UnlockAchievement(std::string achievementName) override;
    eng::Task<VelmoraResult<std::vector<Achievement>>> GetAchievements() override;

private:
    JavaObject bridge_;
};

}  // namespace vindle::sdk
