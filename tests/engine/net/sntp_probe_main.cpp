// Asks the time server on 127.0.0.1:<port> once, with the real device clock, and prints what
// the game would use. The tests run it under faketime to move the device clock alone.

#include <cstdio>
#include <cstdlib>

#include "engine/core/utc_days.hpp"
#include "engine/net/sntp_client.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sntp_probe PORT\n");
        return 2;
    }
    eng::SntpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = static_cast<std::uint16_t>(std::atoi(argv[1]));
    eng::NetworkTime time = eng::SntpClient(settings).Query();
    eng::UtcTime device = eng::SystemUtcNow();
    std::printf("device_ms=%lld correction_ms=%lld from_server=%d seed=%lld\n",
                static_cast<long long>(device.time_since_epoch().count()),
                static_cast<long long>(time.correction.count()), time.fromServer ? 1 : 0,
                static_cast<long long>(eng::WholeDaysSinceEpoch(device + time.correction)));
    if (!time.fromServer)
        std::printf("failure=%s\n", time.failure.c_str());
    return 0;
}
