#pragma once
// The result callback of one asynchronous platform call (the platform's
// com.velmora.games.Callback). The platform calls onResult once, on its own thread; the callback
// converts the result object there and completes the call's task. A conversion that fails completes
// the task as failed, and a callback the platform drops without answering fails it too (the source
// is abandoned), so no task handed out stays pending.

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/routine/task.hpp"
#include "sdk/core/android_java_converter.hpp"
#include "sdk/interop/java_proxy.hpp"

namespace vindle::sdk {

inline constexpr std::string_view kResultCallbackInterface = "com.velmora.games.Callback";

template <class R>
class AndroidResultCallback final : public JavaProxy {
public:
    using Converter = std::function<R(const JavaObject& velmoraResultObject)>;

    AndroidResultCallback(eng::TaskCompletionSource<R> source, Converter convert)
        : JavaProxy(std::string(kResultCallbackInterface)),
          source_(std::move(source)),
          convert_(std::move(convert)) {}

    JavaValue Invoke(std::string_view method, std::span<const JavaValue> args) override {
        if (method != "onResult" || args.size() != 1)
            ThrowNoMethod(method);
        OnResult(args[0]);
        return {};
    }

private:
    void OnResult(const JavaValue& result) noexcept {
        bool completed = false;
        try {
            completed = source_.TrySetResult(convert_(FromJava<JavaObject>(result)));
        } catch (...) {
            completed = source_.TrySetException(std::current_exception());
        }
        if (!completed)
            eng::Log::Warning("A platform call answered twice; the second answer is ignored");
    }

    eng::TaskCompletionSource<R> source_;
    Converter convert_;
};

/// Calls `method` on the bridge with `args` and a new result callback as the last argument,
/// and returns the task the callback completes, its data read by `parser`. A call the bridge
/// refuses fails the task at once.
template <class T, class... A>
eng::Task<VelmoraResult<T>> CallForResult(const JavaObject& bridge, std::string_view method,
                                          AndroidJavaConverter::DataParser<T> parser, A&&... args) {
    eng::TaskCompletionSource<VelmoraResult<T>> source;
    auto task = source.GetTask();
    auto callback = std::make_shared<AndroidResultCallback<VelmoraResult<T>>>(
        source, [parser = std::move(parser)](const JavaObject& result) {
            return AndroidJavaConverter::ToVelmoraResult<T>(result, parser);
        });
    try {
        bridge.Call(method, std::forward<A>(args)..., callback);
    } catch (...) {
        source.TrySetException(std::current_exception());
    }
    return task;
}

/// The same for a call without data.
template <class... A>
eng::Task<VelmoraResult<>> CallForUntypedResult(const JavaObject& bridge, std::string_view method,
                                                A&&... args) {
    eng::TaskCompletionSource<VelmoraResult<>> source;
    auto task = source.GetTask();
    auto callback = std::make_shared<AndroidResultCallback<VelmoraResult<>>>(
        source, [](const JavaObject& result) {
            return AndroidJavaConverter::ToUntypedVelmoraResult(result);
        });
    try {
        bridge.Call(method, std::forward<A>(args)..., callback);
    } catch (...) {
        source.TrySetException(std::current_exception());
    }
    return task;
}

}  // namespace vindle::sdk
