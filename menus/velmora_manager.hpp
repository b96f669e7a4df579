#pragma once
// VelmoraManager: the game's link to the games service's player identity. It keeps the id of
// the player the platform reports, follows the platform's access events, and when the player
// changes it moves the whole game over to the new player: preferences, settings, player record
// and menus. It also shows or hides the platform's access button and builds the player
// record's cloud source.
//
// Beyond the plain protocol, nothing of one player is written under another:
// - a change of player reported during the start-up is reloaded as soon as it ends (the start-up
//   loads the player it took);
// - a reload asked for while one runs stops that one first;
// - a reload leaves the pause and its stopped time behind, so its fades can end;
// - a lost player keeps the last player's record as the one the local copy is saved for.

#include <optional>
#include <string>
#include <string_view>

#include <memory>
#include "core/singleton.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/routine_handle.hpp"
#include "menus/menu_manager.hpp"
#include "sdk/access/access_api.hpp"
#include "sdk/access/player_access_event.hpp"
#include "sdk/core/multicast_event.hpp"
#include "sdk/profiles/profile.hpp"

namespace vindle {

class VelmoraManager final : public Singleton<VelmoraManager> {
public:
    enum class VelmoraUIState : int { Showing = 0, Hidden = 1, Undefined = 2 };

    static constexpr std::string_view kNoUserId = "NoUserID";

    /// The current player's id; "NoUserID" while no player is known.
    std::string currentPlayerId{kNoUserId};
    /// The access button state last asked for.
    VelmoraUIState velmoraUIState = VelmoraUIState::Undefined;

    bool IsCurrProfileLoggedIn() const { return currentPlayerId != kNoUserId; }
    /// Shows or hides the platform's access button; nothing when that is already asked for.
    void ShowVelmoraUI(bool show);
    /// The player record's source on the device: the shared cloud-save source with the local
    /// copy as default record and the merge as conflict resolver.
    static PlayerRecordSource GetVelmoraDataSource(const std::string& slotId);
    /// Hands the code to the player's profile without waiting for the answer.
    void SetPreferredLanguage(const std::string& preferredLanguage);
    /// The current player's profile; none on an error or for another player's profile.
    std::optional<sdk::CurrentProfile> GetCurrProfile() const;

    void OnUserStateChange(const sdk::PlayerAccessEvent& sdkState);
    void SetupCurrentProfile(const std::string& playerID);
    /// Moves the game over to `playerId`. Start it through StartReload.
    eng::Routine LoadData(std::string playerId);
    /// Stops a reload that is running, then reloads for the current player.
    void StartReload();
    /// The start-up has ended having loaded `loadedPlayerId`: a change of player it saw is
    /// reloaded now.
    void OnInitialLoginEnded(const std::string& loadedPlayerId);
    /// A reload is running.
    bool Reloading() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnVelmoraUIVisible();
    void OnVelmoraUIHidden();

    // The root outlives scenes; a handler raised after this manager is gone does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    sdk::IAccessApi* accessApi_ = nullptr;
    eng::RoutineHandle reload_;
    sdk::MulticastEvent<>::Token shown_ = 0, hidden_ = 0;
    sdk::MulticastEvent<const sdk::PlayerAccessEvent&>::Token accessChanged_ = 0;
};

}  // namespace vindle
