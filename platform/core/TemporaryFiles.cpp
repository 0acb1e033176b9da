#include "platform/core/TemporaryFiles.h"

#include "platform/core/FileLock.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace zar {
namespace {

// ---------------------------------------------------------------------------------------------
// The private folder
//
// A private folder is one the program made: it holds a mark, made with it, that names the folder
// itself (its device and inode), so that a folder of the user's that happens to have the name
// (a "zarvik" folder of his own, or one an edited record names) is neither taken nor changed, and
// a copy of a made folder is not taken for it either.

constexpr char kFolderMark[] = ".zarvik-temporary-folder";
constexpr char kFolderMarkText[] = "ZarvikBrowser temporary folder ";

// The user's state folder, where the private folder made in the shared temporary folder is
// recorded for the next instances.
QString StateFolder() {
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    const QString base = state.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state")
                                         : QFile::decodeName(state);
    return base + QStringLiteral("/Korvath");
}

QByteArray FolderMarkText(const struct stat& folder) {
    return kFolderMarkText + QByteArray::number(static_cast<quint64>(folder.st_dev)) + ' ' +
           QByteArray::number(static_cast<quint64>(folder.st_ino)) + '\n';
}

// True when the opened folder `fd` is one this program made for this user: a folder of the
// user's holding the mark that names it. Such a folder opened to others since is closed again;
// no other folder is changed.
bool IsMadeFolder(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    const int mark = ::openat(fd, kFolderMark, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (mark < 0) return false;
    struct stat markStat {};
    const QByteArray expected = FolderMarkText(st);
    QByteArray text(expected.size() + 1, '\0');
    const bool marked = ::fstat(mark, &markStat) == 0 && S_ISREG(markStat.st_mode) &&
                        markStat.st_uid == ::geteuid() &&
                        ::pread(mark, text.data(), text.size(), 0) == expected.size() &&
                        text.left(expected.size()) == expected;
    ::close(mark);
    if (!marked) return false;
    return (st.st_mode & 0077) == 0 || ::fchmod(fd, 0700) == 0;
}

// The folder `path`, when this program made it (checked on the folder opened, never followed
// through a link).
bool IsMadeFolder(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool made = IsMadeFolder(fd);
    if (fd >= 0) ::close(fd);
    return made;
}

// Removes the folder `name` of `dirFd` that this instance has just made (open as `fd`, or -1
// where it could not be opened), with the mark or the part of it in it: nothing is left of it.
void UnmakeFolder(int dirFd, const char* name, int fd) {
    if (fd >= 0) {
        ::unlinkat(fd, kFolderMark, 0);
        ::close(fd);
    }
    ::unlinkat(dirFd, name, AT_REMOVEDIR);
}

QByteArray RandomLetters(int count);

// Marks the folder `name` of the folder `dirFd`, just made by this instance, as the program's;
// the folder, open, or -1 with errno when it cannot be marked (the folder is then removed: nothing
// but a part of the mark is in it).
int MarkMadeFolder(int dirFd, const char* name) {
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    int mark = -1;
    bool marked = fd >= 0 && ::fstat(fd, &st) == 0;
    if (marked) {
        mark =
            ::openat(fd, kFolderMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const QByteArray text = FolderMarkText(st);
        marked = mark >= 0 && ::write(mark, text.constData(), text.size()) == text.size();
    }
    const int error = errno;
    if (mark >= 0) ::close(mark);
    if (marked) return fd;
    UnmakeFolder(dirFd, name, fd);
    errno = error;
    return -1;
}

// Makes a folder of the program at `name` of the folder `dirFd`, whole before anyone can see it
// there: it is made and marked under a hidden name of its own, then moved to `name` unless
// something stands there. False with errno otherwise (EEXIST: the name was taken, by another
// instance meanwhile or by a folder of the user's); the folder made is gone again, whatever
// failed.
bool MakeWholeFolder(int dirFd, const char* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray building = ".zarvik-new-" + RandomLetters(6);
        if (::mkdirat(dirFd, building.constData(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        const int made = MarkMadeFolder(dirFd, building.constData());
        if (made < 0) return false;
        bool moved = ::renameat2(dirFd, building.constData(), dirFd, name, RENAME_NOREPLACE) == 0;
        int error = errno;
        if (!moved && (error == EINVAL || error == ENOSYS)) {
            // A file system without such a rename: moved while nothing is seen at the name.
            struct stat there {};
            moved = ::fstatat(dirFd, name, &there, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
                    ::renameat(dirFd, building.constData(), dirFd, name) == 0;
            error = EEXIST;
        }
        if (moved) {
            ::close(made);
            return true;
        }
        UnmakeFolder(dirFd, building.constData(), made);
        errno = error;
        return false;
    }
    errno = EEXIST;
    return false;
}

// A folder made for this user with a random name in `root`, which no other user can have made
// before, marked as the program's before it shows under that name; empty, with the reason in
// *why, when none can be.
QByteArray MakeFolderIn(const QString& root, QString* why) {
    const QByteArray folder = QFile::encodeName(root);
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int attempt = 0; dirFd >= 0 && attempt < 100; ++attempt) {
        const QByteArray name = "zarvik-" + RandomLetters(6);
        if (MakeWholeFolder(dirFd, name.constData())) {
            ::close(dirFd);
            return folder + '/' + name;
        }
        if (errno != EEXIST) break;
    }
    const int error = errno;
    if (dirFd >= 0) ::close(dirFd);
    if (why)
        *why = QStringLiteral("no folder of this user alone can be made in %1 (%2)")
                   .arg(root, qt_error_string(error));
    return QByteArray();
}

// A folder the program made in `root`, found by looking through the folder: where no record
// could be kept, the next instances find it so.
QByteArray FindMadeFolderIn(const QString& root) {
    const QByteArray folder = QFile::encodeName(root);
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return QByteArray();
    QByteArray found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith("zarvik-") || name.size() != 13) continue;
        const QByteArray path = folder + '/' + name;
        if (IsMadeFolder(path)) {
            found = path;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// "zarvik" in $XDG_RUNTIME_DIR, when that folder is set and is the user's alone, and the program
// made "zarvik" there; else a folder the program made there with a random name (a folder of the
// user's named so is left as it is). Empty when $XDG_RUNTIME_DIR is not the user's alone.
QString RuntimeFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.startsWith('/')) return QString();
    const int fd = ::open(runtime.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    const bool usable = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) &&
                        st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
    QString folder;
    if (usable) {
        const QString root = QFile::decodeName(runtime);
        const QByteArray own = runtime + "/zarvik";
        // Another instance starting at the same moment sees the folder only once it is marked:
        // the one that made it second finds it taken, and takes the first one's.
        if (IsMadeFolder(own) || MakeWholeFolder(fd, "zarvik") || IsMadeFolder(own))
            folder = root + QStringLiteral("/zarvik");
        else if (const QByteArray found = FindMadeFolderIn(root); !found.isEmpty())
            folder = QFile::decodeName(found);
        else if (const QByteArray made = MakeFolderIn(root, nullptr); !made.isEmpty())
            folder = QFile::decodeName(made);
    }
    if (fd >= 0) ::close(fd);
    return folder;
}

// The folders made so far, one for each temporary folder, as the record holds them: each path
// followed by a NUL, so that any byte of a path reads back.
std::vector<QByteArray> ReadRecordedFolders(int fd) {
    QByteArray bytes;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || bytes.size() > (1 << 20)) break;
        bytes.append(buffer, n);
        at += n;
    }
    std::vector<QByteArray> folders;
    qsizetype start = 0;
    for (qsizetype end; (end = bytes.indexOf('\0', start)) >= 0; start = end + 1)
        folders.push_back(bytes.mid(start, end - start));
    return folders;
}

bool WriteAll(int fd, const QByteArray& bytes, off_t at = -1) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            at < 0 ? ::write(fd, bytes.constData() + done, bytes.size() - done)
                   : ::pwrite(fd, bytes.constData() + done, bytes.size() - done, at + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Makes the folder `path` and the folders above it that are missing; false with errno (the
// true reason: where the first missing folder cannot be made) otherwise.
bool MakeFolders(const QString& path) {
    const QByteArray name = QFile::encodeName(QDir::cleanPath(path));
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) return false;
    const qsizetype slash = name.lastIndexOf('/');
    if (slash > 0 && !MakeFolders(QFile::decodeName(name.left(slash)))) return false;
    return ::mkdir(name.constData(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

QString PrivateTempFolder(QString* why) {
    static std::mutex mutex;
    std::lock_guard guard(mutex);
    if (QString runtime = RuntimeFolder(); !runtime.isEmpty()) return runtime;

    const QString root = QDir::cleanPath(QDir::tempPath());
    const QString stateFolder = StateFolder();
    const QByteArray record = QFile::encodeName(stateFolder + QStringLiteral("/temporary-folders"));
    int fd = -1;
    if (MakeFolders(stateFolder))
        fd = ::open(record.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || !LockDescriptor(fd, -1)) {
        // Nothing can be recorded: the folder made is found again by looking through the
        // temporary folder.
        const QString reason = qt_error_string(errno);
        if (fd >= 0) ::close(fd);
        if (const QByteArray found = FindMadeFolderIn(root); !found.isEmpty())
            return QFile::decodeName(found);
        const QByteArray folder = MakeFolderIn(root, why);
        if (!folder.isEmpty())
            LogLine(QStringLiteral("The temporary folder %1 cannot be recorded in %2 (%3): the "
                                   "next instances look for it in %4")
                        .arg(QFile::decodeName(folder), QFile::decodeName(record), reason, root));
        return QFile::decodeName(folder);
    }
    std::vector<QByteArray> folders = ReadRecordedFolders(fd);
    QByteArray found;
    std::vector<QByteArray> kept;
    for (const QByteArray& folder : folders) {
        const bool here = QDir::cleanPath(QFileInfo(QFile::decodeName(folder)).path()) == root;
        if (!here) {
            kept.push_back(folder);
        } else if (found.isEmpty() && IsMadeFolder(folder)) {
            found = folder;
            kept.push_back(folder);
        }
    }
    // One made while no record could be kept.
    if (found.isEmpty()) found = FindMadeFolderIn(root);
    if (found.isEmpty()) found = MakeFolderIn(root, why);
    if (!found.isEmpty() && std::find(kept.begin(), kept.end(), found) == kept.end()) {
        kept.push_back(found);
        QByteArray bytes;
        for (const QByteArray& folder : kept) bytes += folder + '\0';
        if (::ftruncate(fd, 0) != 0 || !WriteAll(fd, bytes, 0))
            LogLine(QStringLiteral("The temporary folder %1 cannot be recorded in %2 (%3): the "
                                   "next instances look for it in %4")
                        .arg(QFile::decodeName(found), QFile::decodeName(record),
                             qt_error_string(errno), root));
    }
    ::close(fd);
    return QFile::decodeName(found);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Lists of temporary files

// An instance's list, "instance-<random>" in the private folder, is locked by the instance while
// it holds files and begins with kHeader once locked, so that a list with a free lock is always
// one whose maker is gone.
constexpr char kListPrefix[] = "instance-";
constexpr char kHeader[] = "ZarvikBrowser temporary files 1\n";
constexpr qint64 kMaxListBytes = 16 << 20;

// What tells a file from any other made since at the same name: where it is, and when it was
// born where the file system says so (an inode number is reused once the file is gone).
struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 bornSeconds = -1;  // -1: not known
    quint32 bornNanoseconds = 0;
};

bool SameFile(const Identity& a, const Identity& b) {
    if (a.device != b.device || a.inode != b.inode) return false;
    if (a.bornSeconds < 0 || b.bornSeconds < 0) return true;
    return a.bornSeconds == b.bornSeconds && a.bornNanoseconds == b.bornNanoseconds;
}

// The identity of `name` in the folder `dirFd` (or, with "" and AT_EMPTY_PATH, of the open file
// dirFd), never followed through a link; false unless it is a regular file of this user.
bool OwnRegularFile(int dirFd, const char* name, int flags, Identity& id) {
    struct statx sx {};
    if (::statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_UID | STATX_INO | STATX_BTIME, &sx) == 0) {
        if (!S_ISREG(sx.stx_mode) || sx.stx_uid != ::geteuid()) return false;
        id.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        id.inode = sx.stx_ino;
        id.bornSeconds = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : -1;
        id.bornNanoseconds = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_nsec : 0;
        return true;
    }
    if (errno != ENOSYS) return false;
    struct stat st {};
    if (::fstatat(dirFd, name, &st, flags | AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
        return false;
    id = {static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino), -1, 0};
    return true;
}

// One record of a list: 'A' a name about to be made, 'M' the file made at it, 'F' a name
// forgotten. The name goes with its length, so any byte of it (a newline too) reads back.
QByteArray Record(char kind, const QByteArray& name, const Identity& id = {}) {
    QByteArray r;
    r += kind;
    r += ' ' + QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode) + ' ' +
         QByteArray::number(id.bornSeconds) + ' ' + QByteArray::number(id.bornNanoseconds) + ' ' +
         QByteArray::number(name.size()) + ':' + name + '\n';
    return r;
}

// A name a list holds: made (with its identity), or only about to be.
struct Listed {
    bool made = false;
    Identity id;
};

// Reads the records of a list; what follows the first record that is not whole (a list cut by a
// full disk) is not taken. False when the bytes are no list.
bool ParseList(const QByteArray& bytes, std::map<QByteArray, Listed>& files) {
    const QByteArray header(kHeader);
    if (!bytes.startsWith(header)) return false;
    const char* at = bytes.constData() + header.size();
    const char* const end = bytes.constData() + bytes.size();
    const auto number = [&](auto& value, char after) {
        const auto [next, ec] = std::from_chars(at, end, value);
        if (ec != std::errc() || next == end || *next != after) return false;
        at = next + 1;
        return true;
    };
    while (at < end) {
        const char kind = *at;
        if (kind != 'A' && kind != 'M' && kind != 'F') break;
        if (++at == end || *at++ != ' ') break;
        Identity id;
        qint64 length = 0;
        if (!number(id.device, ' ') || !number(id.inode, ' ') || !number(id.bornSeconds, ' ') ||
            !number(id.bornNanoseconds, ' ') || !number(length, ':') || length <= 0 ||
            length >= end - at || at[length] != '\n')
            break;
        const QByteArray name(at, length);
        at += length + 1;
        if (kind == 'F')
            files.erase(name);
        else
            files[name] = Listed{kind == 'M', id};
    }
    return true;
}

QByteArray ReadDescriptor(int fd) {
    QByteArray bytes;
    char buffer[16384];
    for (off_t at = 0; bytes.size() <= kMaxListBytes;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, n);
        at += n;
    }
    return bytes;
}

QByteArray RandomLetters(int count) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out(count, 'x');
    for (char& c : out) c = letters[QRandomGenerator::system()->bounded(62)];
    return out;
}

// A name as the log shows it: a line of its own whatever bytes it holds.
QString Shown(const QByteArray& name) {
    QString text = QFile::decodeName(name);
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

// The folder of an absolute name, opened, and the last part of the name in it.
struct Place {
    int dirFd = -1;
    QByteArray base;
    explicit Place(const QByteArray& name) {
        const qsizetype slash = name.lastIndexOf('/');
        if (!name.startsWith('/') || slash == name.size() - 1) return;
        const QByteArray folder = slash == 0 ? QByteArray("/") : name.left(slash);
        dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        base = name.mid(slash + 1);
    }
    ~Place() {
        if (dirFd >= 0) ::close(dirFd);
    }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    // True when the name still leads to the file `made` (not through a link).
    bool holds(const Identity& made) const {
        Identity now;
        return dirFd >= 0 && OwnRegularFile(dirFd, base.constData(), 0, now) && SameFile(now, made);
    }
    bool remove() const { return dirFd >= 0 && ::unlinkat(dirFd, base.constData(), 0) == 0; }
};

// This instance's list: the files it made and has not yet removed or given their final name,
// written to its list file before each is made.
struct OwnList {
    std::mutex mutex;
    int dirFd = -1;  // the private folder of the list
    int fd = -1;     // the list, locked while open
    QByteArray name;
    std::map<QByteArray, Listed> files;
    bool toldUnlisted = false;

    // Drops the list of the instance this process was forked from: its lock is the parent's.
    void leave() {
        if (fd >= 0) ::close(fd);
        if (dirFd >= 0) ::close(dirFd);
        fd = dirFd = -1;
        files.clear();
    }

    bool append(const QByteArray& record) {
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) return false;
        if (WriteAll(fd, record)) return true;
        // Cut short (a full disk): the list ends where it ended before.
        (void)!::ftruncate(fd, st.st_size);
        return false;
    }

    // A list is kept only while it names a file.
    void closeIfEmpty() {
        if (!files.empty() || fd < 0) return;
        if (NameIsDescriptor(dirFd, name.constData(), fd)) ::unlinkat(dirFd, name.constData(), 0);
        ::close(fd);
        ::close(dirFd);
        fd = dirFd = -1;
    }

    void forget(const QByteArray& path) {
        if (files.erase(path) == 0) return;
        append(Record('F', path));
        closeIfEmpty();
    }

    // Opens a new list, locked, in the private folder.
    bool open(QString* why) {
        if (fd >= 0) return true;
        const QString folder = PrivateTempFolder(why);
        if (folder.isEmpty()) return false;
        const int dir =
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) {
            if (why) *why = QStringLiteral("%1: %2").arg(folder, qt_error_string(errno));
            return false;
        }
        // Made without a name where the file system can, so that it shows only once locked and
        // whole; else made by its name and locked at once (a sweep that comes between finds no
        // list in it and leaves it).
        bool unnamed = true;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray listName = kListPrefix + RandomLetters(12);
            int list = unnamed ? ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600) : -1;
            if (list < 0) {
                unnamed = false;
                list = ::openat(dir, listName.constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            }
            if (list < 0 && errno == EEXIST) continue;
            if (list < 0) break;
            bool ready = LockDescriptor(list, -1) && ::fcntl(list, F_SETFL, O_APPEND) == 0 &&
                         WriteAll(list, kHeader);
            if (ready && unnamed) {
                const QByteArray self = "/proc/self/fd/" + QByteArray::number(list);
                ready = ::linkat(AT_FDCWD, self.constData(), dir, listName.constData(),
                                 AT_SYMLINK_FOLLOW) == 0;
                if (!ready && errno != EEXIST) unnamed = false;  // no /proc: by name, then
                if (!ready) {
                    ::close(list);
                    continue;
                }
            }
            if (ready) {
                dirFd = dir;
                fd = list;
                name = listName;
                return true;
            }
            const int error = errno;
            if (!unnamed && NameIsDescriptor(dir, listName.constData(), list))
                ::unlinkat(dir, listName.constData(), 0);
            ::close(list);
            errno = error;
            break;
        }
        if (why) *why = QStringLiteral("%1: %2").arg(folder, qt_error_string(errno));
        ::close(dir);
        return false;
    }
};

OwnList& Own() {
    // Never destroyed: a worker may still make or remove a file while the program ends.
    static OwnList* own = [] {
        auto* list = new OwnList;
        ::pthread_atfork([] { Own().mutex.lock(); }, [] { Own().mutex.unlock(); },
                         [] {
                             Own().leave();
                             Own().mutex.unlock();
                         });
        return list;
    }();
    return *own;
}

QByteArray AbsoluteName(const QString& path) {
    return QFile::encodeName(QFileInfo(path).absoluteFilePath());
}

// The names in the folder `dirFd` that start with one of `prefixes`, read through an open of
// the folder of its own (a listing moves the position it reads from).
std::vector<QByteArray> NamesIn(int dirFd, std::initializer_list<const char*> prefixes) {
    std::vector<QByteArray> names;
    const int listing = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0) ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir))
        for (const char* prefix : prefixes)
            if (QByteArray(entry->d_name).startsWith(prefix)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// The names that the lists of running instances hold, made or about to be.
std::set<QByteArray> NamesHeldByRunningInstances(int dirFd, const std::set<QByteArray>& dead) {
    std::set<QByteArray> held;
    for (const QByteArray& name : NamesIn(dirFd, {kListPrefix})) {
        if (dead.count(name)) continue;
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        std::map<QByteArray, Listed> files;
        ParseList(ReadDescriptor(fd), files);
        ::close(fd);
        for (const auto& [file, listed] : files) held.insert(file);
    }
    return held;
}

}  // namespace

