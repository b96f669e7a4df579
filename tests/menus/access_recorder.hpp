#pragma once
// A games-service root whose access API writes down every access-button call the platform gets
// and raises access events when a test says so. It has no profiles, so no player is known until
// an event names one.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sdk/access/access_api.hpp"
#include "sdk/core/velmora_games_sdk.hpp"

namespace vindle::test {

class AccessRecorder final : public sdk::IVelmoraGamesSdk, public sdk::IAccessApi {
public:
    sdk::IAccessApi* AccessApi() override { return this; }
    sdk::IProfilesApi* ProfilesApi() override { return nullptr; }
    sdk::IBlobStoreApi* BlobStoreApi() override { return nullptr; }
    sdk::IStatsApi* StatsApi() override { return nullptr; }
    sdk::ILeaderboardsApi* LeaderboardsApi() override { return nullptr; }
    sdk::IAchievementsApi* AchievementsApi() override { return nullptr; }

    sdk::MulticastEvent<>& OnVelmoraUIShown() override { return shown_; }
    sdk::MulticastEvent<>& OnVelmoraUIHidden() override { return hidden_; }
    sdk::MulticastEvent<const sdk::PlayerAccessEvent&>& OnPlayerAccessChanged() override {
        return changed_;
    }
    void ShowVelmoraAccessButton() override { calls.push_back("show"); }
    void HideVelmoraAccessButton() override { calls.push_back("hide"); }

    /// The platform reports a change of player; none for `current` is a lost player.
    void Access(const char* previous, const char* current) {
        sdk::PlayerAccessEvent e;
        if (previous)
            e.Previous = sdk::PlayerAccessInfo{previous};
        if (current)
            e.Current = sdk::PlayerAccessInfo{current};
        changed_.Raise(e);
    }
    /// The platform's overlay comes up or goes away.
    void Overlay(bool shown) { (shown ? shown_ : hidden_).Raise(); }
    /// The calls since the last look.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;

private:
    sdk::MulticastEvent<> shown_, hidden_;
    sdk::MulticastEvent<const sdk::PlayerAccessEvent&> changed_;
};

/// Installs a recorder as the root for the scope of a test.
struct InstalledAccessRecorder {
    InstalledAccessRecorder() : root(std::make_shared<AccessRecorder>()) {
        sdk::VelmoraGamesSdk::SetInstance(root);
    }
    ~InstalledAccessRecorder() { sdk::VelmoraGamesSdk::SetInstance(nullptr); }
    InstalledAccessRecorder(const InstalledAccessRecorder&) = delete;
    InstalledAccessRecorder& operator=(const InstalledAccessRecorder&) = delete;

    std::shared_ptr<AccessRecorder> root;
};

}  // namespace vindle::test
