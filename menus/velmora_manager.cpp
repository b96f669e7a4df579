/*
 * Follows which player the games service reports and reloads the menus, settings and player record
 * when that player changes. News arrives through access events or the profile query in Start, and
 * both lead to SetupCurrentProfile, which decides whether a reload may begin now. While the
 * start-up is still running only the id is stored, and OnInitialLoginEnded later compares it with
 * the player that was loaded. StartReload keeps a single LoadData routine alive, and that routine
 * runs its steps in a fixed order around several waits.
 */
#include "menus/velmora_manager.hpp"

#include <memory>

#include "core/manager_contracts.hpp"
#include "core/vindle_consts.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "fx/background_scroll.hpp"
#include "levels/level_manager.hpp"
#include "menus/hub_controller.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/pause.hpp"
#include "menus/settings.hpp"
#include "persistence/local_save.hpp"
#include "persistence/merge_data_handler.hpp"
#include "persistence/user_save_data.hpp"
#include "persistence/velmora_cloud_save_source.hpp"
#include "persistence/vindle_player_model.hpp"
#include "sdk/core/velmora_games_sdk.hpp"

namespace vindle {

namespace {

constexpr std::string_view kReloadRoutine = "LoadData";

// Looked up on each call rather than remembered, so that OnDestroy can tell whether the installed
// root still has the same access API.
sdk::IAccessApi* AccessApi() {
    sdk::IVelmoraGamesSdk* root = sdk::VelmoraGamesSdk::Instance();
    return root ? root->AccessApi() : nullptr;
}

// The quotes keep an empty id distinguishable from no player at all.
std::string PlayerText(const std::optional<sdk::PlayerAccessInfo>& player) {
    return player ? "\"" + player->PlayerId + "\"" : std::string("none");
}

std::string EventText(const sdk::PlayerAccessEvent& e) {
    return std::string(eng::EnumToString(e.EventType())) + " current " + PlayerText(e.Current) +
           " previous " + PlayerText(e.Previous);
}

void SetActive(const eng::Ref<eng::SceneObject>& object, bool active) {
    if (object)
        object->SetActive(active);
}

}  // namespace

// Without an access API nothing is subscribed and the current profile is not queried either.
void VelmoraManager::Start() {
    accessApi_ = AccessApi();
    if (!accessApi_)
        return;
    // Each handler tests this weak pointer before it touches the plain `self`. The manager holds
    // the only strong reference, so resetting it in OnDestroy silences all three handlers.
    const std::weak_ptr<bool> alive = alive_;
    VelmoraManager* self = this;
    shown_ = accessApi_->OnVelmoraUIShown().Add([alive, self] {
        if (!alive.expired())
            self->OnVelmoraUIVisible();
    });
    hidden_ = accessApi_->OnVelmoraUIHidden().Add([alive, self] {
        if (!alive.expired())
            self->OnVelmoraUIHidden();
    });
    accessChanged_ =
        accessApi_->OnPlayerAccessChanged().Add([alive, self](const sdk::PlayerAccessEvent& e) {
            if (!alive.expired())
                self->OnUserStateChange(e);
        });
    // The platform may have named its player before this scene existed to hear it; the
    // start-up would then wait for an event that never comes. The editor has no platform
    // player, whatever the stand-alone root answers.
    const MenuManager* menus = MenuManager::Instance();
    if (menus && menus->inEditor)
        return;
    sdk::IVelmoraGamesSdk* root = sdk::VelmoraGamesSdk::Instance();
    // Asked only while no player is known, so an id that is already set is not replaced. The
    // profile's data is read only after its error has been ruled out.
    if (sdk::IProfilesApi* profiles = root ? root->ProfilesApi() : nullptr;
        profiles && !IsCurrProfileLoggedIn()) {
        const auto profile = profiles->GetCurrentProfile();
        if (!profile.Error() && !profile.Data().PlayerID.empty())
            SetupCurrentProfile(profile.Data().PlayerID);
    }
}

void VelmoraManager::OnDestroy() {
    Singleton<VelmoraManager>::OnDestroy();
    // Done before the removal below, so the handlers are dead even when the root has been replaced
    // and their tokens cannot be removed.
    alive_.reset();
    // Only while the root that holds the events is still the installed one.
    if (accessApi_ && AccessApi() == accessApi_) {
        accessApi_->OnVelmoraUIShown().Remove(shown_);
        accessApi_->OnVelmoraUIHidden().Remove(hidden_);
        accessApi_->OnPlayerAccessChanged().Remove(accessChanged_);
    }
    accessApi_ = nullptr;
}

void VelmoraManager::OnVelmoraUIVisible() {
    eng::Log::Info("event=OnVelmoraUIVisible");
}

void VelmoraManager::OnVelmoraUIHidden() {
    eng::Log::Info("event=OnVelmoraUIHidden");
}

// The starting state, Undefined, equals neither request, so the first call gets past the
// comparison whichever way it asks.
void VelmoraManager::ShowVelmoraUI(bool show) {
    const VelmoraUIState wanted = show ? VelmoraUIState::Showing : VelmoraUIState::Hidden;
    if (wanted == velmoraUIState)
        return;
    velmoraUIState = wanted;
    if (sdk::IAccessApi* api = AccessApi()) {
        if (show)
            api->ShowVelmoraAccessButton();
        else
            api->HideVelmoraAccessButton();
    }
}

PlayerRecordSource VelmoraManager::GetVelmoraDataSource(const std::string& slotId) {
    LocalSave* local = LocalSave::Instance();
    // Run only when the source asks for a default record, not when the parameters are built.
    // LoadData therefore calls PrepareDefaultData before it loads the player record.
    auto provider = [local]() -> std::shared_ptr<VindlePlayerData> {
        return local ? local->GetDefaultData() : nullptr;
    };
    PlayerRecordSource pair;
    pair.source = tallow::VelmoraCloudSaveSource<VindlePlayerData>::Source();
    pair.parameters = std::make_shared<tallow::VelmoraDataSourceParameters<VindlePlayerData>>(
        slotId, std::move(provider), std::make_shared<MergeDataHandler>());
    return pair;
}

void VelmoraManager::SetPreferredLanguage(const std::string& preferredLanguage) {
    sdk::IVelmoraGamesSdk* root = sdk::VelmoraGamesSdk::Instance();
    if (sdk::IProfilesApi* profiles = root ? root->ProfilesApi() : nullptr)
        (void)profiles->SetPreferredLanguage(preferredLanguage);
}

std::optional<sdk::CurrentProfile> VelmoraManager::GetCurrProfile() const {
    eng::Log::Debug("Log Test");
    sdk::IVelmoraGamesSdk* root = sdk::VelmoraGamesSdk::Instance();
    sdk::IProfilesApi* profiles = root ? root->ProfilesApi() : nullptr;
    if (!profiles)
        return std::nullopt;
    const auto profile = profiles->GetCurrentProfile();
    if (profile.Error())
        return std::nullopt;
    eng::Log::Debug("Current Profile: {} CurrentPlayerID {}", profile.Data().PlayerID,
                    currentPlayerId);
    // The service may already report another player than the one this manager has taken over; that
    // profile is withheld rather than returned under the wrong id.
    if (profile.Data().PlayerID != currentPlayerId)
        return std::nullopt;
    return profile.Data();
}

void VelmoraManager::OnUserStateChange(const sdk::PlayerAccessEvent& sdkState) {
    // Player ids are identifiers, not secrets, but they stay out of the default log.
    eng::Log::Debug("event=OnUserStateChange {}", EventText(sdkState));
    // A lost player starts no reload and leaves the menus and preferences as they are. Undefined
    // makes the next ShowVelmoraUI call reach the platform even if it repeats the last request.
    if (!sdkState.Current) {
        velmoraUIState = VelmoraUIState::Undefined;
        currentPlayerId = std::string(kNoUserId);
        return;
    }
    const std::string& current = sdkState.Current->PlayerId;
    // Compared before the stored id is overwritten below. An event with "A" as both previous and
    // current player still counts as a change while the stored id is "NoUserID", but not once "A"
    // has been taken.
    const bool changed =
        !sdkState.Previous || sdkState.Previous->PlayerId != current || currentPlayerId != current;
    currentPlayerId = current;
    if (changed)
        SetupCurrentProfile(current);
}

// The id and the preferences move at once, whatever the start-up is doing; only the reload depends
// on its having ended.
void VelmoraManager::SetupCurrentProfile(const std::string& playerID) {
    currentPlayerId = playerID;
    if (UserSaveData* preferences = UserSaveData::Instance())
        preferences->SetPlayerID(currentPlayerId);
    const MenuManager* menus = MenuManager::Instance();
    // Before and during the start-up only the id moves: the start-up loads the player it
    // takes, and reloads for this one when it ends.
    if (menus && !menus->isInitialLogin && menus->startUpEnded)
        StartReload();
}

bool VelmoraManager::Reloading() const {
    return reload_.IsRunning();
}

void VelmoraManager::StartReload() {
    // Two reloads at once would merge and save one player's record under the other.
    StopRoutine(reload_);
    reload_ = StartRoutine(LoadData(currentPlayerId), kReloadRoutine);
}

// If the start-up loaded "A" and the platform has since named "B", this reloads for "B". A player
// lost in the meantime leaves "NoUserID" and causes no reload.
void VelmoraManager::OnInitialLoginEnded(const std::string& loadedPlayerId) {
    if (IsCurrProfileLoggedIn() && currentPlayerId != loadedPlayerId)
        StartReload();
}

// Takes the id by value, because currentPlayerId can change while the routine is suspended. The
// order is: leave play, cover the screen, point the models at the new player, load, merge the
// local copy, rebuild the menus, then uncover. Singletons needed after a wait are looked up again.
eng::Routine VelmoraManager::LoadData(std::string playerId) {
    MenuManager* menus = MenuManager::Instance();
    if (!menus)
        co_return;
    // Play and whatever stood over it go away.
    if (Pause* pause = Pause::Instance())
        pause->ResetPause();
    // The stopped transition will not run to its end, so the flag is cleared by hand.
    menus->StopRoutine("MenuStateTransition");
    menus->inTransition = false;
    menus->LeavePlay();
    menus->ShowLoading();
    menus->DisableMenu(MenuState::Game);
    menus->DisableMenu(MenuState::LevelComplete);
    if (BackgroundScroll* background = BackgroundScroll::Instance()) {
        const LevelManager* levels = LevelManager::Instance();
        // An empty scheme list has no front element, so the background then keeps its texture.
        if (levels && !levels->levelColourSchemes.empty())
            background->SetBackgroundTexture(levels->levelColourSchemes.front().background);
        background->SetBackgroundActive(true);
    }
    SetActive(menus->confetti, false);
    if (MenuPopUp* popUp = menus->remasterPopUp.Get())
        popUp->DisableCanvasImmediate();

    // Must come before the player record is loaded, since the source's default record is fetched
    // from LocalSave.
    if (LocalSave* local = LocalSave::Instance())
        local->PrepareDefaultData(playerId, "");
    const PlayerRecordSource pair = GetVelmoraDataSource(std::string(VindleConsts::SAVE_SLOT_ID));
    VindleSettingsModel::Initialize(playerId);
    auto* playerModel = VindlePlayerModel::Instance();
    if (playerModel)
        playerModel->Initialize(playerId, pair.parameters, pair.source);
    menus->currentPlayerId = playerId;
    menus->DisableMenu(MenuState::SelectedLevel);
    if (HubController* hubController = HubController::Instance())
        hubController->ResetHub();
    UpdateCanvasGroup::ActivateCanvasGroup(menus->hub);
    menus->EnableMenu(MenuState::Home);
    menus->currentMenuState = MenuState::Home;
    // Settings are awaited before the player record. A failure is logged and the reload goes on,
    // so the player is not left behind the loading screen.
    if (auto* settings = VindleSettingsModel::Instance())
        co_await settings->LoadData([](const auto& result) {
            eng::Log::Error("Settins failed with {}", result.errorCode);
        });

    // A failed load keeps the local copy as the record; it is said, not hidden.
    if ((playerModel = VindlePlayerModel::Instance()))
        co_await playerModel->LoadData([](const auto& result) {
            eng::Log::Error("Player record failed with {}", result.errorCode);
        });

    // Runs after the load has finished, so there is a loaded record to merge into, and before
    // Initialise sets up the menus.
    if (LocalSave* local = LocalSave::Instance())
        local->MergeLocalSave(playerId, "");
    co_await menus->Initialise();

    // A reload stopped midway does not get this far; the one that replaces it starts from the top
    // and does this closing part itself.
    SetActive(menus->loader, false);
    co_await menus->TransitionOut();

    SetActive(menus->transitionCanvas, false);
    ShowVelmoraUI(true);
    // Comes after the transition out has been awaited, so by then the new player's menus are in
    // view.
    SetActive(menus->eventSystem, true);
    eng::Log::Info("Reloaded for a change of player");
}

}  // namespace vindle
