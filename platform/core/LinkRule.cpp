#include "platform/core/LinkRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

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

// Follows the link `name` of `folder`, checked and read from the very link: `at` becomes the name
// it leads to. False, with errno and the reason, when it is another user's or cannot be read
// (or is no link any more: `at` is then looked at again).
bool FollowOwnLink(int folder, const QByteArray& name, QString& at, QString* why) {
    const int link = ::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (link < 0 || ::fstat(link, &info) != 0 || !S_ISLNK(info.st_mode)) {
        const int error = link < 0 ? errno : ENOTDIR;
        if (link >= 0) ::close(link);
        if (why) *why = SystemText(at, error);
        errno = error;
        return false;
    }
    if (!OwnedByUserOrRoot(info)) {
        ::close(link);
        if (why) *why = RefusedLinkText(at, info.st_uid);
        errno = ELOOP;
        return false;
    }
    char to[PATH_MAX];
    const ssize_t n = ::readlinkat(link, "", to, sizeof to);
    ::close(link);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof to)) {
        if (why) *why = SystemText(at, ENAMETOOLONG);
        errno = ENAMETOOLONG;
        return false;
    }
    at = Beyond(at, QByteArray(to, n));
    return true;
}

// The folder of `at`, opened as a place to work in (O_PATH), and the last name in it; -1 with
// errno and the reason otherwise.
int OpenFolderOf(const QString& at, QByteArray& name, QString* why) {
    const QFileInfo where(at);
    name = QFile::encodeName(where.fileName());
    const int folder = ::open(QFile::encodeName(where.absolutePath()).constData(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        const int error = errno;
        if (why) *why = SystemText(where.absolutePath(), error);
        errno = error;
    }
    return folder;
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
        QByteArray name;
        const int folder = OpenFolderOf(at, name, why);
        if (folder < 0) return -1;
        const int fd = ::openat(folder, name.constData(), flags | O_NOFOLLOW, mode);
        if (fd >= 0 || (errno != ELOOP && errno != ENOTDIR)) {
            const int error = errno;
            ::close(folder);
            if (fd < 0 && why) *why = SystemText(at, error);
            errno = error;
            return fd;
        }
        // A link stands at the name: this very link is checked and read.
        const bool followed = FollowOwnLink(folder, name, at, why);
        const int error = errno;
        ::close(folder);
        errno = error;
        if (!followed) return -1;
    }
    if (why) *why = SystemText(path, ELOOP);
    errno = ELOOP;
    return -1;
}

int OpenFolderByOwnLinks(const QString& path, QString* why) {
    return OpenByOwnLinks(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, why);
}

CWrittenPlace::~CWrittenPlace() {
    if (folder_ >= 0) ::close(folder_);
}

CWrittenPlace::CWrittenPlace(CWrittenPlace&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)) {}

CWrittenPlace& CWrittenPlace::operator=(CWrittenPlace&& other) noexcept {
    if (this != &other) {
        if (folder_ >= 0) ::close(folder_);
        folder_ = std::exchange(other.folder_, -1);
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool CWrittenPlace::Find(const QString& path, QString* why) {
    *this = CWrittenPlace();
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        QByteArray name;
        const int folder = OpenFolderOf(at, name, why);
        if (folder < 0) return false;
        struct stat info {};
        if (name.isEmpty() || name == "." || name == "..") {
            ::close(folder);
            if (why) *why = SystemText(at, EISDIR);
            errno = EISDIR;
            return false;
        }
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(info.st_mode)) {
            folder_ = folder;
            name_ = name;
            path_ = at;
            return true;
        }
        const bool followed = FollowOwnLink(folder, name, at, why);
        const int error = errno;
        ::close(folder);
        errno = error;
        if (!followed && error != ENOTDIR) return false;
    }
    if (why) *why = SystemText(path, ELOOP);
    errno = ELOOP;
    return false;
}

}  // namespace zar
