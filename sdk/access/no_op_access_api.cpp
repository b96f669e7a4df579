/*
 * Answers each button request with a log line alone, so callers need no special case without the
 * platform.
 */
#include "sdk/access/no_op_access_api.hpp"

#include "sdk/core/vm_log.hpp"

namespace vindle::sdk {

void NoOpAccessApi::ShowVelmoraAccessButton() {
    VmLog::Log("VelmoraSdkImpl NoOpShowVelmoraAccessButton");
}

void NoOpAccessApi::HideVelmoraAccessButton() {
    VmLog::Log("VelmoraSdkImpl NoOpHideVelmoraAccessButton");
}

}  // namespace vindle::sdk
