/*
 * Forwards the two button requests to the Java bridge, each with the activity that is current at
 * that moment.
 */
#include "sdk/access/android_access_api.hpp"

#include "engine/core/log.hpp"
#include "sdk/core/vm_log.hpp"
#include "sdk/interop/java_vm.hpp"

namespace vindle::sdk {

namespace {

void CallWithActivity(const JavaObject& bridge, std::string_view method) {
    // The activity lookup is inside the block too, so a std::exception from either step ends in
    // the error log instead of reaching the caller.
    try {
        bridge.Call(method, JavaVm::CurrentActivity());
    } catch (const std::exception& e) {
        eng::Log::Error("{} failed: {}", method, e.what());
    }
}

}  // namespace

void AndroidAccessApi::ShowVelmoraAccessButton() {
    VmLog::Log("Android ShowVelmoraAccessButton");
    CallWithActivity(bridge_, "showVelmoraAccessButton");
}

void AndroidAccessApi::HideVelmoraAccessButton() {
    VmLog::Log("Android HideVelmoraAccessButton");
    CallWithActivity(bridge_, "hideVelmoraAccessButton");
}

}  // namespace vindle::sdk
