/*
 * Test helpers that run a built tool as a child process and capture its stdout, stderr and exit
 * state, plus the bytes it writes to a message pipe and the notify records it sends over a Unix
 * socket. A NotifyListener binds a socket under dir_ and runs a polling thread that splits
 * incoming data into newline-terminated records. RunTool passes the listener's address in
 * ZV_NOTIFY and, after the child exits, waits for the listener to go quiet before copying its
 * records. PipeMessages pairs those records with the pipe bytes to cut the stream into messages.
 * Other helpers write search inputs and check search output against Comet results.
 */
#include "tests/tools/ToolTestSupport.h"

#include "tools/sorvex/CometResults.h"
#include "tools/sorvex/SorvexSearch.h"

#include "document/SorvexResults.h"
#include "platform/ipc/NotifyClient.h"
#include "search/ParamFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace zartest {

namespace {

// Steady-clock milliseconds, used for activity stamps and arrival times, so they are only compared
// with each other and never with wall time.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Connections a child made just before it exited are accepted within one poll period.
constexpr long long kQuietMs = 250;

}  // namespace

// If the path does not fit sun_path, or socket, bind or listen fails, the constructor returns
// before setting fd_ or starting the thread, so nothing is ever accepted.
NotifyListener::NotifyListener() {
    path_ = QDir(dir_.path()).filePath(QStringLiteral("notify")).toStdString();
    sockaddr_un address{};
    // sun_path must also hold the terminating NUL, hence the >= test.
    if (path_.size() >= sizeof(address.sun_path)) return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    // The thread starts last, after fd_ is set, because serve() polls fd_ from its first pass.
    thread_ = std::thread([this] { serve(); });
}

// stop_ is checked once per pass, so the join can wait up to one 50 ms poll timeout; the listening
// socket is closed only after the thread has stopped using it.
NotifyListener::~NotifyListener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

QString NotifyListener::address(const QString& token) const {
    return QString::fromStdString(zar::FormatNotifyAddress(token.toStdString(), path_));
}

// Entry 0 of polls is the listening socket and entry i is connections[i - 1]. This holds because
// polls is rebuilt every pass, accepted clients are appended after the existing connections, and
// closed ones are erased only at the end of the pass.
void NotifyListener::serve() {
    struct Connection {
        int fd;
        std::string pending;
    };
    std::vector<Connection> connections;
    while (!stop_) {
        std::vector<pollfd> polls = {{fd_, POLLIN, 0}};
        for (const Connection& c : connections) polls.push_back({c.fd, POLLIN, 0});
        // A timeout or error, including EINTR, just re-checks stop_; any ready descriptor counts
        // as activity for waitUntilQuiet.
        if (::poll(polls.data(), polls.size(), 50) <= 0) continue;
        lastActivity_ = NowMs();
        if (polls[0].revents & POLLIN) {
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                connections.push_back({client, {}});
                ++open_;
            }
        }
        for (size_t i = 1; i < polls.size(); ++i) {
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Connection& c = connections[i - 1];
            char buffer[4096];
            const ssize_t n = ::read(c.fd, buffer, sizeof(buffer));
            // End of stream or a read error closes the connection and lowers open_, which
            // waitUntilQuiet watches. Bytes still pending without a newline are discarded with it.
            if (n <= 0) {
                ::close(c.fd);
                c.fd = -1;
                --open_;
                continue;
            }
            c.pending.append(buffer, static_cast<size_t>(n));
            size_t end;
            // One read can hold several records, or part of one. For example, pending "a\nb"
            // parses "a" and keeps "b" for the next read. Lines that ParseNotifyRecord rejects are
            // dropped.
            while ((end = c.pending.find('\n')) != std::string::npos) {
                const auto record =
                    zar::ParseNotifyRecord(std::string_view(c.pending).substr(0, end));
                c.pending.erase(0, end + 1);
                if (record) {
                    std::lock_guard lock(mutex_);
                    records_.push_back(*record);
                    // arrivals_ stays index-aligned with records_.
                    arrivals_.push_back(NowMs());
                }
            }
        }
        std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
    }
    for (const Connection& c : connections) ::close(c.fd);
}

