// The SORVEX Queue, the program that runs handed-over searches one at a time: a job keeps its
// own copies of the list and the parameters, runs only a search program of the program folder on
// files of its own folder, is refused without the queue's token, and is stopped, run again or
// left as a search run directly is; its window shows what became of each. The search programs are
// played by the fake child of the launcher tests, linked into the program folder.

#include "tests/support/TestSupport.h"

#include "tools/sorvexqueue/SorvexQueue.h"
#include "tools/sorvexqueue/SorvexQueueWindow.h"

#include "document/Settings.h"
#include "platform/ipc/TokenFile.h"
#include "platform/registry/RegKey.h"
#include "search/DtaListFile.h"
#include "search/FolderLock.h"
#include "search/SearchScratch.h"
#include "search/SorvexQueueClient.h"
#include "search/SorvexQueueJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include <signal.h>

using namespace zar;

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A results folder, the database folder, and the program folder of the settings with the fake
// child in it as the search program, which logs what it was given into logs.
class QueueFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        root = dir.path();
        results = dir.filePath("results");
        databases = dir.filePath("db") + "/";
        logs = dir.filePath("logs");
        search = dir.filePath("veltrix/system/programs/ZarvikBrowser");
        for (const QString& d : {results, databases, logs, search}) QDir().mkpath(d);
        RegKey(RegRoot::LocalMachine, kGlobalKey, true)
            .writeString("Veltrix Path", dir.filePath("veltrix"));
        WriteBytes(databases + "horse.fasta", ">P1 horse protein\nMKWVTFISLL\n");
        const QString fake =
            QDir(QCoreApplication::applicationDirPath()).filePath("zar_fake_search_child");
        ASSERT_TRUE(QFile::exists(fake)) << qPrintable(fake);
        QFile::link(fake, search + "/sorvex27.exe");
        run = dir.filePath("run.mzML");
        qputenv("ZAR_FAKE_LOG", logs.toLocal8Bit());
        qunsetenv("ZAR_FAKE_SEARCH_MODE");
    }
    void TearDown() override {
        qunsetenv("ZAR_FAKE_LOG");
        qunsetenv("ZAR_FAKE_SEARCH_MODE");
    }
    QStringList LoggedArguments(const QString& role) const {
        return QString::fromUtf8(ReadAll(logs + "/" + role + ".args"))
            .split('\n', Qt::SkipEmptyParts);
    }
    static QStringList FilesIn(const QString& folder, const QString& pattern) {
        return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    }
    // A job as the daemon makes it, for a list of names in the results folder.
    SorvexQueueJob Job(const QStringList& names) {
        CDtaListFile list;
        const QString listPath = dir.filePath("list-" + QString::number(++made_));
        EXPECT_TRUE(list.Open(listPath));
        for (const QString& name : names) {
            WriteBytes(results + "/" + name, "x");
            list.AddName(name);
        }
        EXPECT_TRUE(list.Close());
        WriteBytes(results + "/sorvex.params", "first_database_name = kept\n");
        const QString program = search + "/sorvex27.exe";
        QString error;
        auto job = MakeSorvexQueueJob(run, databases + "horse.fasta", results, root,
                                      CommandListText({program, "-R" + listPath}),
                                      CommandListText({program}), "High", &error);
        EXPECT_TRUE(job) << qPrintable(error);
        return job ? *job : SorvexQueueJob{};
    }
    // A request as the daemon sends it: with the queue's token.
    static QByteArray Request(const QByteArray& body) {
        return TokenRequestLine(ReadTokenFile(SorvexQueueTokenPath()), body);
    }
    // Sends a line and returns the queue's reply.
    static QByteArray Ask(const QByteArray& line) {
        QLocalSocket socket;
        socket.connectToServer(SorvexQueueSocketPath());
        if (!socket.waitForConnected(zartest::kWorkWaitMs)) return "no connection";
        socket.write(line);
        if (!zartest::WaitFor([&] { return socket.canReadLine(); }, zartest::kWorkWaitMs))
            return "no reply";
        return socket.readLine();
    }
    // Keeps a job in the queue's folder as the queue keeps it.
    static void KeepJob(const QString& id, SorvexQueueJob job, SorvexQueueJob::State state) {
        const QString folder = CSorvexQueue::JobFolder(id);
        ASSERT_TRUE(QDir().mkpath(folder));
        job.id = id;
        job.state = state;
        WriteBytes(folder + "/SorvexList", job.list);
        WriteBytes(folder + "/sorvex.params", job.params);
        WriteBytes(folder + "/job.json", job.ToJson());
    }
    // A program of the test's own that notes that it ran.
    QString ForeignProgram() {
        const QString program = dir.filePath("foreign.sh");
        WriteBytes(program,
                   "#!/bin/sh\ntouch '" + dir.filePath("foreign-ran").toLocal8Bit() + "'\n");
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return program;
    }
    static int Permissions(const QString& path) {
        return static_cast<int>(QFileInfo(path).permissions() &
                                (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                 QFileDevice::WriteOther | QFileDevice::ExeOther));
    }
    static bool Alive(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }
    // Sends the bytes as they are and returns all the queue answers until it hangs up.
    static QByteArray UntilHungUp(const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(SorvexQueueSocketPath());
        if (!socket.waitForConnected(zartest::kWorkWaitMs)) return "no connection";
        // The answer is taken as it comes: a connection cut while writing drops what was unread.
        QByteArray reply;
        QObject::connect(&socket, &QLocalSocket::readyRead, [&] { reply += socket.readAll(); });
        socket.write(bytes);
        if (!zartest::WaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; },
                              zartest::kWorkWaitMs))
            return "not hung up";
        return reply + socket.readAll();
    }
    // The scratch folders of searches in the results folder.
    QStringList Scratch() const {
        return QDir(results).entryList({"sorvex27-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
    QString QueueProgram() const {
        return QDir(QCoreApplication::applicationDirPath()).filePath("SorvexQueue");
    }
    // The queue program started, once it takes requests.
    bool StartQueueProgram(QProcess& queue) const {
        queue.start(QueueProgram(), {});
        return queue.waitForStarted(zartest::kWorkWaitMs) &&
               zartest::WaitFor(
                   [&] {
                       return !ReadTokenFile(SorvexQueueTokenPath()).isEmpty() &&
                              QFile::exists(SorvexQueueSocketPath());
                   },
                   zartest::kWorkWaitMs);
    }
    int made_ = 0;

    zartest::ScopedConfigDir config;
    QTemporaryDir dir;
    QString root, results, databases, logs, search, run;
};

}  // namespace

TEST_F(QueueFixture, TheQueueKeepsAJobAndRunsItOnItsCopies) {
    CSorvexQueue queue;
    ASSERT_TRUE(queue.Start());
    CSorvexQueueWindow window(queue);
    const SorvexQueueJob job = Job({"a.0001.0001.2.dta", "a.0002.0002.2.dta"});
    // The program's files change after the job was handed over: the job keeps what it was given.
    QLocalSocket socket;
    socket.connectToServer(SorvexQueueSocketPath());
    ASSERT_TRUE(socket.waitForConnected(zartest::kWorkWaitMs));
    socket.write(Request(job.ToJson()));
    WriteBytes(results + "/sorvex.params", "first_database_name = changed\n");
    ASSERT_TRUE(zartest::WaitFor([&] { return socket.canReadLine(); }, zartest::kWorkWaitMs));
    EXPECT_EQ(socket.readLine(), "OK job00001\n");
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return !queue.Jobs().empty() && queue.Jobs()[0].state == SorvexQueueJob::State::Done;
        },
        zartest::kWorkWaitMs));
    EXPECT_EQ(FilesIn(results, "*.out"), (QStringList{"a.0001.0001.2.out", "a.0002.0002.2.out"}));
    EXPECT_EQ(ReadAll(logs + "/sorvex27.params"), "first_database_name = kept\n");
    const QString folder = CSorvexQueue::JobFolder("job00001");
    EXPECT_EQ(LoggedArguments("sorvex27"), (QStringList{results, "-R" + folder + "/SorvexList",
                                                        "-P" + folder + "/sorvex.params"}));
    EXPECT_FALSE(QFileInfo::exists(folder));  // a job that has run leaves nothing behind
    ASSERT_EQ(window.Table()->rowCount(), 1);
    EXPECT_EQ(window.Table()->item(0, 1)->text(), "Done");
    EXPECT_EQ(window.Table()->item(0, 0)->text(), "High");
    zartest::KeepPicture(window, QStringLiteral("queue-window"));
    // What is not a job is refused.
    socket.write(Request("{\"no\":1}"));
    ASSERT_TRUE(zartest::WaitFor([&] { return socket.canReadLine(); }, zartest::kWorkWaitMs));
    EXPECT_TRUE(socket.readLine().startsWith("ERR "));
}

