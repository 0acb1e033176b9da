#include "tools/sorvexqueue/SorvexQueue.h"

#include "tools/common/SearchInputs.h"
#include "tools/common/SpectrumFiles.h"

#include "search/FolderLock.h"
#include "search/OutsideProgram.h"
#include "search/SearchScratch.h"

#include "document/ChildProcess.h"
#include "document/Settings.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/TextFile.h"
#include "platform/ipc/NotifyProtocol.h"
#include "platform/ipc/NotifyServer.h"
#include "platform/ipc/TokenFile.h"
#include "platform/messages/Messages.h"
#include "platform/messages/WindowWorker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace zar {

namespace {

constexpr const char* kJobRecordName = "job.json";
constexpr const char* kListName = "SorvexList";
constexpr const char* kParamsName = "sorvex.params";
// The process id of a job's running search, beside its record.
constexpr const char* kRunningName = "running.pid";
// The scratch folder the queue made for a job's search, by its identity.
constexpr const char* kScratchName = "scratch";
// A request line, at most: the list of a run of 100,000 spectra with its parameters is a few
// megabytes. A longer line is no job, and is not held in memory while it grows.
constexpr qint64 kMaxRequestBytes = qint64(32) << 20;
// The token and its blank, at most: nothing more is read of a connection until they have come.
constexpr qint64 kMaxTokenBytes = kMaxNotifyTokenLength + 1;
// A connection that has not given its token by then is dropped.
constexpr int kTokenWaitMilliseconds = 5000;

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerOnly | QFileDevice::ExeOwner;

// Written whole or not at all, and readable by the user alone: a job names programs, folders
// and a database.
bool WriteWhole(const QString& path, const QByteArray& bytes) {
    AtomicTextWriter file(path);
    if (!file.open()) return false;
    file.writeBytes(bytes);
    return file.commit() && QFile::setPermissions(path, kOwnerOnly);
}

bool MakePrivateFolder(const QString& path) {
    return QDir().mkpath(path) && QFile::setPermissions(path, kOwnerFolder);
}

QString JobsFolder() {
    return JoinPath(SorvexQueueFolder(), QStringLiteral("jobs"));
}

bool HasParentStep(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// The search programs a job may run: those the settings name, in the program folder.
bool IsSearchProgram(const QString& program) {
    const QString canonical = QFileInfo(program).canonicalFilePath();
    if (canonical.isEmpty()) return false;
    for (const QString& name : {GetSorvexProgram(), GetMassmapProgram()}) {
        const QString allowed =
            QFileInfo(ResolveOutsideProgram(SearchProgramFolder(), name)).canonicalFilePath();
        if (allowed == canonical) return true;
    }
    return false;
}

// Whether the program is the Sorvex search program, which keeps its engine's files in a scratch
// folder of the queue's making.
bool IsSorvexProgram(const QString& program) {
    const QString canonical = QFileInfo(program).canonicalFilePath();
    return !canonical.isEmpty() &&
           canonical == QFileInfo(ResolveOutsideProgram(SearchProgramFolder(), GetSorvexProgram()))
                            .canonicalFilePath();
}

void RemoveScratch(const SearchScratch& scratch) {
    QString why;
    if (!RemoveSearchScratch(scratch, &why))
        LogLine(QStringLiteral("The search's scratch folder %1 was not removed: %2")
                    .arg(scratch.path, why));
}

// Removes a job's scratch folder off the window's thread, once its search has gone.
void RemoveScratchLater(const SearchScratch& scratch, QObject* owner) {
    if (scratch.IsNull()) return;
    auto* worker = new CWindowWorker(owner);
    QObject::connect(worker, &CWindowWorker::ended, worker, &QObject::deleteLater);
    worker->Start([scratch](WorkerTask&) { RemoveScratch(scratch); });
}

SearchScratch ReadScratchRecord(const QString& jobFolder) {
    QFile record(JoinPath(jobFolder, QString::fromLatin1(kScratchName)));
    return OpenRegularFile(record) ? SearchScratch::FromRecord(record.readAll()) : SearchScratch();
}

// Why a job may not run; empty when it may. It runs a search program of the program folder on
// files of its results folder, and nothing else.
QString JobFault(const SorvexQueueJob& job) {
    const QString program = job.commandNoList.value(0);
    if (!IsSearchProgram(program))
        return QStringLiteral("%1 is not a search program of the program folder %2")
            .arg(program, SearchProgramFolder());
    for (const QString& argument : job.commandNoList.mid(1))
        if (argument.startsWith(QLatin1String("-R")) || argument.startsWith(QLatin1String("-P")))
            return QStringLiteral("the list and the parameters are the queue's own: %1")
                .arg(argument);
    const QString folder = job.resultsDirectory;
    if (!QDir::isAbsolutePath(folder) || HasParentStep(folder) || !QFileInfo(folder).isDir())
        return QStringLiteral("the results folder %1 is no folder of its own").arg(folder);
    // The search program takes the names of its folder alone: a list naming any other is refused
    // here already.
    for (const QString& name : SpectrumListNames(job.list))
        if (const QString fault = SpectrumListNameFault(name, folder); !fault.isEmpty())
            return QStringLiteral("the list names %1").arg(fault);
    return QString();
}

// True when the process of `pid` still runs the search of the job in `folder`.
bool StillRunsJob(qint64 pid, const QString& folder) {
    if (pid <= 0) return false;
    QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return command.open(QIODevice::ReadOnly) &&
           command.readAll().contains(QFile::encodeName(folder));
}

}  // namespace

CSorvexQueue::CSorvexQueue(QObject* parent) : QObject(parent) {}

CSorvexQueue::~CSorvexQueue() {
    if (process_) {
        // Ended with the queue, with every process it started, the job runs again when the
        // queue starts again; what it left goes once they have all gone.
        process_->Terminate();
        if (!process_->IsRunning()) RemoveScratch(std::exchange(scratch_, SearchScratch()));
        for (SorvexQueueJob& job : jobs_) {
            if (job.id != runningId_) continue;
            QFile::remove(JoinPath(JobFolder(job.id), QString::fromLatin1(kScratchName)));
            job.state = SorvexQueueJob::State::Waiting;
            Record(job);
            QFile::remove(JoinPath(JobFolder(job.id), QString::fromLatin1(kRunningName)));
        }
    }
    if (!token_.isEmpty()) CNotifyServer::Instance().CloseRun(token_);
}

QString CSorvexQueue::JobFolder(const QString& id) {
    return JoinPath(JobsFolder(), id);
}

bool CSorvexQueue::Start() {
    const QString path = SorvexQueueSocketPath();
    if (!MakePrivateFolder(SorvexQueueFolder())) return false;
    {
        // One queue: a second one asks the first to show itself and goes.
        QLocalSocket other;
        other.connectToServer(path);
        if (other.waitForConnected(1000)) {
            other.write(TokenRequestLine(ReadTokenFile(SorvexQueueTokenPath()), "SHOW"));
            other.waitForBytesWritten(1000);
            other.disconnectFromServer();
            return false;
        }
    }
    // Only who can read the token file may hand over jobs: a new token for every start.
    queueToken_ = NewChannelToken();
    if (!WriteTokenFile(SorvexQueueTokenPath(), queueToken_)) return false;
    QLocalServer::removeServer(path);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &CSorvexQueue::OnNewConnection);
    if (!server_->listen(path)) return false;
    LoadKeptJobs();
    RunNext();
    return true;
}

