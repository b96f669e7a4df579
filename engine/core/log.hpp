#pragma once
// The engine log: one facade over spdlog. Game code writes "Failed to cast" and the like here;
// tests read what was written through LogCapture.

#include <spdlog/fmt/fmt.h>

#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

namespace Log {

void Write(LogLevel level, std::string_view message);

template <class... A>
void Debug(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::Debug, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void Info(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
}

/// Lowest level written to the console; captures see every level.
void SetConsoleLevel(LogLevel level);

}  // namespace Log

struct LogLine {
    LogLevel level;
    std::string message;
};

/// Records every line written while it lives (main thread or not). Captures nest.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    /// Lines of exactly this level and message.
    int Count(LogLevel level, std::string_view message) const;
    /// Lines of this level whose message contains `fragment`.
    int CountContaining(LogLevel level, std::string_view fragment) const;
    void Clear();

private:
    friend void Log::Write(LogLevel, std::string_view);
    void Append(LogLevel level, std::string_view message);
    struct State;
    State* state_;
};

}  // namespace eng
