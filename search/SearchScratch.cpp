#include "search/SearchScratch.h"

#include "platform/core/FileLock.h"
#include "platform/core/Log.h"
#include "platform/core/MadeFolder.h"
#include "platform/core/TemporaryFiles.h"
#include "search/FolderLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

QByteArray SearchScratch::ToRecord() const {
    return QByteArray::number(identity.device) + ' ' + QByteArray::number(identity.inode) + ' ' +
           QByteArray::number(identity.bornSeconds) + ' ' +
           QByteArray::number(identity.bornNanoseconds) + '\n' + QFile::encodeName(path);
}

SearchScratch SearchScratch::FromRecord(const QByteArray& record) {
    const qsizetype line = record.indexOf('\n');
    if (line < 0) return {};
    const QList<QByteArray> numbers = record.left(line).split(' ');
    if (numbers.size() != 4) return {};
    bool ok[4] = {};
    SearchScratch scratch;
    scratch.identity.device = numbers[0].toULongLong(&ok[0]);
    scratch.identity.inode = numbers[1].toULongLong(&ok[1]);
    scratch.identity.bornSeconds = numbers[2].toLongLong(&ok[2]);
    scratch.identity.bornNanoseconds = numbers[3].toUInt(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || !scratch.identity.exists()) return {};
    scratch.path = QFile::decodeName(record.mid(line + 1));
    return scratch;
}

namespace {

QString& StartFolder() {
    static QString folder;
    return folder;
}

}  // namespace

void RecordProgramStartFolder(const QString& folder) {
    StartFolder() = folder;
}

QString ProgramStartFolder() {
    return StartFolder().isEmpty() ? QDir::currentPath() : StartFolder();
}

SearchScratch MakeSearchScratch(int resultsFolder, const QString& path, QString* why) {
    auto made = std::make_shared<CMadeFolder>();
    QString reason;
    if (!made->Make(resultsFolder, path, QString::fromLatin1(kSearchScratchPattern), &reason)) {
        if (why)
            *why = QStringLiteral("Cannot make a scratch folder in %1: %2")
                       .arg(QDir::toNativeSeparators(path), reason);
        return {};
    }
    SearchScratch scratch;
    scratch.path = made->Path();
    scratch.identity = made->Identity();
    scratch.made = std::move(made);
    return scratch;
}

SearchScratch MakeSearchScratch(const QString& resultsFolder, QString* why) {
    auto made = std::make_shared<CMadeFolder>();
    QString reason;
    if (!made->Make(resultsFolder, QString::fromLatin1(kSearchScratchPattern), &reason)) {
        if (why)
            *why = QStringLiteral("Cannot make a scratch folder in %1: %2")
                       .arg(QDir::toNativeSeparators(resultsFolder), reason);
        return {};
    }
    SearchScratch scratch;
    scratch.path = made->Path();
    scratch.identity = made->Identity();
    scratch.made = std::move(made);
    return scratch;
}

bool RemoveSearchScratch(const SearchScratch& scratch, QString* why) {
    if (scratch.IsNull()) return true;
    if (scratch.made && scratch.made->IsHeld()) return scratch.made->Remove(why);
    return CMadeFolder::RemoveLeft(scratch.path, scratch.identity, why);
}

namespace {

// The records' names in the user's temporary folder; a record is made under the hidden name,
// locked and written there, and only then takes its own.
constexpr char kRecordPrefix[] = "search-scratch-";
constexpr char kUnreadyPrefix[] = ".search-scratch-";
// Random names tried at most when each was taken.
constexpr int kNamesTried = 100;
// A record that never got its content (its maker killed as it wrote it) goes after this long.
constexpr qint64 kUnwrittenRecordSeconds = 3600;

// A record is a line and a path: what more there is, is no record.
QByteArray ReadRecord(int fd) {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return {};
    return file.read(1 << 16);
}

QByteArray RandomLetters() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out(6, 'x');
    for (char& c : out)
        c = letters[QRandomGenerator::system()->bounded(static_cast<int>(sizeof letters - 1))];
    return out;
}

bool WriteWhole(int fd, const QByteArray& bytes) {
    QFile file;
    return file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// Gives the file at `from` in the folder `dir` a new name of its own, never over another file:
// the new name, or empty with errno.
QByteArray NameFreely(int dir, const QByteArray& from) {
    for (int attempt = 0; attempt < kNamesTried; ++attempt) {
        const QByteArray to = kRecordPrefix + RandomLetters();
        if (::renameat2(dir, from.constData(), dir, to.constData(), RENAME_NOREPLACE) == 0)
            return to;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return {};
        // A file system without that rename: a link claims the name.
        if (::linkat(dir, from.constData(), dir, to.constData(), 0) == 0) {
            ::unlinkat(dir, from.constData(), 0);
            return to;
        }
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}

}  // namespace

CScratchRecord::~CScratchRecord() {
    if (fd_ >= 0) ::close(fd_);
}

bool CScratchRecord::Keep(const SearchScratch& scratch, QString* why) {
    Forget();
    const QString folder = PrivateTempFolder(why);
    if (folder.isEmpty()) return false;
    const int dir =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        if (why) *why = SystemText(errno);
        return false;
    }
    int fd = -1;
    QByteArray unready;
    for (int attempt = 0; fd < 0 && attempt < kNamesTried; ++attempt) {
        unready = kUnreadyPrefix + RandomLetters();
        fd = ::openat(dir, unready.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    // No sweep looks at the hidden name: the lock is this maker's, and the record whole, before
    // the record takes the name a sweep looks for.
    QByteArray named;
    const bool kept = fd >= 0 && LockDescriptor(fd, 0) && WriteWhole(fd, scratch.ToRecord()) &&
                      !(named = NameFreely(dir, unready)).isEmpty();
    if (!kept) {
        const int error = errno;
        if (why) *why = SystemText(error);
        if (fd >= 0) {
            if (NameIsDescriptor(dir, unready.constData(), fd))
                ::unlinkat(dir, unready.constData(), 0);
            ::close(fd);
        }
        ::close(dir);
        return false;
    }
    ::close(dir);
    fd_ = fd;
    path_ = QDir(folder).filePath(QFile::decodeName(named));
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
    const QStringList names = QDir(records).entryList(
        {QString::fromLatin1(kRecordPrefix) + "*", QString::fromLatin1(kUnreadyPrefix) + "*"},
        QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = QDir(records).filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // One that never took its name is its maker's until it is long past making: its lock is
        // not even tried meanwhile, which would keep its maker from taking it.
        const bool unready = name.startsWith(QLatin1String(kUnreadyPrefix));
        struct stat info {};
        if (unready &&
            (::fstat(fd, &info) != 0 ||
             QDateTime::currentSecsSinceEpoch() - info.st_mtime <= kUnwrittenRecordSeconds)) {
            ::close(fd);
            continue;
        }
        // Its maker still lives (another instance, or this one): its folder is its own.
        if (!LockDescriptor(fd, 0)) {
            ::close(fd);
            continue;
        }
        // Its maker let it go while this sweep opened it (a maker takes the name away before it
        // lets go of the lock): it names nobody's folder any more, though it still reads so.
        if (!NameIsDescriptor(AT_FDCWD, encoded.constData(), fd)) {
            ::close(fd);
            continue;
        }
        // One that never took its name (its maker killed as it made it) names nothing.
        const SearchScratch scratch =
            unready ? SearchScratch() : SearchScratch::FromRecord(ReadRecord(fd));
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
        bool gone = !CMadeFolder::StandsAt(scratch.path, scratch.identity);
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
