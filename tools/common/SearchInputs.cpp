#include "tools/common/SearchInputs.h"

#include "platform/core/LinkRule.h"
#include "platform/core/Paths.h"
#include "platform/core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

using Fault = SearchInputRead::Fault;

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString NotAFileText(mode_t mode) {
    const char* kind = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a named pipe (FIFO)"
                       : S_ISSOCK(mode)                 ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                        : "no regular file";
    return QStringLiteral("it is %1, not a file").arg(QLatin1String(kind));
}

bool OwnOrRoot(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

// Reads the open regular file `fd` whole from its start (its offset, which the process that
// handed it shares, is left as it is); false with why.
bool ReadWhole(int fd, qint64 maxBytes, QByteArray& bytes, QString& why) {
    bytes.clear();
    char block[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, block, sizeof block, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) {
            // A file system that honours the flag for files too: read in blocking mode.
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0 && (flags & O_NONBLOCK) &&
                ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
                continue;
        }
        if (got < 0) {
            why = SystemText(errno);
            return false;
        }
        if (got == 0) return true;
        if (bytes.size() + got > maxBytes) {
            why = QStringLiteral("it holds more than %1 bytes").arg(maxBytes);
            bytes.clear();
            return false;
        }
        bytes.append(block, got);
        at += got;
    }
}

// The name the system knows for the file of descriptor `fd`; empty when it knows none.
QString KnownName(int fd) {
    char target[PATH_MAX];
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(self.constData(), target, sizeof target);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof target) || target[0] != '/') return {};
    return QFile::decodeName(QByteArray(target, n));
}

SearchInputRead ReadHanded(int fd, const QString& given, qint64 maxBytes) {
    SearchInputRead read;
    read.shown = given;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        read.fault = Fault::Unreadable;
        read.why = QStringLiteral("descriptor %1 was not handed to the program open").arg(fd);
        return read;
    }
    if (const QString known = KnownName(fd); !known.isEmpty())
        read.shown = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(known), given);
    if (!S_ISREG(info.st_mode)) {
        read.fault = Fault::NotAFile;
        read.why = NotAFileText(info.st_mode);
        return read;
    }
    if (!ReadWhole(fd, maxBytes, read.bytes, read.why)) read.fault = Fault::Unreadable;
    // Read once: the engine the program starts is not handed it again.
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return read;
}

// A file the user named: the regular file at `path`, through any link.
SearchInputRead ReadNamed(const QString& path, qint64 maxBytes) {
    SearchInputRead read;
    read.shown = QDir::toNativeSeparators(path);
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0) {
        const int error = name.isEmpty() ? ENOENT : errno;
        read.fault = error == ENOENT ? Fault::Missing : Fault::Unreadable;
        read.why = SystemText(error);
        return read;
    }
    // Looked at first: a device is never opened, since opening some of them does something.
    if (!S_ISREG(info.st_mode)) {
        read.fault = Fault::NotAFile;
        read.why = NotAFileText(info.st_mode);
        return read;
    }
    const int fd = OpenRegularDescriptor(path, &read.why);
    if (fd < 0) {
        read.fault = Fault::Unreadable;
        return read;
    }
    if (!ReadWhole(fd, maxBytes, read.bytes, read.why)) read.fault = Fault::Unreadable;
    ::close(fd);
    return read;
}

// The program's own name in the working folder: refused where someone else may have put what
// stands there.
SearchInputRead ReadOwnDefault(const QString& name, char option, const QString& folderShown,
                               qint64 maxBytes) {
    SearchInputRead read;
    read.shown = QDir::toNativeSeparators(JoinPath(folderShown, name));
    const auto refuse = [&](const QString& what) {
        read.fault = Fault::Refused;
        read.why = QStringLiteral(
                       "%1. It is not taken as this search's own: name it with its path "
                       "(-%2./%3) to search with it")
                       .arg(what, QString(QLatin1Char(option)), name);
        return read;
    };
    const QByteArray encoded = QFile::encodeName(name);
    struct stat at {};
    const int here = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (here < 0 || ::lstat(encoded.constData(), &at) != 0) {
        const int error = errno;
        if (here >= 0) ::close(here);
        read.fault = error == ENOENT ? Fault::Missing : Fault::Unreadable;
        read.why = SystemText(error);
        return read;
    }
    const bool othersWrite = OthersMayWriteFolder(here);
    ::close(here);
    int fd = -1;
    if (!S_ISLNK(at.st_mode)) {
        // Looked at first: a device is never opened.
        if (!S_ISREG(at.st_mode)) {
            read.fault = Fault::NotAFile;
            read.why = NotAFileText(at.st_mode);
            return read;
        }
        fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno != ELOOP) {
            read.fault = errno == ENOENT ? Fault::Missing : Fault::Unreadable;
            read.why = SystemText(errno);
            return read;
        }
        // A link put at the name meanwhile is looked at as a link.
        if (fd < 0 && ::lstat(encoded.constData(), &at) != 0) {
            read.fault = Fault::Unreadable;
            read.why = SystemText(errno);
            return read;
        }
    }
    if (fd < 0) {
        // A link at the name: followed only under the rule for links (LinkRule.h), which
        // refuses another user's link anywhere, and any link (the user's own too, which anyone
        // there may have moved to this name) in a folder others may write, unless it keeps each
        // name to its owner.
        fd = OpenOwnRegularDescriptor(name, &read.why);
        if (fd < 0) {
            const int error = errno;
            if (error == ELOOP) return refuse(read.why);
            read.fault = error == ENOENT   ? Fault::Missing
                         : error == EINVAL ? Fault::NotAFile
                                           : Fault::Unreadable;
            return read;
        }
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        read.fault = Fault::NotAFile;
        read.why = NotAFileText(opened.st_mode);
        ::close(fd);
        return read;
    }
    // The file the name held when it was opened (not one reached through a link): its owner
    // tells who put it there.
    if (!S_ISLNK(at.st_mode) && othersWrite && !OwnOrRoot(opened.st_uid)) {
        ::close(fd);
        return refuse(QStringLiteral("%1 is another user's (uid %2), in a folder others can write")
                          .arg(read.shown)
                          .arg(opened.st_uid));
    }
    if (!ReadWhole(fd, maxBytes, read.bytes, read.why)) read.fault = Fault::Unreadable;
    ::close(fd);
    return read;
}

}  // namespace

int HandedDescriptor(const QString& name) {
    static const QRegularExpression handed(QStringLiteral("^/dev/fd/(\\d{1,9})$"));
    const QRegularExpressionMatch match = handed.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

SearchInputRead ReadSearchInput(const QString& given, const QString& defaultName, char option,
                                const QString& folderShown, qint64 maxBytes) {
    if (const int fd = HandedDescriptor(given); fd >= 0) return ReadHanded(fd, given, maxBytes);
    if (given.isEmpty() || (!defaultName.isEmpty() && given == defaultName))
        return ReadOwnDefault(defaultName, option, folderShown, maxBytes);
    return ReadNamed(PortablePath(given), maxBytes);
}

QString SpectrumListNameFault(const QString& name, const QString& folder) {
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..") || name == QLatin1String("."))
        return QStringLiteral(
                   "%1, which is no name of a file of %2: a list names the .dta files of the "
                   "folder searched by their names alone")
            .arg(name, QDir::toNativeSeparators(folder));
    return QString();
}

}  // namespace zar
