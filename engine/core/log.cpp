/*
 * Hands each line to every live capture and then to a colour console logger on standard error.
 * Captures enter a shared list when built and leave it when destroyed. One mutex guards that list,
 * and each capture has another for its own lines. Write locks the list first and a capture second,
 * while the reading methods lock just the capture, so the two can't deadlock.
 */
#include "engine/core/log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace eng {

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

namespace {

std::mutex& CapturesMutex() {
    // Built on first use, so a capture or log call made during static initialisation still finds
    // it ready.
    static std::mutex m;
    return m;
}
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}

spdlog::logger& Console() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("vindle");
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *logger;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    {
        // Held through the Append calls: a destructor on another thread has to wait for it, so no
        // capture in the list goes away while it is written to.
        std::lock_guard lock(CapturesMutex());
        for (LogCapture* c : Captures())
            c->Append(level, message);
    }
    // The message goes in as an argument, so braces in it are printed and not read as format
    // fields.
    Console().log(ToSpd(level), "{}", message);
}

void Log::SetConsoleLevel(LogLevel level) {
    Console().set_level(ToSpd(level));
}

LogCapture::LogCapture() : state_(new State) {
    std::lock_guard lock(CapturesMutex());
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    {
        std::lock_guard lock(CapturesMutex());
        auto& c = Captures();
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    // Freed only once the capture is off the list, when Write can no longer reach it.
    delete state_;
}

void LogCapture::Append(LogLevel level, std::string_view message) {
    std::lock_guard lock(state_->mutex);
    state_->lines.push_back({level, std::string(message)});
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(state_->mutex);
    // The copy is made before the lock is released, so later writes don't change what the caller
    // holds.
    return state_->lines;
}

int LogCapture::Count(LogLevel level, std::string_view message) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(
        std::count_if(state_->lines.begin(), state_->lines.end(),
                      [&](const LogLine& l) { return l.level == level && l.message == message; }));
}

int LogCapture::CountContaining(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(
        std::count_if(state_->lines.begin(), state_->lines.end(), [&](const LogLine& l) {
            return l.level == level && l.message.find(fragment) != std::string::npos;
        }));
}

void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace eng
