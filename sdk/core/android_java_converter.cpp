/*
 * Reads the code and message out of a platform error object, and turns a result that carries no
 * data into success or that error.
 */
#include "sdk/core/android_java_converter.hpp"

namespace vindle::sdk::AndroidJavaConverter {

VelmoraError ToVelmoraError(const JavaObject& error) {
    return VelmoraError{error.Get<std::int32_t>("code"), error.Get<std::string>("message")};
}

VelmoraResult<> ToUntypedVelmoraResult(const JavaObject& velmoraResultObject) {
    if (auto error = velmoraResultObject.Get<JavaObject>("error"))
        return VelmoraResult<>::FromError(ToVelmoraError(error));
    return {};
}

}  // namespace vindle::sdk::AndroidJavaConverter