TEST_F(QueueFixture, ASecondQueueShowsTheFirstAndEnds) {
    CSorvexQueue first;
    ASSERT_TRUE(first.Start());
    int shown = 0;
    QObject::connect(&first, &CSorvexQueue::ShowRequested, [&] { ++shown; });
    QProcess second;
    second.start(QDir(QCoreApplication::applicationDirPath()).filePath("SorvexQueue"), {});
    ASSERT_TRUE(zartest::WaitFor([&] { return second.state() == QProcess::NotRunning; },
                                 zartest::kWorkWaitMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(zartest::WaitFor([&] { return shown == 1; }, zartest::kWorkWaitMs));
}

// Only a request that carries the queue's token is taken: another program of the user that
// finds the socket cannot hand over a search.
TEST_F(QueueFixture, TheQueueTakesOnlyRequestsThatCarryItsToken) {
    CSorvexQueue queue;
    ASSERT_TRUE(queue.Start());
    const QByteArray json = Job({"a.0001.0001.2.dta"}).ToJson();
    EXPECT_TRUE(Ask(json + '\n').startsWith("ERR ")) << "no token";
    EXPECT_TRUE(Ask(TokenRequestLine("0123456789abcdef0123456789abcdef", json)).startsWith("ERR "))
        << "a token of its own making";
    EXPECT_EQ(Ask(Request(json)), "OK job00001\n");
    EXPECT_EQ(Permissions(SorvexQueueTokenPath()), 0) << "the token is its user's alone";
    EXPECT_EQ(Permissions(SorvexQueueFolder()), 0);
}

// A job runs a search program of the program folder on files of its own results folder, and
// nothing else, whatever the request says.
TEST_F(QueueFixture, AJobRunsOnlyASearchProgramOnFilesOfItsFolder) {
    CSorvexQueue queue;
    ASSERT_TRUE(queue.Start());
    const QString program = search + "/sorvex27.exe";
    const QString foreign = ForeignProgram();
    const struct {
        const char* name;
        std::function<void(SorvexQueueJob&)> change;
    } cases[] = {
        {"a foreign program", [&](SorvexQueueJob& j) { j.commandNoList = QStringList{foreign}; }},
        {"a copy of a search program elsewhere",
         [&](SorvexQueueJob& j) { j.commandNoList = QStringList{dir.filePath("sorvex27.exe")}; }},
        {"a list of its own",
         [&](SorvexQueueJob& j) {
             j.commandNoList = QStringList{program, "-R/etc/hosts"};
         }},
        {"a folder out of its folder",
         [&](SorvexQueueJob& j) { j.resultsDirectory = results + "/../peptide"; }},
        {"a relative folder", [&](SorvexQueueJob& j) { j.resultsDirectory = "results"; }},
        {"a name up the tree",
         [&](SorvexQueueJob& j) { j.list = "a.0001.0001.2.dta\n../run.dta\n"; }},
        {"a name elsewhere", [&](SorvexQueueJob& j) { j.list = "/etc/hosts\n"; }},
        // The search program takes names of its folder alone, without the folder.
        {"a name of the folder in full",
         [&](SorvexQueueJob& j) {
             j.list = "a.0001.0001.2.dta\n" + (results + "/a.0002.0002.2.dta\n").toUtf8();
         }},
        {"a name in a folder of the folder",
         [&](SorvexQueueJob& j) { j.list = "sub/a.0001.0001.2.dta\n"; }},
    };
    ASSERT_TRUE(QFile::copy(QFile::symLinkTarget(program), dir.filePath("sorvex27.exe")));
    for (const auto& c : cases) {
        SorvexQueueJob job = Job({"a.0001.0001.2.dta"});
        c.change(job);
        EXPECT_TRUE(Ask(Request(job.ToJson())).startsWith("ERR ")) << c.name;
    }
    EXPECT_TRUE(queue.Jobs().empty());
    // Names of the folder are the job's.
    SorvexQueueJob job = Job({"a.0001.0001.2.dta", "a.0002.0002.2.dta"});
    EXPECT_EQ(Ask(Request(job.ToJson())), "OK job00001\n");
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return !queue.Jobs().empty() && queue.Jobs()[0].state == SorvexQueueJob::State::Done;
        },
        zartest::kWorkWaitMs));
    EXPECT_FALSE(QFile::exists(dir.filePath("foreign-ran")));
}

