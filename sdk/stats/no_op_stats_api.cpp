/*
 * Logs one fixed line for each submission and drops the record.
 */
#include "sdk/stats/no_op_stats_api.hpp"

#include "sdk/core/vm_log.hpp"

namespace vindle::sdk {

void NoOpStatsApi::SubmitStatRecord(const StatRecord&) {
    VmLog::Log("SubmitStatNow");
}

}  // namespace vindle::sdk
