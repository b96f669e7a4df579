#pragma once
// The message of an error in flight, for logs.

#include <exception>
#include <string>

namespace vindle::sdk {

inline std::string ErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace vindle::sdk
