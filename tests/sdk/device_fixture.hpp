#pragma once
// The game's start over the stand-in platform: an engine, the platform, and the device root.

#include <atomic>
#include <memory>
#include <string>

#include "engine/scene/engine.hpp"
#include "sdk/core/platform_sdk.hpp"
#include "sdk/platform/sdk_launch.hpp"
#include "sdk/platform/stand_in_platform.hpp"
#include "tests/sdk/sdk_fixture.hpp"

namespace vindle::sdk::test {

class DevicePathTest : public SdkTest {
protected:
    /// The platform's files go to <test folder>/platform; its clock reads "T1", "T2", ...
    StandInPlatformSettings Settings();
    /// Runs the SDK's launch with the engine running.
    void Launch(StandInPlatformSettings settings);
    void Launch() { Launch(Settings()); }
    /// Stops the platform and forgets the root, as the end of a process would.
    void Stop();

    void TearDown() override;

    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<StandInPlatform> platform;
    std::shared_ptr<PlatformSdk> root;

private:
    std::shared_ptr<std::atomic<int>> clock_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace vindle::sdk::test
