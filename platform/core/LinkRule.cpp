#include "platform/core/LinkRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace zar {

namespace {

// Links followed at most, as the system does.
constexpr int kMaxLinkHops = 40;
// The kind of file system /proc is: its links to open files and folders are the kernel's own.
constexpr long kProcFileSystem = 0x9fa0;
// Buffer for the user and group records.
constexpr size_t kRecordBytes = 16384;

bool OwnedByUserOrRoot(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

QString Shown(const QString& at) {
    return QDir::toNativeSeparators(at);
}

QString RefusedLinkText(const QString& at, uid_t owner) {
    return QStringLiteral(
               "%1 is a symbolic link of another user (uid %2): nothing is written "
               "through it")
        .arg(Shown(at))
        .arg(owner);
}

QString SharedFolderLinkText(const QString& at, const QString& folder) {
    return QStringLiteral(
               "%1 is a symbolic link in %2, a folder other users may write, where any of them "
               "may have put it at that name: nothing is written through it")
        .arg(Shown(at), Shown(folder));
}

QString TakenText(const QString& at) {
    return QStringLiteral(
               "%1 was taken by another folder the moment it was made: nothing is made in it")
        .arg(Shown(at));
}

QString SystemText(const QString& at, int error) {
    return QStringLiteral("%1: %2").arg(Shown(at), QString::fromLocal8Bit(std::strerror(error)));
}

// Whether the group `gid` is the user's own: his primary group, named as he is, listing no one
// else (a group made for each user, as systems that give folders to the group by default make).
bool UsersOwnGroup(gid_t gid) {
    std::vector<char> buffer(kRecordBytes);
    struct passwd user {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &user, buffer.data(), buffer.size(), &found) != 0 || !found ||
        user.pw_gid != gid)
        return false;
    const QByteArray name(user.pw_name);
    std::vector<char> groupBuffer(kRecordBytes);
    struct group entry {};
    struct group* group = nullptr;
    if (::getgrgid_r(gid, &entry, groupBuffer.data(), groupBuffer.size(), &group) != 0 || !group ||
        name != entry.gr_name)
        return false;
    for (char** member = entry.gr_mem; member && *member; ++member)
        if (name != *member) return false;
    return true;
}

// Whether anyone but the user or root may add, rename or remove names in the open folder
// `folder`: its owner, its group when the group may write and is not the user's own, everyone
// when everyone may, and whoever an access list names.
bool OthersMayWrite(int folder, const struct stat& info) {
    if (!OwnedByUserOrRoot(info.st_uid)) return true;
    if (info.st_mode & S_IWOTH) return true;
    if (!(info.st_mode & S_IWGRP)) return false;
    if (!UsersOwnGroup(info.st_gid)) return true;
    // With an access list the group's bits are the most any named user or group may do.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(folder);
    return ::getxattr(self.constData(), "system.posix_acl_access", nullptr, 0) > 0;
}

// Why the link `link` (looked at) in the open folder `folder` (shown as `folderShown`) is not
// followed where the program writes or removes: empty when no one else could have put it at its
// name (it is the user's or root's, and the folder is writable by no one else, or keeps each
// name to its owner and the link is the user's).
QString RefusedLink(int folder, const QString& folderShown, const struct stat& link,
                    const QString& at) {
    if (!OwnedByUserOrRoot(link.st_uid)) return RefusedLinkText(at, link.st_uid);
    struct stat info {};
    if (::fstat(folder, &info) != 0) return SystemText(folderShown, errno);
    if (!OthersMayWrite(folder, info)) return QString();
    if ((info.st_mode & S_ISVTX) && link.st_uid == ::geteuid() && OwnedByUserOrRoot(info.st_uid))
        return QString();
    return SharedFolderLinkText(at, folderShown);
}

bool InProc(int folder) {
    struct statfs fs {};
    return ::fstatfs(folder, &fs) == 0 && fs.f_type == kProcFileSystem;
}

// The path of the open file `fd` as the kernel tells it; empty where /proc is not there.
QString KernelPath(int fd) {
    char to[PATH_MAX];
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(self.constData(), to, sizeof to);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof to) || to[0] != '/') return QString();
    return QFile::decodeName(QByteArray(to, n));
}

QString Joined(const QString& folder, const QByteArray& name) {
    const QString last = QFile::decodeName(name);
    return folder.endsWith(QLatin1Char('/')) ? folder + last : folder + QLatin1Char('/') + last;
}

}  // namespace