// Returns once no connection is open and nothing has happened for kQuietMs, counted from the later
// of the last activity and this call, or when kWorkWaitMs runs out. For example, with activity at
// 1000 and the call at 1100, it returns no earlier than 1250.
void NotifyListener::waitUntilQuiet() {
    // Quiet from the call at the earliest: a child that connected, wrote and ended before this
    // listener's thread woke up is still waiting to be accepted.
    const long long start = NowMs();
    const long long until = start + zartest::kWorkWaitMs;
    while ((open_ > 0 || NowMs() - std::max<long long>(lastActivity_, start) < kQuietMs) &&
           NowMs() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::vector<zar::NotifyRecord> NotifyListener::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<long long> NotifyListener::arrivals() const {
    std::lock_guard lock(mutex_);
    return arrivals_;
}

QString ToolPath(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

ToolRun RunTool(const QString& name, const QStringList& arguments, const QString& folder,
                NotifyListener* listener, const QProcessEnvironment& extra,
                const std::vector<ChildDescriptor>& handed) {
    ToolRun run;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A ZV_NOTIFY inherited from the test's own environment is removed, so a child run without a
    // listener has no notify address from the test's environment.
    environment.remove(QStringLiteral("ZV_NOTIFY"));
    if (listener) environment.insert(QStringLiteral("ZV_NOTIFY"), listener->address());
    // Extra entries are applied last and override everything set before them.
    for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
    // The message pipe, read as it comes so that the child never waits on it.
    int pipe[2] = {-1, -1};
    // If pipe2 fails, both ends stay -1, the channel variable is not set, and the reader thread
    // exits at once.
    if (listener && ::pipe2(pipe, O_CLOEXEC) == 0)
        environment.insert(QString::fromLatin1(zar::kMessageChannelVariable),
                           QString::number(pipe[1]));
    // Both ends are close-on-exec. The modifier clears the flag on the write end only, and only in
    // the child after fork, so the tool inherits just that end.
    const int kept = pipe[1];
    process.setChildProcessModifier([kept, handed] {
        if (kept >= 0) ::fcntl(kept, F_SETFD, ::fcntl(kept, F_GETFD) & ~FD_CLOEXEC);
        // dup2 leaves the new descriptor open across exec.
        for (const ChildDescriptor& d : handed) ::dup2(d.fd, d.number);
    });
    // The reader starts before the process so the child never blocks on a full pipe. Only this
    // thread writes run.messages until the join. The loop ends at end of file, which comes once
    // every write end is closed.
    std::thread reader([&run, fd = pipe[0]] {
        char buffer[65536];
        while (fd >= 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                run.messages.append(buffer, n);
            else if (n == 0 || errno != EINTR)
                break;
        }
    });
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(ToolPath(name), arguments);
    run.started = process.waitForStarted(zartest::kWorkWaitMs);
    // Closing the parent's write end is what lets the reader see end of file when the child exits;
    // without it, reader.join() would never return. It also ends the reader when the start fails.
    if (pipe[1] >= 0) ::close(pipe[1]);
    if (run.started) process.waitForFinished(zartest::kWorkWaitMs);
    reader.join();
    if (pipe[0] >= 0) ::close(pipe[0]);
    if (!run.started) return run;
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    if (listener) {
        // Socket records may still be in flight after the child exits, so they are copied only
        // once the listener is quiet.
        listener->waitUntilQuiet();
        run.records = listener->records();
    }
    return run;
}

std::vector<zar::NotifyRecord> RecordsNamed(const std::vector<zar::NotifyRecord>& records,
                                            const char* name) {
    std::vector<zar::NotifyRecord> named;
    for (const zar::NotifyRecord& r : records)
        if (r.name == name) named.push_back(r);
    return named;
}

// Reads the bytes as host-order char16_t; a trailing odd byte is ignored.
QString FromUtf16LE(const QByteArray& bytes) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                              bytes.size() / 2);
}

// A record with wParam 0 and a positive lParam announces a pipe message of lParam bytes, cut in
// record order from the start. For example, lParams 6 then 4 take bytes 0–5 and 6–9, giving three
// and two UTF-16 units. Whatever follows goes to rest.
QStringList PipeMessages(const ToolRun& run, QByteArray* rest) {
    QStringList messages;
    qsizetype at = 0;
    for (const zar::NotifyRecord& record : run.records) {
        if (record.wParam != 0 || record.lParam <= 0) continue;
        messages << FromUtf16LE(run.messages.mid(at, record.lParam));
        at += record.lParam;
    }
    if (rest) *rest = run.messages.mid(at);
    return messages;
}

// Messages starting with '$' carry file names; the mark is removed.
QStringList PipeFileNames(const ToolRun& run) {
    QStringList names;
    for (const QString& message : PipeMessages(run))
        if (message.startsWith(QLatin1Char('$'))) names << message.mid(1);
    return names;
}

// Defaults load first, then the database name, then entries, so entries can override the database
// name. Returns an empty string if saving fails.
QString WriteSearchParams(const QString& folder, bool massmap, const QString& database,
                          const std::vector<std::pair<QString, QString>>& entries) {
    zar::CParamFile file;
    file.LoadDefaults(massmap ? zar::ParamFileType::Massmap : zar::ParamFileType::Sorvex);
    file.SetEntryString(QStringLiteral("first_database_name"), database);
    for (const auto& [key, value] : entries) file.SetEntryString(key, value);
    const QString path = QDir(folder).filePath(massmap ? QStringLiteral("massmap.params")
                                                       : QStringLiteral("sorvex.params"));
    return file.SaveAs(path) ? path : QString();
}

QString WriteSpectrumList(const QString& path, const QStringList& names) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QString();
    // Writes the FF FE mark, then each code unit low byte first, so the file is UTF-16LE on any
    // host. Each name is followed by '\n'.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString& name : names) {
        const QString line = name + QLatin1Char('\n');
        for (QChar c : line) {
            bytes.append(static_cast<char>(c.unicode() & 0xFF));
            bytes.append(static_cast<char>(c.unicode() >> 8));
        }
    }
    file.write(bytes);
    return path;
}

