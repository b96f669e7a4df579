#include "persistence/player_prefs_source.hpp"

namespace vindle::tallow {

std::string DefaultKeyFormatter(const std::string& playerId, const std::string& slotId) {
    return playerId + "_" + slotId + "_SAVE";
}

std::string StorePreference(const std::string& key, const std::string& text, bool flush) {
    eng::Prefs::SetString(key, text);
    // The store logs and drops what it cannot keep (text that is not UTF-8); that must not
    // pass for a save.
    if (!eng::Prefs::HasKey(key) || eng::Prefs::GetString(key) != text)
        return "the preferences store did not keep '" + key + "'";
    if (flush) {
        if (auto saved = eng::Prefs::Save(); !saved)
            return saved.Error();
    }
    return {};
}

}  // namespace vindle::tallow
