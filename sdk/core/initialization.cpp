/*
 * Chooses the root for this launch and ties it to the engine. The presence of the bridge class
 * decides between the device root and the stand-alone one; the chosen root is installed as the SDK
 * instance, given its crash reporter and linked to a ticker object for its per-frame update. If
 * the ticker cannot be made, that is logged and launch goes on, but this root then gets no updates
 * from it.
 */
#include "sdk/core/initialization.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "sdk/core/android_sdk.hpp"
#include "sdk/core/error_text.hpp"
#include "sdk/core/orvane_main_thread.hpp"
#include "sdk/core/velmora_games_sdk_ticker.hpp"
#include "sdk/core/vm_log.hpp"
#include "sdk/interop/java_vm.hpp"

namespace vindle::sdk {

bool PlatformBridgePresent() {
    return JavaVm::HasClass(kBridgeClass);
}

namespace Initialization {

std::shared_ptr<PlatformSdk> CreateSdk() {
    if (PlatformBridgePresent()) {
        VmLog::Log("VelmoraGamesSdk loading with Android APIs.");
        return std::make_shared<AndroidSdk>();
    }
    VmLog::Log("VelmoraGamesSdk loading with no-op APIs.");
    return std::make_shared<PlatformSdk>();
}

std::shared_ptr<PlatformSdk> Initialize() {
    // Either launch hook may run first, so record the main thread here too.
    OrvaneMainThread::Initialize();
    VmLog::Log("VelmoraGamesSdk initializing before the first scene loads");
    auto root = CreateSdk();
    InitializationBase::Initialize(root);
    return root;
}

}  // namespace Initialization

namespace InitializationBase {

void Initialize(const std::shared_ptr<PlatformSdk>& root) {
    VelmoraGamesSdk::SetInstance(root);
    root->SetupCrashReporter();
    try {
        eng::SceneObject& object = eng::CreateObject("VelmoraGamesSdk");
        auto& ticker = object.AddComponent<VelmoraGamesSdkTicker>();
        eng::DontDestroyOnLoad(object);
        // The ticker's object survives scene changes, so it holds the root weakly and does not
        // prolong its life. A tick after the root is gone does nothing; lock() keeps the root
        // alive during the call.
        ticker.OnUpdate().Add([weak = std::weak_ptr<PlatformSdk>(root)] {
            if (auto r = weak.lock())
                r->NotifyUpdate();
        });
    } catch (...) {
        eng::Log::Error("VelmoraGamesSdk has no per-frame ticker: {}",
                        ErrorText(std::current_exception()));
    }
    VmLog::LogF("VelmoraGamesSdk initialized, version: {0}", root->GetNativeSdkVersion());
}

}  // namespace InitializationBase

}  // namespace vindle::sdk