// A path walked the way the kernel walks it, one name at a time from an open folder: each name
// is looked at without following it, a folder is entered through its descriptor, a symbolic link
// is read from the very link looked at and what it says is walked from the folder that holds it
// (from the root when it begins with '/'). Under the rule, a link is followed only where no one
// else could have put it at its name (RefusedLink), on every folder of the path and its last
// name alike; without it every link is followed, as the system follows them. No path is ever
// joined into text to be opened again.
class CLinkWalk {
  public:
    explicit CLinkWalk(bool rule) : rule_(rule) {}
    ~CLinkWalk() {
        if (folder_ >= 0) ::close(folder_);
    }
    CLinkWalk(const CLinkWalk&) = delete;
    CLinkWalk& operator=(const CLinkWalk&) = delete;

    // Starts at `path`: from the root, or from the working folder when it is relative.
    bool Start(const QString& path, QString* why) {
        const QByteArray bytes = QFile::encodeName(path);
        if (bytes.isEmpty()) return Fail(QStringLiteral("no name was given"), ENOENT, why);
        const bool absolute = bytes.startsWith('/');
        folder_ = ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_ < 0)
            return Fail(absolute ? QStringLiteral("/") : QDir::currentPath(), errno, why);
        folderShown_ = absolute ? QStringLiteral("/") : QDir::currentPath();
        trailingSlash_ = bytes.endsWith('/');
        Push(bytes);
        return true;
    }
    // Starts in the open folder `folder` (a copy of its descriptor is taken), shown as
    // `folderShown`, with `rest` to walk.
    bool Start(int folder, const QString& folderShown, const QByteArray& rest, QString* why) {
        folder_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        folderShown_ = folderShown.isEmpty() ? KernelPath(folder) : folderShown;
        if (folder_ < 0) return Fail(folderShown_, errno, why);
        Push(rest);
        return true;
    }

    // Walks the folders of the path up to its last name, making each one missing (with `make`
    // as its mode, looked at once made) when `make` is not 0. False with errno and the reason.
    bool ToLastName(mode_t make, QString* why) {
        for (;;) {
            if (rest_.empty()) {
                name_ = ".";  // the folder itself
                return true;
            }
            const QByteArray next = rest_.back();
            if (rest_.size() == 1 && next != "." && next != "..") {
                name_ = next;
                rest_.pop_back();
                return true;
            }
            if (next == ".") {
                rest_.pop_back();
                continue;
            }
            if (next == "..") {
                if (!Enter(::openat(folder_, "..", O_PATH | O_DIRECTORY | O_CLOEXEC), why))
                    return false;
                rest_.pop_back();
                Up();
                continue;
            }
            const QString at = Joined(folderShown_, next);
            int entry = ::openat(folder_, next.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            bool made = false;
            if (entry < 0 && errno == ENOENT && make != 0) {
                made = ::mkdirat(folder_, next.constData(), make) == 0;
                if (!made && errno != EEXIST) return Fail(at, errno, why);
                entry = ::openat(folder_, next.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            }
            struct stat info {};
            if (entry < 0 || ::fstat(entry, &info) != 0) {
                const int error = errno;
                if (entry >= 0) ::close(entry);
                return Fail(at, error, why);
            }
            if (S_ISLNK(info.st_mode)) {
                rest_.pop_back();
                const bool followed = Follow(entry, info, next, rest_.empty(), why);
                ::close(entry);
                if (!followed) {
                    rest_.push_back(next);
                    return false;
                }
                continue;
            }
            if (!S_ISDIR(info.st_mode)) {
                ::close(entry);
                return Fail(at, ENOTDIR, why);
            }
            if (made && info.st_uid != ::geteuid()) {
                ::close(entry);
                return Refuse(TakenText(at), EEXIST, why);
            }
            rest_.pop_back();
            ::close(folder_);
            folder_ = entry;
            folderShown_ = at;
        }
    }

    enum class Last { Nothing, Link, NoLink, Refused };
    // Looks at the last name: Link when a symbolic link stood there and was followed (its text
    // is the rest to walk: ToLastName goes on), NoLink when anything else stands there, Nothing
    // when nothing does; Refused (errno and the reason) when the link may not be followed.
    Last FollowLast(QString* why) {
        const int entry = ::openat(folder_, name_.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (entry < 0) return errno == ENOENT ? Last::Nothing : Last::NoLink;
        struct stat info {};
        const bool link = ::fstat(entry, &info) == 0 && S_ISLNK(info.st_mode);
        const bool followed = link && Follow(entry, info, name_, true, why);
        ::close(entry);
        if (followed) name_.clear();
        if (!link) return Last::NoLink;
        return followed ? Last::Link : Last::Refused;
    }

    // Where the walk stands: the open folder (O_PATH), its path, the last name and its path.
    int Folder() const { return folder_; }
    const QString& FolderShown() const { return folderShown_; }
    const QByteArray& Name() const { return name_; }
    QString Shown() const { return name_ == "." ? folderShown_ : Joined(folderShown_, name_); }
    bool NamesFolder() const { return name_ == "." || trailingSlash_; }
    // The path left to walk, after where the walk stands.
    QString ShownWithRest() const {
        QString shown = name_.isEmpty() ? folderShown_ : Shown();
        for (auto it = rest_.rbegin(); it != rest_.rend(); ++it) shown = Joined(shown, *it);
        return shown;
    }
    // Whether the walk stopped at a link it may not follow.
    bool Refused() const { return refused_; }
    int TakeFolder() { return std::exchange(folder_, -1); }

  private:
    // Puts the names of `path` in front of what is left to walk.
    void Push(const QByteArray& path) {
        const QList<QByteArray> names = path.split('/');
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            if (!it->isEmpty()) rest_.push_back(*it);
    }
    bool Enter(int folder, QString* why) {
        if (folder < 0) return Fail(folderShown_, errno, why);
        ::close(folder_);
        folder_ = folder;
        return true;
    }
    void Up() {
        const qsizetype slash = folderShown_.lastIndexOf(QLatin1Char('/'));
        folderShown_ = slash <= 0 ? QStringLiteral("/") : folderShown_.left(slash);
    }
    bool Fail(const QString& at, int error, QString* why) {
        if (why) *why = SystemText(at, error);
        errno = error;
        return false;
    }
    // Stops at what may not be walked through (errno `error`), said by `text`.
    bool Refuse(const QString& text, int error, QString* why) {
        refused_ = true;
        if (why) *why = text;
        errno = error;
        return false;
    }
    // Follows the link `link` (opened without following, looked at as `info`) at `name` of the
    // walk's folder: its text joins the walk. A link of /proc to an open folder is followed by
    // the kernel itself (its text names where the folder was, not where it is).
    bool Follow(int link, const struct stat& info, const QByteArray& name, bool last,
                QString* why) {
        const QString at = Joined(folderShown_, name);
        if (++hops_ > kMaxLinkHops) return Fail(at, ELOOP, why);
        if (rule_)
            if (const QString refused = RefusedLink(folder_, folderShown_, info, at);
                !refused.isEmpty())
                return Refuse(refused, ELOOP, why);
        if (!last && InProc(folder_)) {
            const int to = ::openat(folder_, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (!Enter(to, why)) return false;
            const QString path = KernelPath(folder_);
            folderShown_ = path.isEmpty() ? at : path;
            return true;
        }
        char text[PATH_MAX];
        const ssize_t n = ::readlinkat(link, "", text, sizeof text);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof text))
            return Fail(at, n < 0 ? errno : ENAMETOOLONG, why);
        if (text[0] == '/') {
            if (!Enter(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), why)) return false;
            folderShown_ = QStringLiteral("/");
        }
        Push(QByteArray(text, n));
        return true;
    }

    bool rule_;
    int folder_ = -1;
    QString folderShown_;
    std::vector<QByteArray> rest_;  // the names left, the next one last
    QByteArray name_;
    int hops_ = 0;
    bool trailingSlash_ = false;
    bool refused_ = false;
};

