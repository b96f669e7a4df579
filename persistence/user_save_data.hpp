#pragma once
// UserSaveData: small per-player values straight in the preferences store, outside the saved
// records. Every key is the current player id, " . ", and the value's name, so each player of
// a shared device has his own. When the player changes, the store is written to disk and the
// responders re-read their values.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/singleton.hpp"
#include "engine/scene/object.hpp"

namespace vindle {

/// Told that the player id of UserSaveData changed.
class SaveDataChanged {
public:
    virtual ~SaveDataChanged() = default;
    virtual void OnSaveDataChanged() = 0;
};

class UserSaveData final : public Singleton<UserSaveData> {
public:
    const std::string playerExperienceKey = "PlayerExperience";
    const std::string languageKey = "languageKey";
    const std::string languageCodeKey = "languageCodeKey";

    const std::string& PlayerID() const { return playerID_; }
    /// The same id does nothing; another writes the store to disk, switches, then tells the
    /// responders in the order they were added.
    void SetPlayerID(const std::string& playerID);

    /// Added twice, told twice. A responder that is a component is skipped once destroyed.
    void AddResponder(SaveDataChanged* responder);

    /// playerID + " . " + key.
    std::string FullKey(std::string_view key) const;

    /// The stored value; when absent, `defaultValue` is stored (not yet written to disk) and
    /// answered.
    int LoadInt(std::string_view key, int defaultValue);
    float LoadFloat(std::string_view key, float defaultValue);
    /// Stores the default only when one is given.
    std::string LoadString(std::string_view key,
                           std::optional<std::string_view> defaultValue = std::nullopt);
    /// These write the store to disk.
    void SetInt(std::string_view key, int newValue);
    void SetFloat(std::string_view key, float newValue);
    void SetString(std::string_view key, std::string_view newValue);
    bool HasKey(std::string_view key) const;

    /// The chosen language's index (0 until chosen).
    int Language();
    void SetLanguage(int value);
    /// The chosen language's code ("" until chosen).
    std::string LanguageCode();
    void SetLanguageCode(std::string_view value);
    bool HasLanguageSet() const;

private:
    struct Responder {
        SaveDataChanged* responder;
        eng::ObjectHandle owner;
        bool isObject;
    };

    static void Flush();

    std::string playerID_ = "None";
    std::vector<Responder> responders_;
};

}  // namespace vindle
