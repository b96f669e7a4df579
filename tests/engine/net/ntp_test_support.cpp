/*
 * Runs the servers and child processes that the network time tests talk to. ChildProcess forks a
 * program with a prepared environment, sends its output to a file and reaps it through Wait, on
 * which Running and Stop also rely. ChronyServer builds on it: it writes a configuration into a
 * TempDir, starts chronyd on a free loopback port and hands the server out once a hand-written
 * probe gets an answer. ScriptedNtpServer needs no process; a thread of its own answers datagrams
 * through the test's callback until the destructor wakes it by a pipe.
 */
#include "tests/engine/net/ntp_test_support.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace ntptest {

namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Binds to port 0 so that the kernel picks a free port, then reads the choice back into `port`.
// The caller owns the descriptor; SOCK_CLOEXEC keeps it from leaking into programs started by
// ChildProcess.
int BoundLoopbackSocket(std::uint16_t* port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    sockaddr_in address = Loopback(0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error(std::string("bind: ") + std::strerror(errno));
    }
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    *port = ntohs(address.sin_port);
    return fd;
}

// Whether something on the port answers a plain client request like a server (mode 4) within
// `timeout`. Written apart from the client under test, so that a broken client cannot pass
// for a missing server.
bool AnswersLikeAServer(std::uint16_t port, std::chrono::milliseconds timeout) {
    std::uint16_t ignored = 0;
    int fd = BoundLoopbackSocket(&ignored);
    sockaddr_in server = Loopback(port);
    // 0x1B is binary 00 011 011: no leap warning, version 3, mode 3 (client). The last byte set
    // below makes the transmit timestamp nonzero.
    std::uint8_t request[48] = {0x1B};
    request[47] = 1;
    ::sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
    pollfd wait{fd, POLLIN, 0};
    bool answered = false;
    if (::poll(&wait, 1, static_cast<int>(timeout.count())) == 1) {
        std::uint8_t reply[512];
        // MSG_DONTWAIT returns an error instead of blocking if poll woke without a readable
        // datagram; `got` is then -1 and fails the length check.
        ssize_t got = ::recv(fd, reply, sizeof reply, MSG_DONTWAIT);
        answered = got >= 48 && (reply[0] & 7) == 4;
    }
    ::close(fd);
    return answered;
}

}  // namespace

std::string FindProgram(const std::string& name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The system folders come last, so PATH wins; they are added because an ordinary user's PATH
    // may lack the sbin folders where daemons live.
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty())
            continue;
        std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Returns null and sets `error` when the output file or the fork fails. A failed exec happens in
