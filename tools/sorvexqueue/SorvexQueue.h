#pragma once
// The SORVEX Queue: takes searches over its local socket (from the search daemon), keeps each
// job as files of its own (the list and the parameters as they were at Submit) until it has
// run, and runs one job at a time, highest priority first, earliest first within a priority.
// A job runs the search program in the job's results folder on the kept list and parameters.
// Jobs not yet run when the queue ends are run when it starts again; a job whose search still
// runs then is not run a second time.
//
// Only requests that carry the queue's token are taken ("<token> <request>", the token in a
// file of the queue's folder that its user alone may read), and a job may run only a search
// program of the program folder, on files of its own results folder. The token is read first,
// within its own few bytes: a connection that does not give it is dropped before anything more
// of it is read, and only so many connections wait for theirs at once.
//
// A search runs in a process group of its own and is ended with it, as the launcher's Stop ends
// one (SIGTERM, then SIGKILL after a grace time). Its engine's files go in a scratch folder the
// queue makes in the job's results folder and removes once every process of the search has
// gone; one left by a queue that ended is removed when the queue starts again, once no search
// holds the results folder.

#include "search/SearchScratch.h"
#include "search/SorvexQueueJob.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QLocalServer;
class QLocalSocket;

namespace zar {

class CChildProcess;

class CSorvexQueue : public QObject {
    Q_OBJECT
  public:
    // Connections that have not given their token yet, at most; a new one ends the oldest.
    static constexpr int kMaxWaitingConnections = 16;

    explicit CSorvexQueue(QObject* parent = nullptr);
    // A running job is ended with the queue: no search is left behind without it.
    ~CSorvexQueue() override;

    // Listens on the queue's socket and takes up the jobs kept from before; false when another
    // queue listens already (it was asked to show itself) or the socket cannot be made.
    bool Start();

    const std::vector<SorvexQueueJob>& Jobs() const { return jobs_; }
    // The job that runs now; null when none does.
    const SorvexQueueJob* RunningJob() const;
    // Progress of the running job: the file searched and the percent of the database.
    int RunningFile() const { return runningFile_; }
    int RunningPercent() const { return runningPercent_; }

    // The job's folder: its list ("SorvexList") and parameters ("sorvex.params").
    static QString JobFolder(const QString& id);

  signals:
    void JobsChanged();
    void ShowRequested();

  private:
    // What a connection sent of its next request, and whether its token was given.
    struct Connection {
        QByteArray pending;
        qsizetype scanned = 0;  // bytes of pending looked at for the line's end
        bool trusted = false;
        quint64 number = 0;  // in the order of connecting
    };

    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    // Takes the requests that pending holds; false when the connection was dropped.
    bool TakeRequests(QLocalSocket* socket, Connection& connection);
    void Drop(QLocalSocket* socket, const QString& why);
    void Take(const QByteArray& request, QLocalSocket* socket);
    bool Keep(SorvexQueueJob& job, QString* error);
    void LoadKeptJobs();
    void RunNext();
    void OnFinished(int exitCode, bool crashed);
    void Forget(const SorvexQueueJob& job);
    // Writes the job's record (job.json) as the job is now.
    bool Record(const SorvexQueueJob& job) const;
    bool event(QEvent* e) override;

    QLocalServer* server_ = nullptr;
    QHash<QLocalSocket*, Connection> connections_;
    quint64 connectionsMade_ = 0;
    std::vector<SorvexQueueJob> jobs_;
    QPointer<CChildProcess> process_;
    QString runningId_;
    SearchScratch scratch_;  // of the running job's search
    QString token_;          // of the notification channel, for the running search
    QString queueToken_;     // that requests must carry
    int runningFile_ = 0;
    int runningPercent_ = 0;
    int nextNumber_ = 1;
};

}  // namespace zar
