#include "platform/core/MadeFolder.h"

#include "platform/core/LinkRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

// Folders within folders deeper than this are left: the program makes none so deep.
constexpr int kDeepestFolder = 32;
// Random names tried at most when each was taken.
constexpr int kNamesTried = 100;
// A file system's clock may lag the system's by this much: a folder born earlier than that
// before it was made is not the one made.
constexpr long long kBirthSlackSeconds = 1;

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The name in the folder, every byte of both kept (a backslash is a letter of a name here).
QString InFolder(const QString& folder, const QByteArray& name) {
    const QString shown = QFile::decodeName(name);
    return folder.endsWith(QLatin1Char('/')) ? folder + shown : folder + QLatin1Char('/') + shown;
}

// The open file's identity, read through its descriptor's own name in /proc (which leads to
// that very file whatever stands at its path).
FileIdentity IdentityOfOpenFile(int fd) {
    return IdentityOf(QStringLiteral("/proc/self/fd/%1").arg(fd));
}

QByteArray RandomName(const QByteArray& pattern) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = pattern;
    const qsizetype at = name.lastIndexOf("XXXXXX");
    if (at < 0) return name;
    for (qsizetype i = at; i < at + 6; ++i)
        name[i] =
            letters[QRandomGenerator::system()->bounded(static_cast<int>(sizeof letters - 1))];
    return name;
}

// The names in the open folder, "." and ".." left out; false with errno when it cannot be read.
template <typename Each>
bool ForEachName(int folder, Each each) {
    const int listed = ::dup(folder);
    if (listed < 0) return false;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        const int error = errno;
        ::close(listed);
        errno = error;
        return false;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (!each(name)) break;
    }
    ::closedir(dir);
    return true;
}

// Whether the open folder is one this process has just made: a folder of this user's, empty,
// born no earlier than `made` (where the file system tells a birth).
bool FreshEmptyFolder(int fd, const FileIdentity& identity, long long made) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if (identity.bornSeconds >= 0 && identity.bornSeconds < made - kBirthSlackSeconds) return false;
    bool empty = true;
    return ForEachName(fd,
                       [&empty](const char*) {
                           empty = false;
                           return false;
                       }) &&
           empty;
}

// Removes what the open folder holds, never following a link; false with the reason.
bool RemoveContents(int folder, int depth, QString* why) {
    bool ok = true;
    const bool listed = ForEachName(folder, [&](const char* name) {
        struct stat info {};
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return true;
        if (S_ISDIR(info.st_mode)) {
            const int inner =
                ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0 || depth >= kDeepestFolder) {
                if (inner >= 0) ::close(inner);
                if (why) *why = QStringLiteral("%1 cannot be opened").arg(QFile::decodeName(name));
                ok = false;
                return true;
            }
            ok = RemoveContents(inner, depth + 1, why) && ok;
            ::close(inner);
            if (::unlinkat(folder, name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
                if (why) *why = SystemText(errno);
                ok = false;
            }
        } else if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT) {
            if (why) *why = SystemText(errno);
            ok = false;
        }
        return true;
    });
    if (!listed) {
        if (why) *why = SystemText(errno);
        return false;
    }
    return ok;
}