const SorvexQueueJob* CSorvexQueue::RunningJob() const {
    for (const SorvexQueueJob& job : jobs_)
        if (job.id == runningId_ && job.state == SorvexQueueJob::State::Running) return &job;
    return nullptr;
}

void CSorvexQueue::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Only so many wait for their token: a new connection ends the one waiting longest.
        QLocalSocket* oldest = nullptr;
        quint64 oldestNumber = 0;
        int waiting = 0;
        for (auto it = connections_.cbegin(); it != connections_.cend(); ++it) {
            if (it->trusted) continue;
            ++waiting;
            if (!oldest || it->number < oldestNumber) {
                oldest = it.key();
                oldestNumber = it->number;
            }
        }
        if (waiting >= kMaxWaitingConnections && oldest)
            Drop(oldest, QStringLiteral("too many connections wait for their token"));
        connections_.insert(socket, Connection{{}, 0, false, ++connectionsMade_});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            connections_.remove(socket);
            socket->deleteLater();
        });
        const quint64 number = connectionsMade_;
        QTimer::singleShot(kTokenWaitMilliseconds, socket, [this, socket, number] {
            const auto it = connections_.constFind(socket);
            if (it != connections_.cend() && it->number == number && !it->trusted)
                Drop(socket, QStringLiteral("the request carries no token of this queue"));
        });
    }
}