// A job file put into the queue's folder by another hand runs no foreign program when the
// queue starts.
TEST_F(QueueFixture, AJobFileDroppedIntoTheFolderRunsNothingForeign) {
    SorvexQueueJob job = Job({"a.0001.0001.2.dta"});
    job.commandNoList = QStringList{ForeignProgram()};
    KeepJob("job00007", job, SorvexQueueJob::State::Waiting);
    CSorvexQueue queue;
    ASSERT_TRUE(queue.Start());
    ASSERT_EQ(queue.Jobs().size(), 1u);
    EXPECT_EQ(queue.Jobs()[0].state, SorvexQueueJob::State::Failed);
    EXPECT_FALSE(queue.RunningJob());
    EXPECT_FALSE(QFileInfo::exists(CSorvexQueue::JobFolder("job00007")));
    EXPECT_FALSE(QFile::exists(dir.filePath("foreign-ran")));
}

// A line that never ends is not held while it grows, token or not: the queue answers and hangs
// up.
TEST_F(QueueFixture, AnEndlessLineIsCutOff) {
    CSorvexQueue queue;
    ASSERT_TRUE(queue.Start());
    QLocalSocket socket;
    socket.connectToServer(SorvexQueueSocketPath());
    ASSERT_TRUE(socket.waitForConnected(zartest::kWorkWaitMs));
    // The answer is taken as it comes: a connection cut while writing drops what was unread.
    QByteArray reply;
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] { reply += socket.readAll(); });
    socket.write(ReadTokenFile(SorvexQueueTokenPath()).toLatin1() + ' ');
    const QByteArray block(1 << 20, 'x');
    const auto sent = [&] {
        return socket.bytesToWrite() == 0 || socket.state() != QLocalSocket::ConnectedState;
    };
    for (int i = 0; i < 40 && socket.state() == QLocalSocket::ConnectedState; ++i) {
        socket.write(block);
        ASSERT_TRUE(zartest::WaitFor(sent, zartest::kWorkWaitMs));
    }
    ASSERT_TRUE(zartest::WaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; },
                                 zartest::kWorkWaitMs));
    reply += socket.readAll();
    EXPECT_TRUE(reply.startsWith("ERR the request is too long")) << reply.left(100).toStdString();
}

