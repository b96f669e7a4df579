#pragma once
// Submitting stats: fire and forget.

#include "sdk/stats/stat_record.hpp"

namespace vindle::sdk {

class IStatsApi {
public:
    virtual ~IStatsApi() = default;
    /// Returns at once; nothing comes back, not even a failure.
    virtual void SubmitStatRecord(const StatRecord& statRecord) = 0;
};

}  // namespace vindle::sdk
