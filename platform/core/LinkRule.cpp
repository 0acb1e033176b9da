#include "platform/core/LinkRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

// Links followed at most, as the system does.
constexpr int kMaxLinkHops = 40;

bool OwnedByUserOrRoot(const struct stat& info) {
    return info.st_uid == ::geteuid() || info.st_uid == 0;
}

QString RefusedLinkText(const QString& at, uid_t owner) {
    return QStringLiteral(
               "%1 is a symbolic link of another user (uid %2): nothing is written "
               "through it")
        .arg(QDir::toNativeSeparators(at))
        .arg(owner);
}

QString SystemText(const QString& at, int error) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(at),
                                        QString::fromLocal8Bit(std::strerror(error)));
}

// The next name a link at `at` leads to (relative targets from the link's folder).
QString Beyond(const QString& at, const QByteArray& target) {
    const QString to = QFile::decodeName(target);
    return to.startsWith(QLatin1Char('/')) ? to
                                           : QFileInfo(at).absolutePath() + QLatin1Char('/') + to;
}

}  // namespace

QString ForeignLinkReason(const QString& path) {
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        const QByteArray name = QFile::encodeName(at);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) return {};
        if (!OwnedByUserOrRoot(info)) return RefusedLinkText(at, info.st_uid);
        char to[PATH_MAX];
        const ssize_t n = ::readlink(name.constData(), to, sizeof to);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof to)) return {};
        at = Beyond(at, QByteArray(to, n));
    }
    return {};
}

int OpenByOwnLinks(const QString& path, int flags, mode_t mode, QString* why) {
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        const QFileInfo where(at);
        const QByteArray folderName = QFile::encodeName(where.absolutePath());
        const QByteArray name = QFile::encodeName(where.fileName());
        const int folder = ::open(folderName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            const int error = errno;
            if (why) *why = SystemText(where.absolutePath(), error);
            errno = error;
            return -1;
        }
        const int fd = ::openat(folder, name.constData(), flags | O_NOFOLLOW, mode);
        if (fd >= 0 || (errno != ELOOP && errno != ENOTDIR)) {
            const int error = errno;
            ::close(folder);
            if (fd < 0 && why) *why = SystemText(at, error);
            errno = error;
            return fd;
        }
        // A link stands at the name: this very link is checked and read.
        const int link = ::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        struct stat info {};
        if (link < 0 || ::fstat(link, &info) != 0 || !S_ISLNK(info.st_mode)) {
            const int error = link < 0 ? errno : ENOTDIR;
            if (link >= 0) ::close(link);
            if (why) *why = SystemText(at, error);
            errno = error;
            return -1;
        }
        if (!OwnedByUserOrRoot(info)) {
            ::close(link);
            if (why) *why = RefusedLinkText(at, info.st_uid);
            errno = ELOOP;
            return -1;
        }
        char to[PATH_MAX];
        const ssize_t n = ::readlinkat(link, "", to, sizeof to);
        ::close(link);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof to)) {
            if (why) *why = SystemText(at, ENAMETOOLONG);
            errno = ENAMETOOLONG;
            return -1;
        }
        at = Beyond(at, QByteArray(to, n));
    }
    if (why) *why = SystemText(path, ELOOP);
    errno = ELOOP;
    return -1;
}

int OpenFolderByOwnLinks(const QString& path, QString* why) {
    return OpenByOwnLinks(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, why);
}

}  // namespace zar
