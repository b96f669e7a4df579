/*
 * Reads and writes whole files through POSIX calls and turns failed calls into readable messages.
 * Both read functions go through ReadWhole. The writer fills a temporary beside the target and
 * renames it over the old file. Writer and cleanup share the name format that starts with
 * TemporaryPrefix, so a change to it has to be made in both. The folder sync and the cleanup do
 * not report their failures to the caller.
 */
#include "engine/platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <system_error>

#include "engine/core/log.hpp"

namespace eng {

namespace {

std::string Reason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// The error code comes in by value, so callers can pass errno directly, before building the
// message can change it.
IoError Failure(std::string_view what, const std::string& path, int error) {
    return IoError{std::string(what) + " '" + path + "': " + Reason(error)};
}

/// Closes on scope exit; keeps errno of the failure being reported.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) {
            int saved = errno;
            ::close(fd_);
            errno = saved;
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd_; }
    /// Closes now and reports the error close found (a late write error on some systems).
    int Close() {
        int fd = fd_;
        // Cleared before the close, so the destructor cannot close the same number again, which
        // another open may have been given by then.
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

template <class Buffer>
IoResult<Buffer> ReadWhole(const std::string& path) {
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return Failure("Could not open", path, errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return Failure("Could not read", path, errno);
    if (S_ISDIR(info.st_mode))
        return Failure("Could not read", path, EISDIR);

    Buffer data;
    // The size only reserves memory. The loop reads until read returns 0, so a file that grows,
    // shrinks or reports size 0 is still taken as far as it goes.
    if (info.st_size > 0)
        data.reserve(static_cast<size_t>(info.st_size));
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(file.Get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Failure("Could not read", path, errno);
        }
        if (n == 0)
            break;
        data.insert(data.end(), chunk, chunk + n);
    }
    return data;
}

struct SplitPath {
    std::string folder;  // "." for a bare name
    std::string name;
};

// Cuts at the last slash: "saves/prefs.json" gives "saves" and "prefs.json", "/a" gives "/" and
// "a", and "saves/" gives an empty name, which callers have to check.
SplitPath Split(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

/// ".<name>.tmp-<pid>-": hidden, so folder listings skip a temporary caught mid-write.
std::string TemporaryPrefix(const std::string& name) {
    return "." + name + ".tmp-";
}

bool WriteFully(int fd, std::string_view text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool Files::Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

IoStatus Files::CreateDirectories(const std::string& path) {
    if (path.empty())
        return IoError{"Could not create a folder with an empty path"};
    std::string partial;
    partial.reserve(path.size());
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        // Each round takes a longer prefix: "a/b//c" tries "a", then "a/b", skips "a/b/" and ends
        // with "a/b//c". The leading slash of an absolute path gives an empty prefix, skipped too.
        partial.assign(path, 0, next);
        pos = next + 1;
        if (partial.empty() || partial.back() == '/')
            continue;
        if (::mkdir(partial.c_str(), 0777) == 0)
            continue;
        int error = errno;
        struct stat info {};
        // An existing folder is the normal case for parents. stat rather than lstat lets a link to
        // a folder pass, while a plain file in the way becomes ENOTDIR.
        if (error == EEXIST && ::stat(partial.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return Failure("Could not create the folder", path, ENOTDIR);
            continue;
        }
        return Failure("Could not create the folder", path, error);
    }
    return {};
}

IoResult<std::string> Files::ReadAllText(const std::string& path) {
    auto text = ReadWhole<std::string>(path);
    if (text && text->starts_with("\xEF\xBB\xBF"))
        text->erase(0, 3);
    return text;
}

IoResult<std::vector<std::uint8_t>> Files::ReadAllBytes(const std::string& path) {
    return ReadWhole<std::vector<std::uint8_t>>(path);
}

IoStatus Files::WriteAllTextAtomic(const std::string& path, std::string_view text) {
    SplitPath parts = Split(path);
    if (parts.name.empty() || parts.name == "." || parts.name == "..")
        return IoError{"Could not write '" + path + "': not a file name"};

    // The process id separates processes and the counter separates writes within one, including
    // those on different threads.
    static std::atomic<unsigned long> counter{0};
    std::string temporary = parts.folder + "/" + TemporaryPrefix(parts.name) +
                            std::to_string(::getpid()) + "-" + std::to_string(++counter);

    FileHandle file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.Get() < 0)
        return Failure("Could not write", path, errno);

    auto abandon = [&](int error) {
        ::unlink(temporary.c_str());
        // The error was copied into the parameter before unlink ran, so the message names the
        // first failure.
        return Failure("Could not write", path, error);
    };
    if (!WriteFully(file.Get(), text))
        return abandon(errno);
    if (::fsync(file.Get()) != 0)
        return abandon(errno);
    // Closed before the rename, so an error that shows up only at close still leaves the old file
    // in place.
    if (int error = file.Close())
        return abandon(error);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return abandon(errno);

    // Without this the rename itself may be lost on a power cut. The new text is in place by
    // now, so a failure here is only a warning.
    FileHandle folder(::open(parts.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // EINVAL is let through because some file systems do not support syncing a folder.
    if (folder.Get() < 0 || (::fsync(folder.Get()) != 0 && errno != EINVAL))
        Log::Warning("Could not sync the folder of '{}': {}", path, Reason(errno));
    return {};
}

IoStatus Files::Delete(const std::string& path) {
    struct stat info {};
    // lstat looks at the link itself, so a dangling link can be deleted and a link to a folder is
    // removed as a link.
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? IoStatus{} : IoStatus{Failure("Could not delete", path, errno)};
    if (S_ISDIR(info.st_mode))
        return Failure("Could not delete", path, EISDIR);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return Failure("Could not delete", path, errno);
    return {};
}

void Files::RemoveStaleTemporaries(const std::string& path) {
    SplitPath parts = Split(path);
    if (parts.name.empty())
        return;
    const std::string prefix = TemporaryPrefix(parts.name);
    DIR* dir = ::opendir(parts.folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (!name.starts_with(prefix))
            continue;
        std::string_view rest = name.substr(prefix.size());
        long pid = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        // For ".prefs.json.tmp-4242-1" the rest is "4242-1", giving pid 4242 with end on the dash.
        // Zero and negative ids are skipped because kill would take them as process groups.
        if (ec != std::errc() || end == rest.data() + rest.size() || *end != '-' || pid <= 0)
            continue;
        // Signal 0 sends nothing and only tests whether the process exists. An error other than
        // ESRCH, such as EPERM for another user's process, keeps the file, and so does this
        // process's own id.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;  // that writer may still be running
        stale.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : stale)
        ::unlink((parts.folder + "/" + name).c_str());
}

}  // namespace eng