namespace {

// Walks to the last name and follows it while it is a link the walk may follow. False with errno
// and the reason when a folder of the path cannot be reached or a link may not be followed.
bool WalkToFile(CLinkWalk& walk, QString* why) {
    for (;;) {
        if (!walk.ToLastName(0, why)) return false;
        if (walk.NamesFolder()) return true;
        const CLinkWalk::Last last = walk.FollowLast(why);
        if (last == CLinkWalk::Last::Refused) return false;
        if (last != CLinkWalk::Last::Link) return true;
    }
}

}  // namespace

QString ForeignLinkReason(const QString& path) {
    CLinkWalk walk(true);
    QString why;
    if (walk.Start(path, &why) && !WalkToFile(walk, &why) && walk.Refused()) return why;
    return QString();
}

QString WrittenThrough(const QString& path) {
    CLinkWalk walk(false);
    if (!walk.Start(path, nullptr)) return path;
    WalkToFile(walk, nullptr);
    return walk.ShownWithRest();
}

int OpenByOwnLinks(const QString& path, int flags, mode_t mode, QString* why) {
    CLinkWalk walk(true);
    if (!walk.Start(path, why)) return -1;
    for (int tries = 0; tries <= kMaxLinkHops; ++tries) {
        if (!WalkToFile(walk, why)) return -1;
        const bool self = walk.Name() == ".";
        if ((flags & O_EXCL) && !self) {
            // An exclusive create does not go through a link: a name that is taken stays so.
            struct stat info {};
            if (::fstatat(walk.Folder(), walk.Name().constData(), &info, AT_SYMLINK_NOFOLLOW) ==
                    0 &&
                S_ISLNK(info.st_mode)) {
                if (why) *why = SystemText(walk.Shown(), EEXIST);
                errno = EEXIST;
                return -1;
            }
        }
        const int fd =
            ::openat(walk.Folder(), walk.Name().constData(), flags | (self ? 0 : O_NOFOLLOW), mode);
        if (fd >= 0) return fd;
        const int error = errno;
        // A link put at the name since it was looked at: looked at again.
        if (!self && (error == ELOOP || error == ENOTDIR) &&
            walk.FollowLast(why) == CLinkWalk::Last::Link)
            continue;
        if (walk.Refused()) return -1;
        if (why) *why = SystemText(walk.Shown(), error);
        errno = error;
        return -1;
    }
    if (why) *why = SystemText(path, ELOOP);
    errno = ELOOP;
    return -1;
}

