#include "platform/core/RegularFile.h"

#include "platform/core/LinkRule.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

QString KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a named pipe (FIFO)");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    return QStringLiteral("no regular file");
}

QString NotRegularText(mode_t mode) {
    return QStringLiteral("it is %1, not a file").arg(KindOf(mode));
}

QString NotRegularSentence(const QString& path, mode_t mode) {
    return QStringLiteral("\"%1\" is %2, not a file.").arg(path, KindOf(mode));
}

// As OpenRegularDescriptor. For the many small files of a folder already listed as regular
// (`quick`), the name is not looked at before the open, and the descriptor stays in
// non-blocking mode: reads of a regular file never wait anyway, and each call spared counts.
int OpenDescriptor(const QString& path, struct stat& info, bool quick, QString* why) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) {
        if (why) *why = QStringLiteral("no file name was given");
        return -1;
    }
    // Looked at first: a device is never opened, since opening some of them does something.
    if (!quick && ::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (why) *why = NotRegularText(info.st_mode);
        return -1;
    }
    // Without waiting, and looked at again through the descriptor: the name may have been
    // given to a FIFO in between.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all: what it is says more than the system's words.
        if (why && quick && ::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            *why = NotRegularText(info.st_mode);
        else if (why)
            *why = QString::fromLocal8Bit(std::strerror(error));
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (why) *why = NotRegularText(info.st_mode);
        ::close(fd);
        return -1;
    }
    if (quick) return fd;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether the folder of `path` holds a file whose name is not UTF-8 text and reads as the name
// `path` ends in: a name that reached us through text, where each byte that is not UTF-8 became
// the replacement character, and so names nothing on disk.
bool HoldsNameNotUtf8(const QString& path) {
    const QFileInfo info(path);
    if (!info.fileName().contains(QChar::ReplacementCharacter)) return false;
    const QByteArray folder = QFile::encodeName(info.path());
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const QString decoded = QFile::decodeName(name);
        if (decoded == info.fileName() && QFile::encodeName(decoded) != name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Why a name that stat() cannot follow names no file (errno `error`).
QString MissingFileReason(const QString& path, const QByteArray& name, int error) {
    struct stat link {};
    if (error == ELOOP)
        return QStringLiteral("\"%1\" is a symbolic link that leads round in a loop, to no file.")
            .arg(path);
    if (error == ENOENT && ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), target.size());
        target.resize(std::max<ssize_t>(n, 0));
        return QStringLiteral("\"%1\" is a symbolic link to \"%2\", which does not exist.")
            .arg(path, QFile::decodeName(target));
    }
    if (error == ENOENT && HoldsNameNotUtf8(path))
        return QStringLiteral(
                   "The name of the file \"%1\" is not UTF-8 text (%2 stands where it "
                   "is not), and a name given as text cannot reach it: rename the file.")
            .arg(path, QString(QChar::ReplacementCharacter));
    if (error == ENOENT) return QStringLiteral("The file \"%1\" does not exist.").arg(path);
    if (error == ENOTDIR)
        return QStringLiteral(
                   "The file \"%1\" does not exist: a part of its path is a file, not "
                   "a folder.")
            .arg(path);
    return QStringLiteral("The file \"%1\" cannot be reached: %2.").arg(path, SystemText(error));
}

}  // namespace

QString UnreadableFileReason(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) return QStringLiteral("No file name was given.");
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) return MissingFileReason(path, name, errno);
    if (!S_ISREG(info.st_mode)) return NotRegularSentence(path, info.st_mode);
    if (::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) != 0)
        return QStringLiteral("The file \"%1\" cannot be read: %2.").arg(path, SystemText(errno));
    return QString();
}

QString NotRegularFileText(const QString& path, mode_t mode) {
    return NotRegularSentence(path, mode);
}

QString NotRegularFileReason(const QString& path) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0 || S_ISREG(info.st_mode))
        return QString();
    return NotRegularSentence(path, info.st_mode);
}

int OpenRegularDescriptor(const QString& path, QString* why) {
    struct stat info {};
    return OpenDescriptor(path, info, false, why);
}

int OpenOwnRegularDescriptor(const QString& path, QString* why) {
    // Looked at first, through the links the rule follows: a device is never opened.
    QString refused;
    const int looked = OpenByOwnLinks(path, O_PATH | O_CLOEXEC, 0, &refused);
    if (looked < 0) {
        const int error = errno;
        if (why) *why = error == ELOOP ? refused : SystemText(error);
        errno = error;
        return -1;
    }
    struct stat info {};
    if (::fstat(looked, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(looked);
        if (why) *why = NotRegularText(info.st_mode);
        errno = EINVAL;
        return -1;
    }
    // Opened from the very file looked at; where /proc cannot name it, through the links again.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(looked);
    int fd = ::open(self.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    ::close(looked);
    if (fd < 0)
        fd = OpenByOwnLinks(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0, &refused);
    if (fd < 0) {
        const int error = errno;
        if (why) *why = error == ELOOP ? refused : SystemText(error);
        errno = error;
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (why) *why = NotRegularText(info.st_mode);
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool OpenRegularFile(QFile& file, QIODevice::OpenMode mode, QString* why) {
    if (file.isOpen()) file.close();
    const int fd = OpenRegularDescriptor(file.fileName(), why);
    if (fd < 0) return false;
    if (!file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (why) *why = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

bool ReadRegularFile(const QString& path, QByteArray& bytes, qint64 maxBytes, QString* why) {
    bytes.resize(0);
    struct stat info {};
    const int fd = OpenDescriptor(path, info, true, why);
    if (fd < 0) return false;
    const auto tooLarge = [why, maxBytes] {
        if (why) *why = QStringLiteral("it holds more than %1 bytes").arg(maxBytes);
        return false;
    };
    bool ok = info.st_size <= maxBytes || tooLarge();
    // One byte more than the size given sees a file that grew since.
    qint64 want = ok ? static_cast<qint64>(info.st_size) + 1 : 0;
    qint64 size = 0;
    while (ok) {
        if (bytes.size() < size + want) bytes.resize(size + want);  // not zero-filled
        const ssize_t got = ::read(fd, bytes.data() + size, static_cast<size_t>(want));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) {
            // A file system that honours the flag for files too: read in blocking mode.
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0 && (flags & O_NONBLOCK) &&
                ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
                continue;
        }
        if (got < 0) {
            if (why) *why = SystemText(errno);
            ok = false;
        }
        if (got <= 0) break;
        size += got;
        if (size > maxBytes) ok = tooLarge();
        // A regular file reads short only at its end.
        if (got < want) break;
        want = std::min<qint64>(std::max<qint64>(size, 4096), maxBytes + 1 - size);
        if (want <= 0) ok = tooLarge();
    }
    ::close(fd);
    bytes.resize(ok ? size : 0);
    return ok;
}

}  // namespace zar
