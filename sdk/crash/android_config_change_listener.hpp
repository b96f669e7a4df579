#pragma once
// The platform's crash-reporter config listener. The platform calls onConfigChanged on its own
// thread; the listener reads the config and raises OnConfigChanged there.

#include "sdk/core/multicast_event.hpp"
#include "sdk/crash/crash_reporter.hpp"
#include "sdk/interop/java_proxy.hpp"

namespace vindle::sdk {

inline constexpr std::string_view kConfigChangeListenerInterface =
    "com.velmora.games.performance.crashreporting.ConfigChangeListener";

class AndroidConfigChangeListener final : public JavaProxy {
public:
    AndroidConfigChangeListener() : JavaProxy(std::string(kConfigChangeListenerInterface)) {}

    MulticastEvent<const CrashReporter::Config&>& OnConfigChanged() { return onConfigChanged_; }

    /// A config that does not read, or a subscriber that throws, is logged; nothing goes back
    /// to the platform.
    JavaValue Invoke(std::string_view method, std::span<const JavaValue> args) override;

private:
    MulticastEvent<const CrashReporter::Config&> onConfigChanged_;
};

}  // namespace vindle::sdk
