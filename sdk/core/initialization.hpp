#pragma once
// The SDK's launch. The app's start calls, in this order:
//   1. AndroidSdk::StaticInit()              (the earliest hook)
//   2. OrvaneMainThread::Initialize() and Initialization::Initialize(), in either order,
//      on the main thread, with the engine running and before the first scene loads.
// The root is the device root when the platform's bridge class is present (the stand-in
// platform installed, or a real one), else the stand-alone root.

#include <memory>

#include "sdk/core/platform_sdk.hpp"

namespace vindle::sdk {

/// Whether the interop can make the platform's bridge object.
bool PlatformBridgePresent();

namespace Initialization {

/// Records the main thread, chooses and installs the root. Returns the root.
std::shared_ptr<PlatformSdk> Initialize();

/// An AndroidSdk when the bridge is present, else a PlatformSdk.
std::shared_ptr<PlatformSdk> CreateSdk();

}  // namespace Initialization

namespace InitializationBase {

/// Installs `root` as VelmoraGamesSdk::Instance(), sets up its crash reporter, and makes the
/// persistent object "VelmoraGamesSdk" whose ticker drives the root's OnUpdate.
void Initialize(const std::shared_ptr<PlatformSdk>& root);

}  // namespace InitializationBase

}  // namespace vindle::sdk