namespace {

// Gives a file of this instance a new name in the folder `dirFd` (whose path is `folder`):
// `base` with its last "XXXXXX" turned into random letters (a base without one is the name
// itself). The name is noted in the instance's list before `make(dirFd, name)` makes the file
// there (a descriptor of it, or -1 with errno), and the file's identity once made. The
// descriptor, with the name in *path; -1 with the system's reason in *why otherwise.
int MakeListedName(int dirFd, const QString& folder, const QString& base,
                   const std::function<int(int dirFd, const char* name)>& make, QByteArray* path,
                   QString* why) {
    const qsizetype letters = base.lastIndexOf(QStringLiteral("XXXXXX"));
    OwnList& own = Own();
    std::lock_guard guard(own.mutex);
    QString listWhy;
    if (!own.open(&listWhy) && !own.toldUnlisted) {
        own.toldUnlisted = true;
        LogLine(QStringLiteral("Temporary files are not listed (%1): an instance killed while it "
                               "holds one leaves it")
                    .arg(listWhy));
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = base;
        if (letters >= 0) name.replace(letters, 6, QString::fromLatin1(RandomLetters(6)));
        const QByteArray last = QFile::encodeName(name);
        const QByteArray full = QFile::encodeName(JoinPath(folder, name));
        if (own.files.count(full)) {
            if (letters >= 0) continue;
            if (why) *why = qt_error_string(EEXIST);
            return -1;
        }
        // Noted before it is made: a sweep that sees the file sees the name in this list.
        own.files[full] = Listed{};
        own.append(Record('A', full));
        const int fd = make(dirFd, last.constData());
        Identity id;
        if (fd < 0 || !OwnRegularFile(fd, "", AT_EMPTY_PATH, id)) {
            const int error = fd < 0 ? errno : EINVAL;
            if (fd >= 0) ::close(fd);
            own.forget(full);
            if (error == EEXIST && letters >= 0) continue;
            if (why) *why = qt_error_string(error);
            errno = error;
            return -1;
        }
        own.files[full] = Listed{true, id};
        own.append(Record('M', full, id));
        *path = full;
        return fd;
    }
    if (why) *why = QStringLiteral("no free name in %1").arg(folder);
    errno = EEXIST;
    return -1;
}

}  // namespace

