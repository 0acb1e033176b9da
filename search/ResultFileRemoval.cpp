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
    if (length <= size) return false;
    return ::strncasecmp(name + length - size, suffix.constData(), size) == 0;
}

// How often the work tells how far it has gone.
constexpr int kReportEvery = 64;

// The names of the open folder's files (not folders) that end with one of the suffixes, as the
// system gives them, whatever bytes they hold; false with errno set when it cannot be read.
bool ListResultFiles(int dir, const QStringList& suffixes, std::vector<QByteArray>& names) {
    std::vector<QByteArray> wanted;
    for (const QString& suffix : suffixes) wanted.push_back(suffix.toLatin1());
    const int listed = ::dup(dir);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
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
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = ::fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(info.st_mode);
        }
        if (!isFolder) names.emplace_back(entry->d_name, static_cast<qsizetype>(length));
    }
    ::closedir(entries);
    return true;
}

int OpenFolder(const QString& folder) {
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

int CountResultFiles(const QString& folder, const QStringList& suffixes) {
    const int dir = OpenFolder(folder);
    if (dir < 0) return 0;
    std::vector<QByteArray> names;
    ListResultFiles(dir, suffixes, names);
    ::close(dir);
    return static_cast<int>(names.size());
}

ResultFileRemoval RemoveResultFiles(const QString& folder, const QStringList& suffixes,
                                    const std::atomic<bool>* cancel,
                                    const std::function<void(int, int)>& progress) {
    ResultFileRemoval removal;
    const int dir = OpenFolder(folder);
    std::vector<QByteArray> names;
    if (dir < 0 || !ListResultFiles(dir, suffixes, names)) {
        removal.error = QString::fromLocal8Bit(std::strerror(errno));
        if (dir >= 0) ::close(dir);
        return removal;
    }
    removal.found = static_cast<int>(names.size());
    if (progress) progress(0, removal.found);
    for (const QByteArray& name : names) {
        if (cancel && cancel->load()) {
            removal.cancelled = true;
            break;
        }
        if (::unlinkat(dir, name.constData(), 0) == 0 || errno == ENOENT)
            ++removal.removed;
        else
            removal.failed << QFile::decodeName(name);
        const int done = removal.removed + static_cast<int>(removal.failed.size());
        if (progress && (done % kReportEvery == 0 || done == removal.found))
            progress(done, removal.found);
    }
    ::close(dir);
    return removal;
}

QString RemovalProgressText(int done, int found) {
    return QStringLiteral("Removing old result files: %1 of %2").arg(done).arg(found);
}

QString RemovalFailureText(const QString& folder, const QStringList& failed) {
    constexpr int kNamesShown = 10;
    QString names = failed.mid(0, kNamesShown).join(QLatin1Char('\n'));
    if (failed.size() > kNamesShown) names += QStringLiteral("\n...");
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

CResultFileRemover::CResultFileRemover(QObject* parent)
    : QObject(parent), work_(RemoveResultFiles) {}

CResultFileRemover::~CResultFileRemover() {
    Cancel();
}

void CResultFileRemover::Start(const QString& folder, const QStringList& suffixes) {
    Cancel();
    folder_ = folder;
    running_ = true;
    auto* worker = new CWindowWorker(this);
    worker_ = worker;
    auto removal = std::make_shared<ResultFileRemoval>();
    connect(worker, &CWindowWorker::statusChanged, this,
            [this](const QString& text) { emit Progress(text, -1); });
    connect(worker, &CWindowWorker::progressChanged, this,
            [this](int percent) { emit Progress(QString(), percent); });
    connect(worker, &CWindowWorker::ended, this, [this, worker, removal] {
        worker->deleteLater();
        if (worker != worker_) return;
        worker_ = nullptr;
        running_ = false;
        emit Ended(*removal);
    });
    emit Progress(RemovalProgressText(0, 0), 0);
    // The work holds what it reads: it may outlive this object.
    worker->Start([work = work_, folder, suffixes, removal](WorkerTask& task) {
        *removal = work(folder, suffixes, &task.CancelFlag(), [&task](int done, int found) {
            task.SetStatus(RemovalProgressText(done, found));
            task.SetProgress(
                found > 0 ? static_cast<int>(static_cast<long long>(done) * 100 / found) : 100);
        });
    });
}

void CResultFileRemover::Cancel() {
    if (worker_) worker_->Cancel();
}

}  // namespace zar
