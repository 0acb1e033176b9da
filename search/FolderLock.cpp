#include "search/FolderLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

QByteArray LockPath(const QString& folder) {
    return QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kFolderLockName)));
}

QString CannotLockText(const QString& folder, int error) {
    return QStringLiteral("The folder %1 cannot be locked for the search: %2")
        .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(error)));
}

// Locks the open lock file without waiting; false with the reason.
bool LockNow(int fd, const QString& folder, QString* why) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    const int error = errno;
    if (why)
        *why =
            error == EWOULDBLOCK ? FolderBeingSearchedText(folder) : CannotLockText(folder, error);
    return false;
}

}  // namespace

QString FolderBeingSearchedText(const QString& folder) {
    return QStringLiteral(
               "The folder %1 is being searched by another search (of this program, of another "
               "instance of it, of the SORVEX Queue or started by hand). A second search would "
               "remove and overwrite its files: nothing was removed or started. Wait for that "
               "search to end, or choose another results folder.")
        .arg(QDir::toNativeSeparators(folder));
}

CFolderLock::~CFolderLock() {
    Release();
}

void CFolderLock::Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    folder_.clear();
}

bool CFolderLock::Take(const QString& folder, QString* why) {
    Release();
    const QByteArray path = LockPath(folder);
    // Never through a link: the lock is a file of the folder, and nothing is written to it.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = CannotLockText(folder, errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (why)
            *why = QStringLiteral(
                       "The folder %1 cannot be locked for the search: %2 is not a "
                       "regular file")
                       .arg(QDir::toNativeSeparators(folder), QFile::decodeName(path));
        return false;
    }
    if (!LockNow(fd, folder, why)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    folder_ = folder;
    return true;
}

bool CFolderLock::TakeHandedDown(const QString& folder, QString* why) {
    const char* text = std::getenv(kFolderLockVariable);
    char* end = nullptr;
    const long fd = text ? std::strtol(text, &end, 10) : -1;
    struct stat handed {};
    struct stat file {};
    // Only the very lock file of this folder counts: a descriptor of anything else is ignored.
    const bool isLock = text && end && *end == '\0' && fd >= 0 && fd < 65536 &&
                        ::fstat(static_cast<int>(fd), &handed) == 0 && S_ISREG(handed.st_mode) &&
                        ::lstat(LockPath(folder).constData(), &file) == 0 &&
                        handed.st_dev == file.st_dev && handed.st_ino == file.st_ino;
    if (!isLock) return Take(folder, why);
    Release();
    // Held already through the same open file when it was handed down: taking it again keeps it.
    if (!LockNow(static_cast<int>(fd), folder, why)) return false;
    fd_ = static_cast<int>(fd);
    folder_ = folder;
    return true;
}

}  // namespace zar