int OpenFolderByOwnLinks(const QString& path, QString* why) {
    return OpenByOwnLinks(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, why);
}

bool OthersMayWriteFolder(int folder) {
    struct stat info {};
    return ::fstat(folder, &info) != 0 || OthersMayWrite(folder, info);
}

int MakeFolderByOwnLinks(const QString& path, mode_t mode, QString* why) {
    CLinkWalk walk(true);
    if (!walk.Start(path, why)) return -1;
    for (int tries = 0; tries <= kMaxLinkHops; ++tries) {
        if (!walk.ToLastName(mode, why)) return -1;
        const bool self = walk.Name() == ".";
        bool made = false;
        if (!self) {
            const CLinkWalk::Last last = walk.FollowLast(why);
            if (last == CLinkWalk::Last::Refused) return -1;
            if (last == CLinkWalk::Last::Link) continue;
            if (last == CLinkWalk::Last::Nothing) {
                made = ::mkdirat(walk.Folder(), walk.Name().constData(), mode) == 0;
                if (!made && errno != EEXIST) {
                    const int error = errno;
                    if (why) *why = SystemText(walk.Shown(), error);
                    errno = error;
                    return -1;
                }
            }
        }
        const int fd = ::openat(walk.Folder(), walk.Name().constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC | (self ? 0 : O_NOFOLLOW));
        if (fd < 0 && !self && (errno == ELOOP || errno == ENOTDIR) &&
            walk.FollowLast(why) == CLinkWalk::Last::Link)
            continue;
        if (fd < 0) {
            const int error = errno;
            if (walk.Refused()) return -1;
            if (why) *why = SystemText(walk.Shown(), error);
            errno = error;
            return -1;
        }
        struct stat info {};
        if (made && (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid())) {
            ::close(fd);
            if (why) *why = TakenText(walk.Shown());
            errno = EEXIST;
            return -1;
        }
        return fd;
    }
    if (why) *why = SystemText(path, ELOOP);
    errno = ELOOP;
    return -1;
}

CWrittenPlace::~CWrittenPlace() {
    if (folder_ >= 0) ::close(folder_);
}

CWrittenPlace::CWrittenPlace(CWrittenPlace&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      folderPath_(std::move(other.folderPath_)) {}

CWrittenPlace& CWrittenPlace::operator=(CWrittenPlace&& other) noexcept {
    if (this != &other) {
        if (folder_ >= 0) ::close(folder_);
        folder_ = std::exchange(other.folder_, -1);
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
        folderPath_ = std::move(other.folderPath_);
    }
    return *this;
}

namespace {

// A held folder's name: one name in it, neither the folder itself nor its parent.
bool SingleName(const QByteArray& name) {
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

}  // namespace

bool CWrittenPlace::Hold(CLinkWalk& walk, bool followLast, QString* why) {
    if (!(followLast ? WalkToFile(walk, why) : walk.ToLastName(0, why))) return false;
    if (walk.NamesFolder()) {
        if (why) *why = SystemText(walk.Shown(), EISDIR);
        errno = EISDIR;
        return false;
    }
    name_ = walk.Name();
    path_ = walk.Shown();
    folderPath_ = walk.FolderShown();
    folder_ = walk.TakeFolder();
    return true;
}

bool CWrittenPlace::Find(const QString& path, QString* why) {
    *this = CWrittenPlace();
    CLinkWalk walk(true);
    return walk.Start(path, why) && Hold(walk, true, why);
}

bool CWrittenPlace::Find(int folder, const QString& folderPath, const QByteArray& name,
                         QString* why) {
    *this = CWrittenPlace();
    if (!SingleName(name)) {
        if (why)
            *why = QStringLiteral("\"%1\" is no name of a file in the folder %2")
                       .arg(QFile::decodeName(name), Shown(folderPath));
        errno = EINVAL;
        return false;
    }
    CLinkWalk walk(true);
    return walk.Start(folder, folderPath, name, why) && Hold(walk, true, why);
}

bool CWrittenPlace::FindFolder(const QString& path, QString* why) {
    *this = CWrittenPlace();
    CLinkWalk walk(true);
    return walk.Start(path, why) && Hold(walk, false, why);
}

}  // namespace zar
