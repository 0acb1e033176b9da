#pragma once
// Locks that the kernel holds for a process on an open file (flock) and drops when the process
// ends, however it ends: no process id is written or read, so neither a killed holder nor a
// number reused by another process (in a container, or after a restart) can leave a lock that
// looks held, or take one that is.

#include <QString>

namespace zar {

// Takes the lock of the open file `fd` for this open of it alone, waiting up to waitMs for
// another holder to let it go (0: not at all; below 0: as long as it takes). False with errno
// set (EWOULDBLOCK: held elsewhere) otherwise.
bool LockDescriptor(int fd, int waitMs);

// True when `name` in the folder `dirFd` (AT_FDCWD: `name` is a path) is still the open file
// `fd`: the same device and inode, reached without following a link.
bool NameIsDescriptor(int dirFd, const char* name, int fd);

// A lock held on a file that stays in place (made empty, owner-only, when missing). Writing
// nothing, it is taken on a full disk as on any other; a lock file a gone holder left is simply
// taken again.
class FileLock {
  public:
    enum class Outcome { Locked, Busy, Failed };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Locks `path`, waiting up to waitMs for another holder. Failed (with the system's error in
    // error()) when the file cannot be opened or made, or is not a regular file; a link in its
    // place is not followed, nor is a FIFO waited on.
    Outcome lock(const QString& path, int waitMs);
    void unlock();
    int error() const { return error_; }

  private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace zar
