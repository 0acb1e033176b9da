#include "search/SearchScratch.h"

#include "platform/core/FileLock.h"
#include "platform/core/Log.h"
#include "platform/core/TemporaryFiles.h"
#include "search/FolderLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

// Folders within folders deeper than this are left: no search makes them.
constexpr int kDeepestFolder = 32;

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Removes what the open folder holds, never following a link; false with the reason.
bool RemoveContents(int folder, int depth, QString* why) {
    const int listed = ::dup(folder);
    if (listed < 0) {
        if (why) *why = SystemText(errno);
        return false;
    }
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        if (why) *why = SystemText(errno);
        ::close(listed);
        return false;
    }
    bool ok = true;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info {};
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            const int inner =
                ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0 || depth >= kDeepestFolder) {
                if (inner >= 0) ::close(inner);
                if (why) *why = QStringLiteral("%1 cannot be opened").arg(QFile::decodeName(name));
                ok = false;
                continue;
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
    }
    ::closedir(dir);
    return ok;
}

}  // namespace

QByteArray SearchScratch::ToRecord() const {
    return QByteArray::number(device) + ' ' + QByteArray::number(inode) + '\n' +
           QFile::encodeName(path);
}

SearchScratch SearchScratch::FromRecord(const QByteArray& record) {
    SearchScratch scratch;
    const qsizetype line = record.indexOf('\n');
    if (line < 0) return scratch;
    const QList<QByteArray> numbers = record.left(line).split(' ');
    bool deviceOk = false;
    bool inodeOk = false;
    if (numbers.size() != 2) return scratch;
    scratch.device = numbers[0].toULongLong(&deviceOk);
    scratch.inode = numbers[1].toULongLong(&inodeOk);
    if (!deviceOk || !inodeOk) return SearchScratch();
    scratch.path = QFile::decodeName(record.mid(line + 1));
    return scratch;
}

SearchScratch MakeSearchScratch(const QString& resultsFolder, QString* why) {
    QByteArray pattern =
        QFile::encodeName(QDir(resultsFolder).filePath(QStringLiteral("sorvex27-XXXXXX")));
    SearchScratch scratch;
    if (!::mkdtemp(pattern.data())) {
        if (why)
            *why = QStringLiteral("Cannot make a scratch folder in %1: %2")
                       .arg(QDir::toNativeSeparators(resultsFolder), SystemText(errno));
        return scratch;
    }
    struct stat info {};
    if (::lstat(pattern.constData(), &info) != 0) {
        if (why) *why = SystemText(errno);
        return scratch;
    }
    scratch.path = QFile::decodeName(pattern);
    scratch.device = static_cast<quint64>(info.st_dev);
    scratch.inode = static_cast<quint64>(info.st_ino);
    return scratch;
}

bool RemoveSearchScratch(const SearchScratch& scratch, QString* why) {
    if (scratch.IsNull()) return true;
    const QFileInfo where(scratch.path);
    const QByteArray parentPath = QFile::encodeName(where.path());
    const QByteArray name = QFile::encodeName(where.fileName());
    const int parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        if (errno == ENOENT) return true;
        if (why) *why = SystemText(errno);
        return false;
    }
    const auto same = [&scratch](const struct stat& info) {
        return S_ISDIR(info.st_mode) && static_cast<quint64>(info.st_dev) == scratch.device &&
               static_cast<quint64>(info.st_ino) == scratch.inode;
    };
    bool ok = true;
    const int folder =
        ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (folder < 0) {
        // Gone already; anything else under that name is not ours.
        if (errno != ENOENT) {
            if (why)
                *why = QStringLiteral(
                           "%1 is no longer the scratch folder this search made: it "
                           "was left as it is")
                           .arg(QDir::toNativeSeparators(scratch.path));
            ok = false;
        }
    } else if (::fstat(folder, &info) != 0 || !same(info)) {
        if (why)
            *why = QStringLiteral(
                       "%1 is no longer the scratch folder this search made: it was "
                       "left as it is")
                       .arg(QDir::toNativeSeparators(scratch.path));
        ok = false;
    } else {
        ok = RemoveContents(folder, 0, why);
        // Still the same folder under that name, now empty.
        struct stat now {};
        if (ok && ::fstatat(parent, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            same(now) && ::unlinkat(parent, name.constData(), AT_REMOVEDIR) != 0) {
            if (why) *why = SystemText(errno);
            ok = false;
        }
    }
    if (folder >= 0) ::close(folder);
    ::close(parent);
    return ok;
}

