#include "engine/platform/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/files.hpp"

namespace eng {

FolderLock::FolderLock(const std::string& folder, const std::string& fileName)
    : path_(folder + "/" + fileName) {
    // A folder that is not there yet has no other holder, so making it changes nothing anyone
    // else sees.
    if (!Files::Exists(folder)) {
        if (auto made = Files::CreateDirectories(folder); !made) {
            error_ = made.Error();
            return;
        }
    }
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = "Could not open '" + path_ + "': " + std::strerror(errno);
        return;
    }
    // flock, not fcntl: the lock belongs to this open file, so it is released with it, and
    // another open of the same file in this process is refused too.
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        busy_ = error == EWOULDBLOCK;
        error_ = busy_ ? "'" + path_ + "' is locked by another process"
                       : "Could not lock '" + path_ + "': " + std::strerror(error);
        return;
    }
    fd_ = fd;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

}  // namespace eng
