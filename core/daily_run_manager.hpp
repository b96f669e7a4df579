#pragma once
// DailyRunManager: the day of the daily run and the reward calendar, which must not follow the
// device's clock alone. It keeps a correction of the device's UTC clock, measured with one SNTP
// query to a time server, and derives from the corrected clock the day seed (whole UTC days since
// 1970-01-01), the Unix time of today's UTC midnight and the whole days since a stored timestamp.
//
// The query runs on a worker; only one runs at a time. It ends by its deadline whatever the
// network does (name lookup included), and any failure keeps the device clock (correction 0).

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/singleton.hpp"
#include "engine/core/utc_days.hpp"
#include "engine/net/sntp_client.hpp"
#include "engine/routine/routine.hpp"

namespace vindle {

class DailyRunManager final : public Singleton<DailyRunManager> {
public:
    /// The time server: a public NTP server on port 123 unless set otherwise.
    eng::SntpSettings timeServer;
    /// The device's UTC clock.
    eng::DeviceClock deviceClock = eng::SystemUtcNow;
    /// How the server's name is looked up (IPv4 addresses only).
    eng::HostLookup hostLookup = eng::LookupIpv4;

    /// The device's UTC time plus the correction.
    eng::UtcTime currentTime() const;
    /// Whole days from 1970-01-01 00:00:00 UTC to currentTime: the same for every player during
    /// one UTC day.
    std::int32_t randomSeed() const;
    /// Seconds from 1970-01-01 00:00:00 UTC to 00:00:00 UTC of currentTime's date.
    std::int64_t currentDayTimestamp() const;
    /// Whole days (truncated toward zero) from 1970 + `timestamp` seconds to currentTime.
    std::int64_t NumberOfDaysSinceTimestamp(std::int64_t timestamp) const;

    /// Starts the network query unless one is running, and ends once none is. Waits at most a
    /// second past the query's own deadline (a busy worker pool); a result that comes later
    /// still lands.
    eng::Routine UpdateRandomSeed();
    /// Queues the network query on the worker pool unless one is running.
    void StartQuery();

    /// No query is running.
    bool IsFinished() const { return _state->isFinished.load(); }
    /// Milliseconds added to the device's clock; 0 until a query has succeeded.
    std::int64_t TimeDifference() const { return _state->timeDifference.load(); }

protected:
    void Awake() override;

private:
    // Shared with the worker, which may finish after the manager is gone.
    struct QueryState {
        std::atomic<bool> isFinished{true};
        std::atomic<std::int64_t> timeDifference{0};
    };

    eng::UtcTime _epoch{};
    std::shared_ptr<QueryState> _state = std::make_shared<QueryState>();
};

}  // namespace vindle
