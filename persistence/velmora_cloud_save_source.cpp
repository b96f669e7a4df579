/*
 * Holds the parts of the cloud source that do not depend on the record type: the check of the
 * signed-in player, the way to the blob store, and the conversion between JSON text and bytes. The
 * source asks RefusePlayer before it lists or writes blobs, and a player that cannot be determined
 * is refused like a wrong one.
 */
#include "persistence/velmora_cloud_save_source.hpp"

#include "sdk/core/velmora_games_sdk.hpp"

namespace vindle::tallow::cloud_detail {

std::optional<std::string> RefusePlayer(const std::string& playerId) {
    sdk::IVelmoraGamesSdk* root = sdk::VelmoraGamesSdk::Instance();
    sdk::IProfilesApi* profiles = root ? root->ProfilesApi() : nullptr;
    // A missing root and a root without profiles end here alike, since there is no id to compare
    // with.
    if (!profiles)
        return "player mismatch: no games service to ask who is signed in";
    const auto profile = profiles->GetCurrentProfile();
    if (profile.Error())
        return "player mismatch: the signed-in player is unknown (" + profile.Error()->message +
               ")";
    if (profile.Data().PlayerID == playerId)
        return std::nullopt;
    eng::Log::Warning("Cloud save refused: the record is of '{}', the signed-in player is '{}'",
                      playerId, profile.Data().PlayerID);
    return "player mismatch: the record is of '" + playerId + "', the signed-in player is '" +
           profile.Data().PlayerID + "'";
}

sdk::IBlobStoreApi* BlobStore(std::string& why) {
    sdk::IVelmoraGamesSdk* root = sdk::VelmoraGamesSdk::Instance();
    sdk::IBlobStoreApi* store = root ? root->BlobStoreApi() : nullptr;
    // `why` is written only on failure and stays as it was when a store is found.
    if (!store)
        why = "no games service blob store";
    return store;
}

sdk::BlobBytes ToBytes(const std::string& text) {
    return sdk::BlobBytes(text.begin(), text.end());
}

std::string ToText(const sdk::BlobBytes& bytes) {
    // The JSON reader refuses malformed UTF-8, so the text needs no check of its own here.
    return std::string(bytes.begin(), bytes.end());
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace vindle::tallow::cloud_detail