void CSorvexQueue::OnReadyRead(QLocalSocket* socket) {
    while (socket->bytesAvailable() > 0) {
        const auto it = connections_.find(socket);
        if (it == connections_.end()) return;
        Connection& connection = *it;
        // Until the token has come, no more is read than it takes (what came with the request
        // before is looked at first).
        const qint64 most = connection.trusted ? kMaxRequestBytes : kMaxTokenBytes;
        if (const qint64 room = most + 1 - connection.pending.size(); room > 0)
            connection.pending += socket->read(room);
        if (!TakeRequests(socket, connection)) return;
    }
}

bool CSorvexQueue::TakeRequests(QLocalSocket* socket, Connection& connection) {
    QByteArray& pending = connection.pending;
    for (;;) {
        if (!connection.trusted) {
            const qsizetype blank = pending.indexOf(' ');
            const qsizetype end = pending.indexOf('\n');
            if (blank < 0 || (end >= 0 && end < blank)) {
                if (end < 0 && pending.size() <= kMaxTokenBytes) return true;
                Drop(socket, QStringLiteral("the request carries no token of this queue"));
                return false;
            }
            QString token;
            QByteArray rest;
            if (!SplitTokenRequestLine(pending.left(blank + 1), token, rest) ||
                token != queueToken_) {
                Drop(socket, QStringLiteral("the request carries no token of this queue"));
                return false;
            }
            pending.remove(0, blank + 1);
            connection.trusted = true;
            connection.scanned = 0;
        }
        // Each byte is looked at once, however long the line grows.
        const qsizetype end = pending.indexOf('\n', connection.scanned);
        if (end < 0) {
            connection.scanned = pending.size();
            if (pending.size() <= kMaxRequestBytes) return true;
            Drop(socket, QStringLiteral("the request is too long"));
            return false;
        }
        const QByteArray request = pending.left(end).trimmed();
        pending.remove(0, end + 1);
        connection.trusted = false;
        connection.scanned = 0;
        Take(request, socket);
    }
}

void CSorvexQueue::Drop(QLocalSocket* socket, const QString& why) {
    connections_.remove(socket);
    socket->write(QueueReply(false, why));
    socket->disconnectFromServer();
}

void CSorvexQueue::Take(const QByteArray& request, QLocalSocket* socket) {
    if (request == "SHOW") {
        emit ShowRequested();
        return;
    }
    std::optional<SorvexQueueJob> job = SorvexQueueJob::FromJson(request);
    QString error = QStringLiteral("not a search job");
    if (job && Keep(*job, &error)) {
        socket->write(QueueReply(true, job->id));
        jobs_.push_back(*job);
        emit JobsChanged();
        RunNext();
        return;
    }
    socket->write(QueueReply(false, error));
}

bool CSorvexQueue::Keep(SorvexQueueJob& job, QString* error) {
    if (const QString fault = JobFault(job); !fault.isEmpty()) {
        *error = fault;
        return false;
    }
    // Ids stay unique across restarts: the first free number.
    QDir jobs(JobsFolder());
    QString id;
    do {
        id = QStringLiteral("job%1").arg(nextNumber_++, 5, 10, QLatin1Char('0'));
    } while (jobs.exists(id));
    job.id = id;
    job.state = SorvexQueueJob::State::Waiting;
    const QString folder = JobFolder(id);
    if (!MakePrivateFolder(JobsFolder()) || !MakePrivateFolder(folder) ||
        !WriteWhole(JoinPath(folder, QString::fromLatin1(kListName)), job.list) ||
        !WriteWhole(JoinPath(folder, QString::fromLatin1(kParamsName)), job.params) ||
        !Record(job)) {
        QDir(folder).removeRecursively();
        *error = QStringLiteral("cannot keep the job in %1").arg(folder);
        return false;
    }
    return true;
}

