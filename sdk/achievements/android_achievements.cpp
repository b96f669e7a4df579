/*
 * Asks the Java bridge to unlock or list achievements and converts the answers into Achievement
 * records. Each request hands CallForResult a converter for its payload. Both converters rest on
 * ToAchievementEntry, which reports a null object as no value: the list drops such an item, while
 * the unlock treats it as an error.
 */
#include "sdk/achievements/android_achievements.hpp"

#include "sdk/core/android_result_callback.hpp"
#include "sdk/core/vm_log.hpp"

namespace vindle::sdk {

namespace AndroidJavaConverter {

std::optional<Achievement> ToAchievementEntry(const JavaObject& data) {
    if (!data)
        return std::nullopt;
    Achievement achievement;
    achievement.Name = data.Get<std::string>("name");
    achievement.IsLocked = data.Get<bool>("isLocked");
    VmLog::Log("ToAchievementEntry name: " + achievement.Name +
               ", isLocked: " + (achievement.IsLocked ? "True" : "False"));
    return achievement;
}

std::vector<Achievement> ToAchievementsResult(const JavaObject& data) {
    std::vector<Achievement> achievements;
    // The payload is used as a Java list, size first and then get by index, so the records keep
    // the platform's order.
    const std::int32_t size = data.Call<std::int32_t>("size");
    for (std::int32_t i = 0; i < size; ++i) {
        VmLog::Log("[" + std::to_string(i) + "]");
        if (auto achievement = ToAchievementEntry(data.Call<JavaObject>("get", i)))
            achievements.push_back(std::move(*achievement));
    }
    std::string text = "[";
    for (const auto& a : achievements) {
        // The text starts as "[", so a size above 1 means an entry is already there and needs a
        // separator, as in "[A (locked), B (unlocked)]".
        if (text.size() > 1)
            text += ", ";
        text += a.Name + (a.IsLocked ? " (locked)" : " (unlocked)");
    }
    VmLog::Log("ToAchievementsResult achievements: " + text + "]");
    return achievements;
}

}  // namespace AndroidJavaConverter

eng::Task<VelmoraResult<Achievement>> AndroidAchievements::UnlockAchievement(
    std::string achievementName) {
    VmLog::Log(" VelmoraAndroidAchievements UnlockAchievement: " + achievementName);
    return CallForResult<Achievement>(
        bridge_, "unlockAchievement",
        [](const JavaObject& data) {
            auto achievement = AndroidJavaConverter::ToAchievementEntry(data);
            // A default Achievement would not do here: its IsLocked is false, so a missing answer
            // would look like a successful unlock.
            if (!achievement)
                throw VelmoraParseError("The unlock answer holds no achievement");
            return std::move(*achievement);
        },
        achievementName);
}

eng::Task<VelmoraResult<std::vector<Achievement>>> AndroidAchievements::GetAchievements() {
    VmLog::Log(" VelmoraAndroidAchievements GetAchievements ");
    return CallForResult<std::vector<Achievement>>(bridge_, "getAchievements",
                                                   &AndroidJavaConverter::ToAchievementsResult);
}

}  // namespace vindle::sdk
