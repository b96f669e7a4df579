#pragma once
// Stats on the device, through the bridge.

#include "sdk/interop/java_object.hpp"
#include "sdk/stats/stats_api.hpp"

namespace vindle::sdk {

class AndroidStatsApi final : public IStatsApi {
public:
    explicit AndroidStatsApi(JavaObject bridge) : bridge_(std::move(bridge)) {}

    /// A call the bridge refuses is logged; the caller never hears of it.
    void SubmitStatRecord(const StatRecord& statRecord) override;

private:
    JavaObject bridge_;
};

}  // namespace vindle::sdk