// the child and shows up later as exit status 127 from Wait. The calling thread must outlive the
// child, because Linux sends the parent-death signal when the thread that forked ends.
std::unique_ptr<ChildProcess> ChildProcess::Start(const Options& options, std::string* error) {
    // Everything the child needs is built before fork: after it, only exec-safe calls.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        // Splits at the first '=', so "A=b=c" becomes the name A with the value "b=c".
        auto equals = entry.find('=');
        if (equals != std::string::npos)
            env[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    // Removal runs first, so a name listed in both `unsetEnv` and `setEnv` ends up set.
    for (const auto& name : options.unsetEnv)
        env.erase(name);
    for (const auto& [name, value] : options.setEnv)
        env[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : env)
        envText.push_back(name + "=" + value);
    // These pointers refer into the strings of `envText`, which must not change from here until
    // exec; `argv` depends on `args` in the same way.
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = options.argv;
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The close-on-exec flag applies to this descriptor alone: the copies that dup2 makes as
    // stdout and stderr stay open in the new program.
    int out = ::open(options.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        *error = "cannot create " + options.outputPath + ": " + std::strerror(errno);
        return nullptr;
    }
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        ::close(out);
        return nullptr;
    }
    if (pid == 0) {
        // A test that dies must not leave a server behind.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between fork and prctl, the death signal would not come; a changed
        // parent pid reveals that case.
        if (::getppid() != parent)
            ::_exit(126);
        ::dup2(out, 1);
        ::dup2(out, 2);
        int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0)
            ::dup2(devNull, 0);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

ChildProcess::~ChildProcess() {
    Stop();
}

// Polls every 10 ms and looks at least once, even with a zero timeout. The first status found is
// kept in `status_`, since a child can be reaped just once; later calls return it at once.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        pid_t got = ::waitpid(pid_, &status, WNOHANG);
        if (got == pid_) {
            // An exit with 3 gives 3; death by SIGTERM, signal 15, gives -15.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            break;
        }
        // When waitpid itself fails there is no status to be had, so -1 ends the waiting; an
        // interrupted call is simply tried again.
        if (got < 0 && errno != EINTR) {
            status_ = -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

bool ChildProcess::Running() {
    // Asking also reaps the child if it has ended, which stores its status.
    return !Wait(std::chrono::milliseconds(0));
}

void ChildProcess::Stop() {
    // After reaping, the system may give the pid to another process, so no signal may be sent to
    // it any more.
    if (status_)
        return;
    ::kill(pid_, SIGTERM);
    // Five seconds to end cleanly after SIGTERM, then SIGKILL and a second wait to reap it.
    if (!Wait(std::chrono::seconds(5))) {
        ::kill(pid_, SIGKILL);
        Wait(std::chrono::seconds(5));
    }
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vindle-ntp-XXXXXX").string();
    // mkdtemp replaces the X's inside `pattern` itself, which therefore holds the real folder name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as empty text, the same as an empty file.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::uint16_t FreeUdpPort() {
    std::uint16_t port = 0;
    ::close(BoundLoopbackSocket(&port));
    return port;
}

// Makes up to three attempts, each with a new folder and port, since another process can take the
// port before chronyd binds it. Null means chronyd is not found, could not be launched or exited
// on the last attempt; a chronyd that stays up without answering on the last attempt throws
// instead.
std::unique_ptr<ChronyServer> ChronyServer::Start(std::string* why) {
    std::string chronyd = FindProgram("chronyd");
    if (chronyd.empty()) {
        *why = "chronyd is not installed (scripts/setup installs the 'chrony' package)";
        return nullptr;
    }
    // chronyd wants root unless told otherwise (-U); it stays as the user that started it.
    const passwd* user = ::getpwuid(::geteuid());
    std::string userName = user ? user->pw_name : "root";
    std::string log;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::unique_ptr<ChronyServer> server(new ChronyServer());
        server->dir_ = std::make_unique<TempDir>();
        const std::string& dir = server->dir_->Path();
        server->port_ = FreeUdpPort();
        {
            // The inner scope closes the file, and so flushes it, before chronyd is started to
            // read it. "local" lets chronyd serve its own clock without an upstream source.
            std::ofstream conf(dir + "/chrony.conf");
            conf << "port " << server->port_ << "\n"
                 << "bindaddress 127.0.0.1\n"
                 << "allow 127.0.0.1\n"
                 << "local stratum 8\n"
                 << "cmdport 0\n"
                 << "bindcmdaddress /\n"
                 << "pidfile " << dir << "/chronyd.pid\n";
        }
        ChildProcess::Options options;
        // -x: leave the system clock alone; -d: stay in the foreground, log to the output;
        // -t: end on its own should this test process be killed before it stops the server.
        options.argv = {
            chronyd, "-x", "-d", "-t", "600", "-u", userName, "-f", dir + "/chrony.conf"};
        if (::geteuid() != 0)
            options.argv.insert(options.argv.begin() + 1, "-U");
        // Without these two, a test run under faketime would hand its shifted clock on to chronyd.
        options.unsetEnv = {"LD_PRELOAD", "FAKETIME"};
        options.outputPath = dir + "/chronyd.log";
        server->process_ = ChildProcess::Start(options, why);
        if (!server->process_)
            return nullptr;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until && server->process_->Running()) {
            // A probe without an answer takes up to 200 ms, which also paces this loop.
            if (AnswersLikeAServer(server->port_, std::chrono::milliseconds(200)))
                return server;
        }
        // Must be read before Stop, after which an exit of its own could not be told from being
        // stopped.
        bool exited = !server->process_->Running();
        server->process_->Stop();
        // Read now because the folder disappears with `server` at the end of this attempt.
        log = ReadFile(options.outputPath);
        if (exited && attempt == 2) {
            *why = "chronyd exited at start:\n" + log;
            return nullptr;
        }
    }
    throw std::runtime_error("chronyd runs but does not answer on loopback:\n" + log);
}

ChronyServer::~ChronyServer() {
    if (process_)
        process_->Stop();
}

ScriptedNtpServer::ScriptedNtpServer(Respond respond) : respond_(std::move(respond)) {
    std::uint16_t otherPort = 0;
    // Both sockets are bound before the thread starts, so Port() is valid after construction and
    // an early request waits in the socket's queue.
    socket_ = BoundLoopbackSocket(&port_);
    other_ = BoundLoopbackSocket(&otherPort);
    if (::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    thread_ = std::thread([this] {
        for (;;) {
            pollfd waits[2] = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0 && errno != EINTR)
                return;
            // The wake pipe is checked before the socket, so shutdown wins over requests still
            // queued.
            if (waits[1].revents != 0)
                return;
            // After an interrupted poll both revents are still 0, and the loop polls again.
            if ((waits[0].revents & POLLIN) == 0)
                continue;
            std::vector<std::uint8_t> request(1024);
            sockaddr_in client{};
            socklen_t size = sizeof client;
            ssize_t got = ::recvfrom(socket_, request.data(), request.size(), 0,
                                     reinterpret_cast<sockaddr*>(&client), &size);
            if (got < 0)
                continue;
            request.resize(static_cast<std::size_t>(got));
            // Counted before the answers go out, so a client holding a reply finds its request in
            // Requests(). `respond_` runs on this thread; data it shares with the test needs a
            // lock.
            requests_.fetch_add(1);
            for (const ScriptedAnswer& answer : respond_(request)) {
                ::sendto(answer.fromOtherPort ? other_ : socket_, answer.bytes.data(),
                         answer.bytes.size(), 0, reinterpret_cast<sockaddr*>(&client), size);
            }
        }
    });
}

ScriptedNtpServer::~ScriptedNtpServer() {
    char byte = 0;
    [[maybe_unused]] auto written = ::write(wake_[1], &byte, 1);
    // The thread must be gone before the descriptors it polls are closed.
    thread_.join();
    ::close(socket_);
    ::close(other_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

int ScriptedNtpServer::Requests() const {
    return requests_.load();
}

}  // namespace ntptest
