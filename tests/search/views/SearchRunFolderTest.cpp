// The folder a search takes at Start and how a step ends: the folder is taken once and held for
// the whole run (a folder swapped at its name afterwards never moves the run), what a finished
// search left running keeps it (a Start there is refused naming it), every program that cannot
// start ends its step at once, a list that cannot be written is the one failure told, and the
// sheet searches what it shows after a failure.

#include "tests/search/views/LauncherTestSupport.h"
#include "tests/support/TestSupport.h"

#include "search/FolderLock.h"
#include "search/OutsideProgram.h"
#include "search/ParamFile.h"
#include "search/ResultFileRemoval.h"
#include "search/views/SearchProgressDlg.h"

#include "document/ChildProcess.h"

#include <QFileDevice>
#include <QRegularExpression>
#include <QStatusBar>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zar;
using namespace launchertest;

namespace {

qint64 RunFolderTestPid(const QString& path) {
    return ReadAll(path).trimmed().toLongLong();
}

// What another instance of the program is told when it asks for the folder: a process of its
// own (without this program's knowledge of its launchers) takes the lock and says why not.
QString AnotherInstanceIsTold(const QString& folder) {
    int told[2];
    if (::pipe(told) != 0) return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        SetFolderLockExplainer(nullptr);
        QString why;
        if (CFolderLock().Take(folder, &why)) why = QStringLiteral("taken");
        const QByteArray bytes = why.toUtf8();
        (void)!::write(told[1], bytes.constData(), static_cast<size_t>(bytes.size()));
        ::_exit(0);
    }
    ::close(told[1]);
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    ::close(told[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(bytes);
}

// A file of the fixture's folders made unexecutable in place of a program link.
void MakeUnrunnable(const QString& path) {
    QFile::remove(path);
    sheettest::WriteBytes(path, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

// A search that ended normally and left a process that writes on into its folder keeps the
// folder: a new Start there, from a new sheet, is refused before anything is removed, naming the
// process and how to end it, and another instance is told who holds the folder. Once the process
// has gone, the folder is free, and what it wrote is not taken into the next search's results.
TEST_F(LauncherFixture, ALeftoverWritingIntoTheFolderKeepsItAndTheNextStartNamesIt) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(logs + "/server.pid");
        QFile::remove(results + "/late.out");
        qputenv("ZAR_FAKE_SEARCH_MODE", "writer");
        auto first = SorvexReady();
        PressStart(*first);
        ASSERT_TRUE(WaitForEnd(*first));
        qunsetenv("ZAR_FAKE_SEARCH_MODE");
        ASSERT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
        const qint64 server = RunFolderTestPid(logs + "/server.pid");
        ASSERT_GT(server, 0);
        ASSERT_TRUE(first->IsLingering());
        ASSERT_TRUE(zartest::WaitFor([&] { return QFile::exists(results + "/late.out"); },
                                     zartest::kWorkWaitMs));

        auto second = SorvexReady();
        PressStart(*second);
        ASSERT_EQ(boxes.texts().size(), 1);
        const QString told = boxes.texts()[0];
        EXPECT_TRUE(told.contains("process " + QString::number(server))) << qPrintable(told);
        EXPECT_TRUE(told.contains("kill " + QString::number(server))) << qPrintable(told);
        EXPECT_FALSE(second->IsBusy());
        EXPECT_EQ(second->ProgressDialog(), nullptr);
        EXPECT_FALSE(second->Sheet()->IsSearchRunning());
        // Nothing was removed: the first search's files are all there.
        EXPECT_EQ(FilesIn(results, "run.*.out").size(), 3);
        EXPECT_TRUE(QFile::exists(results + "/late.out"));
        if (round == 0) {
            const QString other = AnotherInstanceIsTold(results);
            EXPECT_TRUE(other.contains("is being searched by another search")) << qPrintable(other);
            EXPECT_TRUE(other.contains("held by user ")) << qPrintable(other);
            EXPECT_TRUE(other.contains("process " + QString::number(::getpid()) + " ("))
                << qPrintable(other);
        }
        boxes.clear();

        // The process the search left is ended (the test's own, through its search): the folder
        // is free once it has gone.
        ASSERT_EQ(::kill(static_cast<pid_t>(server), SIGKILL), 0);
        ASSERT_TRUE(zartest::WaitFor([&] { return !first->IsBusy(); }, zartest::kWorkWaitMs));
        if (round == 19) {
            PressStart(*second);
            ASSERT_TRUE(WaitForEnd(*second));
            EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
            EXPECT_EQ(
                FilesIn(results, "*.out"),
                (QStringList{"run.0001.0001.2.out", "run.0002.0002.2.out", "run.0003.0003.2.out"}));
        }
    }
}

// Every program that cannot start (missing, not executable, the keeper itself) ends its step at
// once: one message naming the program, what the folder holds, no progress window, no Stop
// Search, nothing running, the folder free and the sheet there to start again.
TEST_F(LauncherFixture, AProgramThatCannotStartEndsItsStepAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* program;  // named in the message
    } cases[] = {
        {"extraction missing", [&] { QFile::remove(extraction + "/dravel_msn.exe"); },
         "dravel_msn"},
        {"extraction not executable", [&] { MakeUnrunnable(extraction + "/dravel_msn.exe"); },
         "dravel_msn"},
        {"search missing", [&] { QFile::remove(search + "/sorvex27.exe"); }, "sorvex27"},
        {"search not executable", [&] { MakeUnrunnable(search + "/sorvex27.exe"); }, "sorvex27"},
        {"keeper missing", [&] { SetSearchReaperProgram(dir.filePath("none/zar-searchreaper")); },
         "zar-searchreaper"},
        {"keeper not executable",
         [&] {
             MakeUnrunnable(dir.filePath("zar-searchreaper"));
             SetSearchReaperProgram(dir.filePath("zar-searchreaper"));
         },
         "zar-searchreaper"},
    };
    const QString fake =
        QDir(QCoreApplication::applicationDirPath()).filePath("zar_fake_search_child");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : {extraction + "/dravel_msn.exe", search + "/sorvex27.exe"}) {
            QFile::remove(name);
            ASSERT_TRUE(QFile::link(fake, name));
        }
        SetSearchReaperProgram(QString());
        c.spoil();
        // Old files to remove first: the progress window is up when the program cannot start.
        WriteOldDtaFiles(results, 2);
        auto launcher = SorvexReady();
        PressStart(*launcher);
        ASSERT_TRUE(
            zartest::WaitFor([&] { return !boxes.texts().isEmpty(); }, zartest::kWorkWaitMs));
        SetSearchReaperProgram(QString());
        ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(boxes.texts().join('|'));
        const QString told = boxes.texts()[0];
        EXPECT_TRUE(told.contains(c.program)) << qPrintable(told);
        EXPECT_TRUE(told.contains(results + " now holds ")) << qPrintable(told);
        EXPECT_FALSE(launcher->IsExtracting());
        EXPECT_FALSE(launcher->IsSearching());
        EXPECT_EQ(launcher->ProgressDialog(), nullptr);
        ASSERT_TRUE(launcher->HasRunState());
        EXPECT_TRUE(launcher->Sheet()->isVisible());
        EXPECT_FALSE(launcher->Sheet()->IsSearchRunning());
        EXPECT_EQ(launcher->Sheet()->Button(CSearchPropertySheet::kStartId)->text(),
                  "&Start Search");
        EXPECT_FALSE(launcher->Child().RunLives());
        ASSERT_TRUE(zartest::WaitFor([&] { return !launcher->IsBusy(); }, zartest::kWorkWaitMs));
        EXPECT_TRUE(owner.statusBar()->currentMessage().startsWith("Sorvex search failed: "))
            << qPrintable(owner.statusBar()->currentMessage());
        EXPECT_TRUE(CFolderLock().Take(results, nullptr));
        boxes.clear();
    }
}

