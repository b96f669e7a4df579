/*
 * Keeps a finished JSON report in memory and writes it to disk from a signal handler. Each
 * attribute change goes through SetLocked and then Render, which publishes the new text through an
 * atomic pointer. On a fatal signal the handler puts the signal number in front of that text,
 * writes the file, restores the earlier action and raises the signal again. The path, body and
 * owner pointers are global, so one client at a time supplies the report.
 */
#include "sdk/crash/crash_report_client.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

namespace vindle::sdk {

namespace {

constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// What the handler reads. Only atomics and memory that stays put while they point at it.
std::atomic<const char*> gReportPath{nullptr};
std::atomic<const char*> gReportBody{nullptr};
// The client whose path and body are published. Render and the destructor check it so that an
// older client cannot disturb a newer one.
std::atomic<const CrashReportClient*> gOwner{nullptr};

std::mutex gInstallMutex;
bool gInstalled = false;
// Earlier actions, at the same index as their signal in kFatalSignals.
struct sigaction gPrevious[kFatalSignals.size()];

// write may take only part of the text, so the loop goes on from where it stopped; an error or a
// zero count gives up on the rest.
void WriteAll(int fd, const char* text, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, text, size);
        if (n <= 0)
            return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Runs inside the signal, possibly with the heap or a mutex in a broken state, so it neither
// allocates nor locks and uses only plain system calls on text prepared earlier.
void OnFatalSignal(int signal) {
    const char* path = gReportPath.load();
    const char* body = gReportBody.load();
    if (path && body) {
        int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char head[32] = "{\"signal\":";
            std::size_t n = std::strlen(head);
            char digits[12];
            int d = 0;
            // Digits come out lowest first and are copied back in reverse: 11 makes the head
            // {"signal":11, with its comma. The prefix takes 10 characters, the digits at most 11
            // and the comma one, so 22 of the 32 bytes are enough.
            for (int s = signal; s > 0 && d < 11; s /= 10)
                digits[d++] = static_cast<char>('0' + s % 10);
            while (d > 0)
                head[n++] = digits[--d];
            head[n++] = ',';
            WriteAll(fd, head, n);
            WriteAll(fd, body, std::strlen(body));
            close(fd);
        }
    }
    // Hand the signal on as if we had never been here.
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
        if (kFatalSignals[i] == signal)
            sigaction(signal, &gPrevious[i], nullptr);
    }
    // SA_NODEFER left the signal unblocked, so it is delivered here at once, to the action just
    // restored.
    raise(signal);
}

// A stack overflow leaves no stack to run the handler on: it runs on this one instead. Signal
// stacks are per thread; the thread that starts the client (the main thread, whose stack the
// game's recursion uses) gets it.
constexpr std::size_t kSignalStackSize = 64 * 1024;
alignas(16) char gSignalStack[kSignalStackSize];

void UseSignalStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
        current.ss_size >= kSignalStackSize)
        return;  // one of ours or a big enough one someone else set (a sanitizer's)
    stack_t stack{};
    stack.ss_sp = gSignalStack;
    stack.ss_size = sizeof gSignalStack;
    // A failure here does not stop the install: without an alternate stack, SA_ONSTACK handlers
    // run on the ordinary one, so other crashes are still reported.
    if (sigaltstack(&stack, nullptr) != 0)
        eng::Log::Warning("Crash reports: no signal stack ({}); a stack overflow writes none",
                          std::strerror(errno));
}

void InstallHandlers() {
    std::lock_guard lock(gInstallMutex);
    // A second install would save OnFatalSignal as its own previous action, and the raise at its
    // end would then come back to it.
    if (gInstalled)
        return;
    UseSignalStack();
    struct sigaction action {};
    action.sa_handler = &OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
        sigaction(kFatalSignals[i], &action, &gPrevious[i]);
    gInstalled = true;
}

void UninstallHandlers() {
    std::lock_guard lock(gInstallMutex);
    if (!gInstalled)
        return;
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
        sigaction(kFatalSignals[i], &gPrevious[i], nullptr);
    gInstalled = false;
}

// Numbers the clients of one process, so that each gets its own report file: process 1234 starts
// with crash-1234-0.json, then crash-1234-1.json.
std::atomic<unsigned> gClientCount{0};

}  // namespace