bool MakeTemporaryFile(QFile& file, const QString& pattern, QString* why) {
    const QFileInfo info(pattern);
    const QString folder = info.absolutePath();
    const int dirFd =
        ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        if (why) *why = qt_error_string(errno);
        return false;
    }
    QString madePath;
    const int fd = MakeTemporaryFileAt(dirFd, folder, info.fileName(), &madePath, why);
    ::close(dirFd);
    if (fd < 0) return false;
    Identity id;
    const bool made = OwnRegularFile(fd, "", AT_EMPTY_PATH, id);
    ::close(fd);
    // Opened again by its name (which QFile keeps), and proved to be the same file; opened for
    // reading too, so that whatever stood there instead is not cut to nothing first.
    file.setFileName(madePath);
    Identity opened;
    if (made && file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) &&
        OwnRegularFile(file.handle(), "", AT_EMPTY_PATH, opened) && SameFile(opened, id))
        return true;
    if (why)
        *why = file.isOpen() ? QStringLiteral("another file took its name") : file.errorString();
    file.close();
    RemoveTemporaryFile(file.fileName());
    return false;
}

int MakeTemporaryFileAt(int dirFd, const QString& folder, const QString& pattern, QString* path,
                        QString* why) {
    QByteArray made;
    const int fd = MakeListedName(
        dirFd, folder, pattern,
        [](int at, const char* name) {
            return ::openat(at, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                            0600);
        },
        &made, why);
    if (fd >= 0 && path) *path = QFile::decodeName(made);
    return fd;
}

