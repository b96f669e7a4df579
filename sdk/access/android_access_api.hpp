#pragma once
// The access API on the device: the platform's access button through the bridge.

#include "sdk/access/mobile_access_api.hpp"
#include "sdk/interop/java_object.hpp"

namespace vindle::sdk {

class AndroidAccessApi final : public MobileAccessApi {
public:
    AndroidAccessApi(PlatformSdk& root, JavaObject bridge)
        : MobileAccessApi(root), bridge_(std::move(bridge)) {}

    /// The button is shown over the engine's current activity, fetched anew at each call.
    /// A call the bridge refuses is logged.
    void ShowVelmoraAccessButton() override;
    void HideVelmoraAccessButton() override;

private:
    JavaObject bridge_;
};

}  // namespace vindle::sdk