QStringList CometRunFolders(const QString& named) {
    const QString pattern = QString::fromLatin1(zar::kCometRunFolderPattern);
    // The filter is the pattern up to its first 'X', followed by '*'.
    const QString filter = pattern.left(pattern.indexOf(QLatin1Char('X'))) + QLatin1Char('*');
    QStringList folders;
    // QDir::Time lists newest first; prepending reverses this to oldest first.
    for (const QFileInfo& info :
         QDir(named).entryInfoList({filter}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time))
        folders.prepend(info.filePath());
    return folders;
}

QString CometRunFolder(const QString& named) {
    const QStringList folders = CometRunFolders(named);
    // Anything other than exactly one folder records a non-fatal failure listing the folders and
    // returns an empty string.
    EXPECT_EQ(folders.size(), 1) << qPrintable(named) << ": " << qPrintable(folders.join(' '));
    return folders.size() == 1 ? folders.front() : QString();
}

// For dtaNames[i], the out file is the same name with ".dta" replaced by ".out", and the Comet
// scan is i + 1. When the hit counts differ, the shorter prefix is still compared. Returns the
// number of hit pairs compared.
int ExpectOutFilesAgreeWithComet(const QString& folder, const QStringList& dtaNames,
                                 const QString& cometResults) {
    zar::CCometResults comet;
    QString error;
    EXPECT_TRUE(comet.read(cometResults, error)) << error.toStdString();
    zar::CSorvexResults set;
    int compared = 0;
    for (int i = 0; i < dtaNames.size(); ++i) {
        const QString out = QDir(folder).filePath(QString(dtaNames[i]).replace(".dta", ".out"));
        set.ParseOutFileForDisplay(out);
        int charge = 0;
        {
            QFile dta(QDir(folder).filePath(dtaNames[i]));
            EXPECT_TRUE(dta.open(QIODevice::ReadOnly));
            // The charge is the second space-separated field of the first line; for example,
            // "1234.5 2" gives 2.
            charge = QString::fromLatin1(dta.readLine()).section(' ', 1, 1).toInt();
        }
        const std::vector<zar::CometHit>& hits = comet.hits(i + 1, charge);
        EXPECT_EQ(set.GetDisplayCount(), static_cast<int>(hits.size())) << out.toStdString();
        for (int k = 0; k < set.GetDisplayCount() && k < static_cast<int>(hits.size()); ++k) {
            const zar::SearchHitRecord* r = set.GetDisplayRecord(k);
            const zar::CometHit& c = hits[static_cast<size_t>(k)];
            const QString where = QStringLiteral("%1 hit %2").arg(out).arg(k + 1);
            QString letters;
            // The peptide carries one flanking residue and one separator on each side, as in
            // "K.PEPTIDE.R". mid(2, size - 4) leaves "PEPTIDE", and non-letters such as
            // modification marks are dropped.
            for (QChar ch : r->peptide.mid(2, r->peptide.size() - 4))
                if (ch.isLetter()) letters += ch;
            EXPECT_EQ(letters, c.peptide) << where.toStdString();
            EXPECT_EQ(r->peptide.left(1), c.previousResidue) << where.toStdString();
            EXPECT_EQ(r->peptide.right(1), c.nextResidue) << where.toStdString();
            EXPECT_EQ(r->reference, c.proteins.value(0)) << where.toStdString();
            // Further references are the proteins beyond the first, using the larger of Comet's
            // count and its listed proteins.
            EXPECT_EQ(r->furtherReferences, std::max(c.proteinCount, int(c.proteins.size())) - 1)
                << where.toStdString();
            EXPECT_EQ(r->correlationRank, c.rank) << where.toStdString();
            // hitMass is compared with Comet's calculated mass plus kProton.
            EXPECT_NEAR(r->hitMass, c.calculatedMass + kProton, 1e-4) << where.toStdString();
            EXPECT_NEAR(r->correlation, c.xcorr, 1e-4) << where.toStdString();
            EXPECT_NEAR(r->preliminaryScore, c.sp, 0.051) << where.toStdString();
            EXPECT_EQ(r->ionsMatched, c.ionsMatched) << where.toStdString();
            EXPECT_EQ(r->ionsTotal, c.ionsTotal) << where.toStdString();
            // The delta is taken relative to the first Comet hit's xcorr and is zero when that
            // value is not positive.
            const double top = hits.front().xcorr;
            EXPECT_NEAR(r->deltaCorrelation, top > 0 ? (top - c.xcorr) / top : 0.0, 1e-4)
                << where.toStdString();
            ++compared;
        }
    }
    return compared;
}