bool LinkTemporaryFileAt(int fd, int dirFd, const QString& folder, const QString& pattern,
                         QString* path, QString* why) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    QByteArray made;
    const int linked = MakeListedName(
        dirFd, folder, pattern,
        [&self, fd](int at, const char* name) {
            if (::linkat(AT_FDCWD, self.constData(), at, name, AT_SYMLINK_FOLLOW) != 0) return -1;
            return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        },
        &made, why);
    if (linked < 0) return false;
    ::close(linked);
    if (path) *path = QFile::decodeName(made);
    return true;
}

void ForgetTemporaryFile(const QString& path) {
    OwnList& own = Own();
    std::lock_guard guard(own.mutex);
    own.forget(AbsoluteName(path));
}

bool RemoveTemporaryFile(const QString& path) {
    const QByteArray name = AbsoluteName(path);
    OwnList& own = Own();
    std::lock_guard guard(own.mutex);
    const auto it = own.files.find(name);
    if (it == own.files.end() || !it->second.made) return false;
    const Place place(name);
    if (!place.holds(it->second.id)) {
        // Gone, or another file stands at its name: nothing of this instance is left to remove.
        own.forget(name);
        return false;
    }
    if (!place.remove()) return false;  // still this instance's to remove
    own.forget(name);
    return true;
}