namespace {

// The records' names in the user's temporary folder.
constexpr char kRecordPrefix[] = "search-scratch-";
// A record that never got its content (its maker killed as it wrote it) goes after this long.
constexpr qint64 kUnwrittenRecordSeconds = 3600;

// Whether the folder is still there under its name as the folder made.
bool StillTheFolderMade(const SearchScratch& scratch) {
    struct stat info {};
    return ::lstat(QFile::encodeName(scratch.path).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode) && static_cast<quint64>(info.st_dev) == scratch.device &&
           static_cast<quint64>(info.st_ino) == scratch.inode;
}

// A record is a line and a path: what more there is, is no record.
QByteArray ReadRecord(int fd) {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return {};
    return file.read(1 << 16);
}

}  // namespace

CScratchRecord::~CScratchRecord() {
    if (fd_ >= 0) ::close(fd_);
}

bool CScratchRecord::Keep(const SearchScratch& scratch, QString* why) {
    Forget();
    const QString folder = PrivateTempFolder(why);
    if (folder.isEmpty()) return false;
    QByteArray pattern =
        QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kRecordPrefix) + "XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = SystemText(errno);
        return false;
    }
    const QByteArray record = scratch.ToRecord();
    bool written = LockDescriptor(fd, 0);
    for (qsizetype done = 0; written && done < record.size();) {
        const ssize_t n = ::write(fd, record.constData() + done, record.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        done += n > 0 ? n : 0;
    }
    if (!written) {
        if (why) *why = SystemText(errno);
        ::unlink(pattern.constData());
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = QFile::decodeName(pattern);
    return true;
}

void CScratchRecord::Forget() {
    if (fd_ < 0) return;
    // Only the record this maker wrote, still under its name.
    const QByteArray name = QFile::encodeName(path_);
    if (NameIsDescriptor(AT_FDCWD, name.constData(), fd_)) ::unlink(name.constData());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

int RemoveLeftSearchScratches(const QString& folder) {
    const QString records = PrivateTempFolder();
    if (records.isEmpty()) return 0;
    const QString only = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
    int removed = 0;
    const QStringList names =
        QDir(records).entryList({QString::fromLatin1(kRecordPrefix) + "*"}, QDir::Files);
    for (const QString& name : names) {
        const QString path = QDir(records).filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Its maker still lives (another instance, or this one): its folder is its own.
        if (!LockDescriptor(fd, 0)) {
            ::close(fd);
            continue;
        }
        const SearchScratch scratch = SearchScratch::FromRecord(ReadRecord(fd));
        struct stat info {};
        if (scratch.IsNull()) {
            if (::fstat(fd, &info) == 0 &&
                QDateTime::currentSecsSinceEpoch() - info.st_mtime > kUnwrittenRecordSeconds &&
                NameIsDescriptor(AT_FDCWD, encoded.constData(), fd))
                ::unlink(encoded.constData());
            ::close(fd);
            continue;
        }
        const QString results = QDir::cleanPath(QFileInfo(scratch.path).path());
        if (!only.isEmpty() && results != only) {
            ::close(fd);
            continue;
        }
        bool gone = !StillTheFolderMade(scratch);
        if (!gone) {
            // Its search may still run, having outlived its maker: the folder goes only once no
            // search holds the results folder.
            CFolderLock lock;
            if (only.isEmpty() && !lock.Take(results, nullptr)) {
                LogLine(QStringLiteral("The scratch folder %1 of a search whose window is gone "
                                       "stays while a search holds %2")
                            .arg(scratch.path, results));
                ::close(fd);
                continue;
            }
            QString why;
            gone = RemoveSearchScratch(scratch, &why);
            if (gone) {
                ++removed;
                LogLine(QStringLiteral("Removed the scratch folder %1 of a search whose window "
                                       "is gone")
                            .arg(scratch.path));
            } else {
                LogLine(QStringLiteral("The scratch folder %1 of a search whose window is gone "
                                       "was not removed: %2")
                            .arg(scratch.path, why));
            }
        }
        if (gone && NameIsDescriptor(AT_FDCWD, encoded.constData(), fd))
            ::unlink(encoded.constData());
        ::close(fd);
    }
    return removed;
}

}  // namespace zar
