/*
 * Keeps small values in the preferences store under keys that begin with the current player id, so
 * changing the id switches the whole set at once. Loads read the store and put a missing default
 * into it without a flush, while each setter also writes the store to disk. SetPlayerID flushes,
 * then switches, then tells the responders, so what they load belongs to the new player.
 */
#include "persistence/user_save_data.hpp"

#include <exception>

#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"

namespace vindle {

void UserSaveData::Flush() {
    // The store logs its own failures; the values stay in memory for the next write.
    (void)eng::Prefs::Save();
}

void UserSaveData::SetPlayerID(const std::string& playerID) {
    if (playerID == playerID_)
        return;
    // Defaults stored by the loads have not been flushed by them, so they are written before the
    // switch.
    Flush();
    playerID_ = playerID;
    // A copy: a responder may add another while being told.
    const std::vector<Responder> responders = responders_;
    for (const Responder& r : responders) {
        // The handle is checked before the pointer is used, since a destroyed component leaves the
        // pointer dangling.
        if (r.isObject && !eng::detail::Resolve(r.owner))
            continue;
        // One responder that throws must not keep the later ones from being told.
        try {
            r.responder->OnSaveDataChanged();
        } catch (const std::exception& e) {
            eng::Log::Error("A responder failed on the change of player: {}", e.what());
        }
    }
}

void UserSaveData::AddResponder(SaveDataChanged* responder) {
    if (!responder)
        return;
    const auto* object = dynamic_cast<const eng::Object*>(responder);
    responders_.push_back(
        {responder, object ? object->Handle() : eng::ObjectHandle{}, object != nullptr});
}

// For player "None" and key "languageKey" this gives "None . languageKey".
std::string UserSaveData::FullKey(std::string_view key) const {
    std::string full = playerID_;
    full += " . ";
    full += key;
    return full;
}

int UserSaveData::LoadInt(std::string_view key, int defaultValue) {
    const std::string full = FullKey(key);
    if (eng::Prefs::HasKey(full))
        return eng::Prefs::GetInt(full, defaultValue);
    eng::Prefs::SetInt(full, defaultValue);
    return defaultValue;
}

float UserSaveData::LoadFloat(std::string_view key, float defaultValue) {
    const std::string full = FullKey(key);
    if (eng::Prefs::HasKey(full))
        return eng::Prefs::GetFloat(full, defaultValue);
    eng::Prefs::SetFloat(full, defaultValue);
    return defaultValue;
}

std::string UserSaveData::LoadString(std::string_view key,
                                     std::optional<std::string_view> defaultValue) {
    const std::string full = FullKey(key);
    if (eng::Prefs::HasKey(full))
        return eng::Prefs::GetString(full, defaultValue.value_or(std::string_view{}));
    // Without a default nothing is stored, so the key stays absent and HasKey keeps answering
    // false.
    if (defaultValue)
        eng::Prefs::SetString(full, *defaultValue);
    return std::string(defaultValue.value_or(std::string_view{}));
}

void UserSaveData::SetInt(std::string_view key, int newValue) {
    eng::Prefs::SetInt(FullKey(key), newValue);
    Flush();
}

void UserSaveData::SetFloat(std::string_view key, float newValue) {
    eng::Prefs::SetFloat(FullKey(key), newValue);
    Flush();
}

void UserSaveData::SetString(std::string_view key, std::string_view newValue) {
    eng::Prefs::SetString(FullKey(key), newValue);
    Flush();
}

bool UserSaveData::HasKey(std::string_view key) const {
    return eng::Prefs::HasKey(FullKey(key));
}

int UserSaveData::Language() {
    return LoadInt(languageKey, 0);
}

void UserSaveData::SetLanguage(int value) {
    SetInt(languageKey, value);
}

std::string UserSaveData::LanguageCode() {
    return LoadString(languageCodeKey, "");
}

void UserSaveData::SetLanguageCode(std::string_view value) {
    SetString(languageCodeKey, value);
}

bool UserSaveData::HasLanguageSet() const {
    // Presence decides, not the value, so index 0 counts as set. Language() stores 0 when the key
    // is absent, so ask this first.
    return HasKey(languageKey);
}

}  // namespace vindle
