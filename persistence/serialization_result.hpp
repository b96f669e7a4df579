#pragma once
// SerializationResult: what a data source answers. A storage failure is a value with a reason
// a log can show, never an error of the save layer itself.

#include <memory>
#include <string>
#include <utility>

namespace vindle::tallow {

template <class T>
struct SerializationResult {
    /// The record; none on failure.
    std::shared_ptr<T> data;
    bool wasSuccessful = false;
    /// On failure, why: the platform's message, an exception's message or a source's code.
    std::string errorCode;

    static SerializationResult GetSuccessResult(std::shared_ptr<T> record) {
        return {std::move(record), true, {}};
    }
    static SerializationResult GetErrorResult(std::string code) {
        return {nullptr, false, std::move(code)};
    }
};

}  // namespace vindle::tallow
