#pragma once
// The SDK's log facade over the engine log. LogF takes "{0}"-style formats.

#include <string_view>

#include "engine/core/log.hpp"

namespace vindle::sdk::VmLog {

inline void Log(std::string_view message) {
    eng::Log::Info("{}", message);
}

template <class... A>
void LogF(fmt::format_string<A...> format, A&&... args) {
    eng::Log::Info(format, std::forward<A>(args)...);
}

inline void LogError(std::string_view message) {
    eng::Log::Error("{}", message);
}

}  // namespace vindle::sdk::VmLog
