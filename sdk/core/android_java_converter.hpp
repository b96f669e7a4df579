#pragma once
// Turns the platform's result objects into VelmoraResult values. The member "error" wins: when
// present the result holds only that error; otherwise "data" goes through the call's parser.
// A member missing or of the wrong kind, or a parser's own failure, throws; the caller's task
// then fails with that message.

#include <functional>
#include <stdexcept>

#include "sdk/core/velmora_result.hpp"
#include "sdk/interop/java_object.hpp"

namespace vindle::sdk {

/// A payload the SDK cannot read ("Failed to parse ReadslotResult").
class VelmoraParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace AndroidJavaConverter {

/// From the platform's payload object (null when the result had no data) to T.
template <class T>
using DataParser = std::function<T(const JavaObject& data)>;

/// The error object's integer "code" and text "message".
VelmoraError ToVelmoraError(const JavaObject& error);

template <class T>
VelmoraResult<T> ToVelmoraResult(const JavaObject& velmoraResultObject,
                                 const DataParser<T>& dataParser) {
    if (auto error = velmoraResultObject.Get<JavaObject>("error"))
        return VelmoraResult<T>::FromError(ToVelmoraError(error));
    return VelmoraResult<T>::FromData(dataParser(velmoraResultObject.Get<JavaObject>("data")));
}

VelmoraResult<> ToUntypedVelmoraResult(const JavaObject& velmoraResultObject);

}  // namespace AndroidJavaConverter

}  // namespace vindle::sdk
