#include "search/FolderLock.h"

#include "platform/core/LinkRule.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

QByteArray LockPath(const QString& folder) {
    return QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kFolderLockName)));
}

FolderLockExplainer& Explainer() {
    static FolderLockExplainer explainer = nullptr;
    return explainer;
}

QString CannotLockText(const QString& folder, int error) {
    return QStringLiteral("The folder %1 cannot be locked for the search: %2")
        .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(error)));
}

// Why the lock file could not be opened in the open folder: refused, the error of opening it to
// write (and make it), error that of opening it to read.
QString NotLockedText(const QString& folder, int folderFd, const QByteArray& path, int refused,
                      int error) {
    struct stat file {};
    const bool there = ::fstatat(folderFd, kFolderLockName, &file, AT_SYMLINK_NOFOLLOW) == 0;
    if (!there && error == ENOENT && refused != ENOENT && refused != 0) {
        // No lock file, and none can be made: the folder is not this user's to write.
        return QStringLiteral(
                   "The folder %1 is read-only: a search cannot lock it, nor write its files "
                   "there (%2).")
            .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(refused)));
    }
    if (there && S_ISREG(file.st_mode) && file.st_uid != ::geteuid()) {
        const passwd* owner = ::getpwuid(file.st_uid);
        const QString name = owner ? QString::fromLocal8Bit(owner->pw_name)
                                   : QStringLiteral("user %1").arg(file.st_uid);
        return QStringLiteral(
                   "The folder %1 cannot be locked for the search: its lock file %2 belongs to "
                   "%3 and cannot be read by this user (%4). It holds nothing: %3, or whoever "
                   "may, can remove it or make it readable to all (chmod a+r) once no search of "
                   "theirs runs in the folder.")
            .arg(QDir::toNativeSeparators(folder),
                 QDir::toNativeSeparators(QFile::decodeName(path)), name,
                 QString::fromLocal8Bit(std::strerror(error)));
    }
    return CannotLockText(folder, error);
}

// Why the folder whose lock file is open at `fd` is taken: what this program knows of its own
// runs there, else the search that holds it, named as far as the system tells.
QString TakenText(int fd, const QString& folder) {
    if (Explainer())
        if (QString told = Explainer()(fd, folder); !told.isEmpty()) return told;
    return FolderBeingSearchedText(folder, FolderLockHolders(fd));
}

// Locks the open lock file without waiting; false with the reason.
bool LockNow(int fd, const QString& folder, QString* why) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    const int error = errno;
    if (why) *why = error == EWOULDBLOCK ? TakenText(fd, folder) : CannotLockText(folder, error);
    return false;
}

}  // namespace

void SetFolderLockExplainer(FolderLockExplainer explainer) {
    Explainer() = explainer;
}

FileLockHolders FolderLockHolders(int lockFile) {
    FileLockHolders holders = FindFileLockHolders(lockFile);
    const qint64 self = ::getpid();
    std::erase_if(holders.known,
                  [self](const FileLockHolder& holder) { return holder.pid == self; });
    return holders;
}

QString FolderBeingSearchedText(const QString& folder, const FileLockHolders& holders) {
    QString text = QStringLiteral(
                       "The folder %1 is being searched by another search (of this program, of "
                       "another instance of it, of the SORVEX Queue or started by hand). A "
                       "second search would remove and overwrite its files: nothing was removed "
                       "or started. Wait for that search to end, or choose another results "
                       "folder.")
                       .arg(QDir::toNativeSeparators(folder));
    if (!holders.known.empty() || holders.unknown > 0)
        text += QStringLiteral("\n\nIts lock is %1.").arg(FileLockHoldersText(holders));
    return text;
}

CFolderLock::~CFolderLock() {
    Release();
}

void CFolderLock::Release() {
    if (fd_ >= 0) ::close(fd_);
    if (folderFd_ >= 0) ::close(folderFd_);
    fd_ = -1;
    folderFd_ = -1;
    folder_.clear();
}

bool CFolderLock::Take(const QString& folder, QString* why) {
    Release();
    // The folder is taken once, through its links as the program's own folders are: the lock
    // and all the search does are in the folder opened here.
    QString reason;
    const int folderFd = OpenFolderByOwnLinks(folder, &reason);
    if (folderFd < 0) {
        if (why)
            *why = QStringLiteral("The folder %1 cannot be searched: %2")
                       .arg(QDir::toNativeSeparators(folder), reason);
        return false;
    }
    return Hold(folderFd, folder, why);
}

bool CFolderLock::Hold(int folderFd, const QString& folder, QString* why) {
    const QByteArray path = LockPath(folder);
    // Never through a link: the lock is a file of the folder, and nothing is written to it.
    int fd = ::openat(folderFd, kFolderLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    const int refused = fd < 0 ? errno : 0;
    // A lock file that is there but not this user's to write (another user's, in a shared
    // folder) is locked as well through a descriptor that only reads it.
    if (fd < 0 && (refused == EACCES || refused == EROFS || refused == EPERM))
        fd = ::openat(folderFd, kFolderLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (why) *why = NotLockedText(folder, folderFd, path, refused, error);
        ::close(folderFd);
        return false;
    }
    struct stat info {};
    // Made by this user: every user who searches the folder can read it, whatever the user's
    // file-creation mask, so that no one's lock file keeps another's searches out for good.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 0444) != 0444)
        ::fchmod(fd, (info.st_mode & 07777) | 0444);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        ::close(folderFd);
        if (why)
            *why = QStringLiteral(
                       "The folder %1 cannot be locked for the search: %2 is not a "
                       "regular file")
                       .arg(QDir::toNativeSeparators(folder), QFile::decodeName(path));
        return false;
    }
    if (!LockNow(fd, folder, why)) {
        ::close(fd);
        ::close(folderFd);
        return false;
    }
    fd_ = fd;
    folderFd_ = folderFd;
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
    folderFd_ = OpenFolderByOwnLinks(folder);
    folder_ = folder;
    return true;
}

}  // namespace zar
