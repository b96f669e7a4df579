/*
 * Keeps one process-wide table of constructors by class name, together with the current activity,
 * all behind a single mutex. New looks a name up, copies its constructor out and runs it with the
 * mutex free, then wraps the result in a JavaObject.
 */
#include "sdk/interop/java_vm.hpp"

#include <map>
#include <mutex>

namespace vindle::sdk::JavaVm {

namespace {

struct Registry {
    std::mutex mutex;
    // The transparent std::less<> lets a string_view be looked up without first building a
    // std::string.
    std::map<std::string, Constructor, std::less<>> classes;
    JavaObject currentActivity;
};

// Built on first use, so code running during static initialization can already register classes.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterClass(std::string className, Constructor constructor) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.classes[std::move(className)] = std::move(constructor);
}

void UnregisterClass(std::string_view className) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.classes.find(className); it != r.classes.end())
        r.classes.erase(it);
}

bool HasClass(std::string_view className) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.classes.find(className) != r.classes.end();
}

JavaObject New(std::string_view className, std::span<const JavaValue> args) {
    Constructor constructor;
    {
        auto& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        auto it = r.classes.find(className);
        if (it == r.classes.end())
            throw JavaException("class not found: " + std::string(className));
        // A copy, so the entry may be replaced or erased while the constructor runs.
        constructor = it->second;
    }
    // Outside the lock: a constructor may itself make objects.
    auto impl = constructor(args);
    // A null result would otherwise pass for Java null.
    if (!impl)
        throw JavaException("could not make " + std::string(className));
    return JavaObject(std::move(impl));
}

JavaObject CurrentActivity() {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.currentActivity;
}

void SetCurrentActivity(JavaObject activity) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.currentActivity = std::move(activity);
}

}  // namespace vindle::sdk::JavaVm
