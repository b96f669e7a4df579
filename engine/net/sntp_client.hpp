#pragma once
// One SNTP request to a time server, for a correction of the device's UTC clock. The reply is
// trusted only when it answers our request: it comes from the address we sent to, carries our
// random transmit timestamp as its originate timestamp, and is a synchronised server's answer.
// Anything else (no network, a name that does not resolve, a silent, refused, malformed or
// hostile answer) keeps the device clock, with correction 0. The whole query, name lookup
// included, ends by its deadline.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/core/utc_days.hpp"
#include "engine/net/ntp_timestamp.hpp"
#include "engine/platform/io_result.hpp"

namespace eng {

struct Ipv4Endpoint {
    std::uint32_t address = 0;  ///< host byte order
    std::uint16_t port = 0;
    friend bool operator==(const Ipv4Endpoint&, const Ipv4Endpoint&) = default;
};

/// Resolves a host name to one IPv4 address with `port`; may block for as long as it likes.
using HostLookup =
    std::function<IoResult<Ipv4Endpoint>(const std::string& host, std::uint16_t port)>;
/// The device's UTC clock.
using DeviceClock = std::function<UtcTime()>;

/// The system resolver asked for IPv4 addresses only (the socket is IPv4, so an IPv6 address
/// listed first must not be taken); the first address returned.
IoResult<Ipv4Endpoint> LookupIpv4(const std::string& host, std::uint16_t port);

struct SntpSettings {
    std::string host = "pool.ntp.org";
    std::uint16_t port = 123;
    /// How long to wait for the reply once the request is sent.
    std::chrono::milliseconds receiveTimeout{3000};
    /// The whole query, name lookup included; a lookup still running then is abandoned.
    std::chrono::milliseconds deadline{5000};
    /// A server time before this is not believed (a clock reset to 1900 or 1970).
    UtcTime earliestServerTime{std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}};
};

struct NetworkTime {
    /// To add to the device clock; 0 when the device clock was kept.
    std::chrono::milliseconds correction{0};
    bool fromServer = false;
    /// The server's transmit time, when `fromServer`.
    UtcTime serverTime{};
    /// Why the device clock was kept; empty when `fromServer`.
    std::string failure;
};

inline constexpr std::size_t kSntpPacketSize = 48;

/// A client request (leap 0, version 3, mode 3) carrying `transmit`.
std::array<std::uint8_t, kSntpPacketSize> MakeSntpRequest(NtpTimestamp transmit);

struct SntpReplyCheck {
    enum class Verdict {
        Accepted,   ///< the server's answer to our request
        Unmatched,  ///< not an answer to our request (short, another originate): keep waiting
        Refused,    ///< the answer to our request, but not a usable time: give up
    };
    Verdict verdict = Verdict::Unmatched;
    NtpTimestamp transmit;  ///< when accepted
    std::string reason;     ///< when not accepted
};

/// Checks a datagram received from the server's address against the request that carried
/// `sentTransmit`.
SntpReplyCheck CheckSntpReply(std::span<const std::uint8_t> reply, NtpTimestamp sentTransmit);

class SntpClient {
public:
    explicit SntpClient(SntpSettings settings, DeviceClock clock = SystemUtcNow,
                        HostLookup lookup = LookupIpv4);

    /// Blocks the calling thread (never the main thread) until the answer or the deadline.
    NetworkTime Query() const;

    const SntpSettings& Settings() const { return settings_; }

private:
    SntpSettings settings_;
    DeviceClock clock_;
    HostLookup lookup_;
};

}  // namespace eng
