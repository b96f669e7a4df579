/*
 * Carries platform events over to the main thread. AddVelmoraEvent parses just the outer text and
 * queues the record; DispatchEventsToGameApp later pops it and raises the event that matches its
 * id. The inner access message stays text until then, so an error in it shows up at dispatch.
 */
#include "sdk/access/mobile_access_api.hpp"

#include "engine/core/log.hpp"
#include "sdk/core/error_text.hpp"
#include "sdk/core/vm_log.hpp"

namespace vindle::sdk {

void MobileAccessApi::AddVelmoraEvent(std::string_view text) noexcept {
    // The function is noexcept, so an exception leaving it would terminate the program.
    try {
        EventParser::VelmoraEvent event = EventParser::ParseVelmoraEvent(text);
        VmLog::Log("Enqueue velmoraEvent " + event.eventId);
        velmoraEvents_.Push(std::move(event));
    } catch (...) {
        eng::Log::Error("Dropped a platform event that does not parse ({}): {}",
                        ErrorText(std::current_exception()), text);
    }
}

void MobileAccessApi::DispatchEventsToGameApp() {
    EventParser::VelmoraEvent event;
    while (velmoraEvents_.TryPop(event)) {
        // The block sits inside the loop so that a failure costs one event and not those behind
        // it.
        try {
            if (event.eventId == "onVelmoraUiHidden") {
                VmLog::Log("OnVelmoraUIHidden");
                onVelmoraUIHidden_.Raise();
            } else if (event.eventId == "onUserStateChange") {
                PlayerAccessEvent access = EventParser::EventFromString(event.eventMsg);
                VmLog::Log("OnPlayerAccessChanged " +
                           std::string(eng::EnumToString(access.EventType())));
                onPlayerAccessChanged_.Raise(access);
            } else if (event.eventId == "onVelmoraUiVisible") {
                VmLog::Log("OnVelmoraUIShown");
                onVelmoraUIShown_.Raise();
            } else {
                eng::Log::Error("Not implemented: platform event id '{}'", event.eventId);
                // The unknown event has already been popped, so the next tick starts with the one
                // behind it.
                return;
            }
        } catch (...) {
            eng::Log::Error("Platform event '{}' failed: {}", event.eventId,
                            ErrorText(std::current_exception()));
        }
    }
}

}  // namespace vindle::sdk
