#pragma once
// Crash reporting on the device: the platform gives the configuration, the symbol-mapping id
// and later changes to the configuration.

#include <atomic>
#include <memory>
#include <mutex>

#include "sdk/crash/android_config_change_listener.hpp"
#include "sdk/crash/crash_reporter.hpp"
#include "sdk/interop/java_object.hpp"

namespace vindle::sdk {

class AndroidCrashReporter final : public CrashReporter {
public:
    explicit AndroidCrashReporter(JavaObject bridge);
    ~AndroidCrashReporter() override;

    /// Runs once: later calls change nothing.
    void Setup() override;
    /// The cached config, asked of the platform the first time; none when the platform
    /// cannot give one (logged).
    std::optional<Config> GetCrashReporterConfig() override;
    std::string GetNativeSdkVersion() override;

    /// Sends the seven config attributes of the current config to the client again.
    void UpdateCrashReporterConfig();

    /// "projectId", "playerId", "applicationId", "applicationVersion",
    /// "applicationBuildVersion", "deviceModel", "deviceOSVersion", "applicationIsInForeground".
    static Config ToCrashReporterConfig(const JavaObject& config);

    const std::shared_ptr<AndroidConfigChangeListener>& Listener() const { return listener_; }

private:
    JavaObject bridge_;
    std::shared_ptr<AndroidConfigChangeListener> listener_;
    MulticastEvent<const Config&>::Token subscription_ = 0;
    std::atomic<bool> setupStarted_{false};
    std::mutex configMutex_;
    std::optional<Config> config_;
};

}  // namespace vindle::sdk
