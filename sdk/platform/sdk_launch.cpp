/*
 * Starts the SDK in a fixed order and returns the objects it made, which the caller then owns.
 */
#include "sdk/platform/sdk_launch.hpp"

#include "engine/platform/paths.hpp"
#include "sdk/core/android_sdk.hpp"
#include "sdk/core/initialization.hpp"
#include "sdk/core/orvane_main_thread.hpp"

namespace vindle::sdk {

std::string DefaultStandInSettingsPath() {
    return eng::Paths::PersistentDataPath() + "/OrvanePlatform/settings.json";
}

SdkLaunch LaunchSdk(StandInPlatformSettings platformSettings,
                    CrashReporterSettings crashReporterSettings) {
    SdkLaunch launch;
    AndroidSdk::StaticInit();
    CrashReporter::SetSettings(std::move(crashReporterSettings));
    // Made before the root is initialized, because its constructor registers the bridge class and
    // the current activity with JavaVm.
    if (platformSettings.enabled)
        launch.platform = std::make_unique<StandInPlatform>(std::move(platformSettings));
    OrvaneMainThread::Initialize();
    launch.root = Initialization::Initialize();
    return launch;
}

}  // namespace vindle::sdk
