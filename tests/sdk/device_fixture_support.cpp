#include "tests/sdk/device_fixture.hpp"

#include "sdk/core/android_sdk.hpp"
#include "sdk/core/velmora_games_sdk.hpp"

namespace vindle::sdk::test {

StandInPlatformSettings DevicePathTest::Settings() {
    StandInPlatformSettings settings;
    settings.dataFolder = DataPath() + "/platform";
    // The lambda shares ownership of the counter, so stamps from several Settings() calls keep
    // rising, T1 then T2.
    settings.clock = [clock = clock_] { return "T" + std::to_string(++*clock); };
    return settings;
}

void DevicePathTest::Launch(StandInPlatformSettings settings) {
    if (!engine)
        engine = std::make_unique<eng::Engine>();
    SdkLaunch launch = LaunchSdk(std::move(settings));
    platform = std::move(launch.platform);
    root = std::move(launch.root);
}

void DevicePathTest::Stop() {
    platform.reset();
    root.reset();
    VelmoraGamesSdk::SetInstance(nullptr);
    AndroidSdk::StaticInit();
    engine.reset();
}

void DevicePathTest::TearDown() {
    Stop();
    SdkTest::TearDown();
}

}  // namespace vindle::sdk::test