// A running job's files are its user's alone, and the job is marked running: a queue started
// again while its search still runs does not run it a second time.
TEST_F(QueueFixture, ARunningJobIsNotRunASecondTime) {
    qputenv("ZAR_FAKE_SEARCH_MODE", "hang");
    {
        CSorvexQueue queue;
        ASSERT_TRUE(queue.Start());
        EXPECT_EQ(Ask(Request(Job({"a.0001.0001.2.dta"}).ToJson())), "OK job00001\n");
        const QString folder = CSorvexQueue::JobFolder("job00001");
        ASSERT_TRUE(zartest::WaitFor([&] { return QFile::exists(folder + "/running.pid"); },
                                     zartest::kWorkWaitMs));
        EXPECT_EQ(Permissions(folder), 0);
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            EXPECT_EQ(Permissions(folder + "/" + name), 0) << name.toStdString();
        EXPECT_TRUE(ReadAll(folder + "/job.json").contains("\"Running\""));
    }
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    // As a queue ended by force leaves it, its search still running.
    SorvexQueueJob job = Job({"a.0001.0001.2.dta"});
    KeepJob("job00002", job, SorvexQueueJob::State::Running);
    const QString folder = CSorvexQueue::JobFolder("job00002");
    QProcess search;
    search.start("/bin/sh", {"-c", "while :; do sleep 1; done", folder});
    ASSERT_TRUE(search.waitForStarted(zartest::kWorkWaitMs));
    WriteBytes(folder + "/running.pid", QByteArray::number(search.processId()));
    QFile::remove(logs + "/sorvex27.args");
    {
        CSorvexQueue queue;
        ASSERT_TRUE(queue.Start());
        const auto second =
            std::find_if(queue.Jobs().begin(), queue.Jobs().end(),
                         [](const SorvexQueueJob& j) { return j.id == "job00002"; });
        ASSERT_NE(second, queue.Jobs().end());
        EXPECT_EQ(second->state, SorvexQueueJob::State::Stopped);
        EXPECT_FALSE(second->note.isEmpty());
    }
    search.kill();
    search.waitForFinished(zartest::kWorkWaitMs);
    // Once that search has gone, the job runs again, and only it.
    CSorvexQueue queue;
    ASSERT_TRUE(queue.Start());
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return std::any_of(
                queue.Jobs().begin(), queue.Jobs().end(), [](const SorvexQueueJob& j) {
                    return j.id == "job00002" && j.state == SorvexQueueJob::State::Done;
                });
        },
        zartest::kWorkWaitMs));
}

