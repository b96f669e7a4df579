#pragma once
// NTP's 64-bit timestamps (seconds since 1900-01-01 UTC and a binary fraction) and UTC.

#include <array>
#include <cstdint>

#include "engine/core/utc_days.hpp"

namespace eng {

struct NtpTimestamp {
    std::uint32_t seconds = 0;
    std::uint32_t fraction = 0;  ///< units of 2^-32 s

    std::uint64_t Packed() const { return (std::uint64_t{seconds} << 32) | fraction; }
    static NtpTimestamp FromPacked(std::uint64_t packed) {
        return {static_cast<std::uint32_t>(packed >> 32), static_cast<std::uint32_t>(packed)};
    }
    bool IsZero() const { return seconds == 0 && fraction == 0; }
    friend bool operator==(const NtpTimestamp&, const NtpTimestamp&) = default;
};

/// The UTC instant of a timestamp, truncated to the millisecond. The 32-bit seconds wrap on
/// 2036-02-07 06:28:16 UTC: seconds with the top bit clear are read in the next era, so the
/// range covered is 1968-01-20 03:14:08 to 2104-02-26 09:42:23.
UtcTime NtpToUtc(NtpTimestamp timestamp);

/// Big-endian read and write of the 8 bytes at `bytes`.
NtpTimestamp ReadNtpTimestamp(const std::uint8_t* bytes);
void WriteNtpTimestamp(NtpTimestamp timestamp, std::uint8_t* bytes);

}  // namespace eng
