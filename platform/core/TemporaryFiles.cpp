#include "platform/core/TemporaryFiles.h"

#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include <cerrno>
#include <memory>
#include <mutex>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace zar {
namespace {

constexpr char kListPrefix[] = "process-";
constexpr char kListSuffix[] = ".list";
constexpr char kLockSuffix[] = ".lock";

QString ListPath(const QString& folder, qint64 pid) {
    return QStringLiteral("%1/%2%3%4")
        .arg(folder, QLatin1String(kListPrefix))
        .arg(pid)
        .arg(QLatin1String(kListSuffix));
}

QString LockPath(const QString& folder, qint64 pid) {
    return QStringLiteral("%1/%2%3%4")
        .arg(folder, QLatin1String(kListPrefix))
        .arg(pid)
        .arg(QLatin1String(kLockSuffix));
}

// This process's list: the files it has noted, written whole at each change, under a lock it
// holds while the list holds any.
struct OwnList {
    std::mutex mutex;
    QString folder;
    std::unique_ptr<QLockFile> lock;
    qint64 pid = 0;
    QStringList files;

    bool ready() {
        const qint64 self = QCoreApplication::applicationPid();
        if (lock && pid == self) return true;
        // A child forked from a process with a list: the lock and the list are the parent's.
        if (lock) {
            (void)lock.release();
            files.clear();
        }
        pid = self;
        folder = PrivateTempFolder();
        if (folder.isEmpty()) return false;
        auto held = std::make_unique<QLockFile>(LockPath(folder, self));
        // Held while the process has files noted, however long that is: only a process that is
        // gone leaves a lock that another may take.
        held->setStaleLockTime(0);
        if (!held->tryLock(0)) return false;
        lock = std::move(held);
        return true;
    }
    void write() {
        const QString path = ListPath(folder, pid);
        if (files.isEmpty()) {
            // Nothing left to remove: the lock goes with the list, until the next file.
            QFile::remove(path);
            lock.reset();
            return;
        }
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) return;
        out.write(files.join(QLatin1Char('\n')).toUtf8() + '\n');
        out.commit();
    }
};

OwnList& Own() {
    static OwnList list;
    return list;
}

QStringList ReadList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList files;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty()) files.append(QString::fromUtf8(line));
    return files;
}

// Removes a file a gone process noted, when it is still a plain file of this user: a name reused
// since by someone else, or turned into a link, is left alone.
bool RemoveIfOurs(const QString& path) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return ::unlink(name.constData()) == 0;
}

}  // namespace

QString PrivateTempFolder(QString* why) {
    const QString path =
        QDir(QDir::tempPath()).filePath(QStringLiteral("zarvik-%1").arg(::geteuid()));
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        if (why) *why = QStringLiteral("%1 cannot be made (%2)").arg(path, qt_error_string(errno));
        return QString();
    }
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (why) *why = QStringLiteral("%1 is not a folder").arg(path);
        return QString();
    }
    if (st.st_uid != ::geteuid()) {
        if (why) *why = QStringLiteral("%1 belongs to another user").arg(path);
        return QString();
    }
    if ((st.st_mode & 0077) != 0 && ::chmod(name.constData(), 0700) != 0) {
        if (why) *why = QStringLiteral("%1 may be read by others").arg(path);
        return QString();
    }
    return path;
}

void NoteTemporaryFile(const QString& path) {
    OwnList& own = Own();
    std::lock_guard<std::mutex> guard(own.mutex);
    if (!own.ready() || own.files.contains(path)) return;
    own.files.append(path);
    own.write();
}

void ForgetTemporaryFile(const QString& path) {
    OwnList& own = Own();
    std::lock_guard<std::mutex> guard(own.mutex);
    if (!own.lock || own.pid != QCoreApplication::applicationPid() || !own.files.removeOne(path))
        return;
    own.write();
}

int RemoveLeftTemporaryFiles() {
    const QString folder = PrivateTempFolder();
    if (folder.isEmpty()) return 0;
    const qint64 self = QCoreApplication::applicationPid();
    const QString prefix = QLatin1String(kListPrefix);
    int removed = 0;
    QSet<QString> held;  // what running processes have noted
    const QDir dir(folder);
    QSet<qint64> processes;
    for (const QString& entry :
         dir.entryList({prefix + QLatin1String("*") + QLatin1String(kListSuffix),
                        prefix + QLatin1String("*") + QLatin1String(kLockSuffix)},
                       QDir::Files | QDir::Hidden | QDir::System)) {
        bool number = false;
        const qint64 pid =
            entry.mid(prefix.size()).section(QLatin1Char('.'), 0, 0).toLongLong(&number);
        if (number) processes.insert(pid);
    }
    for (const qint64 pid : processes) {
        const QString list = ListPath(folder, pid);
        if (pid == self) {
            for (const QString& f : ReadList(list)) held.insert(f);
            continue;
        }
        QLockFile lock(LockPath(folder, pid));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0)) {
            // A running process: its files are its own.
            for (const QString& f : ReadList(list)) held.insert(f);
            continue;
        }
        for (const QString& f : ReadList(list))
            if (RemoveIfOurs(f)) ++removed;
        QFile::remove(list);
        lock.unlock();
    }
    // Export copies no list names: made by a process killed between making and noting them.
    for (const QString& entry : dir.entryList({QStringLiteral("~ZVB*.txt")}, QDir::Files)) {
        const QString path = dir.filePath(entry);
        if (!held.contains(path) && RemoveIfOurs(path)) ++removed;
    }
    if (removed > 0)
        LogLine(QStringLiteral("Removed %1 temporary files that ended programs left").arg(removed));
    return removed;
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
