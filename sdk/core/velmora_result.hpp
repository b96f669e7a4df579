#pragma once
// What every platform call answers: the platform's error, or the call's data, never both. A
// platform failure is a value; callers test Error() first.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace vindle::sdk {

struct VelmoraError {
    std::int32_t code = 0;
    std::string message;

    bool operator==(const VelmoraError&) const = default;
};

/// Codes the SDK gives itself, for answers that never reached or never came back from the
/// platform in a readable form.
namespace VelmoraErrorCodes {
inline constexpr std::int32_t ConversionFailed = -1;
}

template <class T = void>
class VelmoraResult {
public:
    /// A success holding a default T.
    VelmoraResult() = default;
    explicit VelmoraResult(T data) : data_(std::move(data)) {}
    /// A failure; Data() is then a default T.
    explicit VelmoraResult(VelmoraError error) : error_(std::move(error)) {}

    static VelmoraResult FromData(T data) { return VelmoraResult(std::move(data)); }
    static VelmoraResult FromError(VelmoraError error) { return VelmoraResult(std::move(error)); }

    const T& Data() const { return data_; }
    /// Empty on success.
    const std::optional<VelmoraError>& Error() const { return error_; }

private:
    T data_{};
    std::optional<VelmoraError> error_;
};

/// The result of a call without data: only an error, empty on success.
template <>
class VelmoraResult<void> {
public:
    VelmoraResult() = default;
    explicit VelmoraResult(VelmoraError error) : error_(std::move(error)) {}

    static VelmoraResult FromError(VelmoraError error) { return VelmoraResult(std::move(error)); }

    const std::optional<VelmoraError>& Error() const { return error_; }

private:
    std::optional<VelmoraError> error_;
};

}  // namespace vindle::sdk
