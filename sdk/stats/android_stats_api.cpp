/*
 * Hands a stat's name and value to the Java bridge and turns a standard exception from that call
 * into a logged warning.
 */
#include "sdk/stats/android_stats_api.hpp"

#include "engine/core/log.hpp"
#include "sdk/core/vm_log.hpp"

namespace vindle::sdk {

void AndroidStatsApi::SubmitStatRecord(const StatRecord& statRecord) {
    VmLog::Log("VelmoraAndroidStats SubmitStat: ");
    try {
        bridge_.Call("submitStat", statRecord.Name, statRecord.Value);
    } catch (const std::exception& e) {
        eng::Log::Warning("Stat {} was not submitted: {}", statRecord.Name, e.what());
    }
}

}  // namespace vindle::sdk