int RemoveLeftTemporaryFiles() {
    QString why;
    const QString folder = PrivateTempFolder(&why);
    if (folder.isEmpty()) {
        LogLine(
            QStringLiteral("No temporary files of ended instances are looked for: %1").arg(why));
        return 0;
    }
    const int dirFd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    struct DeadList {
        int fd;
        QByteArray name;
        std::map<QByteArray, Listed> files;
    };
    std::vector<DeadList> dead;
    std::set<QByteArray> deadNames;
    for (const QByteArray& name : NamesIn(dirFd, {kListPrefix})) {
        const int fd = ::openat(dirFd, name.constData(),
                                O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        Identity id;
        DeadList list{fd, name, {}};
        // A free lock: the instance that held it is gone. A list that another sweep removed
        // meanwhile is left, and so is a file that holds no list (one being made is empty).
        if (fd < 0 || !OwnRegularFile(fd, "", AT_EMPTY_PATH, id) || !LockDescriptor(fd, 0) ||
            !NameIsDescriptor(dirFd, name.constData(), fd)) {
            if (fd >= 0) ::close(fd);
            continue;
        }
        if (const QByteArray bytes = ReadDescriptor(fd); !ParseList(bytes, list.files)) {
            if (!bytes.isEmpty())
                LogLine(QStringLiteral("%1 in %2 is no list of temporary files: left as it is")
                            .arg(Shown(name), folder));
            ::close(fd);
            continue;
        }
        deadNames.insert(name);
        dead.push_back(std::move(list));
    }
    // The files still as their gone makers made them; then, read after, the names running
    // instances hold: such an instance notes a name before it makes the file, so a file seen
    // here that one of them made is in its list by now.
    struct Candidate {
        const QByteArray* name;
        Identity id;
    };
    std::vector<Candidate> candidates;
    for (const DeadList& list : dead)
        for (const auto& [name, listed] : list.files) {
            if (!listed.made) {
                if (QFileInfo::exists(QFile::decodeName(name)))
                    LogLine(QStringLiteral("Left the temporary file %1: an ended instance was "
                                           "killed while it made it, so it cannot be proved its")
                                .arg(Shown(name)));
                continue;
            }
            const Place place(name);
            if (place.holds(listed.id))
                candidates.push_back({&name, listed.id});
            else if (struct stat st{};
                     place.dirFd >= 0 &&
                     ::fstatat(place.dirFd, place.base.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                LogLine(QStringLiteral("Left %1: it is no longer the temporary file an ended "
                                       "instance made there")
                            .arg(Shown(name)));
        }
    const std::set<QByteArray> held =
        candidates.empty() ? std::set<QByteArray>() : NamesHeldByRunningInstances(dirFd, deadNames);
    int removed = 0;
    for (const Candidate& c : candidates) {
        if (held.count(*c.name)) continue;
        const Place place(*c.name);
        if (!place.holds(c.id)) continue;
        if (place.remove()) {
            ++removed;
            LogLine(QStringLiteral("Removed the temporary file %1 that an ended instance left")
                        .arg(Shown(*c.name)));
        } else {
            LogLine(QStringLiteral("Unable to remove the temporary file %1 that an ended instance "
                                   "left: %2")
                        .arg(Shown(*c.name), qt_error_string(errno)));
        }
    }
    for (const DeadList& list : dead) {
        if (NameIsDescriptor(dirFd, list.name.constData(), list.fd))
            ::unlinkat(dirFd, list.name.constData(), 0);
        ::close(list.fd);
    }
    ::close(dirFd);
    return removed;
}

mode_t FinalFileMode(const QString& target) {
    return FinalFileModeAt(AT_FDCWD, QFile::encodeName(target));
}

mode_t FinalFileModeAt(int folder, const QByteArray& name) {
    struct stat st {};
    if (!name.isEmpty() && ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode))
        return st.st_mode & 0777;
    // The mask is read where the system shows it: setting it to read it would change it for
    // every thread meanwhile. Unknown, the file stays the user's alone.
    mode_t mask = 0077;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) mask = static_cast<mode_t>(value);
            }
    return 0666 & ~mask;
}

QString WriteFailureReason(int error, const QString& folder) {
    switch (error) {
        case ENOSPC:
            return QStringLiteral("there is no room left on the disk");
        case EDQUOT:
            return QStringLiteral("the user's share of the disk is used up");
        case EFBIG:
            return QStringLiteral("the file grew larger than the system lets this program write");
        default:
            break;
    }
    // A library that reports its own code in place of the system's: the disk tells.
    struct statvfs fs {};
    constexpr unsigned long long kNearlyFull = 1024ull * 1024ull;
    if (!folder.isEmpty() && ::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 &&
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kNearlyFull)
        return QStringLiteral("there is no room left on the disk");
    if (error != 0) return qt_error_string(error);
    // No reason kept, and the program may write files of a limited size only: that limit is the
    // likely one.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return QStringLiteral("the file grew larger than the system lets this program write");
    return QString();
}

}  // namespace zar
