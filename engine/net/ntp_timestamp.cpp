/*
 * Converts NTP timestamps between wire bytes, their two 32-bit halves and UtcTime, doing the time
 * arithmetic in 64 bits.
 */
#include "engine/net/ntp_timestamp.hpp"

namespace eng {

namespace {

// 1900-01-01 to 1970-01-01.
constexpr std::int64_t kNtpToUnixSeconds = 2'208'988'800;
constexpr std::int64_t kEraSeconds = std::int64_t{1} << 32;

std::uint32_t ReadBigEndian32(const std::uint8_t* b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

void WriteBigEndian32(std::uint32_t v, std::uint8_t* b) {
    b[0] = static_cast<std::uint8_t>(v >> 24);
    b[1] = static_cast<std::uint8_t>(v >> 16);
    b[2] = static_cast<std::uint8_t>(v >> 8);
    b[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

UtcTime NtpToUtc(NtpTimestamp timestamp) {
    std::int64_t seconds = timestamp.seconds;
    // Seconds 0 becomes 4294967296, and less the 2208988800 between the epochs that is Unix second
    // 2085978496, in 2036.
    if ((timestamp.seconds & 0x8000'0000u) == 0)
        seconds += kEraSeconds;
    // A fraction of 0x80000000 gives 500. The largest gives 999, so millis cannot carry into the
    // seconds; the product needs the 64-bit widening.
    std::int64_t millis =
        static_cast<std::int64_t>((std::uint64_t{timestamp.fraction} * 1000) >> 32);
    return UtcTime{std::chrono::milliseconds{(seconds - kNtpToUnixSeconds) * 1000 + millis}};
}

NtpTimestamp ReadNtpTimestamp(const std::uint8_t* bytes) {
    return {ReadBigEndian32(bytes), ReadBigEndian32(bytes + 4)};
}

void WriteNtpTimestamp(NtpTimestamp timestamp, std::uint8_t* bytes) {
    WriteBigEndian32(timestamp.seconds, bytes);
    WriteBigEndian32(timestamp.fraction, bytes + 4);
}

}  // namespace eng
