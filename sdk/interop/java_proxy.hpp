#pragma once
// A C++ object standing in for an implementation of a Java interface (a callback the platform
// holds and calls). The platform calls Invoke on its own threads.

#include <span>
#include <string>
#include <string_view>

#include "sdk/interop/java_object.hpp"

namespace vindle::sdk {

class JavaProxy {
public:
    explicit JavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
    virtual ~JavaProxy() = default;
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    /// The Java interface this object implements ("com.velmora.games.Callback").
    const std::string& InterfaceName() const { return interfaceName_; }

    /// One interface method called by the platform. Throws JavaException for a method the
    /// interface does not have.
    virtual JavaValue Invoke(std::string_view method, std::span<const JavaValue> args) = 0;

protected:
    [[noreturn]] void ThrowNoMethod(std::string_view method) const {
        throw JavaException(interfaceName_ + " has no method " + std::string(method));
    }

private:
    std::string interfaceName_;
};

}  // namespace vindle::sdk
