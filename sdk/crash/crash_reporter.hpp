#pragma once
// Crash reporting for the game: a crash-report client tagged with what the platform says about
// the player, the application and the device. The base class sets up nothing by itself; the
// device reporter gives it the platform's configuration.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/crash/crash_report_client.hpp"

namespace vindle::sdk {

/// Where reports are submitted and kept. The base address is a configuration value.
struct CrashReporterSettings {
    /// Must be https; the project's path is added after it.
    std::string submitBaseAddress = "https://crash-reports.invalid";
    /// Under the persistent data folder.
    std::string databaseFolderName = "CrashReports";
};

class CrashReporter {
public:
    struct Config {
        /// The crash-report project id.
        std::string ID;
        std::string playerID;
        std::string applicationID;
        std::string applicationVersion;
        std::string applicationBuildVersion;
        std::string deviceModel;
        std::string deviceOSVersion;
        bool applicationIsInForeground = false;

        bool operator==(const Config&) const = default;
    };

    struct AttributeKeys {
        static constexpr std::string_view NativeSdkVersion = "velmora.native_sdk_version";
        static constexpr std::string_view PlayerID = "velmora.player.id";
        static constexpr std::string_view ApplicationForeground = "velmora.application.foreground";
        static constexpr std::string_view ApplicationVersion = "velmora.application.version";
        static constexpr std::string_view ApplicationBuildVersion =
            "velmora.application.build_version";
        static constexpr std::string_view ApplicationId = "velmora.application.id";
        static constexpr std::string_view DeviceModel = "velmora.device.model";
        static constexpr std::string_view DeviceOSVersion = "velmora.device.os_version";
    };

    CrashReporter() = default;
    virtual ~CrashReporter() = default;
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    /// Starts the client once; a client that exists already is kept.
    virtual void Setup();
    /// None here; the device reporter asks the platform.
    virtual std::optional<Config> GetCrashReporterConfig();
    virtual std::string GetNativeSdkVersion();

    /// The seven config attributes, foreground first and player last; none for no config.
    static CrashAttributes ConfigToAttributesDictionary(const std::optional<Config>& config);

    /// The submit address for a project: base + "/velmora/" + id as one path segment +
    /// "/json". Empty (and logged) for an empty id or a base that is not https.
    static std::string SubmitUrlFor(std::string_view baseAddress, std::string_view projectId);

    static void SetSettings(CrashReporterSettings settings);
    static CrashReporterSettings Settings();

    /// Absent until set up.
    CrashReportClient* Client() const { return client_.get(); }

private:
    // Written once in Setup on the main thread, before the platform gets a listener that
    // could read it.
    std::unique_ptr<CrashReportClient> client_;
};

}  // namespace vindle::sdk
