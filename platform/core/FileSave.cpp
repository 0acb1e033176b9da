#include "platform/core/FileSave.h"

#include "platform/core/TemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace zar {

namespace {

// Links followed at most, as the system does.
constexpr int kMaxLinkHops = 40;
// Names tried at most when each was taken meanwhile.
constexpr int kMaxNamesTried = 1000;

// The file at `name` in `dirFd` (with "" and AT_EMPTY_PATH: the open file dirFd).
FileIdentity IdentityAt(int dirFd, const char* name, int flags) {
    struct statx sx {};
    if (::statx(dirFd, name, flags, STATX_INO | STATX_BTIME, &sx) != 0) return {};
    FileIdentity id;
    id.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    id.inode = sx.stx_ino;
    if (sx.stx_mask & STATX_BTIME) {
        id.bornSeconds = sx.stx_btime.tv_sec;
        id.bornNanoseconds = sx.stx_btime.tv_nsec;
    }
    return id;
}

// The file at the name itself (a link is not followed).
FileIdentity IdentityAt(const QByteArray& name) {
    return IdentityAt(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW);
}

// The file system cannot do what was asked (an older kernel, a file system without it).
bool Unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// Moves `from` to `to` unless something stands there: true when moved; false with errno (EEXIST:
// taken). Where the file system has no such rename, a link claims the name; where it has no
// links either, an empty file made new claims it and the file goes over that claim.
bool MoveToFreeName(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (!Unsupported(errno)) return false;
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno != EPERM && !Unsupported(errno)) return false;
    const int claim =
        ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim < 0) return false;
    const FileIdentity claimed = IdentityAt(claim, "", AT_EMPTY_PATH);
    ::close(claim);
    // Over the claim only while it is still the empty file made here.
    if (!claimed.exists() || IdentityAt(to) != claimed) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

}  // namespace

FileIdentity IdentityOf(const QString& path) {
    if (path.isEmpty()) return {};
    return IdentityAt(AT_FDCWD, QFile::encodeName(path).constData(), 0);
}

QString WrittenThrough(const QString& path) {
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        const QByteArray name = QFile::encodeName(at);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(name.constData(), to, sizeof to);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof to)) return at;
        const QString target = QFile::decodeName(QByteArray(to, n));
        at = target.startsWith(QLatin1Char('/'))
                 ? target
                 : QFileInfo(at).absolutePath() + QLatin1Char('/') + target;
    }
    return at;
}

QString NumberedName(const QString& path, int n) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return info.path() + QLatin1Char('/') + stem + QLatin1Char('_') + QString::number(n) +
           extension;
}

CFileSave::~CFileSave() {
    Drop();
}

Status CFileSave::Begin(const SaveTarget& target) {
    Drop();
    target_ = target;
    destination_ = WrittenThrough(target.path);
    const QString folder = QFileInfo(destination_).absolutePath();
    // Short, so that it fits beside a name as long as the system allows.
    QFile file;
    QString why;
    if (!MakeTemporaryFile(file, folder + QStringLiteral("/.~zar-XXXXXX"), &why))
        return Status::Failed(QStringLiteral("no file can be made in the folder %1 (%2), where "
                                             "the file is written before it takes its name")
                                  .arg(folder, why));
    temporary_ = file.fileName();
    file.close();
    return Status::Done();
}

Status CFileSave::Place(QString* placed) {
    if (temporary_.isEmpty()) return Status::Failed(QStringLiteral("nothing was written"));
    const QByteArray from = QFile::encodeName(temporary_);
    const QByteArray destination = QFile::encodeName(destination_);
    const auto fail = [this](const QString& name, int error) {
        const QString why = QStringLiteral("%1: %2").arg(name, qt_error_string(error));
        Drop();
        return Status::Failed(why);
    };
    const auto placedAt = [&](const QString& name) {
        ForgetTemporaryFile(temporary_);
        temporary_.clear();
        if (placed) *placed = name;
        return Status::Done();
    };

    if (target_.agreed.exists()) {
        // The very file the user agreed to replace, checked as it goes: the two swap places,
        // and the one swapped out is removed only when it is that file.
        (void)::chmod(from.constData(), FinalFileMode(destination_));
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, destination.constData(),
                        RENAME_EXCHANGE) == 0) {
            if (IdentityAt(from) == target_.agreed) {
                ::unlink(from.constData());
                return placedAt(destination_);
            }
            // Another file took the name meanwhile: it goes back, untouched.
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, destination.constData(),
                            RENAME_EXCHANGE) != 0) {
                const int error = errno;
                // Ours stays in place; the other file is left where it went, named.
                ForgetTemporaryFile(temporary_);
                const QString other = temporary_;
                temporary_.clear();
                return Status::Failed(
                    QStringLiteral("%1 was made meanwhile by another program and could not be "
                                   "put back (%2); it is now %3")
                        .arg(destination_, qt_error_string(error), other));
            }
        } else if (errno != ENOENT) {
            if (!Unsupported(errno)) return fail(destination_, errno);
            if (IdentityOf(destination_) == target_.agreed) {
                if (::rename(from.constData(), destination.constData()) != 0)
                    return fail(destination_, errno);
                return placedAt(destination_);
            }
        }
    }

    // A name of the program's: claimed as the file goes in place, the next one when taken.
    (void)::chmod(from.constData(), FinalFileMode(QString()));
    for (int n = 0; n < kMaxNamesTried; ++n) {
        QString name = destination_;
        if (n > 0)
            name = target_.nextName ? target_.nextName(n) : NumberedName(destination_, n + 1);
        if (name.isEmpty()) break;
        if (MoveToFreeName(from, QFile::encodeName(name))) return placedAt(name);
        if (errno != EEXIST) return fail(name, errno);
    }
    return fail(destination_, EEXIST);
}

void CFileSave::Drop() {
    if (temporary_.isEmpty()) return;
    RemoveTemporaryFile(temporary_);
    temporary_.clear();
}

}  // namespace zar