// The list is written in the folder the search takes at Start (the sheet's), never in the folder
// of the settings; the programs start in it.
TEST_F(LauncherFixture, TheListIsWrittenWhereTheSearchRuns) {
    const QString chosen = dir.filePath("chosen");
    QDir().mkpath(chosen);
    qputenv("ZAR_FAKE_SEARCH_MODE", "hang");
    auto launcher = SorvexReady();
    launcher->SetStopGrace(300);
    TypeBasic(*launcher, CSearchBasicPage::kResultsEditId, chosen);
    PressStart(*launcher);
    ASSERT_TRUE(zartest::WaitFor([&] { return launcher->IsSearching(); }, zartest::kWorkWaitMs))
        << qPrintable(boxes.texts().join('|'));
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    ASSERT_TRUE(zartest::WaitFor([&] { return LoggedArguments("sorvex27").size() >= 3; },
                                 zartest::kWorkWaitMs));
    EXPECT_TRUE(QFile::exists(chosen + "/SorvexList"));
    EXPECT_TRUE(QFile::exists(chosen + "/sorvex.params"));
    EXPECT_FALSE(QFile::exists(results + "/SorvexList"));
    EXPECT_TRUE(FilesIn(results, "*").isEmpty());
    EXPECT_EQ(LoggedArguments("dravel_msn").value(0), chosen);
    EXPECT_EQ(LoggedArguments("sorvex27").value(0), chosen);
    launcher->TerminateDtaProcess();
    ASSERT_TRUE(WaitForStop(*launcher));
}

