/*
 * Finds and removes a folder's result files by name suffix, through an open folder descriptor.
 * ListResultFiles reads the names once, and RemoveResultFiles then checks and unlinks each name in
 * turn, watching a cancel flag and reporting progress. CResultFileRemover runs that work on a
 * CWindowWorker with its own duplicate of the descriptor. It relays the worker's status and
 * percent as Progress and hands back the final ResultFileRemoval through Ended. The text functions
 * word counts, progress, failures and cancellation for the user.
 */
#include "search/ResultFileRemoval.h"

#include "platform/messages/WindowWorker.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

bool EndsWithAnyCase(const char* name, size_t length, const QByteArray& suffix) {
    const auto size = static_cast<size_t>(suffix.size());
    // The name must be longer than the suffix, so an entry named just ".dta" is not taken; the
    // comparison ignores case.
    if (length <= size) return false;
    return ::strncasecmp(name + length - size, suffix.constData(), size) == 0;
}

// How often the work tells how far it has gone.
constexpr int kReportEvery = 64;

// Whether what stands at the name in the open folder is a file of the program's kinds to remove:
// a regular file, or a link (removed as the link it is).
bool IsRemovable(int dir, const char* name, unsigned char type) {
    // Most file systems fill in d_type. Only when it is DT_UNKNOWN is the entry checked with
    // fstatat, without following a link.
    if (type == DT_REG || type == DT_LNK) return true;
    if (type != DT_UNKNOWN) return false;
    struct stat info {};
    return ::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode));
}

// The names of the open folder's files (regular files and links) that end with one of the
// suffixes, as the system gives them, whatever bytes they hold; false with errno set when it
// cannot be read.
bool ListResultFiles(int dir, const QStringList& suffixes, std::vector<QByteArray>& names) {
    std::vector<QByteArray> wanted;
    for (const QString& suffix : suffixes) wanted.push_back(suffix.toLatin1());
    // A read of its own: a copy of the descriptor would share (and move) the folder's offset.
    const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        // errno is saved across close so the caller sees why the listing failed, not the close's
        // result.
        const int error = errno;
        if (listed >= 0) ::close(listed);
        errno = error;
        return false;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const size_t length = std::strlen(entry->d_name);
        bool matches = false;
        for (const QByteArray& suffix : wanted)
            matches = matches || EndsWithAnyCase(entry->d_name, length, suffix);
        if (!matches) continue;
        if (IsRemovable(dir, entry->d_name, entry->d_type))
            names.emplace_back(entry->d_name, static_cast<qsizetype>(length));
    }
    ::closedir(entries);
    return true;
}

