#pragma once
// An exclusive advisory lock on a folder, held while the object lives: two game processes on
// one data folder would each write back the whole store they loaded, and the last one would
// win. The second one is told instead.

#include <string>

namespace eng {

class FolderLock {
public:
    /// Tries, without waiting, to lock the file `fileName` in `folder`, creating both when
    /// missing. When another process holds it, Busy() is true and nothing in the folder was
    /// changed.
    FolderLock(const std::string& folder, const std::string& fileName);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Locked() const { return fd_ >= 0; }
    /// Another process holds the lock.
    bool Busy() const { return busy_; }
    /// Why the lock was not taken, in plain words; empty when it was.
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    bool busy_ = false;
    std::string error_;
};

}  // namespace eng
