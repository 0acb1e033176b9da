/*
 * Opens a work folder named by a path, and makes any part of it that is missing, holding
 * descriptors so that later steps never go back through the path. Open first walks the folders
 * that exist with OpenFolderByOwnLinks until a name is missing. It then makes each remaining
 * folder with mkdirat inside the descriptor of the one before, and checks what it opened there.
 * Each folder it made goes into made_ with its held parent descriptor and its identity. Every
 * failure in Open goes through fail, which runs RemoveMade before Close, so the parent descriptors
 * are still open when removal needs them.
 */
#include "tools/sorvex/NamedWorkFolder.h"

#include "platform/core/LinkRule.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString Inside(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool OwnOrRoot(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

// Whether the open folder is one this process has just made: this user's and empty.
bool FreshEmpty(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // listed and the caller's fd stays open.
    const int listed = ::dup(fd);
    if (listed < 0) return false;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return false;
    }
    bool empty = true;
    // Any entry other than "." and ".." means something was put in the folder between mkdirat and
    // this check.
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

}  // namespace

CNamedWorkFolder::~CNamedWorkFolder() {
    Close();
}

void CNamedWorkFolder::Close() {
    // Only descriptors are let go here; removing what was made is RemoveMade's work, which needs
    // the parent descriptors, so it has to run first.
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    for (Made& made : made_)
        if (made.parent >= 0) ::close(std::exchange(made.parent, -1));
    made_.clear();
}

QString CNamedWorkFolder::OutermostMade() const {
    return made_.empty() ? QString() : made_.front().path;
}

bool CNamedWorkFolder::Open(const QString& named, QString* why) {
    Close();
    // path_ keeps the cleaned name, while the walk uses the uncleaned absolute name so that a ".."
    // after a link is resolved by the kernel rather than textually.
    const QString absolute =
        QDir::isAbsolutePath(named) ? named : Inside(QDir::currentPath(), named);
    path_ = QDir::cleanPath(absolute);
    const auto fail = [&](const QString& reason) {
        QString left;
        const bool removed = RemoveMade(&left);
        // What RemoveMade could not remove is added after the reason, as "reason; left".
        if (why) *why = removed ? reason : reason + QStringLiteral("; ") + left;
        Close();
        return false;
    };
    // The folders that exist, each through the rule for links, as the kernel reaches them (a
    // ".." after a link steps back from where the link led).
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString reached = QStringLiteral("/");
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(SystemText(errno));
    qsizetype next = 0;
    // Example: for "work/a/b" started in /data with /data/work existing, the walk stops at "a"
    // with ENOENT, next is left at "a", and fd holds /data/work.
    for (; next < parts.size(); ++next) {
        if (parts[next] == QLatin1String(".")) continue;
        const QString at = Inside(reached, parts[next]);
        QString reason;
        const int opened = OpenFolderByOwnLinks(at, &reason);
        if (opened < 0) {
            // Only a missing name ends the walk quietly; any other refusal fails before anything
            // is made.
            if (errno == ENOENT) break;
            ::close(fd);
            return fail(reason);
        }
        ::close(fd);
        fd = opened;
        reached = at;
    }
    // Nothing has been made so far. The rest is made, each folder in the one before.
    for (; next < parts.size(); ++next) {
        const QString& part = parts[next];
        if (part == QLatin1String(".")) continue;
        const QString at = Inside(reached, part);
        // A ".." here would step back out of a folder that does not exist yet, so it cannot be
        // made through descriptors.
        if (part == QLatin1String("..")) {
            ::close(fd);
            return fail(QStringLiteral("%1 does not exist, and the name steps back (..) from it")
                            .arg(Shown(reached)));
        }
        const QByteArray name = QFile::encodeName(part);
        const bool made = ::mkdirat(fd, name.constData(), 0777) == 0;
        // EEXIST is accepted because another process may have made the name after the walk found
        // it missing; it is then checked as a folder not made here.
        if (!made && errno != EEXIST) {
            const int error = errno;
            ::close(fd);
            return fail(QStringLiteral("%1 cannot be made: %2").arg(Shown(at), SystemText(error)));
        }
        const int child =
            ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info {};
        // A folder made here must still be this user's and empty, or it was swapped; a folder
        // found existing must belong to this user or to root.
        const bool usable = child >= 0 && ::fstat(child, &info) == 0 &&
                            (made ? FreshEmpty(child) : OwnOrRoot(info.st_uid));
        if (!usable) {
            const int error = errno;
            if (child >= 0) ::close(child);
            ::close(fd);
            if (made)
                return fail(QStringLiteral("what stands at %1 is not the folder just made there "
                                           "(it was replaced meanwhile): it was left as it is")
                                .arg(Shown(at)));
            // With O_NOFOLLOW, openat fails with ELOOP when the name is a symbolic link, so a link
            // placed there is never followed.
            if (child < 0 && error == ELOOP)
                return fail(QStringLiteral("%1 is a symbolic link to no folder: nothing is made "
                                           "through it")
                                .arg(Shown(at)));
            if (child < 0) return fail(QStringLiteral("%1: %2").arg(Shown(at), SystemText(error)));
            return fail(QStringLiteral("%1 was made meanwhile by another user (uid %2)")
                            .arg(Shown(at))
                            .arg(info.st_uid));
        }
        // The parent stays open in the record for RemoveMade's openat and unlinkat; a folder that
        // already existed is never removed, so its parent is closed.
        if (made) {
            Made record;
            record.parent = fd;
            record.name = name;
            record.path = at;
            record.identity = IdentityOfDescriptor(child);
            made_.push_back(std::move(record));
        } else {
            ::close(fd);
        }
        fd = child;
        reached = at;
    }
    // In the example, a's record holds /data/work's descriptor, b's record holds a's, and fd_
    // becomes b's.
    fd_ = fd;
    return true;
}

bool CNamedWorkFolder::RemoveMade(QString* why) {
    bool whole = true;
    // Deepest first, because a folder that still holds a made child cannot be removed.
    for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
        const int at =
            ::openat(made->parent, made->name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (at < 0 && errno == ENOENT) continue;  // gone already
        const FileIdentity now = at >= 0 ? IdentityOfDescriptor(at) : FileIdentity();
        if (at >= 0) ::close(at);
        QString left;
        // Comparing identities keeps a folder put at the name meanwhile from being removed; a name
        // that could not be opened for any reason but ENOENT also ends up here.
        if (!now.exists() || now != made->identity) {
            left = QStringLiteral(
                       "%1 is no longer the folder made for the run: it was left as "
                       "it is")
                       .arg(Shown(made->path));
        } else if (::unlinkat(made->parent, made->name.constData(), AT_REMOVEDIR) != 0) {
            const int error = errno;
            // ENOTEMPTY and EEXIST both mean files were put in the folder; ENOENT means it
            // vanished after the check and counts as removed.
            if (error == ENOTEMPTY || error == EEXIST)
                left = QStringLiteral(
                           "%1, made for the run, holds files now: it was left as it "
                           "is")
                           .arg(Shown(made->path));
            else if (error != ENOENT)
                left = QStringLiteral("%1, made for the run, cannot be removed: %2")
                           .arg(Shown(made->path), SystemText(error));
        }
        // why gets only the first text, the deepest folder's, while whole records whether anything
        // at all was left.
        if (!left.isEmpty() && whole && why) *why = left;
        whole = whole && left.isEmpty();
    }
    // The records are dropped even when something was left, so a second call finds nothing to
    // remove.
    for (Made& made : made_)
        if (made.parent >= 0) ::close(std::exchange(made.parent, -1));
    made_.clear();
    return whole;
}

}  // namespace zar