// A list that cannot be written (a full disk) is the one failure told: no search follows, no
// second box, no progress window; the sheet stays, and a Start again searches the scans it shows.
TEST_F(LauncherFixture, AListThatCannotBeWrittenIsTheOneFailureAndTheSheetSearchesWhatItShows) {
    auto launcher = SorvexReady();
    TypeBasic(*launcher, CSearchBasicPage::kScanLimitsId, "4-8");
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    PressStart(*launcher);
    ASSERT_TRUE(launcher->IsExtracting()) << qPrintable(boxes.texts().join('|'));
    // The disk is full for the window once its programs have started.
    rlimit full = before;
    full.rlim_cur = 60;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const bool told =
        zartest::WaitFor([&] { return !boxes.texts().isEmpty(); }, zartest::kWorkWaitMs);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(told);
    ASSERT_TRUE(zartest::WaitFor([&] { return !launcher->IsBusy(); }, zartest::kWorkWaitMs));
    zartest::FlushPostedEvents();
    ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(boxes.texts()[0].contains("SorvexList")) << qPrintable(boxes.texts()[0]);
    EXPECT_FALSE(QFile::exists(logs + "/sorvex27.args"));
    EXPECT_TRUE(owner.Of(kMsgSorvexReshowSheet).empty());
    EXPECT_EQ(launcher->ProgressDialog(), nullptr);
    ASSERT_TRUE(launcher->HasRunState());
    EXPECT_EQ(launcher->Sheet()->Model().basic.scanRange, (ScanPair{4, 8}));
    // Shown again as after any failure, the sheet keeps the scans it shows.
    launcher->ReshowSheet();
    EXPECT_EQ(launcher->Sheet()->Model().basic.scanRange, (ScanPair{4, 8}));
    boxes.clear();
    QFile::remove(logs + "/dravel_msn.args");
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    const QStringList args = LoggedArguments("dravel_msn");
    EXPECT_TRUE(args.contains("-F4")) << qPrintable(args.join(' '));
    EXPECT_TRUE(args.contains("-L8")) << qPrintable(args.join(' '));
}

// The folder is taken once at Start and held: swapped at its name for another folder (a link of
// another user's, where the test may make one) while old files go, the run stays in the folder it
// took, writes nothing into the other, and does not open results through the name.
TEST_F(LauncherFixture, AFolderSwappedAfterStartNeverMovesTheRun) {
    const QString elsewhere = dir.filePath("elsewhere");
    const QString moved = dir.filePath("results.moved");
    QDir().mkpath(elsewhere);
    sheettest::WriteBytes(elsewhere + "/mine.dta", "the user's own");
    WriteOldDtaFiles(results, 2);
    auto launcher = SorvexReady();
    int opened = 0;
    QObject::connect(launcher.get(), &CSearchLauncherBase::SearchFinished,
                     [&](const QString&) { ++opened; });
    std::atomic<bool> swapped{false};
    launcher->SetRemovalWork([&](int folder, const QStringList& suffixes,
                                 const std::atomic<bool>* cancel,
                                 const std::function<void(int, int)>& progress) {
        const bool renamed = QDir().rename(results, moved);
        const bool linked = renamed && QFile::link(elsewhere, results);
        if (linked && ::geteuid() == 0)
            (void)::lchown(QFile::encodeName(results).constData(), 54321, 54321);
        swapped = linked;
        return RemoveResultFiles(folder, suffixes, cancel, progress);
    });
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    ASSERT_TRUE(swapped);
    EXPECT_EQ(FilesIn(elsewhere, "*"), QStringList{"mine.dta"});
    EXPECT_EQ(sheettest::ReadBytes(elsewhere + "/mine.dta"), QByteArray("the user's own"));
    EXPECT_EQ(FilesIn(moved, "*.dta"),
              (QStringList{"run.0001.0001.2.dta", "run.0002.0002.2.dta", "run.0003.0003.2.dta"}));
    EXPECT_EQ(FilesIn(moved, "*.out").size(), 3);
    EXPECT_TRUE(QFile::exists(moved + "/sorvex.params"));
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(owner.statusBar()->currentMessage().contains("no longer leads to the folder"))
        << qPrintable(owner.statusBar()->currentMessage());
}

