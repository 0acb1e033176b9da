#include "platform/core/FileSave.h"

#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TemporaryFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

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
// Times the program's own file is put over what stands at its name when that keeps changing.
constexpr int kMaxReplaceTries = 8;
// Short, so that it fits beside a name as long as the system allows.
constexpr char kTemporaryPattern[] = ".~zar-XXXXXX";
// Bytes copied from a scratch file at a time where the system cannot copy between files itself.
constexpr size_t kCopyBlock = size_t{1} << 20;

FileSaveNameHook& NameHook() {
    static FileSaveNameHook hook;
    return hook;
}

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

// What stands at the name itself (a link is not followed).
FileIdentity IdentityThere(int folder, const QByteArray& name) {
    return IdentityAt(folder, name.constData(), AT_SYMLINK_NOFOLLOW);
}

// The file system cannot do what was asked (an older kernel, a file system without it).
bool Unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// An open file can be given a name from its descriptor only through /proc.
bool ProcNamesFiles() {
    struct stat info {};
    return ::stat("/proc/self/fd", &info) == 0 && S_ISDIR(info.st_mode);
}

QString LastName(const QString& path) {
    return QFileInfo(path).fileName();
}

QString SystemWords(const QString& name, int error) {
    return QStringLiteral("%1: %2").arg(name, qt_error_string(error));
}

// Why nothing is written over what stands at `name`: a folder, a pipe, a device or a socket is no
// file to replace. Empty when nothing or a regular file (or a link, looked at again later) does.
QString NoFileThere(int folder, const QByteArray& name, const QString& path) {
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))
        return QString();
    return NotRegularFileText(path, info.st_mode);
}

// The open folder `folder` named for the checks of a full disk, whatever stands at its path.
QString ReachOf(int folder) {
    return QStringLiteral("/proc/self/fd/%1").arg(folder);
}

// Copies what the scratch file `from` holds into the open file `to`, from its start; false with
// errno.
bool CopyInto(int from, int to) {
    if (::ftruncate(to, 0) != 0) return false;
    loff_t in = 0;
    loff_t out = 0;
    for (;;) {
        const ssize_t n = ::copy_file_range(from, &in, to, &out, kCopyBlock, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (!Unsupported(errno) && errno != EXDEV) return false;
        break;
    }
    std::vector<char> block(kCopyBlock);
    for (;;) {
        const ssize_t n = ::pread(from, block.data(), block.size(), in);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, block.data() + done, n - done, out);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                if (w == 0) errno = ENOSPC;
                return false;
            }
            done += w;
            out += w;
        }
        in += n;
    }
}

// How a file went to a free name. Unnamed: the disk keeps no hard links, and a file made
// without a name can go there only once it has one.
enum class Free { Put, Taken, Swapped, Failed, Unnamed };

SaveDisk& Disk() {
    static SaveDisk disk;
    return disk;
}

// The system calls whose absence a disk may show, each failing as it fails there when the checks
// say the disk has no such thing.
int LinkAt(int fromFolder, const char* from, int folder, const char* name, int flags) {
    if (!Disk().hardLinks) {
        errno = EPERM;
        return -1;
    }
    return ::linkat(fromFolder, from, folder, name, flags);
}

int RenameAt(int fromFolder, const char* from, int folder, const char* name, unsigned flags) {
    if (flags != 0 && !Disk().renameFlags) {
        errno = EINVAL;
        return -1;
    }
    return flags == 0 ? ::renameat(fromFolder, from, folder, name)
                      : ::renameat2(fromFolder, from, folder, name, flags);
}

// The disks already told of, where a name is claimed by an empty file first.
bool FirstClaimOnDisk(int folder) {
    static std::mutex mutex;
    static std::set<unsigned long long> told;
    struct stat info {};
    if (::fstat(folder, &info) != 0) return false;
    std::lock_guard guard(mutex);
    return told.insert(static_cast<unsigned long long>(info.st_dev)).second;
}