// The queue ended by a signal (or killed) ends its running search with it; started again, it
// runs the job to its end.
TEST_F(QueueFixture, TheEndOfTheQueueEndsItsSearch) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        qputenv("ZAR_FAKE_SEARCH_MODE", "hang");
        QProcess queue;
        ASSERT_TRUE(StartQueueProgram(queue));
        QString id;
        ASSERT_TRUE(SendToSorvexQueue(Job({"a.0001.0001.2.dta"}), zartest::kWorkWaitMs, &id))
            << qPrintable(id);
        const QString folder = CSorvexQueue::JobFolder(id);
        ASSERT_TRUE(zartest::WaitFor([&] { return !ReadAll(folder + "/running.pid").isEmpty(); },
                                     zartest::kWorkWaitMs));
        const qint64 pid = ReadAll(folder + "/running.pid").toLongLong();
        ASSERT_TRUE(Alive(pid));
        ::kill(static_cast<pid_t>(queue.processId()), signal);
        ASSERT_TRUE(queue.waitForFinished(zartest::kWorkWaitMs));
        const bool ended = zartest::WaitFor([&] { return !Alive(pid); }, zartest::kWorkWaitMs);
        if (!ended) ::kill(static_cast<pid_t>(pid), SIGKILL);
        EXPECT_TRUE(ended) << "no search is left behind";

        qunsetenv("ZAR_FAKE_SEARCH_MODE");
        QFile::remove(results + "/a.0001.0001.2.out");
        CSorvexQueue again;
        ASSERT_TRUE(again.Start());
        ASSERT_TRUE(zartest::WaitFor(
            [&] {
                return QFile::exists(results + "/a.0001.0001.2.out") && !QFileInfo::exists(folder);
            },
            zartest::kWorkWaitMs));
    }
}

// The token comes first, within its few bytes: a connection that does not give it is answered
// and dropped before more of it is read, however much it sends.
TEST_F(QueueFixture, AConnectionWithoutTheTokenIsDroppedBeforeMoreOfItIsRead) {
    CSorvexQueue queue;
    ASSERT_TRUE(queue.Start());
    const QByteArray megabyte(1 << 20, 'x');
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a few hundred bytes without a blank", QByteArray(300, 'x')},
        {"a foreign token before a megabyte", "0123456789abcdef0123456789abcdef " + megabyte},
        {"a megabyte before the blank", megabyte + " {}\n"},
        {"a line without a token", "{}\n"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(
            UntilHungUp(c.bytes).startsWith("ERR the request carries no token of this queue"))
            << c.name;
    // With the token, a request of a megabyte and more is read whole, and each request of a
    // connection carries its own.
    SorvexQueueJob job = Job({"a.0001.0001.2.dta"});
    job.rawFile += QString(1 << 20, 'r');
    EXPECT_EQ(Ask(Request(job.ToJson())), "OK job00001\n");
    EXPECT_EQ(Ask(Request("SHOW") + Request(job.ToJson())), "OK job00002\n");
}

// Connections that give no token at all are dropped too: only so many wait at once, and none
// for long, so that they take neither the queue's memory nor its socket from the daemon.
TEST_F(QueueFixture, OnlySoManyConnectionsWaitForTheirToken) {
    CSorvexQueue queue;
    ASSERT_TRUE(queue.Start());
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 3 * CSorvexQueue::kMaxWaitingConnections; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(SorvexQueueSocketPath());
        ASSERT_TRUE(idle.back()->waitForConnected(zartest::kWorkWaitMs));
    }
    const auto connected = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const auto& socket) {
            return socket->state() == QLocalSocket::ConnectedState;
        });
    };
    ASSERT_TRUE(zartest::WaitFor(
        [&] { return connected() <= CSorvexQueue::kMaxWaitingConnections; }, zartest::kWorkWaitMs));
    EXPECT_EQ(Ask(Request(Job({"a.0001.0001.2.dta"}).ToJson())), "OK job00001\n");
    EXPECT_TRUE(zartest::WaitFor([&] { return connected() == 0; }, zartest::kWorkWaitMs));
}

