#pragma once
// The device access API's common part: event texts from platform threads wait in a queue, and
// the per-frame Tick raises them on the main thread in arrival order.

#include <string_view>

#include "engine/routine/concurrent_queue.hpp"
#include "sdk/access/access_api.hpp"
#include "sdk/access/event_parser.hpp"

namespace vindle::sdk {

class PlatformSdk;

class MobileAccessApi : public IAccessApi {
public:
    explicit MobileAccessApi(PlatformSdk& root) : root_(root) {}

    MulticastEvent<>& OnVelmoraUIShown() override { return onVelmoraUIShown_; }
    MulticastEvent<>& OnVelmoraUIHidden() override { return onVelmoraUIHidden_; }
    MulticastEvent<const PlayerAccessEvent&>& OnPlayerAccessChanged() override {
        return onPlayerAccessChanged_;
    }

    /// Platform thread: queues one event text. A text that does not parse is logged and
    /// dropped; nothing is thrown back at the platform.
    void AddVelmoraEvent(std::string_view text) noexcept;

    /// Main thread, once per frame.
    void Tick() { DispatchEventsToGameApp(); }

    /// Raises the queued events in arrival order. An unknown event id is logged and ends this
    /// tick's dispatch (the events behind it wait for the next tick). A malformed access
    /// message, or a subscriber that throws, is logged and the dispatch goes on.
    void DispatchEventsToGameApp();

    PlatformSdk& Root() const { return root_; }

private:
    PlatformSdk& root_;
    MulticastEvent<> onVelmoraUIShown_;
    MulticastEvent<> onVelmoraUIHidden_;
    MulticastEvent<const PlayerAccessEvent&> onPlayerAccessChanged_;
    eng::ConcurrentQueue<EventParser::VelmoraEvent> velmoraEvents_;
};

}  // namespace vindle::sdk
