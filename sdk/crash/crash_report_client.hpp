#pragma once
// Our crash-report client. It keeps the attribute table every report carries, the submit
// address and an offline report folder; when the process dies of a fatal signal (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL) it writes one report into that folder, then lets the signal
// end the process as it would have. Sending the reports is left to a later run or a tool. The
// handler runs on a stack of its own on the thread that started the client, so a stack
// overflow there still leaves its report.
//
// The report is rendered ahead of time whenever an attribute changes, because a signal handler
// may only write what is already there.

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vindle::sdk {

/// Attribute names and values, in the order they were first set.
using CrashAttributes = std::vector<std::pair<std::string, std::string>>;

class CrashReportClient {
public:
    struct Options {
        /// Where reports go; empty when there is none.
        std::string submitUrl;
        /// Off: no report is captured at all.
        bool reportingEnabled = false;
        /// Created when missing.
        std::string databaseFolder;
        bool breadcrumbsEnabled = false;
    };

    /// Starts the client. With reporting on it catches fatal signals from now on; the newest
    /// client is the one that writes the report.
    CrashReportClient(Options options, CrashAttributes attributes);
    ~CrashReportClient();
    CrashReportClient(const CrashReportClient&) = delete;
    CrashReportClient& operator=(const CrashReportClient&) = delete;

    /// Sets each pair, replacing a value already there. Safe from any thread.
    void SetAttributes(const CrashAttributes& attributes);
    void SetAttribute(const std::string& key, const std::string& value);
    /// The id that maps the platform side's stack traces to their symbols.
    void SetSymbolicationId(std::string id);

    const Options& GetOptions() const { return options_; }
    CrashAttributes Attributes() const;
    /// Empty when the key was never set.
    std::string Attribute(const std::string& key) const;
    std::string SymbolicationId() const;
    /// The report file a fatal signal would write; empty with reporting off.
    const std::string& ReportPath() const { return reportPath_; }

private:
    void SetLocked(const std::string& key, const std::string& value);
    void Render();

    const Options options_;
    std::string reportPath_;
    mutable std::mutex mutex_;
    CrashAttributes attributes_;
    std::string symbolicationId_;
    // Every rendered report stays alive with the client: a handler may be reading an old one.
    std::deque<std::string> rendered_;
};

/// Percent-encodes a text as one URL path segment: unreserved characters (letters, digits,
/// "-._~") pass, everything else becomes %XX; "." and ".." are encoded whole.
std::string PercentEncodePathSegment(std::string_view text);

}  // namespace vindle::sdk
