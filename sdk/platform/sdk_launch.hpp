#pragma once
// The SDK's part of the game's start, in launch order: the earliest hook, the stand-in
// platform when it is on (the default), then the main-thread record and the root's
// installation. Call it on the main thread with the engine running, before the first scene.

#include <memory>
#include <string>

#include "sdk/core/platform_sdk.hpp"
#include "sdk/crash/crash_reporter.hpp"
#include "sdk/platform/stand_in_platform.hpp"

namespace vindle::sdk {

struct SdkLaunch {
    /// Null when the stand-in platform is off. Keep it for the whole run.
    std::unique_ptr<StandInPlatform> platform;
    /// Also VelmoraGamesSdk::Instance().
    std::shared_ptr<PlatformSdk> root;
};

/// The stand-in platform's settings file: <persistent data folder>/OrvanePlatform/settings.json.
std::string DefaultStandInSettingsPath();

SdkLaunch LaunchSdk(StandInPlatformSettings platformSettings,
                    CrashReporterSettings crashReporterSettings = {});

}  // namespace vindle::sdk