// Gives the file made as `made`, under the temporary name `named` of `namedFolder`, the name
// `name` of `folder` unless something stands there, on a disk that keeps neither hard links nor
// renames that refuse to replace: the name is claimed by an empty file made exclusively, and the
// file renamed over that claim while it is the claim.
Free ClaimByEmptyFile(int namedFolder, const QByteArray& from, int folder, const QByteArray& name,
                      const FileIdentity& made, const QString& shownFolder) {
    const int claim =
        ::openat(folder, name.constData(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (claim < 0) return errno == EEXIST ? Free::Taken : Free::Failed;
    const FileIdentity claimed = IdentityOfDescriptor(claim);
    ::close(claim);
    if (FirstClaimOnDisk(folder))
        LogLine(QStringLiteral("The disk of %1 keeps no hard links: a new file there takes its "
                               "name by an empty file made first and replaced, so that a crash "
                               "at that moment leaves an empty file at the name")
                    .arg(shownFolder));
    const auto dropClaim = [&] {
        if (IdentityThere(folder, name) == claimed) ::unlinkat(folder, name.constData(), 0);
    };
    if (IdentityThere(namedFolder, from) != made) {
        dropClaim();
        return Free::Swapped;
    }
    // Another program removed the claim and put a file of its own there: that one stays.
    if (IdentityThere(folder, name) != claimed) return Free::Taken;
    if (::renameat(namedFolder, from.constData(), folder, name.constData()) != 0) {
        const int error = errno;
        dropClaim();
        errno = error;
        return Free::Failed;
    }
    if (IdentityThere(folder, name) == made) return Free::Put;
    // Another file took the temporary name in between: it goes back there.
    if (!IdentityThere(namedFolder, from).exists())
        (void)::renameat(folder, name.constData(), namedFolder, from.constData());
    return Free::Swapped;
}

// Gives the open file `fd` (made as `made`, under the temporary name `named` of `namedFolder`
// where it has one) the name `name` of `folder` unless something stands there: from its
// descriptor where /proc names it and the disk keeps hard links, else by moving its temporary
// name there (a rename that refuses to replace, a hard link, or a claim by an empty file, as the
// disk allows). Swapped: what stood at the temporary name was no longer the file made (it is left
// there); Failed: errno.
Free PutAtFreeName(int fd, int namedFolder, const QString& named, int folder,
                   const QByteArray& name, const FileIdentity& made, const QString& shownFolder) {
    if (ProcNamesFiles()) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        if (LinkAt(AT_FDCWD, self, folder, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return Free::Put;
        if (errno == EEXIST) return Free::Taken;
        // A disk without hard links: by the temporary name, once the file has one.
        if (named.isEmpty()) return Free::Unnamed;
    }
    // The temporary name moves, and what took the name is checked to be the file made.
    const QByteArray from = QFile::encodeName(QFileInfo(named).fileName());
    if (IdentityThere(namedFolder, from) != made) return Free::Swapped;
    if (RenameAt(namedFolder, from.constData(), folder, name.constData(), RENAME_NOREPLACE) == 0) {
        if (IdentityThere(folder, name) == made) return Free::Put;
        // Another file took the temporary name in between: it goes back there.
        (void)RenameAt(folder, name.constData(), namedFolder, from.constData(), RENAME_NOREPLACE);
        return Free::Swapped;
    }
    if (errno == EEXIST) return Free::Taken;
    if (!Unsupported(errno)) return Free::Failed;
    if (LinkAt(namedFolder, from.constData(), folder, name.constData(), 0) == 0)
        return IdentityThere(folder, name) == made ? Free::Put : Free::Swapped;
    if (errno == EEXIST) return Free::Taken;
    return ClaimByEmptyFile(namedFolder, from, folder, name, made, shownFolder);
}

// Puts a file at a free name (`put`); one made without a name gets one first (`name`) where the
// disk keeps no hard links.
Free PutNamed(const std::function<Free()>& put, const std::function<bool()>& name) {
    const Free first = put();
    if (first != Free::Unnamed) return first;
    return name() ? put() : Free::Failed;
}

}  // namespace

FileIdentity IdentityOf(const QString& path) {
    if (path.isEmpty()) return {};
    return IdentityAt(AT_FDCWD, QFile::encodeName(path).constData(), 0);
}

FileIdentity IdentityOfDescriptor(int fd) {
    if (fd < 0) return {};
    return IdentityAt(fd, "", AT_EMPTY_PATH);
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

bool RemoveSavedFile(const QString& path, const FileIdentity& saved, QString* why) {
    CWrittenPlace place;
    QString reason;
    if (!place.FindFolder(path, &reason)) {
        if (errno == ENOENT) return true;
        if (why) *why = reason;
        return false;
    }
    const QByteArray& name = place.Name();
    const FileIdentity there = IdentityThere(place.Folder(), name);
    bool gone = !there.exists();
    if (!gone && saved.exists() && there == saved) {
        gone = ::unlinkat(place.Folder(), name.constData(), 0) == 0 || errno == ENOENT;
        if (!gone && why) *why = QStringLiteral("%1: %2").arg(path, qt_error_string(errno));
    } else if (!gone && why) {
        *why = QStringLiteral("%1 is no longer the file the program wrote: it was left as it is")
                   .arg(path);
    }
    return gone;
}

SaveDisk SetSaveDiskForChecks(const SaveDisk& disk) {
    return std::exchange(Disk(), disk);
}

const SaveDisk& SaveDiskForChecks() {
    return Disk();
}

FileSaveNameHook SetFileSaveNameHook(FileSaveNameHook hook) {
    return std::exchange(NameHook(), std::move(hook));
}

CFileSave::~CFileSave() {
    Drop();
}

Status CFileSave::Begin(const SaveTarget& target) {
    Drop();
    placedAs_ = FileIdentity();
    target_ = target;
    QString why;
    const bool held = target.folder >= 0;
    const bool found =
        held ? place_.Find(target.folder, target.folderPath, QFile::encodeName(target.path), &why)
             : place_.Find(target.path, &why);
    if (!found) {
        // A refused link or name says so itself; anything else is the folder's.
        const int error = errno;
        if (error == ELOOP || error == EINVAL || error == EEXIST) return Status::Failed(why);
        return Status::Failed(
            QStringLiteral("no file can be made in the folder %1 (%2), where "
                           "the file is written before it takes its name")
                .arg(held ? target.folderPath
                          : QFileInfo(QFileInfo(target.path).absoluteFilePath()).absolutePath(),
                     qt_error_string(error)));
    }
    const QString folder = place_.FolderPath();
    if (target.replacesOwnFile || target.agreed.exists()) {
        if (const QString there = NoFileThere(place_.Folder(), place_.Name(), place_.Path());
            !there.isEmpty()) {
            place_ = CWrittenPlace();
            return Status::Failed(there + QStringLiteral(" Nothing is written there."));
        }
    }
    // A file of the program's own that the user made read-only stays as it is.
    if (target.replacesOwnFile &&
        ::faccessat(place_.Folder(), place_.Name().constData(), W_OK,
                    AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 &&
        errno != ENOENT) {
        const int error = errno;
        const QString path = place_.Path();
        place_ = CWrittenPlace();
        return Status::Failed(
            QStringLiteral("%1 may not be written: %2").arg(path, qt_error_string(error)));
    }
    // Unnamed where the file system can: no one can put anything at its name, it has none.
    if (ProcNamesFiles() && Disk().unnamedFiles)
        fd_ = ::openat(place_.Folder(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        fd_ = MakeTemporaryFileAt(place_.Folder(), folder, QString::fromLatin1(kTemporaryPattern),
                                  &named_, &why);
        if (fd_ >= 0 && NameHook()) NameHook()(named_);
    }
    if (fd_ < 0) {
        place_ = CWrittenPlace();
        return Status::Failed(QStringLiteral("no file can be made in the folder %1 (%2), where "
                                             "the file is written before it takes its name")
                                  .arg(folder, why));
    }
    made_ = IdentityOfDescriptor(fd_);
    return Status::Done();
}

Status CFileSave::MakeScratch(QString* path) {
    if (fd_ < 0) return Status::Failed(QStringLiteral("nothing is being saved"));
    if (!scratch_.isEmpty()) {
        if (path) *path = scratch_;
        return Status::Done();
    }
    QString why;
    const QString folder = PrivateTempFolder(&why);
    QFile file;
    if (folder.isEmpty() ||
        !MakeTemporaryFile(file, folder + QLatin1Char('/') + QLatin1String(kTemporaryPattern),
                           &why))
        return Status::Failed(QStringLiteral("no scratch file can be made in the temporary "
                                             "folder %1 (%2)")
                                  .arg(folder, why));
    scratch_ = file.fileName();
    file.close();
    if (path) *path = scratch_;
    return Status::Done();
}

Status CFileSave::TakeScratch() {
    const int from =
        ::open(QFile::encodeName(scratch_).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool copied = from >= 0 && CopyInto(from, fd_);
    const int error = errno;
    if (from >= 0) ::close(from);
    RemoveTemporaryFile(scratch_);
    scratch_.clear();
    if (copied) return Status::Done();
    QString why = WriteFailureReason(error, ReachOf(place_.Folder()));
    if (why.isEmpty()) why = qt_error_string(error);
    return Status::Failed(QStringLiteral("%1: %2").arg(place_.Path(), why));
}

bool CFileSave::EnsureName(QString* why) {
    if (!named_.isEmpty()) return true;
    const QString pattern = QString::fromLatin1(kTemporaryPattern);
    if (Disk().hardLinks &&
        LinkTemporaryFileAt(fd_, place_.Folder(), place_.FolderPath(), pattern, &named_, why)) {
        if (NameHook()) NameHook()(named_);
        return true;
    }
    // A disk that keeps no hard links: the bytes go into a file made under a temporary name, with
    // the mode the file was given.
    const int named =
        MakeTemporaryFileAt(place_.Folder(), place_.FolderPath(), pattern, &named_, why);
    if (named < 0) return false;
    if (NameHook()) NameHook()(named_);
    struct stat info {};
    const bool copied = ::fstat(fd_, &info) == 0 && CopyInto(fd_, named) &&
                        (!target_.sync || ::fsync(named) == 0 || errno == EINVAL);
    if (!copied) {
        const int error = errno;
        const QByteArray temporary = QFile::encodeName(LastName(named_));
        if (IdentityThere(place_.Folder(), temporary) == IdentityOfDescriptor(named))
            ::unlinkat(place_.Folder(), temporary.constData(), 0);
        ForgetTemporaryFile(named_);
        named_.clear();
        ::close(named);
        if (why) *why = qt_error_string(error);
        errno = error;
        return false;
    }
    (void)::fchmod(named, info.st_mode & 0777);
    ::close(fd_);
    fd_ = named;
    made_ = IdentityOfDescriptor(fd_);
    return true;
}

// Puts the file, under its temporary name in `folder`, in the place of `old` at `name`: the two
// swap places, checked on both sides, and the one swapped out is removed only when it is `old`.
// Gone: nothing stood at the name; Other: another file than `old` did (left as it was).
CFileSave::Over CFileSave::PutOver(int folder, const QByteArray& name, const FileIdentity& old) {
    QString why;
    if (!EnsureName(&why)) return Over::Failed;
    const QByteArray temporary = QFile::encodeName(LastName(named_));
    if (RenameAt(folder, temporary.constData(), folder, name.constData(), RENAME_EXCHANGE) != 0) {
        if (errno == ENOENT) return Over::Gone;
        if (!Unsupported(errno)) return Over::Failed;
        // Without an exchange: over the file only while it is the one meant.
        if (IdentityThere(folder, name) != old) return Over::Other;
        if (IdentityThere(folder, temporary) != made_) return Over::Swapped;
        if (::renameat(folder, temporary.constData(), folder, name.constData()) != 0)
            return Over::Failed;
        ForgetTemporaryFile(named_);
        named_.clear();
        return IdentityThere(folder, name) == made_ ? Over::Placed : Over::Swapped;
    }
    const auto back = [&] {
        return RenameAt(folder, temporary.constData(), folder, name.constData(), RENAME_EXCHANGE) ==
               0;
    };
    if (IdentityThere(folder, name) != made_) {
        // Something else took the temporary name meanwhile: both go back as they were.
        back();
        return Over::Swapped;
    }
    if (IdentityThere(folder, temporary) == old) {
        ForgetTemporaryFile(named_);
        named_.clear();
        ::unlinkat(folder, temporary.constData(), 0);
        return Over::Placed;
    }
    // Another file took the name meanwhile: it goes back, untouched.
    if (!back()) {
        errno = EBUSY;
        return Over::Failed;
    }
    return Over::Other;
}

// The temporary name, where the file still has it beside its own, goes while it is the file
// (through the folder held, never by its path again); either way it is forgotten.
void CFileSave::DropName() {
    if (named_.isEmpty()) return;
    const QByteArray temporary = QFile::encodeName(LastName(named_));
    if (place_.Folder() >= 0 && made_.exists() &&
        IdentityThere(place_.Folder(), temporary) == made_)
        ::unlinkat(place_.Folder(), temporary.constData(), 0);
    ForgetTemporaryFile(named_);
    named_.clear();
}

// A name of the held folder, as messages name it.
QString CFileSave::Joined(const QString& name) const {
    return target_.folderPath + QLatin1Char('/') + name;
}

Status CFileSave::Placed(const QString& name, QString* placed) {
    DropName();
    placedAs_ = made_;
    ::close(fd_);
    fd_ = -1;
    place_ = CWrittenPlace();
    if (placed) *placed = name;
    return Status::Done();
}

Status CFileSave::PlaceAtFreeName(QString* placed, int from) {
    (void)::fchmod(fd_, FinalFileMode(QString()));
    const bool held = target_.folder >= 0;
    const QString asked = held ? QString::fromUtf8(place_.Name()) : place_.Path();
    for (int n = from; n < kMaxNamesTried; ++n) {
        QString name = held ? QFile::decodeName(place_.Name()) : place_.Path();
        if (n > 0) {
            name = target_.nextName ? target_.nextName(n) : NumberedName(place_.Path(), n + 1);
            if (held && !target_.nextName) name = LastName(name);
        }
        if (name.isEmpty()) break;
        // A name in the folder of the file is put there through its descriptor; another folder is
        // reached as any folder the program writes in is.
        CWrittenPlace other;
        QString why;
        int folder = place_.Folder();
        QByteArray last = QFile::encodeName(held ? name : LastName(name));
        if (held && name.contains(QLatin1Char('/'))) {
            Drop();
            return Status::Failed(QStringLiteral("\"%1\" is no name of a file in the folder %2")
                                      .arg(name, target_.folderPath));
        }
        if (!held && QFileInfo(name).absolutePath() != place_.FolderPath()) {
            if (!other.FindFolder(name, &why)) {
                Drop();
                return Status::Failed(why);
            }
            folder = other.Folder();
            last = other.Name();
        }
        const Free put = PutNamed(
            [&] {
                return PutAtFreeName(fd_, place_.Folder(), named_, folder, last, made_,
                                     place_.FolderPath());
            },
            [&] { return EnsureName(&why); });
        const int error = errno;
        if (put == Free::Put) return Placed(name, placed);
        if (put == Free::Swapped) return Refused();
        if (put == Free::Failed) {
            Drop();
            return Status::Failed(SystemWords(held ? Joined(name) : name, error));
        }
    }
    Drop();
    return Status::Failed(SystemWords(held ? Joined(asked) : asked, EEXIST));
}

Status CFileSave::Refused() {
    const QString named = named_;
    Drop();
    return Status::Failed(QStringLiteral("something else was put at the temporary name %1 "
                                         "meanwhile: nothing is written through it, and it is "
                                         "left as it is")
                              .arg(named));
}

Status CFileSave::Place(QString* placed) {
    if (fd_ < 0) return Status::Failed(QStringLiteral("nothing was written"));
    const QString destination = place_.Path();
    // The name told as taken: the destination, or the name in a held folder.
    const QString told = target_.folder >= 0 ? target_.path : destination;
    const auto fail = [&](const QString& name, int error) {
        Drop();
        return Status::Failed(SystemWords(name, error));
    };
    if (!scratch_.isEmpty()) {
        if (Status taken = TakeScratch(); !taken.ok()) {
            Drop();
            return taken;
        }
    }
    const int folder = place_.Folder();
    const QByteArray name = place_.Name();
    const bool replacing = target_.replacesOwnFile || target_.agreed.exists();
    if (replacing) (void)::fchmod(fd_, FinalFileModeAt(folder, name));
    if (target_.sync && ::fsync(fd_) != 0 && errno != EINVAL) {
        const int error = errno;
        QString why = WriteFailureReason(error, ReachOf(folder));
        Drop();
        return Status::Failed(QStringLiteral("%1: %2").arg(destination, why));
    }

    if (target_.replacesOwnFile) {
        for (int attempt = 0; attempt < kMaxReplaceTries; ++attempt) {
            const FileIdentity old = IdentityThere(folder, name);
            if (!old.exists()) {
                QString why;
                const Free put = PutNamed(
                    [&] {
                        return PutAtFreeName(fd_, folder, named_, folder, name, made_,
                                             place_.FolderPath());
                    },
                    [&] { return EnsureName(&why); });
                if (put == Free::Put) return Placed(told, placed);
                if (put == Free::Swapped) return Refused();
                if (put == Free::Failed) return fail(destination, errno);
                continue;
            }
            if (const QString there = NoFileThere(folder, name, destination); !there.isEmpty()) {
                Drop();
                return Status::Failed(there + QStringLiteral(" Nothing is written there."));
            }
            switch (PutOver(folder, name, old)) {
                case Over::Placed:
                    return Placed(told, placed);
                case Over::Gone:
                case Over::Other:
                    continue;
                case Over::Swapped:
                    return Refused();
                case Over::Failed:
                    return fail(destination, errno);
            }
        }
        return fail(destination, EBUSY);
    }

    if (target_.agreed.exists()) {
        // The very file the user agreed to replace, checked as it goes.
        switch (PutOver(folder, name, target_.agreed)) {
            case Over::Placed:
                return Placed(told, placed);
            case Over::Gone:
            case Over::Other:
                break;
            case Over::Swapped:
                return Refused();
            case Over::Failed:
                if (errno == EBUSY) {
                    // Ours stays in place; the other file is left where it went, named.
                    const QString other = named_;
                    ForgetTemporaryFile(named_);
                    named_.clear();
                    ::close(fd_);
                    fd_ = -1;
                    return Status::Failed(
                        QStringLiteral("%1 was made meanwhile by another program and could not "
                                       "be put back; it is now %2")
                            .arg(destination, other));
                }
                return fail(destination, errno);
        }
    }
    // A name of the program's: claimed as the file goes in place, the next one when taken.
    return PlaceAtFreeName(placed, 0);
}

void CFileSave::Drop() {
    DropName();
    if (!scratch_.isEmpty()) {
        RemoveTemporaryFile(scratch_);
        scratch_.clear();
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    made_ = FileIdentity();
    place_ = CWrittenPlace();
}

}  // namespace zar