int OpenFolder(const QString& folder) {
    // encodeName turns the path into the file system's byte form for open.
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

int CountResultFiles(int folder, const QStringList& suffixes) {
    std::vector<QByteArray> names;
    // An unopened or unreadable folder counts as 0, the same as a folder with no matching files.
    if (folder < 0 || !ListResultFiles(folder, suffixes, names)) return 0;
    return static_cast<int>(names.size());
}

int CountResultFiles(const QString& folder, const QStringList& suffixes) {
    const int dir = OpenFolder(folder);
    if (dir < 0) return 0;
    const int count = CountResultFiles(dir, suffixes);
    ::close(dir);
    return count;
}

ResultFileRemoval RemoveResultFiles(const QString& folder, const QStringList& suffixes,
                                    const std::atomic<bool>* cancel,
                                    const std::function<void(int, int)>& progress) {
    const int dir = OpenFolder(folder);
    if (dir < 0) {
        ResultFileRemoval removal;
        // The open's errno is turned into the message; found and removed stay 0.
        removal.error = QString::fromLocal8Bit(std::strerror(errno));
        return removal;
    }
    ResultFileRemoval removal = RemoveResultFiles(dir, suffixes, cancel, progress);
    ::close(dir);
    return removal;
}

ResultFileRemoval RemoveResultFiles(int dir, const QStringList& suffixes,
                                    const std::atomic<bool>* cancel,
                                    const std::function<void(int, int)>& progress) {
    ResultFileRemoval removal;
    std::vector<QByteArray> names;
    if (dir < 0 || !ListResultFiles(dir, suffixes, names)) {
        // A negative descriptor is reported as EBADF, since no call set errno.
        removal.error = QString::fromLocal8Bit(std::strerror(dir < 0 ? EBADF : errno));
        return removal;
    }
    removal.found = static_cast<int>(names.size());
    // Tells the total first, so the window can show "0 of found" before any file goes.
    if (progress) progress(0, removal.found);
    for (const QByteArray& name : names) {
        // The flag is checked before each file, so a cancel set during one removal takes effect at
        // the next name.
        if (cancel && cancel->load()) {
            removal.cancelled = true;
            break;
        }
        // Looked at again as it goes: what was put at the name meanwhile and is no file of the
        // program's kinds stays, named.
        struct stat info {};
        const bool there = ::fstatat(dir, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        // A name already gone counts as removed, whether it vanished before the check or during
        // the unlink.
        if (!there && errno == ENOENT)
            ++removal.removed;
        else if (there && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) &&
                 (::unlinkat(dir, name.constData(), 0) == 0 || errno == ENOENT))
            ++removal.removed;
        else
            removal.failed << QFile::decodeName(name);
        const int done = removal.removed + static_cast<int>(removal.failed.size());
        // With 130 files, progress is told at 64, 128 and 130.
        if (progress && (done % kReportEvery == 0 || done == removal.found))
            progress(done, removal.found);
    }
    return removal;
}

namespace {

// "1160 .dta files (all new)", "no .out files".
QString FilesText(int count, const char* suffix, int fresh) {
    // One file gives "1 .dta file"; zero gives "no .dta files".
    QString text = count == 0 ? QStringLiteral("no %1 files").arg(QLatin1String(suffix))
                              : QStringLiteral("%1 %2 file%3")
                                    .arg(count)
                                    .arg(QLatin1String(suffix))
                                    .arg(count == 1 ? QString() : QStringLiteral("s"));
    // A fresh of -1 adds nothing. A fresh of count or more gives "(all new)", so 3 of 3 reads "3
    // .dta files (all new)".
    if (count > 0 && fresh >= 0)
        text +=
            fresh >= count ? QStringLiteral(" (all new)") : QStringLiteral(" (%1 new)").arg(fresh);
    return text;
}

}  // namespace

QString FolderHoldsText(const QString& path, int dta, int fresh, int out) {
    return QStringLiteral("%1 now holds %2 and %3.")
        .arg(QDir::toNativeSeparators(path), FilesText(dta, ".dta", fresh),
             FilesText(out, ".out", -1));
}

QString RemovalProgressText(int done, int found) {
    return QStringLiteral("Removing old result files: %1 of %2").arg(done).arg(found);
}

QString RemovalFailureText(const QString& folder, const QStringList& failed) {
    constexpr int kNamesShown = 10;
    // At most ten names are joined, and "..." marks that more failed.
    QString names = failed.mid(0, kNamesShown).join(QLatin1Char('\n'));
    if (failed.size() > kNamesShown) names += QStringLiteral("\n...");
    // The first arg fills %1 with the failure count; the two-string arg fills %2 and %3 together.
    return QStringLiteral("Unable to remove %1 old result files in\n%2\n\n%3")
        .arg(failed.size())
        .arg(folder, names);
}

QString RemovalStoppedText(const QString& what, const QString& folder,
                           const ResultFileRemoval& removal) {
    return QStringLiteral(
               "%1 was cancelled while the old result files were removed: %2 of the "
               "%3 old files were removed, the other %4 are still in\n%5")
        .arg(what)
        .arg(removal.removed)
        .arg(removal.found)
        .arg(removal.Left())
        .arg(QDir::toNativeSeparators(folder));
}

// By default the work is RemoveResultFiles; SetWork can replace it.
CResultFileRemover::CResultFileRemover(QObject* parent)
    : QObject(parent),
      work_([](int folder, const QStringList& suffixes, const std::atomic<bool>* cancel,
               const std::function<void(int, int)>& progress) {
          return RemoveResultFiles(folder, suffixes, cancel, progress);
      }) {}

CResultFileRemover::~CResultFileRemover() {
    // Cancelling here lets a running worker stop between files instead of working on for a gone
    // object.
    Cancel();
}

void CResultFileRemover::Start(int folder, const QString& path, const QStringList& suffixes) {
    // Any earlier removal is cancelled. Its later ended signal is ignored, because worker_ no
    // longer points to it.
    Cancel();
    folder_ = path;
    // The work's own descriptor of the folder: it may outlive this object and its caller's.
    std::shared_ptr<int> held(new int(folder >= 0 ? ::fcntl(folder, F_DUPFD_CLOEXEC, 0) : -1),
                              [](int* fd) {
                                  if (*fd >= 0) ::close(*fd);
                                  delete fd;
                              });
    running_ = true;
    auto* worker = new CWindowWorker(this);
    worker_ = worker;
    // Shared by the work, which fills it, and the ended handler, which emits it, so it lives as
    // long as either.
    auto removal = std::make_shared<ResultFileRemoval>();
    connect(worker, &CWindowWorker::statusChanged, this,
            [this](const QString& text) { emit Progress(text, -1); });
    connect(worker, &CWindowWorker::progressChanged, this,
            [this](int percent) { emit Progress(QString(), percent); });
    connect(worker, &CWindowWorker::ended, this, [this, worker, removal] {
        worker->deleteLater();
        // A stale worker is only deleted; its result is not emitted and does not clear the running
        // state.
        if (worker != worker_) return;
        worker_ = nullptr;
        running_ = false;
        emit Ended(*removal);
    });
    // Shows "0 of 0" and 0 percent before the worker reports anything.
    emit Progress(RemovalProgressText(0, 0), 0);
    // The work holds what it reads: it may outlive this object.
    worker->Start([work = work_, held, suffixes, removal](WorkerTask& task) {
        *removal = work(*held, suffixes, &task.CancelFlag(), [&task](int done, int found) {
            task.SetStatus(RemovalProgressText(done, found));
            // Multiplied as long long so large counts cannot overflow. For example, 200 of 6000
            // gives 3 percent, and no files gives 100.
            task.SetProgress(
                found > 0 ? static_cast<int>(static_cast<long long>(done) * 100 / found) : 100);
        });
    });
}

void CResultFileRemover::Cancel() {
    // Only sets the worker's cancel request; Ended still comes when the worker ends.
    if (worker_) worker_->Cancel();
}

}  // namespace zar
