#include "platform/core/FileLock.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

bool LockDescriptor(int fd, int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::flock(fd, waitMs < 0 ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool NameIsDescriptor(int dirFd, const char* name, int fd) {
    struct stat byName {};
    struct stat open {};
    return ::fstatat(dirFd, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           byName.st_dev == open.st_dev && byName.st_ino == open.st_ino;
}

FileLock::~FileLock() {
    unlock();
}

FileLock::Outcome FileLock::lock(const QString& path, int waitMs) {
    unlock();
    const QByteArray name = QFile::encodeName(path);
    // A holder that ended may have had its file removed by an older program that locked so; the
    // lock taken must be the one on the file that the name leads to now.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fd_ = ::open(name.constData(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) errno = EINVAL;
        if (fd_ < 0 || !S_ISREG(st.st_mode)) {
            error_ = errno;
            unlock();
            return Outcome::Failed;
        }
        if (!LockDescriptor(fd_, waitMs)) {
            error_ = errno;
            unlock();
            return error_ == EWOULDBLOCK ? Outcome::Busy : Outcome::Failed;
        }
        if (NameIsDescriptor(AT_FDCWD, name.constData(), fd_)) return Outcome::Locked;
        unlock();
    }
    error_ = EAGAIN;
    return Outcome::Busy;
}

void FileLock::unlock() {
    if (fd_ < 0) return;
    ::close(fd_);  // the lock goes with the last descriptor of this open
    fd_ = -1;
}

}  // namespace zar
