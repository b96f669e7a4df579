/*
 * Connects the SDK to the platform through class-wide state: one bridge, one event callback and a
 * pointer to the current root. GetBridge fills the first two on first use, and the create methods
 * hand that bridge to each new API object. Events come back through AndroidCallback, which reaches
 * the access API through the root it holds and queues the text there, while the root's per-frame
 * update ticks that API. StaticInit has to run before a root is constructed, because it clears the
 * instance pointer.
 */
#include "sdk/core/android_sdk.hpp"

#include <atomic>
#include <mutex>

#include "engine/core/log.hpp"
#include "sdk/access/android_access_api.hpp"
#include "sdk/achievements/android_achievements.hpp"
#include "sdk/blobstore/android_blob_store.hpp"
#include "sdk/core/error_text.hpp"
#include "sdk/core/vm_log.hpp"
#include "sdk/crash/android_crash_reporter.hpp"
#include "sdk/interop/java_vm.hpp"
#include "sdk/leaderboards/android_leaderboards_api.hpp"
#include "sdk/profiles/android_profiles_api.hpp"
#include "sdk/stats/android_stats_api.hpp"

namespace vindle::sdk {

namespace {

// GetBridge holds bridgeMutex across its platform calls and takes callbackMutex inside it, so the
// lock order is bridgeMutex first. With its own mutex, Callback() need not wait for a bridge that
// is still being made.
struct ClassWide {
    std::mutex bridgeMutex;
    JavaObject bridge;  // under bridgeMutex
    std::mutex callbackMutex;
    std::shared_ptr<AndroidCallback> callback;  // under callbackMutex
    std::atomic<AndroidSdk*> instance{nullptr};
};

// Never destroyed: the root that owns an AndroidSdk is itself a static released at exit, in an
// order we do not control, and its destructor still reads these.
ClassWide& Statics() {
    static ClassWide* statics = new ClassWide;
    return *statics;
}

}  // namespace

JavaValue AndroidCallback::Invoke(std::string_view method, std::span<const JavaValue> args) {
    if (args.size() == 1 && method == "onVmEvent") {
        OnVmEvent(FromJava<std::string>(args[0]));
        return {};
    }
    if (args.size() == 1 && method == "onSocialEvent") {
        OnSocialEvent(FromJava<std::string>(args[0]));
        return {};
    }
    // Reached for an unknown name, and also for a known one with the wrong argument count, such as
    // onVmEvent with two.
    ThrowNoMethod(method);
}

void AndroidCallback::OnVmEvent(std::string_view text) noexcept {
    try {
        VmLog::Log("VelmoraAndroidCallback onVmEvent " + std::string(text));
        AndroidSdk* sdk = sdk_.load();
        // This may be the first request for the access API and so make it here. It yields null
        // when the event arrives on the thread that is still making that API; the cast then gives
        // null too, and the event is logged and dropped.
        IAccessApi* api = sdk ? sdk->AccessApi() : nullptr;
        if (auto* mobile = dynamic_cast<MobileAccessApi*>(api))
            mobile->AddVelmoraEvent(text);
        else
            VmLog::Log("onVmEvent failed due to null player access client");
    } catch (...) {
        // An exception leaving a noexcept function would end the process, so it stops here as a
        // log line.
        eng::Log::Error("onVmEvent failed: {}", ErrorText(std::current_exception()));
    }
}

void AndroidCallback::OnSocialEvent(std::string_view text) noexcept {
    try {
        VmLog::Log("VelmoraAndroidCallback onSocialEvent " + std::string(text));
    } catch (...) {
    }
}

AndroidSdk::AndroidSdk() {
    VmLog::Log("AndroidSdk constructor");
    Statics().instance.store(this);
}

AndroidSdk::~AndroidSdk() {
    AndroidSdk* self = this;
    // Clears the pointer only while it still names this object, so a root constructed later stays
    // the instance.
    Statics().instance.compare_exchange_strong(self, nullptr);
    if (auto callback = Callback())
        callback->Detach(this);
}

void AndroidSdk::StaticInit() {
    VmLog::Log("AndroidSdk StaticInit");
    auto& s = Statics();
    {
        std::lock_guard lock(s.bridgeMutex);
        s.bridge = JavaObject();
    }
    {
        std::lock_guard lock(s.callbackMutex);
        s.callback.reset();
    }
    s.instance.store(nullptr);
}

AndroidSdk* AndroidSdk::Instance() {
    return Statics().instance.load();
}

std::shared_ptr<AndroidCallback> AndroidSdk::Callback() {
    auto& s = Statics();
    std::lock_guard lock(s.callbackMutex);
    return s.callback;
}

JavaObject AndroidSdk::GetBridge() {
    auto& s = Statics();
    std::lock_guard lock(s.bridgeMutex);
    // The lock is held from this check to the end, so two threads asking first cannot make two
    // bridges.
    if (s.bridge)
        return s.bridge;
    try {
        JavaObject bridge = JavaObject::New(kBridgeClass);
        JavaObject context = JavaVm::CurrentActivity().Call<JavaObject>("getApplicationContext");
        VmLog::Log("SdkBridge calling init");
        bridge.Call("init", context);
        auto callback = std::make_shared<AndroidCallback>(Statics().instance.load());
        {
            // Stored before registration, so once the platform can send events a root's destructor
            // can already find the callback and detach from it.
            std::lock_guard callbackLock(s.callbackMutex);
            s.callback = callback;
        }
        bridge.Call("registerVelmoraCallback", callback);
        VmLog::Log("SdkBridge init called");
        // Stored last: if any step above throws, the shared bridge stays null and the next call
        // starts over with a new bridge and a new callback.
        s.bridge = bridge;
    } catch (...) {
        eng::Log::Error("The platform bridge could not be made: {}",
                        ErrorText(std::current_exception()));
    }
    return s.bridge;
}

void AndroidSdk::SetupCrashReporter() {
    VmLog::Log("AndroidSdk SetupCrashReporter");
    auto reporter = std::make_unique<AndroidCrashReporter>(GetBridge());
    // Moving the unique_ptr does not move the reporter itself, so this reference still holds after
    // ownership passes to the base class.
    AndroidCrashReporter& kept = *reporter;
    KeepCrashReporter(std::move(reporter));
    kept.Setup();
}

std::string AndroidSdk::GetNativeSdkVersion() {
    try {
        return GetBridge().Call<std::string>("getVmgSdkVersion");
    } catch (...) {
        eng::Log::Error("The platform gave no SDK version: {}",
                        ErrorText(std::current_exception()));
        // Launch logs this value, so a failure becomes an empty version and not an exception that
        // stops initialization.
        return {};
    }
}

std::unique_ptr<IProfilesApi> AndroidSdk::CreateProfilesApi() {
    return std::make_unique<AndroidProfilesApi>(GetBridge());
}

std::unique_ptr<IAccessApi> AndroidSdk::CreateAccessApi() {
    auto api = std::make_unique<AndroidAccessApi>(*this, GetBridge());
    // The API lives as long as this root, and so does the subscription.
    OnUpdate().Add([raw = api.get()] { raw->Tick(); });
    return api;
}

std::unique_ptr<IAchievementsApi> AndroidSdk::CreateAchievementsApi() {
    return std::make_unique<AndroidAchievements>(GetBridge());
}

std::unique_ptr<ILeaderboardsApi> AndroidSdk::CreateLeaderboardsApi() {
    return std::make_unique<AndroidLeaderboardsApi>(GetBridge());
}

std::unique_ptr<IStatsApi> AndroidSdk::CreateStatsApi() {
    return std::make_unique<AndroidStatsApi>(GetBridge());
}

std::unique_ptr<IBlobStoreApi> AndroidSdk::CreateBlobStoreApi() {
    return std::make_unique<AndroidBlobStore>(GetBridge());
}

}  // namespace vindle::sdk
