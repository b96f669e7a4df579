#pragma once
// Result of a file operation: a value, or the reason it failed as text a player or a log can
// read ("Could not write '/x/prefs.json': No space left on device").

#include <optional>
#include <string>
#include <utility>

namespace eng {

struct IoError {
    std::string message;
};

template <class T>
class [[nodiscard]] IoResult {
public:
    IoResult(T value) : value_(std::move(value)) {}
    IoResult(IoError error) : error_(std::move(error.message)) {}

    explicit operator bool() const { return value_.has_value(); }
    bool Ok() const { return value_.has_value(); }

    /// Throws std::bad_optional_access on a failure.
    T& Value() & { return value_.value(); }
    const T& Value() const& { return value_.value(); }
    T&& Value() && { return std::move(value_).value(); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    /// Empty on success.
    const std::string& Error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class [[nodiscard]] IoResult<void> {
public:
    IoResult() = default;
    IoResult(IoError error) : ok_(false), error_(std::move(error.message)) {}

    explicit operator bool() const { return ok_; }
    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }

private:
    bool ok_ = true;
    std::string error_;
};

using IoStatus = IoResult<void>;

}  // namespace eng
