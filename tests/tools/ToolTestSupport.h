#pragma once
// Running the outside programs as the launchers do, in tests: a listener in the place of the
// program's notification channel, and a runner that starts a built program with an argument
// list and collects its exit code, its output streams and the records it posted.

#include "platform/ipc/NotifyProtocol.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace zartest {

// The mass of a proton, as the tools count a charge's share of a mass.
inline constexpr double kProton = 1.00727646688;

// Listens on a local socket of a temporary folder and keeps every record that arrives.
class NotifyListener {
  public:
    NotifyListener();
    ~NotifyListener();
    NotifyListener(const NotifyListener&) = delete;
    NotifyListener& operator=(const NotifyListener&) = delete;

    bool listening() const { return fd_ >= 0; }
    // The value of ZV_NOTIFY for a child that should reach this listener with this token.
    QString address(const QString& token = QStringLiteral("run1")) const;
    // Waits until every connection made so far has been closed (the child has exited).
    void waitUntilQuiet();
    std::vector<zar::NotifyRecord> records() const;
    // When each record arrived (steady-clock milliseconds), in the order of records(): what a
    // user watching the progress saw, and when.
    std::vector<long long> arrivals() const;

  private:
    void serve();

    QTemporaryDir dir_;
    std::string path_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> open_{0};
    std::atomic<long long> lastActivity_{0};  // steady-clock milliseconds
    mutable std::mutex mutex_;
    std::vector<zar::NotifyRecord> records_;
    std::vector<long long> arrivals_;
    std::thread thread_;
};

struct ToolRun {
    bool started = false;
    bool crashed = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QByteArray messages;                     // with a listener: what came on the message pipe
    std::vector<zar::NotifyRecord> records;  // with a listener
    QString errText() const { return QString::fromLocal8Bit(err); }
    QString outText() const { return QString::fromLocal8Bit(out); }
};

// The built program of that name beside the test.
QString ToolPath(const QString& name);

// A descriptor of the test handed to the child open, as descriptor `number` there.
struct ChildDescriptor {
    int fd = -1;
    int number = -1;
};

// Runs the program in the folder with an argument list. With a listener, the child gets
// ZV_NOTIFY and a message pipe (ZV_MESSAGE_FD), and the records it posts and the bytes of its
// pipe are returned. extra: variables added to the environment; handed: descriptors the child
// starts with open (at numbers above those the child's start needs: 20 and up).
ToolRun RunTool(const QString& name, const QStringList& arguments, const QString& folder,
                NotifyListener* listener = nullptr,
                const QProcessEnvironment& extra = QProcessEnvironment(),
                const std::vector<ChildDescriptor>& handed = {});

// The records of one name, in order.
std::vector<zar::NotifyRecord> RecordsNamed(const std::vector<zar::NotifyRecord>& records,
                                            const char* name);

// UTF-16 little-endian bytes (a pipe message) as text.
QString FromUtf16LE(const QByteArray& bytes);

// The pipe messages of an extraction run, in order: for each (0, n) record, the next n bytes of
// its message pipe. *rest (when given) receives the bytes no record accounts for.
QStringList PipeMessages(const ToolRun& run, QByteArray* rest = nullptr);
// The file names of the "$" messages, as the launcher collects them into its list.
QStringList PipeFileNames(const ToolRun& run);

}  // namespace zartest

namespace zartest {

// A parameter file of the kind ("sorvex.params", "massmap.params") in the folder: the program's
// default text with the database and the given entries set. Returns its path.
QString WriteSearchParams(const QString& folder, bool massmap, const QString& database,
                          const std::vector<std::pair<QString, QString>>& entries = {});

// A list file as the launchers write it: UTF-16 little-endian with a byte-order mark, one name a
// line.
QString WriteSpectrumList(const QString& path, const QStringList& names);

// The folders sorvex27's runs made for Comet's files in the folder named to it for them
// (ZAR_COMET_WORK_DIR), oldest first.
QStringList CometRunFolders(const QString& named);
// The one such folder; empty (and a test failure) when there is none or more than one.
QString CometRunFolder(const QString& named);

}  // namespace zartest

namespace zartest {

// Checks every ".out" file of the names (list order: Comet's scan i is the i-th) against
// Comet's own results: the same hits in the same order with the same peptide, reference,
// further-reference count, (M+H)+, XCorr, Sp and ions, and delta Cn as the distance from the top
// hit. Returns the number of hits compared.
int ExpectOutFilesAgreeWithComet(const QString& folder, const QStringList& dtaNames,
                                 const QString& cometResults);

// The top hits of a results folder read by the search-engine result set (the run's base name
// given by its path): file information -> record.
struct TopHit {
    QString peptide;
    QString reference;
    double xcorr = 0.0;
};
std::map<QString, TopHit> ReadTopHits(const QString& folder, const QString& runPath, int* count,
                                      QStringList* messages);
// The distinct peptides (letters only, without flanking residues and marks) of the top hits
// whose reference names the protein.
std::set<QString> DistinctPeptidesOf(const std::map<QString, TopHit>& top, const QString& protein);

}  // namespace zartest
