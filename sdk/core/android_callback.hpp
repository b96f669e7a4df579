#pragma once
// The platform's event callback (com.velmora.orvane.api.VelmoraPluginCallback). The platform
// calls it on its own threads; access events go to the device access API's queue, social
// events are only logged. Nothing is ever thrown back at the platform.

#include <atomic>
#include <string_view>

#include "sdk/interop/java_proxy.hpp"

namespace vindle::sdk {

class AndroidSdk;

inline constexpr std::string_view kEventCallbackInterface =
    "com.velmora.orvane.api.VelmoraPluginCallback";

class AndroidCallback final : public JavaProxy {
public:
    /// `sdk` may be null (no device root was made); events are then dropped with a log line.
    explicit AndroidCallback(AndroidSdk* sdk)
        : JavaProxy(std::string(kEventCallbackInterface)), sdk_(sdk) {}

    JavaValue Invoke(std::string_view method, std::span<const JavaValue> args) override;

    void OnVmEvent(std::string_view text) noexcept;
    void OnSocialEvent(std::string_view text) noexcept;

    /// Forgets `sdk` when it is the one held (its destructor calls this).
    void Detach(AndroidSdk* sdk) { sdk_.compare_exchange_strong(sdk, nullptr); }

private:
    std::atomic<AndroidSdk*> sdk_;
};

}  // namespace vindle::sdk
