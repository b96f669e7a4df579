/*
 * Asks a time server for the time in one UDP exchange and works out how far the device clock is
 * off. Query goes through lookup, random timestamp, socket, send and a receive loop in that order,
 * with one steady-clock deadline set at the start, so a change to the UTC clock does not alter the
 * waiting. CheckSntpReply tells the loop whether to go on waiting, give up or use the time. A step
 * that fails returns early with the reason as text and the correction still 0.
 */
#include "engine/net/sntp_client.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/core/log.hpp"

namespace eng {

namespace {

using Steady = std::chrono::steady_clock;

std::string Reason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

std::string EndpointText(const Ipv4Endpoint& endpoint) {
    in_addr address{};
    address.s_addr = htonl(endpoint.address);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return fmt::format("{}:{}", text, endpoint.port);
}

sockaddr_in ToSocketAddress(const Ipv4Endpoint& endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(endpoint.address);
    address.sin_port = htons(endpoint.port);
    return address;
}

// Owns the descriptor, so that every early return in Query closes it. Copying is deleted because
// two owners would close it twice. A negative descriptor from a failed open is held but not
// closed.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The lookup runs on a thread of its own, so that a resolver that hangs cannot hold the query
// past its deadline; the shared state outlives whichever side gives up first.
struct PendingLookup {
    std::mutex mutex;
    std::condition_variable finished;
    // Empty until the lookup has ended. The waiter tests this and not the notification, so a
    // lookup that ends before the wait begins is not missed.
    std::optional<IoResult<Ipv4Endpoint>> result;
};

// The thread captures copies of its inputs and a share of the state, because after a timeout it
// runs on when the caller's references may be gone. Its late result then goes into state that
// nobody reads.
IoResult<Ipv4Endpoint> LookupBefore(const HostLookup& lookup, const std::string& host,
                                    std::uint16_t port, Steady::time_point deadline) {
    auto pending = std::make_shared<PendingLookup>();
    try {
        std::thread([pending, lookup, host, port] {
            IoResult<Ipv4Endpoint> result = IoError{"The name lookup failed"};
            // An exception that left the thread function would end the program, so a
            // std::exception is turned into an IoError here.
            try {
                result = lookup(host, port);
            } catch (const std::exception& error) {
                result =
                    IoError{fmt::format("The name lookup of '{}' failed: {}", host, error.what())};
            }
            // Locked only after the lookup has returned; held during it, the lock would keep the
            // waiter from timing out.
            std::lock_guard lock(pending->mutex);
            pending->result.emplace(std::move(result));
            pending->finished.notify_all();
        }).detach();
    } catch (const std::system_error& error) {
        return IoError{fmt::format("Could not start the name lookup: {}", error.what())};
    }
    std::unique_lock lock(pending->mutex);
    if (!pending->finished.wait_until(lock, deadline, [&] { return pending->result.has_value(); }))
        return IoError{fmt::format("The name lookup of '{}' did not finish in time", host)};
    return std::move(*pending->result);
}

// Zero is drawn again because NTP uses it for a time that is not set, which a reply could carry
// without answering us. GRND_NONBLOCK makes the call fail when the system has no randomness ready
// yet, where it would otherwise block past the deadline.
std::optional<NtpTimestamp> RandomNonzeroTimestamp() {
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::uint64_t value = 0;
        if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value)
            return std::nullopt;
        if (value != 0)
            return NtpTimestamp::FromPacked(value);
    }
    return std::nullopt;
}

// Reads bytes 12 to 15, so the caller must have checked the length. Bytes outside printable ASCII
// become '?', which keeps control characters out of the failure text.
std::string KissCode(std::span<const std::uint8_t> reply) {
    std::string code;
    for (std::size_t i = 12; i < 16; ++i) {
        char c = static_cast<char>(reply[i]);
        code += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return code;
}

}  // namespace

IoResult<Ipv4Endpoint> LookupIpv4(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from listing each address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (status != 0) {
        // EAI_SYSTEM means that the real error is in errno, so it is read before another call can
        // change it.
        std::string why = status == EAI_SYSTEM ? Reason(errno) : ::gai_strerror(status);
        return IoError{fmt::format("Could not look up '{}': {}", host, why)};
    }
    std::optional<Ipv4Endpoint> endpoint;
    for (addrinfo* a = found; a != nullptr && !endpoint; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            endpoint = Ipv4Endpoint{ntohl(address->sin_addr.s_addr), port};
        }
    }
    ::freeaddrinfo(found);
    if (!endpoint)
        return IoError{fmt::format("'{}' has no IPv4 address", host)};
    return *endpoint;
}

std::array<std::uint8_t, kSntpPacketSize> MakeSntpRequest(NtpTimestamp transmit) {
    std::array<std::uint8_t, kSntpPacketSize> request{};
    request[0] = 0x1B;  // leap indicator 0, version 3, mode 3 (client)
    // A server copies these 8 bytes into bytes 24 to 31 of its reply, where CheckSntpReply looks
    // for them.
    WriteNtpTimestamp(transmit, request.data() + 40);
    return request;
}