// The folder at `name` in `parent` as it stands now, not followed through a link.
FileIdentity IdentityAtName(int parent, const QByteArray& name) {
    const int at = ::openat(parent, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (at < 0) return {};
    const FileIdentity identity = IdentityOfOpenFile(at);
    ::close(at);
    return identity;
}

QString NoLongerText(const QString& path) {
    return QStringLiteral("%1 is no longer the folder the program made there: it was left as it is")
        .arg(Shown(path));
}

// Empties the open folder `fd` of `identity` and removes it from `parent` where `name` still
// leads to it.
bool RemoveHeld(int parent, const QByteArray& name, int fd, const FileIdentity& identity,
                const QString& path, QString* why) {
    if (!RemoveContents(fd, 0, why)) return false;
    const FileIdentity now = IdentityAtName(parent, name);
    if (!now.exists()) return true;  // moved away or removed meanwhile: nothing at the name
    if (now != identity) {
        if (why)
            *why = QStringLiteral(
                       "%1 is no longer the folder the program made there: what the program "
                       "wrote in its own folder was removed, what stands at that name now was "
                       "left as it is")
                       .arg(Shown(path));
        return false;
    }
    if (::unlinkat(parent, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        if (why) *why = QStringLiteral("%1: %2").arg(Shown(path), SystemText(errno));
        return false;
    }
    return true;
}

}  // namespace

CMadeFolder::~CMadeFolder() {
    Close();
}

CMadeFolder::CMadeFolder(CMadeFolder&& other) noexcept
    : parent_(std::exchange(other.parent_, -1)),
      fd_(std::exchange(other.fd_, -1)),
      parentPath_(std::move(other.parentPath_)),
      name_(std::move(other.name_)),
      identity_(std::exchange(other.identity_, FileIdentity())) {}

CMadeFolder& CMadeFolder::operator=(CMadeFolder&& other) noexcept {
    if (this != &other) {
        Close();
        parent_ = std::exchange(other.parent_, -1);
        fd_ = std::exchange(other.fd_, -1);
        parentPath_ = std::move(other.parentPath_);
        name_ = std::move(other.name_);
        identity_ = std::exchange(other.identity_, FileIdentity());
    }
    return *this;
}

void CMadeFolder::Close() {
    if (fd_ >= 0) ::close(fd_);
    if (parent_ >= 0) ::close(parent_);
    fd_ = parent_ = -1;
}

bool CMadeFolder::Make(const QString& parentPath, const QString& pattern, QString* why) {
    QString reason;
    const int parent = OpenFolderByOwnLinks(parentPath, &reason);
    if (parent < 0) {
        if (why) *why = errno == ELOOP ? reason : SystemText(errno);
        return false;
    }
    const bool made = Make(parent, parentPath, pattern, why);
    ::close(parent);
    return made;
}

bool CMadeFolder::Make(int parent, const QString& parentPath, const QString& pattern,
                       QString* why) {
    Close();
    identity_ = FileIdentity();
    const auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    const int held = ::fcntl(parent, F_DUPFD_CLOEXEC, 0);
    if (held < 0) return fail(SystemText(errno));
    const QByteArray encoded = QFile::encodeName(pattern);
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    for (int attempt = 0; attempt < kNamesTried; ++attempt) {
        const QByteArray name = RandomName(encoded);
        if (::mkdirat(held, name.constData(), 0700) != 0) {
            if (errno == EEXIST && name != encoded) continue;
            const int error = errno;
            ::close(held);
            return fail(SystemText(error));
        }
        const QString path = InFolder(parentPath, name);
        const int fd =
            ::openat(held, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const FileIdentity identity = fd >= 0 ? IdentityOfOpenFile(fd) : FileIdentity();
        if (fd < 0 || !identity.exists() || !FreshEmptyFolder(fd, identity, now.tv_sec)) {
            if (fd >= 0) ::close(fd);
            ::close(held);
            return fail(QStringLiteral("what stands at %1 is not the folder just made there (it "
                                       "was replaced meanwhile): it was left as it is")
                            .arg(Shown(path)));
        }
        parent_ = held;
        fd_ = fd;
        parentPath_ = parentPath;
        name_ = name;
        identity_ = identity;
        return true;
    }
    ::close(held);
    return fail(SystemText(EEXIST));
}

QString CMadeFolder::Path() const {
    return name_.isEmpty() ? QString() : InFolder(parentPath_, name_);
}

QString CMadeFolder::Reach() const {
    return fd_ < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

bool CMadeFolder::Remove(QString* why) {
    if (fd_ < 0) return true;
    const bool gone = RemoveHeld(parent_, name_, fd_, identity_, Path(), why);
    Close();
    return gone;
}

bool CMadeFolder::RemoveLeft(const QString& path, const FileIdentity& identity, QString* why) {
    const QFileInfo where(path);
    const QByteArray name = QFile::encodeName(where.fileName());
    QString reason;
    const int parent = OpenFolderByOwnLinks(where.path(), &reason);
    if (parent < 0) {
        if (errno == ENOENT) return true;
        if (why)
            *why = errno == ELOOP
                       ? reason
                       : QStringLiteral("%1: %2").arg(Shown(where.path()), SystemText(errno));
        return false;
    }
    const int fd =
        ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool gone = false;
    if (fd < 0) {
        // Gone already; anything else at that name is not the folder made.
        gone = errno == ENOENT;
        if (!gone && why) *why = NoLongerText(path);
    } else if (!identity.exists() || IdentityOfOpenFile(fd) != identity) {
        if (why) *why = NoLongerText(path);
    } else {
        gone = RemoveHeld(parent, name, fd, identity, path, why);
    }
    if (fd >= 0) ::close(fd);
    ::close(parent);
    return gone;
}

bool CMadeFolder::StandsAt(const QString& path, const FileIdentity& identity) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool same = identity.exists() && IdentityOfOpenFile(fd) == identity;
    ::close(fd);
    return same;
}

}  // namespace zar
