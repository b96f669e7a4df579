#pragma once
// The stand-alone stats: submitted stats go nowhere.

#include "sdk/stats/stats_api.hpp"

namespace vindle::sdk {

class NoOpStatsApi final : public IStatsApi {
public:
    void SubmitStatRecord(const StatRecord& statRecord) override;
};

}  // namespace vindle::sdk
