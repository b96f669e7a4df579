#pragma once
// The platform's player access: typed access events raised on the main thread, and the
// platform's access button.

#include "sdk/access/player_access_event.hpp"
#include "sdk/core/multicast_event.hpp"

namespace vindle::sdk {

class IAccessApi {
public:
    virtual ~IAccessApi() = default;

    /// The platform's overlay appeared; raised on the main thread.
    virtual MulticastEvent<>& OnVelmoraUIShown() = 0;
    /// The platform's overlay went away; raised on the main thread.
    virtual MulticastEvent<>& OnVelmoraUIHidden() = 0;
    /// A player appeared, left or was replaced; raised on the main thread.
    virtual MulticastEvent<const PlayerAccessEvent&>& OnPlayerAccessChanged() = 0;

    virtual void ShowVelmoraAccessButton() = 0;
    virtual void HideVelmoraAccessButton() = 0;
};

}  // namespace vindle::sdk
