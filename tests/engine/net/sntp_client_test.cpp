/*
 * Checks that SntpClient takes the time from a sound reply to its own request and otherwise keeps
 * the device clock with a reason. A ScriptedNtpServer on loopback answers from ServerReply, which
 * the tests alter one field at a time, and the device clock is a constant so that corrections can
 * be compared exactly. Failures before any exchange are provoked through an injected host lookup.
 * Wall-clock limits check that a query ends when its deadline, or the failure itself, says so.
 */
#include "engine/net/sntp_client.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "tests/engine/net/ntp_test_support.hpp"

namespace {

using namespace std::chrono;
using eng::NtpTimestamp;
using eng::UtcTime;
using ntptest::ScriptedAnswer;
using ntptest::ScriptedNtpServer;
using Bytes = std::vector<std::uint8_t>;

// The device stands at 10:00 and the server at 12:00:00.250 on the same day, so a right correction
// is exactly 2 h 250 ms.
const UtcTime kDeviceTime{sys_days{2027y / 3 / 1} + 10h};
const UtcTime kServerTime{sys_days{2027y / 3 / 1} + 12h + 250ms};

NtpTimestamp ToNtp(UtcTime time) {
    std::int64_t ms = time.time_since_epoch().count();
    auto seconds = static_cast<std::uint32_t>(ms / 1000 + 2'208'988'800);
    // Rounded up, so that truncating to milliseconds gives `time` back.
    std::uint64_t fraction = ((static_cast<std::uint64_t>(ms % 1000) << 32) + 999) / 1000;
    return {seconds, static_cast<std::uint32_t>(fraction)};
}

// What a sound server sends back to `request`.
Bytes ServerReply(const Bytes& request, UtcTime time = kServerTime) {
    Bytes reply(48, 0);
    reply[0] = (0 << 6) | (4 << 3) | 4;  // no leap warning, version 4, server
    reply[1] = 2;                        // stratum
    // The request's transmit timestamp (bytes 40 to 47) comes back as the originate timestamp (24
    // to 31), which ties the reply to that request. Needs a request of at least 48 bytes.
    std::copy(request.begin() + 40, request.begin() + 48, reply.begin() + 24);
    // Receive and transmit time are equal, as if the server took no time to answer.
    eng::WriteNtpTimestamp(ToNtp(time), reply.data() + 32);
    eng::WriteNtpTimestamp(ToNtp(time), reply.data() + 40);
    return reply;
}

eng::SntpSettings Loopback(std::uint16_t port) {
    eng::SntpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    // Short, because several cases have to sit out this wait; the deadline stays well above it so
    // that it does not cut in first.
    settings.receiveTimeout = 300ms;
    settings.deadline = 5s;
    return settings;
}

eng::UtcTime FixedDeviceClock() {
    return kDeviceTime;
}

// The outcome shared by the failing queries: a correction of exactly zero, and a failure text that
// contains `fragment`, so that a query failing for another reason does not pass.
void ExpectDeviceClockKept(const eng::NetworkTime& time, const std::string& fragment) {
    EXPECT_FALSE(time.fromServer);
    EXPECT_EQ(time.correction, 0ms);
    EXPECT_NE(time.failure.find(fragment), std::string::npos) << time.failure;
}

TEST(SntpClient, TakesTheServersAnswerToItsOwnRequest) {
    std::vector<Bytes> requests;
    // The callback runs on the server's thread while the test reads `requests` on its own.
    std::mutex mutex;
    ScriptedNtpServer server([&](const Bytes& request) {
        std::lock_guard lock(mutex);
        requests.push_back(request);
        return std::vector<ScriptedAnswer>{{ServerReply(request)}};
    });
    eng::SntpClient client(Loopback(server.Port()), FixedDeviceClock);

    eng::NetworkTime first = client.Query();
    eng::NetworkTime second = client.Query();

    for (const eng::NetworkTime& time : {first, second}) {
        EXPECT_TRUE(time.fromServer) << time.failure;
        EXPECT_EQ(time.serverTime, kServerTime);
        EXPECT_EQ(time.correction, 2h + 250ms);
    }
    std::lock_guard lock(mutex);
    ASSERT_EQ(requests.size(), 2u);
    for (const Bytes& request : requests) {
        ASSERT_EQ(request.size(), 48u);
        EXPECT_EQ(request[0], 0x1B);  // version 3, client
        // A zero timestamp here could not tell one request from another.
        EXPECT_FALSE(eng::ReadNtpTimestamp(request.data() + 40).IsZero());
    }
    // The transmit timestamp is a fresh random number, so a reply cannot be prepared ahead.
    EXPECT_NE(eng::ReadNtpTimestamp(requests[0].data() + 40),
              eng::ReadNtpTimestamp(requests[1].data() + 40));
}

TEST(SntpClient, KeepsTheDeviceClockWhenTheReplyIsNotASoundAnswer) {
    struct Case {
        const char* name;
        std::function<std::vector<ScriptedAnswer>(const Bytes&)> answer;
        const char* failure;
    };
    // Turns an edit of the reply into a responder: a sound answer is built for the actual request,
    // then changed. `change` is captured by value because the responder outlives this call.
    auto changed = [](std::function<void(Bytes&)> change) {
        return [change](const Bytes& request) {
            Bytes reply = ServerReply(request);
            change(reply);
            return std::vector<ScriptedAnswer>{{reply}};
        };
    };
    // Each case spoils one aspect of an otherwise sound reply. The first byte packs leap (2 bits),
    // version (3) and mode (3): (4 << 3) | 3 is version 4 with the client's mode, and 3 << 6 sets
    // both leap bits. Flipping the lowest bit of byte 31 makes the originate timestamp differ by
    // the smallest possible step.
    const Case cases[] = {
        {"short", changed([](Bytes& r) { r.resize(47); }), "short reply (47 bytes)"},
        {"client mode", changed([](Bytes& r) { r[0] = (4 << 3) | 3; }), "mode 3"},
        {"broadcast mode", changed([](Bytes& r) { r[0] = (4 << 3) | 5; }), "mode 5"},
        {"version 2", changed([](Bytes& r) { r[0] = (2 << 3) | 4; }), "version 2"},
        {"version 5", changed([](Bytes& r) { r[0] = (5 << 3) | 4; }), "version 5"},
        {"kiss of death", changed([](Bytes& r) {
             // Stratum 0 marks a refusal, and the four bytes at 12 then carry its code as plain
             // letters without a terminator.
             r[1] = 0;
             std::copy_n("RATE", 4, r.begin() + 12);
         }),
         "refused ('RATE')"},
        {"stratum 16", changed([](Bytes& r) { r[1] = 16; }), "stratum 16"},
        {"leap 3", changed([](Bytes& r) { r[0] |= 3 << 6; }), "not synchronised"},
        {"wrong originate", changed([](Bytes& r) { r[31] ^= 1; }), "does not answer our request"},
        {"zero transmit", changed([](Bytes& r) { std::fill(r.begin() + 40, r.end(), 0); }),
         "no transmit time"},
        {"a clock at 1970",
         [](const Bytes& request) {
             // Well formed and matching the request; the time value alone must get it rejected.
             return std::vector<ScriptedAnswer>{{ServerReply(request, UtcTime{})}};
         },
         "implausible time"},
        {"from another port",
         [](const Bytes& request) {
             // The content is sound but the source port is wrong, and the expected text is that of
             // no reply at all.
             return std::vector<ScriptedAnswer>{{ServerReply(request), true}};
         },
         "No reply"},
        {"no reply", [](const Bytes&) { return std::vector<ScriptedAnswer>{}; }, "No reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedNtpServer server(c.answer);
        eng::SntpSettings settings = Loopback(server.Port());
        auto started = steady_clock::now();
        eng::NetworkTime time = eng::SntpClient(settings, FixedDeviceClock).Query();
        ExpectDeviceClockKept(time, c.failure);
        // Shows that the server was really asked, so the failure does not come from a request that
        // was not sent.
        EXPECT_GE(server.Requests(), 1);
        EXPECT_LT(steady_clock::now() - started, settings.deadline);
    }
}

TEST(SntpClient, WaitsPastStrayDatagramsForTheRealAnswer) {
    ScriptedNtpServer server([](const Bytes& request) {
        // The strays carry times 24, 48 and 72 hours ahead, so whichever was wrongly accepted
        // would show in `serverTime`. They are sent before the sound reply, so the client has to
        // go on listening after rejecting them.
        Bytes forged = ServerReply(request, kServerTime + 24h);
        forged[24] ^= 0x80;  // answers some other request
        Bytes shortReply = ServerReply(request, kServerTime + 48h);
        shortReply.resize(40);
        Bytes elsewhere = ServerReply(request, kServerTime + 72h);
        return std::vector<ScriptedAnswer>{
            {forged}, {shortReply}, {elsewhere, true}, {ServerReply(request)}};
    });
    eng::NetworkTime time = eng::SntpClient(Loopback(server.Port()), FixedDeviceClock).Query();
    EXPECT_TRUE(time.fromServer) << time.failure;
    EXPECT_EQ(time.serverTime, kServerTime);
}

TEST(SntpClient, TheDeadlineBoundsTheWholeQuery) {
    // The receive timeout alone would wait a minute; the deadline ends it.
    ScriptedNtpServer silent([](const Bytes&) { return std::vector<ScriptedAnswer>{}; });
    eng::SntpSettings settings = Loopback(silent.Port());
    settings.receiveTimeout = 60s;
    // The limit of 10 s below is generous for slow machines yet far under the 60 s receive
    // timeout, so passing it means the deadline ended the wait.
    settings.deadline = 300ms;
    auto started = steady_clock::now();
    ExpectDeviceClockKept(eng::SntpClient(settings, FixedDeviceClock).Query(), "No reply");
    EXPECT_LT(steady_clock::now() - started, 10s);

    // A name lookup that would never end on its own.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    // Shared ownership: Query returns while the lookup is still blocked, so the gate must live
    // until that lookup has let go of it too.
    auto gate = std::make_shared<Gate>();
    eng::HostLookup hanging = [gate](const std::string&, std::uint16_t port) {
        std::unique_lock lock(gate->mutex);
        // The condition covers spurious wakeups and a gate opened before the wait began.
        gate->opened.wait(lock, [&] { return gate->open; });
        return eng::IoResult<eng::Ipv4Endpoint>(eng::Ipv4Endpoint{INADDR_LOOPBACK, port});
    };
    started = steady_clock::now();
    ExpectDeviceClockKept(eng::SntpClient(settings, FixedDeviceClock, hanging).Query(),
                          "did not finish in time");
    EXPECT_LT(steady_clock::now() - started, 10s);
    // The one request is from the first query above.
    EXPECT_EQ(silent.Requests(), 1);  // the abandoned lookup sends nothing
    {
        std::lock_guard lock(gate->mutex);
        // Lets the abandoned lookup finish, so its thread does not stay blocked after the test.
        gate->open = true;
    }
    gate->opened.notify_all();
}

TEST(SntpClient, AFailedLookupOrUnreachableServerKeepsTheDeviceClock) {
    struct Case {
        const char* name;
        eng::HostLookup lookup;
        const char* failure;
    };
    // An error returned by the lookup, an exception thrown in it and a refused port must all come
    // back as failure text in the result; the exception must not escape from Query.
    const Case cases[] = {
        {"lookup error",
         [](const std::string&, std::uint16_t) -> eng::IoResult<eng::Ipv4Endpoint> {
             return eng::IoError{"Could not look up 'x': Name or service not known"};
         },
         "Name or service not known"},
        {"lookup throws",
         [](const std::string&, std::uint16_t) -> eng::IoResult<eng::Ipv4Endpoint> {
             throw std::runtime_error("resolver crashed");
         },
         "resolver crashed"},
        // Nothing listens there: the refusal ends the wait at once.
        {"refused",
         [](const std::string&, std::uint16_t) -> eng::IoResult<eng::Ipv4Endpoint> {
             return eng::Ipv4Endpoint{INADDR_LOOPBACK, ntptest::FreeUdpPort()};
         },
         "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The port does not matter here, since the injected lookups ignore what they are given.
        eng::SntpSettings settings = Loopback(123);
        // Both limits are far above the 10 s checked below, so a pass means the failure itself
        // ended the query, not a timeout.
        settings.receiveTimeout = 60s;
        settings.deadline = 60s;
        auto started = steady_clock::now();
        ExpectDeviceClockKept(eng::SntpClient(settings, FixedDeviceClock, c.lookup).Query(),
                              c.failure);
        EXPECT_LT(steady_clock::now() - started, 10s);
    }
    // The system resolver on a name that can never resolve, network or not.
    eng::SntpSettings invalid = Loopback(123);
    invalid.host = "time.invalid";
    // Bounds a resolver that hangs instead of reporting an error; the failure has to name the host
    // in either case.
    invalid.deadline = 2s;
    auto started = steady_clock::now();
    eng::NetworkTime time = eng::SntpClient(invalid, FixedDeviceClock).Query();
    ExpectDeviceClockKept(time, "time.invalid");
    EXPECT_LT(steady_clock::now() - started, 10s);

    eng::SntpSettings unset;
    unset.host = "";
    ExpectDeviceClockKept(eng::SntpClient(unset, FixedDeviceClock).Query(), "No time server");
}

TEST(SntpClient, LooksUpIpv4AddressesOnly) {
    // "localhost" may also be ::1, which an IPv4 socket cannot reach.
    eng::IoResult<eng::Ipv4Endpoint> local = eng::LookupIpv4("localhost", 4123);
    ASSERT_TRUE(local) << local.Error();
    // The address is compared in host byte order, the form of INADDR_LOOPBACK.
    EXPECT_EQ(*local, (eng::Ipv4Endpoint{INADDR_LOOPBACK, 4123}));
    EXPECT_TRUE(eng::LookupIpv4("127.0.0.1", 123));
    // A valid address, but of the wrong family, so the lookup has to fail.
    EXPECT_FALSE(eng::LookupIpv4("::1", 123));

    ScriptedNtpServer server(
        [](const Bytes& request) { return std::vector<ScriptedAnswer>{{ServerReply(request)}}; });
    eng::SntpSettings settings = Loopback(server.Port());
    // Replaces the numeric address, so that this query goes through a real name lookup before it
    // reaches the server.
    settings.host = "localhost";
    eng::NetworkTime time = eng::SntpClient(settings, FixedDeviceClock).Query();
    EXPECT_TRUE(time.fromServer) << time.failure;
}

}  // namespace