// The queue ends its running search as the launcher's Stop does: asked first, the search
// removes its scratch folder; one that does not end is killed, and the queue removes what it
// left.
TEST_F(QueueFixture, TheQueueStopsItsSearchAsStopDoesAndLeavesNoScratch) {
    for (const char* mode : {"scratch", "stubborn"}) {
        SCOPED_TRACE(mode);
        qputenv("ZAR_FAKE_SEARCH_MODE", mode);
        qint64 pid = 0;
        QString id;
        {
            CSorvexQueue queue;
            ASSERT_TRUE(queue.Start());
            // Handed over as the daemon does, while this thread lets the queue answer.
            const QByteArray reply = Ask(Request(Job({"a.0001.0001.2.dta"}).ToJson()));
            ASSERT_TRUE(reply.startsWith("OK ")) << reply.toStdString();
            id = QString::fromLatin1(reply.mid(3).trimmed());
            const QString folder = CSorvexQueue::JobFolder(id);
            ASSERT_TRUE(zartest::WaitFor(
                [&] { return !ReadAll(folder + "/running.pid").isEmpty() && !Scratch().isEmpty(); },
                zartest::kWorkWaitMs));
            pid = ReadAll(folder + "/running.pid").toLongLong();
        }
        EXPECT_FALSE(Alive(pid));
        EXPECT_EQ(Scratch(), QStringList());
        // The job cut off would run first in the next queue.
        QDir(CSorvexQueue::JobFolder(id)).removeRecursively();
    }
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
}

// A queue ended by force ends its search (it asks it to stop as it goes); the scratch folder it
// made for that search, which the search keeps, goes when the queue starts again, once no search
// holds the results folder, and only while it is still the folder the queue made: a folder of
// that kind of name that the queue did not make stays.
TEST_F(QueueFixture, ScratchOfASearchEndedByForceIsRemovedWhenTheQueueStartsAgain) {
    qputenv("ZAR_FAKE_SEARCH_MODE", "scratch");
    QProcess program;
    ASSERT_TRUE(StartQueueProgram(program));
    QString id;
    ASSERT_TRUE(SendToSorvexQueue(Job({"a.0001.0001.2.dta"}), zartest::kWorkWaitMs, &id));
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return !Scratch().isEmpty() &&
                   !ReadAll(CSorvexQueue::JobFolder(id) + "/running.pid").isEmpty();
        },
        zartest::kWorkWaitMs));
    const QStringList made = Scratch();
    const qint64 pid = ReadAll(CSorvexQueue::JobFolder(id) + "/running.pid").toLongLong();
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(zartest::kWorkWaitMs));
    ASSERT_TRUE(zartest::WaitFor([&] { return !Alive(pid); }, zartest::kWorkWaitMs));
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    // Nobody removed it: the queue that made it is gone.
    EXPECT_EQ(Scratch(), made);
    // A folder of that kind of name that no queue made.
    ASSERT_TRUE(QDir().mkpath(results + "/sorvex27-Old123"));

    ASSERT_EQ(made.size(), 1);
    CSorvexQueue queue;
    ASSERT_TRUE(queue.Start());
    // Gone as the queue starts (the job, run again, has a scratch folder of its own).
    EXPECT_FALSE(QFileInfo::exists(results + "/" + made[0]));
    EXPECT_TRUE(QFileInfo(results + "/sorvex27-Old123").isDir());
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return std::any_of(queue.Jobs().begin(), queue.Jobs().end(),
                               [&](const SorvexQueueJob& j) {
                                   return j.id == id && j.state == SorvexQueueJob::State::Done;
                               });
        },
        zartest::kWorkWaitMs));
    // The job's own scratch, made again for its second run, went with it.
    EXPECT_TRUE(zartest::WaitFor([&] { return Scratch() == QStringList{"sorvex27-Old123"}; },
                                 zartest::kWorkWaitMs));
}

