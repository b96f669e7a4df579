/*
 * Connects the Java bridge to the crash-report client. Setup starts the base client from the
 * platform's config, adds the symbolication id, then subscribes to the listener and registers it
 * with the platform. Each later change arrives through Invoke, replaces the cached config and is
 * pushed to the client as attributes. The cache is shared between the platform's thread and the
 * callers, so configMutex_ guards it. Failed bridge calls are logged and do not stop the rest.
 */
#include "sdk/crash/android_crash_reporter.hpp"

#include "engine/core/log.hpp"
#include "sdk/core/error_text.hpp"
#include "sdk/core/vm_log.hpp"

namespace vindle::sdk {

JavaValue AndroidConfigChangeListener::Invoke(std::string_view method,
                                              std::span<const JavaValue> args) {
    // An unknown method or a wrong argument count is refused before the try block, so this error
    // reaches the caller instead of being logged below.
    if (method != "onConfigChanged" || args.size() != 1)
        ThrowNoMethod(method);
    try {
        CrashReporter::Config config =
            AndroidCrashReporter::ToCrashReporterConfig(FromJava<JavaObject>(args[0]));
        if (onConfigChanged_.HasSubscribers())
            onConfigChanged_.Raise(config);
    } catch (...) {
        eng::Log::Error("Crash reporter config change failed: {}",
                        ErrorText(std::current_exception()));
    }
    return {};
}

AndroidCrashReporter::AndroidCrashReporter(JavaObject bridge)
    : listener_(std::make_shared<AndroidConfigChangeListener>()) {
    VmLog::Log("Constructing AndroidCrashReporter");
    bridge_ = std::move(bridge);
}

AndroidCrashReporter::~AndroidCrashReporter() {
    // Zero means Setup never subscribed. The listener is shared and may outlive this object, while
    // its callback holds a plain this pointer, so the subscription must go first.
    if (subscription_ != 0)
        listener_->OnConfigChanged().Remove(subscription_);
}

CrashReporter::Config AndroidCrashReporter::ToCrashReporterConfig(const JavaObject& object) {
    Config config;
    config.ID = object.Get<std::string>("projectId");
    config.playerID = object.Get<std::string>("playerId");
    config.applicationID = object.Get<std::string>("applicationId");
    config.applicationVersion = object.Get<std::string>("applicationVersion");
    config.applicationBuildVersion = object.Get<std::string>("applicationBuildVersion");
    config.deviceModel = object.Get<std::string>("deviceModel");
    config.deviceOSVersion = object.Get<std::string>("deviceOSVersion");
    config.applicationIsInForeground = object.Get<bool>("applicationIsInForeground");
    VmLog::Log("AndroidCrashReporter playerID=" + config.playerID + ", applicationIsInForeground=" +
               (config.applicationIsInForeground ? "True" : "False"));
    return config;
}

std::optional<CrashReporter::Config> AndroidCrashReporter::GetCrashReporterConfig() {
    VmLog::Log("AndroidCrashReporter GetCrashReporterConfig");
    // Held during the bridge call too, so two first callers cannot both ask the platform.
    std::lock_guard lock(configMutex_);
    if (!config_) {
        try {
            // A failure leaves config_ empty, so the next call asks again.
            config_ = ToCrashReporterConfig(bridge_.Call<JavaObject>("getCrashReporterConfig"));
        } catch (...) {
            eng::Log::Error("The platform gave no crash reporter config: {}",
                            ErrorText(std::current_exception()));
        }
    }
    return config_;
}

std::string AndroidCrashReporter::GetNativeSdkVersion() {
    try {
        return bridge_.Call<std::string>("getVmgSdkVersion");
    } catch (...) {
        eng::Log::Error("The platform gave no SDK version: {}",
                        ErrorText(std::current_exception()));
        return {};
    }
}

void AndroidCrashReporter::UpdateCrashReporterConfig() {
    // With no config the attribute list is empty, and the client keeps the values it already has,
    // because SetAttributes only adds or replaces.
    const auto config = GetCrashReporterConfig();
    if (auto* client = Client())
        client->SetAttributes(ConfigToAttributesDictionary(config));
}

void AndroidCrashReporter::Setup() {
    // The listener must not be subscribed and registered twice.
    if (setupStarted_.exchange(true))
        return;
    VmLog::Log("AndroidCrashReporter Setup");
    // Must come first: it creates the client that the symbolication id and later config updates
    // are given to.
    CrashReporter::Setup();

    try {
        std::string id = bridge_.Call<std::string>("getVmgSymbolicationId");
        VmLog::Log("Symbolication id: " + id);
        if (auto* client = Client())
            client->SetSymbolicationId(std::move(id));
    } catch (...) {
        eng::Log::Error("The platform gave no symbolication id: {}",
                        ErrorText(std::current_exception()));
    }

    // Subscribed before the listener is registered, so a change sent right after registration is
    // not missed.
    subscription_ = listener_->OnConfigChanged().Add([this](const Config& config) {
        {
            // The lock ends with this block because UpdateCrashReporterConfig takes the same
            // non-recursive mutex again; holding it across that call would deadlock.
            std::lock_guard lock(configMutex_);
            config_ = config;
        }
        UpdateCrashReporterConfig();
    });
    try {
        bridge_.Call("registerCrashReporterConfigChangeListener", listener_);
    } catch (...) {
        eng::Log::Error("Crash reporter config changes will not be heard: {}",
                        ErrorText(std::current_exception()));
    }
}

}  // namespace vindle::sdk
