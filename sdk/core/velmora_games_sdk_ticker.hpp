#pragma once
// Raises OnUpdate once per frame while it lives; it sits on the persistent object
// "VelmoraGamesSdk" and drives the root's per-frame work.

#include "engine/scene/component.hpp"
#include "sdk/core/multicast_event.hpp"

namespace vindle::sdk {

class VelmoraGamesSdkTicker final : public eng::Component {
public:
    MulticastEvent<>& OnUpdate() { return onUpdate_; }

    void Update() override { onUpdate_.Raise(); }

private:
    MulticastEvent<> onUpdate_;
};

}  // namespace vindle::sdk
