#pragma once
// The stand-alone access API: it has the events but never raises them, so no player is ever
// reported by it.

#include "sdk/access/access_api.hpp"

namespace vindle::sdk {

class NoOpAccessApi final : public IAccessApi {
public:
    MulticastEvent<>& OnVelmoraUIShown() override { return onVelmoraUIShown_; }
    MulticastEvent<>& OnVelmoraUIHidden() override { return onVelmoraUIHidden_; }
    MulticastEvent<const PlayerAccessEvent&>& OnPlayerAccessChanged() override {
        return onPlayerAccessChanged_;
    }

    void ShowVelmoraAccessButton() override;
    void HideVelmoraAccessButton() override;

private:
    MulticastEvent<> onVelmoraUIShown_;
    MulticastEvent<> onVelmoraUIHidden_;
    MulticastEvent<const PlayerAccessEvent&> onPlayerAccessChanged_;
};

}  // namespace vindle::sdk
