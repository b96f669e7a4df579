#pragma once
// The interop's view of the Java side: the classes that can be made by name and the engine's
// current activity. On a device these come from the JVM; off it, the stand-in platform registers
// its classes here.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "sdk/interop/java_object.hpp"

namespace vindle::sdk::JavaVm {

/// Makes the object behind `new className(args...)`; throws JavaException for arguments the
/// class's constructors do not take.
using Constructor = std::function<std::shared_ptr<JavaObjectImpl>(std::span<const JavaValue>)>;

/// Replaces any class of that name.
void RegisterClass(std::string className, Constructor constructor);
void UnregisterClass(std::string_view className);
bool HasClass(std::string_view className);

/// new className(args...); JavaException when the class is unknown.
JavaObject New(std::string_view className, std::span<const JavaValue> args);

/// The engine's current activity; null when there is none.
JavaObject CurrentActivity();
void SetCurrentActivity(JavaObject activity);

}  // namespace vindle::sdk::JavaVm
