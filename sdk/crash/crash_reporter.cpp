/*
 * Turns the platform's config and the stored settings into a running crash-report client. Setup
 * asks the virtual getters for the config and native version, builds the attributes and submit
 * address from them, and creates the client once. The settings are process-wide and guarded by a
 * mutex.
 */
#include "sdk/crash/crash_reporter.hpp"

#include <mutex>

#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"
#include "sdk/core/vm_log.hpp"

namespace vindle::sdk {

namespace {

std::mutex settingsMutex;
CrashReporterSettings settings;

}  // namespace

// Setup reads the settings only when it creates the client, so a later change has no effect on an
// existing one.
void CrashReporter::SetSettings(CrashReporterSettings value) {
    std::lock_guard lock(settingsMutex);
    settings = std::move(value);
}

// Returns a copy, so the caller can use it after the lock is gone.
CrashReporterSettings CrashReporter::Settings() {
    std::lock_guard lock(settingsMutex);
    return settings;
}

std::optional<CrashReporter::Config> CrashReporter::GetCrashReporterConfig() {
    return std::nullopt;
}

std::string CrashReporter::GetNativeSdkVersion() {
    return {};
}

CrashAttributes CrashReporter::ConfigToAttributesDictionary(const std::optional<Config>& config) {
    if (!config)
        return {};
    return {
        {std::string(AttributeKeys::ApplicationForeground),
         config->applicationIsInForeground ? "True" : "False"},
        {std::string(AttributeKeys::ApplicationVersion), config->applicationVersion},
        {std::string(AttributeKeys::ApplicationBuildVersion), config->applicationBuildVersion},
        {std::string(AttributeKeys::ApplicationId), config->applicationID},
        {std::string(AttributeKeys::DeviceModel), config->deviceModel},
        {std::string(AttributeKeys::DeviceOSVersion), config->deviceOSVersion},
        {std::string(AttributeKeys::PlayerID), config->playerID},
    };
}

// Trailing slashes are trimmed from the base so that the path is joined by exactly one: a base
// ending in "//" with the id "a/b" ends in "/velmora/a%2Fb/json". The scheme test is
// case-sensitive.
std::string CrashReporter::SubmitUrlFor(std::string_view baseAddress, std::string_view projectId) {
    if (projectId.empty()) {
        eng::Log::Error("Crash reports will not be submitted: the project id is empty");
        return {};
    }
    if (!baseAddress.starts_with("https://")) {
        eng::Log::Error("Crash reports will not be submitted: '{}' is not an https address",
                        baseAddress);
        return {};
    }
    while (baseAddress.ends_with('/'))
        baseAddress.remove_suffix(1);
    return std::string(baseAddress) + "/velmora/" + PercentEncodePathSegment(projectId) + "/json";
}

void CrashReporter::Setup() {
    VmLog::Log("CrashReporter setup");
    if (client_)
        return;

    // Virtual, so a derived reporter's platform config is used here. Without one, the native
    // version below is the only attribute.
    const auto config = GetCrashReporterConfig();
    CrashAttributes attributes = ConfigToAttributesDictionary(config);
    attributes.emplace_back(std::string(AttributeKeys::NativeSdkVersion), GetNativeSdkVersion());

    std::string line = "{";
    for (const auto& [key, value] : attributes) {
        // Longer than the opening brace means a pair is already there, giving {["a", "1"], ["b",
        // "2"]}.
        if (line.size() > 1)
            line += ", ";
        line += "[\"" + key + "\", \"" + value + "\"]";
    }
    VmLog::Log(line + "}");

    const CrashReporterSettings s = Settings();
    CrashReportClient::Options options;
    options.submitUrl = SubmitUrlFor(s.submitBaseAddress, config ? config->ID : "");
    // No config means an empty project id, hence an empty address and reporting off. The client is
    // still created and holds attributes, but catches no signals.
    options.reportingEnabled = !options.submitUrl.empty();
    options.databaseFolder = eng::Paths::PersistentDataPath() + "/" + s.databaseFolderName;
    options.breadcrumbsEnabled = true;
    client_ = std::make_unique<CrashReportClient>(std::move(options), std::move(attributes));
}

}  // namespace vindle::sdk