// A scratch folder the queue made is left when something else has taken its name, or while a
// search holds the results folder.
TEST_F(QueueFixture, AScratchFolderThatIsNoLongerTheQueuesIsLeft) {
    QString why;
    const SearchScratch scratch = MakeSearchScratch(results, &why);
    ASSERT_FALSE(scratch.IsNull()) << qPrintable(why);
    KeepJob("job00009", Job({"a.0001.0001.2.dta"}), SorvexQueueJob::State::Running);
    WriteBytes(CSorvexQueue::JobFolder("job00009") + "/running.pid", "2147483646");
    WriteBytes(CSorvexQueue::JobFolder("job00009") + "/scratch", scratch.ToRecord());
    // Moved away, and another folder put under its name.
    ASSERT_TRUE(QDir().rename(scratch.path, results + "/moved"));
    ASSERT_TRUE(QDir().mkpath(scratch.path));
    {
        CFolderLock search;
        ASSERT_TRUE(search.Take(results, nullptr));
        CSorvexQueue queue;
        ASSERT_TRUE(queue.Start());
        EXPECT_TRUE(QFileInfo(scratch.path).isDir());
        EXPECT_TRUE(QFileInfo(results + "/moved").isDir());
    }
}

// A queued search that fails shows the program's last lines and its exit status, in the table
// (its first line) and in full below it when its row is chosen, as a direct run tells them.
TEST_F(QueueFixture, AFailedJobShowsTheProgramsOwnWordsAndExitStatus) {
    qputenv("ZAR_FAKE_SEARCH_MODE", "refuse");
    CSorvexQueue queue;
    ASSERT_TRUE(queue.Start());
    CSorvexQueueWindow window(queue);
    EXPECT_EQ(Ask(Request(Job({"a.0001.0001.2.dta"}).ToJson())), "OK job00001\n");
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return !queue.Jobs().empty() && queue.Jobs()[0].state == SorvexQueueJob::State::Failed;
        },
        zartest::kWorkWaitMs));
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    const QString note = queue.Jobs()[0].note;
    EXPECT_TRUE(note.startsWith("sorvex27 ended with exit code 3.\n\n")) << note.toStdString();
    EXPECT_TRUE(note.contains("fragment_ion_tolerance = 25 is out of range (from 0 to 10)"))
        << note.toStdString();
    ASSERT_EQ(window.Table()->rowCount(), 1);
    EXPECT_EQ(window.Table()->item(0, 1)->text(), "Failed: sorvex27 ended with exit code 3.");
    window.Table()->selectRow(0);
    EXPECT_EQ(window.Details()->toPlainText(), note);
}

// A queued search whose program leaves a server behind (out of its process group, its
// environment and its descriptors gone) is done, and the job names what still runs without ending
// it; the scratch folder the queue made for the search stays until the last of them has gone.
TEST_F(QueueFixture, WhatAQueuedSearchLeftRunningIsNamedAndKeepsItsScratchFolder) {
    qputenv("ZAR_FAKE_SEARCH_MODE", "server");
    CSorvexQueue queue;
    ASSERT_TRUE(queue.Start());
    EXPECT_EQ(Ask(Request(Job({"a.0001.0001.2.dta"}).ToJson())), "OK job00001\n");
    ASSERT_TRUE(zartest::WaitFor([&] { return QFileInfo::exists(logs + "/server.pid"); },
                                 zartest::kWorkWaitMs));
    const QStringList made = Scratch();
    ASSERT_EQ(made.size(), 1);
    // The user opens a window of the server: a process of the user's inside it.
    QFile(logs + "/open-window").open(QIODevice::WriteOnly);
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return !queue.Jobs().empty() && queue.Jobs()[0].state == SorvexQueueJob::State::Done;
        },
        zartest::kWorkWaitMs));
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    const qint64 server = ReadAll(logs + "/server.pid").toLongLong();
    const qint64 window = ReadAll(logs + "/window.pid").toLongLong();
    const QString note = queue.Jobs()[0].note;
    EXPECT_TRUE(note.contains("Still running, not ended: ")) << qPrintable(note);
    EXPECT_TRUE(note.contains(QStringLiteral("process %1 (").arg(server))) << qPrintable(note);
    EXPECT_TRUE(Alive(server));
    EXPECT_TRUE(Alive(window));
    EXPECT_EQ(Scratch(), made) << "the server may still use it";

    // Both are the search's own descendants, held by its keeper: their ids are theirs.
    ::kill(static_cast<pid_t>(window), SIGKILL);
    ::kill(static_cast<pid_t>(server), SIGKILL);
    EXPECT_TRUE(zartest::WaitFor([&] { return Scratch().isEmpty(); }, zartest::kWorkWaitMs));
}