void CSorvexQueue::LoadKeptJobs() {
    const QDir jobs(JobsFolder());
    for (const QString& id : jobs.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile record(JoinPath(JobFolder(id), QString::fromLatin1(kJobRecordName)));
        std::optional<SorvexQueueJob> job;
        if (OpenRegularFile(record)) job = SorvexQueueJob::FromJson(record.readAll());
        if (!job) continue;
        job->id = id;
        // A job file not of the queue's making runs nothing foreign.
        if (const QString fault = JobFault(*job); !fault.isEmpty()) {
            job->state = SorvexQueueJob::State::Failed;
            job->note = fault;
            jobs_.push_back(*job);
            Forget(*job);
            continue;
        }
        if (job->state == SorvexQueueJob::State::Running) {
            // Its search outlived the queue that started it: it is not run a second time.
            const QString pidFile = JoinPath(JobFolder(id), QString::fromLatin1(kRunningName));
            QFile running(pidFile);
            const qint64 pid = OpenRegularFile(running) ? running.readAll().toLongLong() : 0;
            if (StillRunsJob(pid, JobFolder(id))) {
                job->state = SorvexQueueJob::State::Stopped;
                job->note = QStringLiteral("its search still runs, started before the queue was");
                jobs_.push_back(*job);
                continue;
            }
            // Its search ended with the queue: the scratch folder the queue made for it goes,
            // when no search holds its results folder any more and it is still that folder.
            const QString scratchRecord =
                JoinPath(JobFolder(id), QString::fromLatin1(kScratchName));
            const SearchScratch scratch = ReadScratchRecord(JobFolder(id));
            CFolderLock free;
            if (!scratch.IsNull() && free.Take(job->resultsDirectory, nullptr)) {
                RemoveScratch(scratch);
                QFile::remove(scratchRecord);
            }
        }
        // A job cut off by the end of the queue runs again.
        job->state = SorvexQueueJob::State::Waiting;
        jobs_.push_back(*job);
    }
    if (!jobs_.empty()) emit JobsChanged();
}

void CSorvexQueue::RunNext() {
    if (process_) return;
    SorvexQueueJob* next = nullptr;
    for (SorvexQueueJob& job : jobs_) {
        if (job.state != SorvexQueueJob::State::Waiting) continue;
        if (!next || RunsBefore(job, *next)) next = &job;
    }
    if (!next) return;
    if (const QString fault = JobFault(*next); !fault.isEmpty()) {
        next->state = SorvexQueueJob::State::Failed;
        next->note = fault;
        Forget(*next);
        emit JobsChanged();
        RunNext();
        return;
    }
    const QString folder = JobFolder(next->id);
    ProgramStart start;
    start.program = next->commandNoList.first();
    start.arguments =
        next->commandNoList.mid(1) +
        QStringList{QStringLiteral("-R") + JoinPath(folder, QString::fromLatin1(kListName)),
                    QStringLiteral("-P") + JoinPath(folder, QString::fromLatin1(kParamsName))};
    start.workingDirectory = next->resultsDirectory;
    // The engine's files go in a folder of the queue's making, removed once the search's
    // processes have all gone; a folder the user names for them is theirs, and stays.
    SearchScratch scratch;
    const QString scratchVariable = QString::fromLatin1(kSearchScratchVariable);
    if (IsSorvexProgram(start.program) && qEnvironmentVariableIsEmpty(kSearchScratchVariable)) {
        QString why;
        scratch = MakeSearchScratch(next->resultsDirectory, &why);
        if (scratch.IsNull() ||
            !WriteWhole(JoinPath(folder, QString::fromLatin1(kScratchName)), scratch.ToRecord())) {
            RemoveScratch(scratch);
            next->state = SorvexQueueJob::State::Failed;
            next->note = scratch.IsNull() ? why
                                          : QStringLiteral(
                                                "cannot keep the job's scratch folder "
                                                "in %1")
                                                .arg(folder);
            Forget(*next);
            emit JobsChanged();
            RunNext();
            return;
        }
    }
    // What the program says is kept: a job that fails shows its last lines, as a direct run does.
    start.keepOutput = true;
    // A search never outlives its queue, even one ended by force; asked to stop, it removes its
    // scratch folder as it ends.
    start.endWithParent = true;
    // Every process the search starts stays below its keeper, one that leaves the process group
    // too: a stop ends them all, and the scratch folder waits for the last of them.
    start.reaper = SearchReaperProgram();
    // The queue shows how far the search is from what the program reports.
    token_ = CNotifyServer::Instance().OpenRun(this);
    if (!token_.isEmpty()) start.environment = CNotifyServer::Instance().Environment(token_);
    if (!scratch.IsNull()) start.environment.insert(scratchVariable, scratch.path);
    scratch_ = scratch;
    auto* process = new CChildProcess(this);
    connect(process, &CChildProcess::Finished, this,
            [this](int code, bool crashed) { OnFinished(code, crashed); });
    runningId_ = next->id;
    runningFile_ = 0;
    runningPercent_ = 0;
    next->state = SorvexQueueJob::State::Running;
    Record(*next);
    process_ = process;
    emit JobsChanged();
    QString failure;
    if (!process->Start(start, &failure)) {
        process_ = nullptr;
        process->deleteLater();
        RemoveScratch(std::exchange(scratch_, SearchScratch()));
        QFile::remove(JoinPath(folder, QString::fromLatin1(kScratchName)));
        if (!token_.isEmpty()) CNotifyServer::Instance().CloseRun(token_);
        token_.clear();
        next->state = SorvexQueueJob::State::Failed;
        next->note = failure;
        runningId_.clear();
        Forget(*next);
        emit JobsChanged();
        RunNext();
        return;
    }
    // Marked running before it starts, and by its keeper's process once it has (its command line
    // holds the job's folder as the program's does): a queue started again while it runs does
    // not run it a second time.
    WriteWhole(JoinPath(folder, QString::fromLatin1(kRunningName)),
               QByteArray::number(process->KeeperId()));
}