// A parameter file without num_description_lines opens the sheet, which says what it filled in;
// the search reads the filled-in value.
TEST_F(LauncherFixture, AFileWithoutNumDescriptionLinesOpensTheSheet) {
    CParamFile defaults;
    defaults.LoadDefaults(ParamFileType::Sorvex);
    QString text = defaults.Text();
    text.remove(QRegularExpression("num_description_lines[^\n]*\n"));
    text.replace(QRegularExpression("first_database_name[^\n]*\n"),
                 "first_database_name = " + databases + "horse.fasta\n");
    sheettest::WriteBytes(results + "/sorvex.params", text.toUtf8());
    auto launcher = std::make_unique<CSorvexLauncher>(&owner, &owner);
    owner.launcher = launcher.get();
    launcher->SetEnzymeTable(&enzymes.GetRecords());
    ASSERT_TRUE(launcher->Start(run)) << qPrintable(boxes.texts().join('|'));
    ASSERT_TRUE(launcher->HasRunState());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains("num_description_lines = 3"))
        << qPrintable(boxes.texts()[0]);
    EXPECT_FALSE(boxes.texts()[0].contains("do not take")) << qPrintable(boxes.texts()[0]);
    boxes.clear();
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(QRegularExpression("num_description_lines = 3\\b")
                    .match(QString::fromUtf8(ReadAll(logs + "/sorvex27.params")))
                    .hasMatch());
}

// In a folder a group writes together, a colleague's earlier list and parameters (files of
// another user) are replaced by the window's own, never a reason to fail; another user's link at
// the list's name is refused before anything is removed, and no progress window is left.
TEST_F(LauncherFixture, AColleaguesFilesAreReplacedAndTheirLinkIsRefusedBeforeAnyRemoval) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of a second user need root";
    const QByteArray folder = QFile::encodeName(results);
    ASSERT_EQ(::chown(folder.constData(), 0, 54321), 0);
    ASSERT_EQ(::chmod(folder.constData(), 02775), 0);
    for (const char* name : {"SorvexList", "sorvex.params"}) {
        sheettest::WriteBytes(results + "/" + name, "a colleague's\n");
        ASSERT_EQ(::chown(QFile::encodeName(results + "/" + name).constData(), 54321, 54321), 0);
    }
    auto launcher = SorvexReady();
    ASSERT_TRUE(launcher->HasRunState());
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(FilesIn(results, "run.*.out").size(), 3);
    struct stat params {};
    ASSERT_EQ(::stat(QFile::encodeName(results + "/sorvex.params").constData(), &params), 0);
    EXPECT_EQ(params.st_uid, ::geteuid());
    EXPECT_TRUE(ReadAll(logs + "/sorvex27.params").contains("first_database_name"));

    // A link of the colleague's at the list's name: refused before the old files go.
    const QString own = dir.filePath("own.txt");
    sheettest::WriteBytes(own, "the user's own");
    ASSERT_TRUE(QFile::link(own, results + "/SorvexList"));
    ASSERT_EQ(::lchown(QFile::encodeName(results + "/SorvexList").constData(), 54321, 54321), 0);
    WriteOldDtaFiles(results, 2);
    auto next = SorvexReady();
    PressStart(*next);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains("SorvexList")) << qPrintable(boxes.texts()[0]);
    EXPECT_EQ(FilesIn(results, "old.*.dta").size(), 2);
    EXPECT_EQ(FilesIn(results, "run.*.out").size(), 3);
    EXPECT_EQ(next->ProgressDialog(), nullptr);
    EXPECT_FALSE(next->IsBusy());
    EXPECT_FALSE(next->Sheet()->IsSearchRunning());
    EXPECT_EQ(sheettest::ReadBytes(own), QByteArray("the user's own"));
}
