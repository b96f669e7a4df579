#pragma once
// Helpers of the network time tests: child processes, a real time server (chronyd) on
// loopback, and a small scripted server that answers as the test says.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ntptest {

/// The full path of `name` on PATH or in the system folders; empty when there is none.
std::string FindProgram(const std::string& name);

/// A child process whose output goes to a file; killed with its parent, and by its destructor.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> argv;  ///< argv[0] is a full path
        std::map<std::string, std::string> setEnv;
        std::vector<std::string> unsetEnv;  ///< removed before `setEnv` is applied
        std::string outputPath;
    };
    static std::unique_ptr<ChildProcess> Start(const Options& options, std::string* error);
    ~ChildProcess();

    /// The exit status once it has ended by `timeout`; -signal when killed.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    bool Running();
    void Stop();

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_;
    std::optional<int> status_;
};

/// A temporary folder, removed with its files.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);

/// A free UDP port on 127.0.0.1 (free when asked; the caller retries on a race).
std::uint16_t FreeUdpPort();

/// chronyd serving its own clock on 127.0.0.1 at a free port, leaving the system clock alone.
class ChronyServer {
public:
    /// None when chronyd cannot start here; `why` says why.
    static std::unique_ptr<ChronyServer> Start(std::string* why);
    ~ChronyServer();
    std::uint16_t Port() const { return port_; }

private:
    ChronyServer() = default;
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<ChildProcess> process_;
    std::uint16_t port_ = 0;
};

/// A server on 127.0.0.1 that takes one request and answers through `respond`, which fills
/// the datagrams to send back. Each answer goes from the server's port, or from another port
/// of the same address when `fromOtherPort`.
struct ScriptedAnswer {
    std::vector<std::uint8_t> bytes;
    bool fromOtherPort = false;
};
class ScriptedNtpServer {
public:
    using Respond = std::function<std::vector<ScriptedAnswer>(const std::vector<std::uint8_t>&)>;
    explicit ScriptedNtpServer(Respond respond);
    ~ScriptedNtpServer();
    std::uint16_t Port() const { return port_; }
    /// Requests received so far.
    int Requests() const;

private:
    int socket_ = -1;
    int other_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    Respond respond_;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

}  // namespace ntptest