bool CSorvexQueue::Record(const SorvexQueueJob& job) const {
    return WriteWhole(JoinPath(JobFolder(job.id), QString::fromLatin1(kJobRecordName)),
                      job.ToJson());
}

void CSorvexQueue::OnFinished(int exitCode, bool crashed) {
    if (!process_) return;
    CChildProcess* process = process_;
    process_ = nullptr;
    if (!token_.isEmpty()) CNotifyServer::Instance().CloseRun(token_);
    token_.clear();
    // The scratch folder goes once every process of the search has gone: what the program left
    // running (a server it started) keeps it, and is named in the job's note.
    const SearchScratch scratch = std::exchange(scratch_, SearchScratch());
    const std::vector<RunProcess> left = process->Leftovers();
    if (process->RunLives()) {
        connect(process, &CChildProcess::RunGone, this, [this, process, scratch] {
            RemoveScratchLater(scratch, this);
            process->deleteLater();
        });
    } else {
        RemoveScratchLater(scratch, this);
        process->deleteLater();
    }
    for (SorvexQueueJob& job : jobs_) {
        if (job.id != runningId_) continue;
        const bool ok = !crashed && exitCode == 0;
        job.state = ok ? SorvexQueueJob::State::Done : SorvexQueueJob::State::Failed;
        // The program's own words and its exit status, as a direct run tells them.
        if (!ok) {
            QString name = QFileInfo(job.commandNoList.value(0)).fileName();
            if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) name.chop(4);
            job.note = process->EndText(name);
        }
        if (!left.empty())
            job.note += (job.note.isEmpty() ? QString() : QStringLiteral(" ")) +
                        QStringLiteral("Still running, not ended: %1.").arg(RunProcessesText(left));
        Forget(job);
    }
    runningId_.clear();
    emit JobsChanged();
    RunNext();
}

void CSorvexQueue::Forget(const SorvexQueueJob& job) {
    // A job that has run is shown for this session only; its files go.
    QDir(JobFolder(job.id)).removeRecursively();
}

bool CSorvexQueue::event(QEvent* e) {
    if (e->type() != MessageEvent::eventType()) return QObject::event(e);
    auto* message = static_cast<MessageEvent*>(e);
    const auto* origin = std::any_cast<NotifyOrigin>(&message->payload());
    if (!origin || origin->token != token_) return true;
    if (RegisteredMessageName(message->message()) == QLatin1String("ZV_SORVEX_PROGRESS") &&
        (message->lParam() & 0xFFFF) == 2) {
        runningFile_ = static_cast<int>(message->wParam() & 0xFFFF);
        runningPercent_ = static_cast<int>((message->wParam() >> 16) & 0xFFFF);
        emit JobsChanged();
    }
    return true;
}

}  // namespace zar