// The length comes first, since later reads rely on 48 bytes, then the match with our request.
// Only a matching reply can be Refused, so a stray datagram does not end the wait.
SntpReplyCheck CheckSntpReply(std::span<const std::uint8_t> reply, NtpTimestamp sentTransmit) {
    using Verdict = SntpReplyCheck::Verdict;
    if (reply.size() < kSntpPacketSize)
        return {Verdict::Unmatched, {}, fmt::format("a short reply ({} bytes)", reply.size())};
    if (ReadNtpTimestamp(reply.data() + 24) != sentTransmit)
        return {Verdict::Unmatched, {}, "a reply that does not answer our request"};
    // The first byte packs three fields: 0x24 is leap 0, version 4, mode 4.
    int leap = reply[0] >> 6;
    int version = (reply[0] >> 3) & 7;
    int mode = reply[0] & 7;
    int stratum = reply[1];
    if (mode != 4)
        return {Verdict::Refused, {}, fmt::format("not a server's reply (mode {})", mode)};
    if (version != 3 && version != 4)
        return {Verdict::Refused, {}, fmt::format("an unknown protocol version {}", version)};
    if (leap == 3)
        return {Verdict::Refused, {}, "the server's clock is not synchronised"};
    if (stratum == 0)
        return {Verdict::Refused, {}, fmt::format("the server refused ('{}')", KissCode(reply))};
    if (stratum > 15)
        return {Verdict::Refused,
                {},
                fmt::format("the server is not synchronised (stratum {})", stratum)};
    NtpTimestamp transmit = ReadNtpTimestamp(reply.data() + 40);
    if (transmit.IsZero())
        return {Verdict::Refused, {}, "the reply has no transmit time"};
    return {Verdict::Accepted, transmit, {}};
}

SntpClient::SntpClient(SntpSettings settings, DeviceClock clock, HostLookup lookup)
    : settings_(std::move(settings)), clock_(std::move(clock)), lookup_(std::move(lookup)) {}

NetworkTime SntpClient::Query() const {
    Steady::time_point deadline = Steady::now() + settings_.deadline;
    NetworkTime result;
    // Sets only the failure text, so it must be used before fromServer and correction are filled
    // in.
    auto keepDeviceClock = [&result](std::string why) {
        result.failure = std::move(why);
        return result;
    };
    if (settings_.host.empty())
        return keepDeviceClock("No time server is set");

    IoResult<Ipv4Endpoint> endpoint =
        LookupBefore(lookup_, settings_.host, settings_.port, deadline);
    if (!endpoint)
        return keepDeviceClock(endpoint.Error());
    std::string server = EndpointText(*endpoint);

    std::optional<NtpTimestamp> sent = RandomNonzeroTimestamp();
    if (!sent)
        return keepDeviceClock("No random source for the request");

    Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0)
        return keepDeviceClock("Could not open a UDP socket: " + Reason(errno));
    sockaddr_in address = ToSocketAddress(*endpoint);
    // Connecting a UDP socket sends nothing; it fixes the peer and lets network errors such as a
    // closed port show up in later calls.
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return keepDeviceClock(fmt::format("Could not reach {}: {}", server, Reason(errno)));
    std::array<std::uint8_t, kSntpPacketSize> request = MakeSntpRequest(*sent);
    if (::send(socket.Get(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size()))
        return keepDeviceClock(fmt::format("Could not send to {}: {}", server, Reason(errno)));

    // If the lookup took 4 s of a 5 s deadline, a 3 s receive timeout is cut to the 1 s left.
    Steady::time_point receiveUntil = std::min(Steady::now() + settings_.receiveTimeout, deadline);
    std::string ignored;
    std::array<std::uint8_t, 1024> buffer{};  // room for extension fields
    for (;;) {
        // Worked out afresh on each pass, so ignored datagrams do not extend the wait. Rounding up
        // turns 0.4 ms into 1; rounded down to 0, it would end the wait early.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(receiveUntil - Steady::now());
        if (left.count() <= 0) {
            std::string why = fmt::format("No reply from {} in time", server);
            if (!ignored.empty())
                why += " (ignored " + ignored + ")";
            return keepDeviceClock(why);
        }
        pollfd wait{socket.Get(), POLLIN, 0};
        int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return keepDeviceClock("Could not wait for the reply: " + Reason(errno));
        if (ready <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // A datagram can be discarded after poll has reported it, and a blocking receive would
        // then wait past the deadline.
        ssize_t got = ::recvfrom(socket.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return keepDeviceClock(fmt::format("No reply from {}: {}", server, Reason(errno)));
        }
        // Both sides are in network byte order, so they compare without conversion.
        if (from.sin_family != AF_INET || from.sin_addr.s_addr != address.sin_addr.s_addr ||
            from.sin_port != address.sin_port) {
            ignored = "a datagram from another address";
            continue;
        }
        SntpReplyCheck check =
            CheckSntpReply(std::span(buffer.data(), static_cast<std::size_t>(got)), *sent);
        if (check.verdict == SntpReplyCheck::Verdict::Unmatched) {
            ignored = check.reason;
            continue;
        }
        if (check.verdict == SntpReplyCheck::Verdict::Refused)
            return keepDeviceClock(fmt::format("{} sent {}", server, check.reason));
        // Read right after the reply is accepted, so that little time passes between the two
        // clocks being compared.
        UtcTime device = clock_();
        UtcTime serverTime = NtpToUtc(check.transmit);
        if (serverTime < settings_.earliestServerTime)
            return keepDeviceClock(fmt::format("{} sent an implausible time", server));
        result.fromServer = true;
        result.serverTime = serverTime;
        // Server 12:00:10.000 against device 12:00:07.500 gives +2500 ms; a device that runs ahead
        // gets a negative correction.
        result.correction = serverTime - device;
        return result;
    }
}

}  // namespace eng