// Works byte by byte: "a/b" becomes "a%2Fb", and a UTF-8 é, bytes C3 A9, becomes "%C3%A9". Dots
// are escaped only when the whole text is "." or "..", so "1.2" passes unchanged.
std::string PercentEncodePathSegment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const bool dots = text == "." || text == "..";
    std::string out;
    for (unsigned char c : text) {
        const bool alnum =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        const bool unreserved = alnum || c == '-' || c == '_' || c == '~' || (c == '.' && !dots);
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

CrashReportClient::CrashReportClient(Options options, CrashAttributes attributes)
    : options_(std::move(options)) {
    // Done before the reporting check, so the attributes can be read back even with reporting off.
    // No lock is needed, as no other thread has the object yet.
    for (const auto& [key, value] : attributes)
        SetLocked(key, value);
    if (!options_.reportingEnabled)
        return;
    // On failure reportPath_ stays empty, which turns Render into a no-op and leaves the handlers
    // uninstalled by this client.
    if (auto created = eng::Files::CreateDirectories(options_.databaseFolder); !created) {
        eng::Log::Error("Crash reports cannot be kept: {}", created.Error());
        return;
    }
    reportPath_ = options_.databaseFolder + "/crash-" + std::to_string(getpid()) + "-" +
                  std::to_string(gClientCount.fetch_add(1)) + ".json";
    std::lock_guard lock(mutex_);
    // Render publishes the body only for the owner, so ownership is taken first; the handlers come
    // last, once path and body are in place.
    gOwner.store(this);
    gReportPath.store(reportPath_.c_str());
    Render();
    InstallHandlers();
}

CrashReportClient::~CrashReportClient() {
    const CrashReportClient* self = this;
    // Only the current owner cleans up; an older client that dies later leaves the newer one's
    // handlers and pointers alone. The pointers are cleared before the strings they point to are
    // destroyed.
    if (gOwner.compare_exchange_strong(self, nullptr)) {
        UninstallHandlers();
        gReportBody.store(nullptr);
        gReportPath.store(nullptr);
    }
}

void CrashReportClient::SetAttributes(const CrashAttributes& attributes) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : attributes)
        SetLocked(key, value);
    Render();
}

void CrashReportClient::SetAttribute(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    SetLocked(key, value);
    Render();
}

void CrashReportClient::SetSymbolicationId(std::string id) {
    std::lock_guard lock(mutex_);
    symbolicationId_ = std::move(id);
    Render();
}

CrashAttributes CrashReportClient::Attributes() const {
    std::lock_guard lock(mutex_);
    return attributes_;
}

std::string CrashReportClient::Attribute(const std::string& key) const {
    std::lock_guard lock(mutex_);
    for (const auto& [k, v] : attributes_) {
        if (k == key)
            return v;
    }
    return {};
}

std::string CrashReportClient::SymbolicationId() const {
    std::lock_guard lock(mutex_);
    return symbolicationId_;
}

// The caller holds mutex_, except in the constructor. Replacing in place keeps the order in which
// keys were first set.
void CrashReportClient::SetLocked(const std::string& key, const std::string& value) {
    for (auto& [k, v] : attributes_) {
        if (k == key) {
            v = value;
            return;
        }
    }
    attributes_.emplace_back(key, value);
}

// The caller holds mutex_. Invalid UTF-8 in a value is replaced rather than thrown on, so a bad
// attribute cannot stop the report from being rendered.
void CrashReportClient::Render() {
    if (reportPath_.empty())
        return;
    eng::Json body = eng::Json::object();
    body["submitUrl"] = options_.submitUrl;
    body["symbolicationId"] = symbolicationId_;
    body["attributes"] = eng::Json::object();
    for (const auto& [key, value] : attributes_)
        body["attributes"][key] = value;
    // The handler writes "{"signal":N," before this, so drop the opening brace.
    std::string text = body.dump(-1, ' ', false, eng::Json::error_handler_t::replace);
    // push_back on a deque does not move the existing elements, so pointers published earlier stay
    // valid.
    rendered_.push_back(text.substr(1) + "\n");
    if (gOwner.load() == this)
        gReportBody.store(rendered_.back().c_str());
}

}  // namespace vindle::sdk