// Message box texts raised while reading are returned in both the failure and success paths.
// *count is set only on success. Hits sharing a trimmed file name overwrite one another, so the
// last one read is kept.
std::map<QString, TopHit> ReadTopHits(const QString& folder, const QString& runPath, int* count,
                                      QStringList* messages) {
    MessageBoxCapture boxes;
    zar::CSorvexResults set;
    set.SetRawFilePath(runPath);
    std::map<QString, TopHit> top;
    if (!set.Initialize() || !set.ReadResults(folder)) {
        if (messages) *messages = boxes.texts();
        return top;
    }
    for (int i = 0; i < set.GetHitCount(); ++i) {
        const zar::SearchHitRecord* hit = set.GetHit(i);
        top[hit->fileInformation.trimmed()] = {hit->peptide, hit->reference, hit->correlation};
    }
    if (count) *count = set.GetHitCount();
    if (messages) *messages = boxes.texts();
    return top;
}

std::set<QString> DistinctPeptidesOf(const std::map<QString, TopHit>& top, const QString& protein) {
    std::set<QString> peptides;
    for (const auto& [file, hit] : top) {
        // The protein is matched as a substring of the reference.
        if (!hit.reference.contains(protein)) continue;
        QString letters;
        for (QChar c : hit.peptide.mid(2, hit.peptide.size() - 4))
            if (c.isLetter()) letters += c;
        peptides.insert(letters);
    }
    return peptides;
}

}  // namespace zartest
