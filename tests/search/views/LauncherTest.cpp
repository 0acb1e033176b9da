// The launchers with stand-in programs: the whole run from the sheet's Start Search to its end,
// the messages on the way, and what a run must not do: read past its pipe buffer, take messages
// of strangers, stay busy after a failed start, leave old files or children behind, change the
// program's folder, search another folder than it listed, or break on blanks in folders.

#include "tests/search/views/LauncherTestSupport.h"
#include "tests/support/TestSupport.h"

#include "search/FolderLock.h"
#include "search/PrecursorMasses.h"
#include "search/ResultFileRemoval.h"
#include "search/SearchScratch.h"
#include "search/views/SearchProgressDlg.h"

#include "document/ChildProcess.h"
#include "document/Settings.h"
#include "platform/ipc/NotifyClient.h"
#include "platform/ipc/NotifyServer.h"
#include "platform/registry/RegKey.h"

#include <QRegularExpression>
#include <QStatusBar>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zar;
using namespace launchertest;

namespace {

bool ChildGone(qint64 pid) {
    return pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0;
}

// A run of count scans: an MS scan at every index that cycle divides, MS/MS scans between them
// with the precursor precursorAt gives for their index.
bool WritePrecursorRun(const QString& path, int count, int cycle,
                       const std::function<zar::RunPrecursor(int)>& precursorAt) {
    QString error;
    const bool written = zar::WriteRunFile(
        path, count,
        [&](int index) {
            zar::RunSpectrum s;
            s.scanNumber = index + 1;
            s.retentionTime = 0.1 * (index + 1);
            s.msLevel = index % cycle == 0 ? 1 : 2;
            s.windowLow = 300.0;
            s.windowHigh = 2000.0;
            if (s.msLevel == 2) s.precursors.push_back(precursorAt(index));
            s.mz = {350.0, 650.0, 850.0};
            s.intensity = {10.0, 100.0, 1000.0};
            return s;
        },
        error);
    EXPECT_TRUE(written) << qPrintable(error);
    return written;
}

// A search whose stand-in program waits to be stopped with a scratch folder, and the two
// processes its family log names: the program and the one it left running.
struct HangingSearch {
    QString scratch;
    qint64 program = 0;
    qint64 other = 0;
};

class StopFixture : public LauncherFixture {
  protected:
    // Starts the launcher's search with the stand-in in `mode` (a short stop grace), once it has
    // logged its family; empty when it did not get that far.
    HangingSearch StartHanging(CSearchLauncherBase& launcher, const char* mode) {
        qputenv("ZAR_FAKE_SEARCH_MODE", mode);
        launcher.SetStopGrace(300);
        PressStart(launcher);
        const QString log = logs + "/sorvex27.family";
        HangingSearch started;
        if (!zartest::WaitFor(
                [&] { return launcher.IsSearching() && ReadAll(log).split(' ').size() == 2; },
                zartest::kWorkWaitMs))
            return started;
        const QList<QByteArray> pids = ReadAll(log).split(' ');
        return {launcher.Scratch().path, pids[0].toLongLong(), pids[1].toLongLong()};
    }
};

}  // namespace

TEST_F(LauncherFixture, ASearchRunsFromExtractionToItsEnd) {
    const QString before = QDir::currentPath();
    auto launcher = SorvexReady();
    ASSERT_TRUE(launcher->HasRunState());
    EXPECT_EQ(launcher->Sheet()->windowTitle(), "TurboSORVEX Search Parameters");
    EXPECT_EQ(launcher->FirstScan(), 1);
    EXPECT_EQ(launcher->LastScan(), 10);
    PressStart(*launcher);
    EXPECT_TRUE(launcher->IsExtracting());
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));

    const QStringList dta{"run.0001.0001.2.dta", "run.0002.0002.2.dta", "run.0003.0003.2.dta"};
    EXPECT_EQ(FilesIn(results, "*.dta"), dta);
    EXPECT_EQ(FilesIn(results, "*.out"),
              (QStringList{"run.0001.0001.2.out", "run.0002.0002.2.out", "run.0003.0003.2.out"}));
    // The list file is gone with the run; the program never moved.
    EXPECT_FALSE(QFile::exists(results + "/SorvexList"));
    EXPECT_TRUE(launcher->ListPath().isEmpty());
    EXPECT_EQ(QDir::currentPath(), before);

    // The Dta files list: cleared, then one row a file (the text as the progress dialog left it).
    ASSERT_FALSE(owner.kept.empty());
    EXPECT_EQ(owner.Of(kMsgDtaListClear).size(), 1u);
    const auto names = owner.Of(kMsgDtaFileName);
    EXPECT_EQ(Texts(names),
              (QStringList{" run.0001.0001.2.", " run.0002.0002.2.", " run.0003.0003.2."}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(names[static_cast<size_t>(i)].lParam, i + 1);
    const auto times = owner.Of(kMsgDtaSearchTime);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[2].wParam, 2u);
    EXPECT_EQ(times[2].lParam, 3);
    EXPECT_EQ(launcher->FilesSearched(), 3);

    // Argument lists: options, the folder (the one the program starts in), the sheet's options,
    // the run; the search in its folder, on the very list and parameters the window wrote.
    const QStringList extractionArgs = LoggedArguments("dravel_msn");
    ASSERT_GE(extractionArgs.size(), 4);
    EXPECT_EQ(extractionArgs.first(), results);
    EXPECT_EQ(extractionArgs.mid(1, 3), (QStringList{"-Z", "-X", "-D."}));
    EXPECT_EQ(extractionArgs.last(), run);
    const QStringList searchArgs = LoggedArguments("sorvex27");
    ASSERT_EQ(searchArgs.size(), 3) << qPrintable(searchArgs.join(' '));
    EXPECT_EQ(searchArgs[0], results);
    EXPECT_TRUE(QRegularExpression("^-R/dev/fd/[0-9]+$").match(searchArgs[1]).hasMatch());
    EXPECT_TRUE(QRegularExpression("^-P/dev/fd/[0-9]+$").match(searchArgs[2]).hasMatch());
    EXPECT_TRUE(ReadAll(logs + "/sorvex27.params").contains("first_database_name"));
    EXPECT_EQ(launcher->SearchedDirectory(), results);
}

TEST_F(LauncherFixture, BlanksInFoldersAreNoProblem) {
    const QString spaced = dir.filePath("my results");
    QDir().mkpath(spaced);
    SetSorvexResultsDirectory(spaced);
    auto launcher = SorvexReady();
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(FilesIn(spaced, "*.out").size(), 3);
    EXPECT_TRUE(LoggedArguments("dravel_msn").contains("-D."));
    EXPECT_EQ(LoggedArguments("dravel_msn").value(0), spaced);
    EXPECT_EQ(LoggedArguments("sorvex27").first(), spaced);
}

// A new user's results folder is there when the first search is set up; a folder the user set
// that is missing is named as the Configuration dialog shows it.
TEST_F(LauncherFixture, ResultsFolderOfANewUserIsMadeAndAMissingOneIsNamedAsShown) {
    zartest::ScopedConfigDir fresh;
    const auto made = std::make_unique<CSorvexLauncher>(&owner, &owner);
    EXPECT_TRUE(made->ResultsDirectoryExists());
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(QFileInfo(GetSorvexResultsDirectory()).isDir());
    EXPECT_TRUE(QFileInfo(GetPeptideResultsDirectory()).isDir());

    SetSorvexResultsDirectory("C:\\Data\\gone");
    const auto missing = std::make_unique<CSorvexLauncher>(&owner, &owner);
    EXPECT_FALSE(missing->ResultsDirectoryExists());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith("Directory /Data/gone does not exist."))
        << qPrintable(boxes.texts()[0]);
}

TEST_F(LauncherFixture, ARawFileWithABlankIsRefusedBeforeItIsRead) {
    auto launcher = std::make_unique<CSorvexLauncher>(&owner, &owner);
    EXPECT_FALSE(launcher->Start(dir.filePath("no such run.mzML")));
    EXPECT_EQ(boxes.texts(),
              QStringList{"Cannot run Sorvex on files with a space in filename.\n Name of file = " +
                          dir.filePath("no such run.mzML") + "\n"});
    EXPECT_FALSE(launcher->HasRunState());
    EXPECT_TRUE(launcher->Start(QString()));
    EXPECT_FALSE(launcher->HasRunState());
}

TEST_F(LauncherFixture, StartChecksTheRun) {
    const QString ms1 = dir.filePath("ms1.mzML");
    ASSERT_TRUE(WriteSmallRun(ms1, 4, true));
    struct Case {
        QString run;
        bool sorvex;
        bool opens;
        QString message;
        bool readerFirst = false;
    } cases[] = {
        {dir.filePath("missing.mzML"), true, false, "Error - failed to open raw file.\n", true},
        {ms1, true, false,
         "Unable to run Sorvex Search. No MS/MSdata\navailable in scan range selected in file\n" +
             ms1 + "\n"},
        // Peptide mapping needs no MS/MS scans.
        {ms1, false, true, ""},
    };
    for (const Case& c : cases) {
        boxes.clear();
        std::unique_ptr<CSearchLauncherBase> launcher;
        if (c.sorvex) {
            launcher = std::make_unique<CSorvexLauncher>(&owner, &owner);
        } else {
            launcher = std::make_unique<CMassmapLauncher>(&owner, &owner);
        }
        EXPECT_EQ(launcher->Start(c.run), c.opens) << qPrintable(c.run);
        EXPECT_EQ(launcher->HasRunState(), c.opens);
        if (c.message.isEmpty()) continue;
        ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(c.run);
        if (c.readerFirst) {
            // The fixed first line, then the reader's reason naming the run, and no guess.
            EXPECT_TRUE(boxes.texts()[0].startsWith(c.message)) << qPrintable(boxes.texts()[0]);
            EXPECT_FALSE(boxes.texts()[0].contains("newer revision"))
                << qPrintable(boxes.texts()[0]);
            EXPECT_TRUE(boxes.texts()[0].contains(QFileInfo(c.run).fileName()));
        } else {
            EXPECT_EQ(boxes.texts()[0], c.message);
        }
    }
}

TEST_F(LauncherFixture, AFailedExtractionStartLeavesTheSheetReadyAgain) {
    QFile::remove(extraction + "/dravel_msn.exe");
    auto launcher = SorvexReady();
    PressStart(*launcher);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith("program or batch file not found: " + extraction +
                                            "/dravel_msn.exe -Z -X -D."))
        << qPrintable(boxes.texts()[0]);
    EXPECT_FALSE(launcher->IsExtracting());
    EXPECT_FALSE(launcher->Sheet()->IsSearchRunning());
    EXPECT_EQ(launcher->Sheet()->Button(CSearchPropertySheet::kStartId)->text(), "&Start Search");
    EXPECT_FALSE(QFile::exists(results + "/SorvexList"));
    EXPECT_TRUE(launcher->ListPath().isEmpty());
    // Once the program is there, the same sheet starts the search.
    QFile::link(QDir(QCoreApplication::applicationDirPath()).filePath("zar_fake_search_child"),
                extraction + "/dravel_msn.exe");
    boxes.clear();
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(FilesIn(results, "*.out").size(), 3);
}

TEST_F(LauncherFixture, OnlyTheRunsOwnChildIsHeard) {
    qputenv("ZAR_FAKE_MODE", "hang");
    auto launcher = SorvexReady();
    PressStart(*launcher);
    ASSERT_TRUE(zartest::WaitFor([&] { return launcher->DtaCount() == 1; }, zartest::kWorkWaitMs));
    const int progressBefore = launcher->ProgressDialog()->BarValue(CSearchProgressDlg::kDtaBarId);
    const int droppedBefore = CNotifyServer::Instance().DroppedCount();
    // Another program that knows where the program listens, but not the run's token.
    const QByteArray address =
        "0123456789abcdef:" + CNotifyServer::Instance().SocketPath().toLocal8Bit();
    qputenv(kNotifyVariable, address);
    ASSERT_TRUE(PostRegisteredMessage("ZV_DRAVELMSN_PROGRESS", 1, 10));
    ASSERT_TRUE(PostRegisteredMessage("ZV_DRAVELMSN_PROGRESS", 0, 0));
    CloseNotifyChannel();
    qunsetenv(kNotifyVariable);
    // And one that posts the registered number itself, carrying nothing.
    PostMessage(&owner, ProgramMessages().dravelMSnProgress, 0, 0);
    ASSERT_TRUE(zartest::WaitFor([&] {
        return CNotifyServer::Instance().DroppedCount() >= droppedBefore + 2 && owner.dropped >= 1;
    }));
    EXPECT_EQ(owner.dropped, 1);
    EXPECT_TRUE(launcher->IsExtracting());
    EXPECT_EQ(launcher->ProgressDialog()->BarValue(CSearchProgressDlg::kDtaBarId), progressBefore);
    launcher->TerminateDtaProcess();
}

TEST_F(LauncherFixture, CancelDuringExtractionEndsTheChildAndTheSheetStartsAgain) {
    qputenv("ZAR_FAKE_MODE", "hang");
    auto launcher = SorvexReady();
    PressStart(*launcher);
    ASSERT_TRUE(zartest::WaitFor([&] { return launcher->DtaCount() == 1; }, zartest::kWorkWaitMs));
    const qint64 pid = launcher->Child().ProcessId();
    ASSERT_TRUE(launcher->Child().IsRunning());
    // Cancel in the progress dialog: the main window re-shows the sheet and stops the child.
    launcher->ProgressDialog()->OnCancel();
    const auto cancel = [&] { return owner.Of(kMsgSorvexReshowSheet).size() == 1; };
    ASSERT_TRUE(zartest::WaitFor(cancel, zartest::kWorkWaitMs));
    launcher->ReshowSheet();
    launcher->TerminateDtaProcess();
    // The window did not wait: the stop ends behind it.
    ASSERT_TRUE(WaitForStop(*launcher));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(ChildGone(pid));
    EXPECT_FALSE(launcher->IsExtracting());
    EXPECT_TRUE(launcher->Sheet()->isVisible());
    EXPECT_TRUE(launcher->Sheet()->Button(CSearchPropertySheet::kStartId)->isEnabled());
    EXPECT_EQ(launcher->Sheet()->Button(CSearchPropertySheet::kStartId)->text(), "&Start Search");
    EXPECT_TRUE(
        zartest::WaitFor([&] { return !launcher->ProgressDialog(); }, zartest::kWorkWaitMs));
    qunsetenv("ZAR_FAKE_MODE");
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_EQ(FilesIn(results, "*.out").size(), 3);
}

TEST_F(LauncherFixture, CancelDuringTheSearchEndsTheChildAndTheSheetStartsAgain) {
    qputenv("ZAR_FAKE_SEARCH_MODE", "hang");
    auto launcher = SorvexReady();
    PressStart(*launcher);
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return launcher->IsSearching() && launcher->FilesSearched() == 0 &&
                   QFile::exists(results + "/run.0001.0001.2.out");
        },
        zartest::kWorkWaitMs));
    const qint64 pid = launcher->Child().ProcessId();
    ASSERT_TRUE(launcher->Child().IsRunning());
    launcher->Sheet()->OnStopSearch();  // the sheet's Stop Search
    ASSERT_TRUE(zartest::WaitFor([&] { return owner.Of(kMsgSorvexReshowSheet).size() == 1; },
                                 zartest::kWorkWaitMs));
    launcher->ReshowSheet();
    launcher->TerminateDtaProcess();
    ASSERT_TRUE(WaitForStop(*launcher));
    EXPECT_TRUE(ChildGone(pid));
    EXPECT_FALSE(launcher->IsSearching());
    EXPECT_TRUE(launcher->Sheet()->isVisible());
    EXPECT_FALSE(launcher->Sheet()->IsSearchRunning());
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_EQ(launcher->FilesSearched(), 3);
}

// Messages of any shape keep the names in step, and nothing the extraction writes to its
// standard error (a flood of text, a zero byte, megabytes of binary junk) is taken for one.
TEST_F(LauncherFixture, PipeMessagesOfAnyLengthKeepTheNamesInStep) {
    for (const char* mode : {"overlong", "drain", "nul", "flood", "zero", "junk"}) {
        qputenv("ZAR_FAKE_MODE", mode);
        owner.kept.clear();
        auto launcher = SorvexReady();
        ClickBasic(*launcher, CSearchBasicPage::kSearchCheckId);
        PressStart(*launcher);
        ASSERT_TRUE(WaitForEnd(*launcher)) << mode;
        EXPECT_TRUE(boxes.texts().isEmpty()) << mode << ": " << qPrintable(boxes.texts().join('|'));
        EXPECT_EQ(Texts(owner.Of(kMsgDtaFileName)),
                  (QStringList{" run.0001.0001.2.", " run.0002.0002.2.", " run.0003.0003.2."}))
            << mode;
    }
}

TEST_F(LauncherFixture, OldFilesAreGoneBeforeTheExtractionStarts) {
    for (const char* name : {"old.0099.0099.2.dta", "old.0099.0099.2.out"})
        sheettest::WriteBytes(results + "/" + name, "x");
    qputenv("ZAR_FAKE_MODE", "hang");
    auto launcher = SorvexReady();
    PressStart(*launcher);
    // Removed before the extraction starts, not by a program that may still run.
    ASSERT_TRUE(zartest::WaitFor([&] { return launcher->IsExtracting(); }, zartest::kWorkWaitMs));
    EXPECT_FALSE(QFile::exists(results + "/old.0099.0099.2.dta"));
    EXPECT_FALSE(QFile::exists(results + "/old.0099.0099.2.out"));
    launcher->TerminateDtaProcess();
    ASSERT_TRUE(WaitForStop(*launcher));
}

TEST_F(LauncherFixture, OldFilesThatCannotGoAreReported) {
    sheettest::WriteBytes(results + "/old.0099.0099.2.out", "x");
    qputenv("ZAR_FAKE_MODE", "hang");
    auto launcher = SorvexReady();
    ClickBasic(*launcher, CSearchBasicPage::kGenerationCheckId);
    launcher->Sheet()->CommitAll();
    // The folder can no longer be written once the list is open in it and the removal begins.
    std::unique_ptr<zartest::ScopedUnwritableFolder> locked;
    std::atomic<bool> lockedOk{false};
    launcher->SetRemovalWork([&](int folder, const QStringList& suffixes,
                                 const std::atomic<bool>* cancel,
                                 const std::function<void(int, int)>& progress) {
        locked = std::make_unique<zartest::ScopedUnwritableFolder>(results);
        lockedOk = locked->ok();
        return RemoveResultFiles(folder, suffixes, cancel, progress);
    });
    launcher->DeleteOldResultFiles();
    ASSERT_TRUE(zartest::WaitFor([&] { return !boxes.texts().isEmpty(); }, zartest::kWorkWaitMs));
    if (!lockedOk) GTEST_SKIP() << "no way to make a folder unwritable here";
    EXPECT_EQ(boxes.texts(), QStringList{"Unable to remove 1 old result files in\n" + results +
                                         "\n\nold.0099.0099.2.out"});
    // Nothing followed the removal: the run is over, the progress window gone.
    ASSERT_TRUE(zartest::WaitFor([&] { return !launcher->IsBusy(); }, zartest::kWorkWaitMs));
    EXPECT_EQ(launcher->ProgressDialog(), nullptr);
}

TEST_F(LauncherFixture, ExistingFilesAreListedFromTheFolderThatIsSearched) {
    const QString other = dir.filePath("other");
    QDir().mkpath(other);
    for (const char* name : {"a.0001.0001.2.dta", "a.0002.0002.3.dta"})
        sheettest::WriteBytes(other + "/" + name, "x");
    sheettest::WriteBytes(results + "/decoy.0009.0009.2.dta", "x");
    auto launcher = SorvexReady();
    ClickBasic(*launcher, CSearchBasicPage::kGenerationCheckId);
    TypeBasic(*launcher, CSearchBasicPage::kResultsEditId, other);
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(FilesIn(other, "*.out"), (QStringList{"a.0001.0001.2.out", "a.0002.0002.3.out"}));
    EXPECT_TRUE(FilesIn(results, "*.out").isEmpty());
    EXPECT_EQ(Texts(owner.Of(kMsgDtaFileName)),
              (QStringList{"a.0001.0001.2.dta", "a.0002.0002.3.dta"}));
    EXPECT_EQ(LoggedArguments("sorvex27").first(), other);
}

TEST_F(LauncherFixture, NothingToSearchIsSaidAndTheSheetIsShownAgain) {
    auto launcher = SorvexReady();
    ClickBasic(*launcher, CSearchBasicPage::kGenerationCheckId);
    const QString list = launcher->ListExistingDtaFiles();
    EXPECT_EQ(list, results + "/SorvexList");
    launcher->RunSearch(list);
    EXPECT_EQ(boxes.texts(), QStringList{"No dta files were generated."});
    ASSERT_TRUE(zartest::WaitFor([&] { return owner.Of(kMsgSorvexReshowSheet).size() == 1; },
                                 zartest::kWorkWaitMs));
    EXPECT_FALSE(launcher->Child().IsRunning());
}

TEST_F(LauncherFixture, AFailedSaveEndsTheStepAndTheProgramStaysWhereItWas) {
    const QString before = QDir::currentPath();
    sheettest::WriteBytes(results + "/a.0001.0001.2.dta", "x");
    auto launcher = SorvexReady();
    ClickBasic(*launcher, CSearchBasicPage::kGenerationCheckId);
    const QString list = launcher->ListExistingDtaFiles();
    ASSERT_EQ(launcher->DtaCount(), 1);
    zartest::ScopedUnwritableFolder locked(results);
    if (!locked.ok()) GTEST_SKIP() << "no way to make a folder unwritable here";
    launcher->RunSearch(list);
    EXPECT_FALSE(launcher->HasRunState());
    EXPECT_FALSE(launcher->IsSearching());
    EXPECT_FALSE(launcher->Child().IsRunning());
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(LauncherFixture, AListPathOfOneCharacterIsNotGiven) {
    sheettest::WriteBytes(results + "/a.0001.0001.2.dta", "x");
    auto launcher = SorvexReady();
    ClickBasic(*launcher, CSearchBasicPage::kGenerationCheckId);
    launcher->ListExistingDtaFiles();
    launcher->RunSearch("x");
    ASSERT_TRUE(zartest::WaitFor(
        [&] { return !launcher->Child().IsRunning() && QFile::exists(logs + "/sorvex27.args"); },
        zartest::kWorkWaitMs));
    const QStringList args = LoggedArguments("sorvex27");
    ASSERT_EQ(args.size(), 2) << qPrintable(args.join(' '));
    EXPECT_EQ(args[0], results);
    EXPECT_TRUE(args[1].startsWith("-P/dev/fd/")) << qPrintable(args[1]);
}

TEST_F(LauncherFixture, ARecordedDatabaseIsCountedAgainAndTheSheetTold) {
    ASSERT_TRUE(SetDatabaseInfo("horse.fasta", 10, 5));
    auto launcher = SorvexReady();
    PressStart(*launcher);
    EXPECT_FALSE(launcher->IsDbTallyDone() == false);
    ASSERT_TRUE(zartest::WaitFor([&] { return QFile::exists(logs + "/dbtally.args"); },
                                 zartest::kWorkWaitMs));
    EXPECT_EQ(LoggedArguments("dbtally").mid(1), QStringList{databases + "horse.fasta"});
    ASSERT_TRUE(WaitForEnd(*launcher));
}

TEST_F(LauncherFixture, TheMassmapFolderIsTheOneOfItsMaking) {
    auto launcher = MassmapReady();
    ASSERT_TRUE(launcher->HasRunState());
    EXPECT_EQ(launcher->Sheet()->windowTitle(), "Peptide Mapping");
    const QString later = dir.filePath("later");
    QDir().mkpath(later);
    RegKey(RegRoot::LocalMachine, kProgramKey, true).writeString("PeptideResultsDirectory", later);
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(LoggedArguments("dravel_ms").mid(0, 4), (QStringList{peptide, "-Z", "-X", "-D."}));
    EXPECT_EQ(FilesIn(peptide, "*.out").size(), 3);
    EXPECT_TRUE(FilesIn(later, "*").isEmpty());
    const QStringList args = LoggedArguments("massmap");
    ASSERT_EQ(args.size(), 3) << qPrintable(args.join(' '));
    EXPECT_EQ(args[0], peptide);
    EXPECT_TRUE(args[1].startsWith("-R/dev/fd/")) << qPrintable(args[1]);
    EXPECT_TRUE(args[2].startsWith("-P/dev/fd/")) << qPrintable(args[2]);
    EXPECT_TRUE(ReadAll(logs + "/massmap.params").contains("first_database_name"));
}

TEST_F(LauncherFixture, MassmapWithNothingToSearchAsksForItsOwnSheet) {
    auto launcher = MassmapReady();
    ClickBasic(*launcher, CSearchBasicPage::kGenerationCheckId);
    launcher->RunSearch(launcher->ListExistingDtaFiles());
    EXPECT_EQ(boxes.texts(), QStringList{"No dta files were generated."});
    ASSERT_TRUE(zartest::WaitFor([&] { return owner.Of(kMsgMassmapReshowSheet).size() == 1; },
                                 zartest::kWorkWaitMs));
}

TEST_F(LauncherFixture, EndStepTellsTheOwnerAndRemovesTheList) {
    auto launcher = SorvexReady();
    ClickBasic(*launcher, CSearchBasicPage::kGenerationCheckId);
    const QString list = launcher->ListExistingDtaFiles();
    ASSERT_TRUE(QFile::exists(list));
    launcher->EndStep(true);
    EXPECT_FALSE(QFile::exists(list));
    EXPECT_FALSE(launcher->HasRunState());
    ASSERT_TRUE(zartest::WaitFor([&] { return owner.Of(kMsgSorvexLauncherEnded).size() == 1; },
                                 zartest::kWorkWaitMs));
}

// In a results folder a group writes together, the list a search writes is not written through
// a second user's link at its name: the box names the link; and what the second user puts at the
// list's name once the list is written stays when the step ends.
TEST_F(LauncherFixture, TheListIsNeitherWrittenThroughNorRemovedPastAnotherUsersEntry) {
    sheettest::WriteBytes(results + "/a.0001.0001.2.dta", "x");
    const QString own = dir.filePath("own.txt");
    sheettest::WriteBytes(own, "the user's own");
    auto launcher = SorvexReady();
    ClickBasic(*launcher, CSearchBasicPage::kGenerationCheckId);
    if (::geteuid() == 0) {
        ASSERT_TRUE(QFile::link(own, results + "/SorvexList"));
        ASSERT_EQ(::lchown(QFile::encodeName(results + "/SorvexList").constData(), 54321, 54321),
                  0);
        EXPECT_TRUE(launcher->ListExistingDtaFiles().isEmpty());
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(
            boxes.texts()[0].contains(results + "/SorvexList is a symbolic link of another user"))
            << qPrintable(boxes.texts()[0]);
        EXPECT_EQ(sheettest::ReadBytes(own), QByteArray("the user's own"));
        ASSERT_TRUE(QFile::remove(results + "/SorvexList"));
        boxes.clear();
    }
    const QString list = launcher->ListExistingDtaFiles();
    ASSERT_EQ(list, results + "/SorvexList");
    // Swapped for a link to the user's own file: the end of the step leaves it.
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QFile::link(own, list));
    launcher->EndStep(true);
    EXPECT_TRUE(QFileInfo(list).isSymLink());
    EXPECT_EQ(sheettest::ReadBytes(own), QByteArray("the user's own"));
}

// The Mass Range of a search is one of precursor (M+H)+, not of the run's m/z: it starts as the
// span of the run's precursors at the charges they are written with (2 and 3 when unknown),
// rounded outward so that it keeps them all, and takes any (M+H)+ a precursor can have. Peptide
// mapping keeps the run's m/z range.
TEST_F(LauncherFixture, TheMassRangeReachesEveryPrecursorOfTheRun) {
    const QString charged = dir.filePath("charged.mzML");
    // 1+ at 450.25, unknown at 1000.5 (2+ and 3+), 4+ at 1999.1.
    ASSERT_TRUE(WritePrecursorRun(charged, 6, 3, [](int index) {
        const zar::RunPrecursor precursors[] = {
            {450.25, 1}, {1000.5, 0}, {0, 0}, {1999.1, 4}, {1000.5, 0}};
        return precursors[index - 1];
    }));
    auto launcher = SorvexReady(charged);
    ASSERT_TRUE(launcher->HasRunState()) << qPrintable(boxes.texts().join('|'));
    const MassRangeValue& range = launcher->Sheet()->Model().basic.fastaRange;
    // 450.25 at 1+ is 450.25; 1999.1 at 4+ is 7993.378...
    EXPECT_EQ(range.value, (MassPair{450.25, 7993.38}));
    EXPECT_EQ(range.defaultPair, range.value);
    EXPECT_EQ(range.bounds, (MassPair{0.0, 10000.0}));
    auto* edit = dynamic_cast<QLineEdit*>(
        launcher->Sheet()->GetPage(0)->GetDlgItem(CSearchBasicPage::kFastaRangeId));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "450.25-7993.38");
    // The README's Orbitrap range is taken.
    edit->setText("600-6000");
    ASSERT_TRUE(launcher->Sheet()->CommitAll());
    EXPECT_EQ(launcher->Sheet()->Model().basic.fastaRange.value, (MassPair{600.0, 6000.0}));

    auto massmap = MassmapReady(charged);
    ASSERT_TRUE(massmap->HasRunState());
    EXPECT_EQ(massmap->Sheet()->Model().basic.fastaRange.value, (MassPair{300.0, 2000.0}));
    EXPECT_EQ(massmap->Sheet()->Model().basic.fastaRange.bounds, (MassPair{300.0, 2000.0}));
}

// A Mass Range the user saved (with Save or Start Search) wins over the run's: the sheet opened
// again, and the program started again, show it; Defaults and a cleared field give the run's.
TEST_F(LauncherFixture, ASavedMassRangeComesBackAndWinsOverTheRuns) {
    {
        auto launcher = SorvexReady();
        EXPECT_EQ(launcher->Sheet()->Model().basic.fastaRange.value, (MassPair{1200.99, 1217.0}));
        TypeBasic(*launcher, CSearchBasicPage::kFastaRangeId, "600-6000");
        launcher->Sheet()->OnSave();
        ASSERT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    }
    double low = 0.0;
    double high = 0.0;
    ASSERT_TRUE(GetDtaMassRange(low, high));
    EXPECT_EQ(low, 600.0);
    EXPECT_EQ(high, 6000.0);
    for (const char* when : {"sheet opened again", "program started again"}) {
        if (QLatin1String(when) == QLatin1String("program started again")) ResetRegistryCache();
        auto launcher = SorvexReady();
        CSearchPropertySheet* sheet = launcher->Sheet();
        EXPECT_EQ(sheet->Model().basic.fastaRange.value, (MassPair{600.0, 6000.0})) << when;
        auto* edit = dynamic_cast<QLineEdit*>(
            sheet->GetPage(0)->GetDlgItem(CSearchBasicPage::kFastaRangeId));
        EXPECT_EQ(edit->text(), "600.00-6000.00") << when;
        EXPECT_TRUE(sheet->BuildExtractionOptions().contains("-B600.00 -T6000.00 ")) << when;
        sheet->OnDefaults();
        EXPECT_EQ(sheet->Model().basic.fastaRange.value, (MassPair{1200.99, 1217.0})) << when;
    }
}

// A program that ends with an error is heard: its own words and its exit status are told, and
// the sheet stays with what was set, to start again; results open only when files were searched.
TEST_F(LauncherFixture, AProgramThatFailsIsToldInItsOwnWords) {
    struct Case {
        const char* name;
        const char* extractionMode;
        const char* searchMode;
        QString told;   // the start of the one message
        QString words;  // what the program said, in the message
        bool resultsOpen;
    } cases[] = {
        {"search refuses", "", "refuse", "sorvex27 ended with exit code 3.",
         "fragment_ion_tolerance = 25 is out of range (from 0 to 10)", false},
        {"search fails after a file", "", "fail", "sorvex27 ended with exit code 1.",
         "sorvex27: Cannot write run.0001.0001.2.out: No space left on device", true},
        {"search refuses a hit off its spectrum after reporting every file", "", "offhit",
         "sorvex27 ended with exit code 1.", "650.00 Da from the peptide's 1163.94", false},
        {"search crashes", "", "crash", "sorvex27 stopped abnormally.", "", false},
        {"extraction fails", "fail", "", "dravel_msn ended with exit code 6.",
         "dravel_msn: Cannot open the run " + run, false},
    };
    for (const Case& c : cases) {
        qputenv("ZAR_FAKE_MODE", c.extractionMode);
        qputenv("ZAR_FAKE_SEARCH_MODE", c.searchMode);
        auto launcher = SorvexReady();
        int finished = 0;
        QObject::connect(launcher.get(), &CSearchLauncherBase::SearchFinished,
                         [&](const QString&) { ++finished; });
        PressStart(*launcher);
        ASSERT_TRUE(zartest::WaitFor([&] {
            return !boxes.texts().isEmpty() && !launcher->IsExtracting() &&
                   !launcher->IsSearching();
        })) << c.name;
        ASSERT_EQ(boxes.texts().size(), 1) << c.name << ": " << qPrintable(boxes.texts().join('|'));
        const QString told = boxes.texts().front();
        EXPECT_TRUE(told.startsWith(c.told)) << c.name << ": " << qPrintable(told);
        EXPECT_TRUE(told.contains(c.words)) << c.name << ": " << qPrintable(told);
        EXPECT_FALSE(told.contains("No '.out' files")) << c.name;
        // Its reports of files searched are no results: only .out files written are.
        if (QLatin1String(c.searchMode) == QLatin1String("offhit")) {
            EXPECT_EQ(launcher->FilesSearched(), 3) << c.name;
        }
        EXPECT_FALSE(launcher->IsExtracting()) << c.name;
        EXPECT_FALSE(launcher->IsSearching()) << c.name;
        EXPECT_EQ(finished, c.resultsOpen ? 1 : 0) << c.name;
        EXPECT_EQ(launcher->HasRunState(), !c.resultsOpen) << c.name;
        if (!c.resultsOpen) {
            EXPECT_TRUE(launcher->Sheet()->isVisible()) << c.name;
            EXPECT_FALSE(launcher->Sheet()->IsSearchRunning()) << c.name;
            EXPECT_EQ(launcher->Sheet()->Button(CSearchPropertySheet::kStartId)->text(),
                      "&Start Search");
        }
        EXPECT_FALSE(QFile::exists(results + "/SorvexList")) << c.name;
        boxes.clear();
    }
    qunsetenv("ZAR_FAKE_MODE");
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    // A search that ends well says nothing and its results open.
    auto launcher = SorvexReady();
    QStringList opened;
    QObject::connect(launcher.get(), &CSearchLauncherBase::SearchFinished,
                     [&](const QString& folder) { opened << folder; });
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(opened, QStringList{results});
}

// Peptide mapping says how many spectra matched a protein; when almost none did, it points at
// the settings that let no protein stand out, as the sheet holds them.
TEST_F(LauncherFixture, PeptideMappingSaysHowManySpectraMatched) {
    struct Case {
        const char* mode;
        QString status;
        bool advice;
    } cases[] = {
        {"matched", "Peptide mapping: 3 of 3 spectra matched a protein.", false},
        {"unmatched", "Peptide mapping: 0 of 3 spectra matched a protein.", true},
    };
    for (const Case& c : cases) {
        qputenv("ZAR_FAKE_SEARCH_MODE", c.mode);
        auto launcher = MassmapReady();
        PressStart(*launcher);
        ASSERT_TRUE(WaitForEnd(*launcher)) << c.mode;
        EXPECT_EQ(owner.statusBar()->currentMessage(), c.status) << c.mode;
        if (!c.advice) {
            EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
            continue;
        }
        ASSERT_EQ(boxes.texts().size(), 1);
        const QString told = boxes.texts().front();
        EXPECT_TRUE(told.startsWith(c.status + "\n\nSo few matches point at the settings"))
            << qPrintable(told);
        EXPECT_TRUE(told.contains("- Enzyme No_Enzyme (Basic Parameters)")) << qPrintable(told);
        EXPECT_TRUE(told.contains("- Average masses (Basic Parameters)")) << qPrintable(told);
        EXPECT_TRUE(told.contains("- A Peptide tolerance of 1 (Advanced Parameters"))
            << qPrintable(told);
        boxes.clear();
    }
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
}

// Stop ends the whole search: a search program that takes no SIGTERM and a process it started
// that writes on are ended together, the window waits for neither, the scratch folder the
// launcher made goes only once every process of the search has gone, and nothing is written
// after the stop is over.
TEST_F(StopFixture, AStopEndsTheWholeSearchAndItsScratchGoesOnlyAfterwards) {
    auto launcher = SorvexReady();
    int stops = 0;
    QObject::connect(launcher.get(), &CSearchLauncherBase::StopEnded, [&] { ++stops; });
    const auto [scratch, program, writer] = StartHanging(*launcher, "family");
    ASSERT_FALSE(scratch.isEmpty());
    EXPECT_EQ(QFileInfo(scratch).dir().path(), results);
    EXPECT_TRUE(QFileInfo(scratch).isDir());
    ASSERT_TRUE(ProcessLiving(writer));

    launcher->TerminateDtaProcess();
    // The window did not wait: the whole group still runs, its scratch folder is still there,
    // the folder is still locked, and the sheet cannot start again yet.
    EXPECT_TRUE(launcher->IsStopping());
    EXPECT_TRUE(ProcessLiving(writer));
    EXPECT_TRUE(QFileInfo(scratch).isDir());
    EXPECT_FALSE(launcher->Sheet()->Button(CSearchPropertySheet::kStartId)->isEnabled());
    CFolderLock other;
    EXPECT_FALSE(other.Take(results, nullptr));

    ASSERT_TRUE(WaitForStop(*launcher));
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(ProcessLiving(program));
    EXPECT_FALSE(ProcessLiving(writer));
    EXPECT_TRUE(
        zartest::WaitFor([&] { return !QFileInfo::exists(scratch); }, zartest::kWorkWaitMs));
    // The writer never saw its scratch folder go while it lived.
    EXPECT_FALSE(QFile::exists(logs + "/scratch-gone-while-running"));
    const qint64 written = QFileInfo(results + "/late.out").size();
    zartest::FlushPostedEvents();
    EXPECT_EQ(QFileInfo(results + "/late.out").size(), written);
    EXPECT_TRUE(launcher->Sheet()->Button(CSearchPropertySheet::kStartId)->isEnabled());
    EXPECT_TRUE(other.Take(results, nullptr));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
}

// A folder another search holds is refused by its name before anything is removed or started.
TEST_F(LauncherFixture, ASecondSearchIntoALockedFolderIsRefusedByName) {
    sheettest::WriteBytes(results + "/old.0099.0099.2.dta", "x");
    CFolderLock first;
    ASSERT_TRUE(first.Take(results, nullptr));
    auto launcher = SorvexReady();
    PressStart(*launcher);
    EXPECT_EQ(boxes.texts(), QStringList{FolderBeingSearchedText(results)});
    EXPECT_TRUE(QFile::exists(results + "/old.0099.0099.2.dta"));
    EXPECT_FALSE(launcher->IsBusy());
    EXPECT_FALSE(QFile::exists(logs + "/dravel_msn.args"));
    EXPECT_EQ(launcher->Sheet()->Button(CSearchPropertySheet::kStartId)->text(), "&Start Search");
    // Once the other search has let go, the same sheet searches.
    first.Release();
    boxes.clear();
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_FALSE(QFile::exists(results + "/old.0099.0099.2.dta"));
}

// Old result files go behind the progress window; a Cancel stops the removal where it is,
// leaves the rest of the old files and says how many, and nothing is started.
TEST_F(LauncherFixture, ACancelDuringTheRemovalOfOldFilesLeavesTheRestAndSaysSo) {
    constexpr int kOldFiles = 2000;
    WriteOldDtaFiles(results, kOldFiles);
    auto launcher = SorvexReady();
    std::atomic<bool> halfway{false};
    launcher->SetRemovalWork(RemovalWaitingForCancel(kOldFiles / 4, halfway));
    PressStart(*launcher);
    ASSERT_TRUE(launcher->IsRemovingOldFiles());
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return halfway && launcher->ProgressDialog() &&
                   launcher->ProgressDialog()
                       ->Text(CSearchProgressDlg::kDtaTextId)
                       .startsWith("Removing old result files: ");
        },
        zartest::kWorkWaitMs));
    EXPECT_TRUE(launcher->Sheet()->IsSearchRunning());
    launcher->ProgressDialog()->OnCancel();
    ASSERT_TRUE(zartest::WaitFor([&] { return owner.Of(kMsgSorvexReshowSheet).size() == 1; },
                                 zartest::kWorkWaitMs));
    launcher->ReshowSheet();
    launcher->TerminateDtaProcess();
    ASSERT_TRUE(WaitForStop(*launcher));
    const int left = static_cast<int>(FilesIn(results, "*.dta").size());
    EXPECT_GT(left, 0);
    EXPECT_LT(left, kOldFiles);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0],
              QString("Start Search was cancelled while the old result files were removed: %1 of "
                      "the %2 old files were removed, the other %3 are still in\n%4")
                  .arg(kOldFiles - left)
                  .arg(kOldFiles)
                  .arg(left)
                  .arg(results));
    EXPECT_FALSE(QFile::exists(logs + "/dravel_msn.args"));
    EXPECT_TRUE(launcher->Sheet()->Button(CSearchPropertySheet::kStartId)->isEnabled());
    EXPECT_FALSE(launcher->Sheet()->IsSearchRunning());
}

// An extraction that writes a flood to its standard error does not hang the search: its
// messages are still read in step, and when it fails its last words are told with its end.
TEST_F(LauncherFixture, AFloodOnTheExtractionsStandardErrorNeitherHangsNorHidesItsEnd) {
    qputenv("ZAR_FAKE_MODE", "floodfail");
    auto launcher = SorvexReady();
    PressStart(*launcher);
    ASSERT_TRUE(zartest::WaitFor([&] { return !boxes.texts().isEmpty(); }, zartest::kWorkWaitMs));
    const QString told = boxes.texts()[0];
    EXPECT_TRUE(told.startsWith("dravel_msn ended with exit code 6.")) << qPrintable(told);
    // Its output and its standard error, in the order written: the flood, then its last words,
    // then what the folder holds.
    EXPECT_TRUE(
        told.contains(QRegularExpression("warning: line \\d+\ndravel_msn: Cannot open the "
                                         "run [^\n]*\n\n[^\n]* now holds [^\n]*$")))
        << qPrintable(told);
    EXPECT_FALSE(launcher->IsBusy());
}

// Standard error is text to show, whatever bytes it held: a failing extraction's last words are
// told after binary junk, with no byte of it taken as a message or shown as a control character.
TEST_F(LauncherFixture, BinaryJunkOnStandardErrorIsShownAsTextWithTheFailure) {
    qputenv("ZAR_FAKE_MODE", "junkfail");
    auto launcher = SorvexReady();
    PressStart(*launcher);
    ASSERT_TRUE(zartest::WaitFor([&] { return !boxes.texts().isEmpty(); }, zartest::kWorkWaitMs));
    const QString told = boxes.texts()[0];
    EXPECT_TRUE(told.startsWith("dravel_msn ended with exit code 6.")) << qPrintable(told);
    EXPECT_TRUE(told.endsWith("dravel_msn: the last word\n\n" + results +
                              " now holds 3 .dta files (all new) and no .out files."))
        << qPrintable(told.right(120));
    EXPECT_FALSE(told.contains(QRegularExpression("[\\x00-\\x08\\x0b-\\x1f\\x7f]")));
    EXPECT_EQ(Texts(owner.Of(kMsgDtaFileName)),
              (QStringList{" run.0001.0001.2.", " run.0002.0002.2.", " run.0003.0003.2."}));
    EXPECT_FALSE(launcher->IsBusy());
}

// The extraction's summary (its own kind of pipe message) shows in the progress window while
// the run goes on, and in the status bar when it has ended; the .dta names are not disturbed.
TEST_F(LauncherFixture, TheExtractionsSummaryIsShownAndStaysInTheStatusBar) {
    const QStringList summary{"3 of 5 MS/MS spectra written", "Mass Range dropped 2",
                              "Group Scan merged 0"};
    qputenv("ZAR_FAKE_SUMMARY", summary.join('|').toUtf8());
    qputenv("ZAR_FAKE_SEARCH_MODE", "hang");
    {
        auto launcher = SorvexReady();
        PressStart(*launcher);
        ASSERT_TRUE(
            zartest::WaitFor([&] { return launcher->IsSearching() && launcher->ProgressDialog(); },
                             zartest::kWorkWaitMs));
        EXPECT_EQ(launcher->ExtractionSummary(), summary);
        EXPECT_EQ(launcher->ProgressDialog()->Text(CSearchProgressDlg::kSummaryTextId),
                  summary.join('\n'));
        EXPECT_EQ(launcher->DtaCount(), 3);
        launcher->TerminateDtaProcess();
    }
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    auto launcher = SorvexReady();
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    qunsetenv("ZAR_FAKE_SUMMARY");
    EXPECT_EQ(owner.statusBar()->currentMessage(), summary.join("; "));
    EXPECT_EQ(FilesIn(results, "*.out").size(), 3);
}

// What the search program says of the run for the user (spectra no peptide can reach, settings
// it does not use) is shown in the status bar at the end, after what the extraction said.
TEST_F(LauncherFixture, TheSearchProgramsNotesStayInTheStatusBar) {
    const QStringList summary{"3 of 5 MS/MS spectra written", "Mass Range dropped 2"};
    const QStringList notes{
        "1 of the 3 spectra (up to 11996.00 (M+H)+) weigh more than any peptide Comet scores "
        "(63 residues at most, up to 11843.51): their .out files hold no hits",
        "ion_series = 0 0 1 0.0 1.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0: b ions are not scored"};
    qputenv("ZAR_FAKE_SUMMARY", summary.join('|').toUtf8());
    qputenv("ZAR_FAKE_NOTES", notes.join('|').toUtf8());
    {
        auto launcher = SorvexReady();
        PressStart(*launcher);
        ASSERT_TRUE(WaitForEnd(*launcher));
        EXPECT_EQ(owner.statusBar()->currentMessage(), (summary + notes).join("; "));
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    }
    // Where the engine's files are kept is said of a folder the user named, not of the
    // window's own scratch folder, which goes with the search.
    const QString kept = "Comet's input and output are kept in $ZAR_COMET_WORK_DIR/comet-x";
    qputenv("ZAR_FAKE_NOTES", (QStringList{kept} + notes).join('|').toUtf8());
    {
        auto launcher = SorvexReady();
        PressStart(*launcher);
        ASSERT_TRUE(WaitForEnd(*launcher));
        EXPECT_EQ(owner.statusBar()->currentMessage(), (summary + notes).join("; "));
    }
    const QString named = dir.filePath("engine");
    ASSERT_TRUE(QDir().mkpath(named));
    qputenv("ZAR_COMET_WORK_DIR", QFile::encodeName(named));
    {
        auto launcher = SorvexReady();
        PressStart(*launcher);
        ASSERT_TRUE(WaitForEnd(*launcher));
        qunsetenv("ZAR_COMET_WORK_DIR");
        EXPECT_EQ(
            owner.statusBar()->currentMessage(),
            (summary + QStringList{QString(kept).replace("$ZAR_COMET_WORK_DIR", named)} + notes)
                .join("; "));
    }
    // Peptide mapping names what it did not use before how many spectra matched.
    qputenv("ZAR_FAKE_NOTES", "not used: partial_sequence = WWWWW");
    qputenv("ZAR_FAKE_SEARCH_MODE", "matched");
    auto launcher = MassmapReady();
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    qunsetenv("ZAR_FAKE_NOTES");
    qunsetenv("ZAR_FAKE_SUMMARY");
    EXPECT_EQ(owner.statusBar()->currentMessage(),
              (summary + QStringList{"not used: partial_sequence = WWWWW",
                                     "Peptide mapping: 3 of 3 spectra matched a protein."})
                  .join("; "));
}

// The Mass Range follows the run's own precursors until the user types one: a range the program
// proposed is not kept as the user's, so the next run shows its own span.
TEST_F(LauncherFixture, AProposedMassRangeIsNotKeptAsTheUsers) {
    {
        auto launcher = SorvexReady();
        EXPECT_EQ(launcher->Sheet()->Model().basic.fastaRange.value, (MassPair{1200.99, 1217.0}));
        launcher->Sheet()->OnSave();
        ASSERT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    }
    double low = 0.0;
    double high = 0.0;
    EXPECT_FALSE(GetDtaMassRange(low, high)) << low << "-" << high;
    const QString other = dir.filePath("other.mzML");
    ASSERT_TRUE(WritePrecursorRun(other, 4, 2, [](int index) {
        return zar::RunPrecursor{450.25 + index, 2};
    }));
    auto launcher = SorvexReady(other);
    ASSERT_TRUE(launcher->HasRunState());
    EXPECT_EQ(launcher->Sheet()->Model().basic.fastaRange.value, (MassPair{901.49, 905.5}));
}

// A proposed range kept as it is shown is still the program's, whatever its digits: BSA2.mzML's
// span, 644.43-2573.15, read back from the field differed in its last bit from the proposed pair
// and was kept as the user's.
TEST_F(LauncherFixture, AProposedRangeReadBackFromItsFieldIsStillTheProgramsOwn) {
    const QString run = dir.filePath("span.mzML");
    // (M+H)+ 644.4321 and 2573.1498 at charge 2.
    ASSERT_TRUE(WritePrecursorRun(run, 4, 2, [](int index) {
        const double mh = index == 1 ? 644.4321 : 2573.1498;
        return zar::RunPrecursor{(mh + kProtonMass) / 2, 2};
    }));
    auto launcher = SorvexReady(run);
    ASSERT_TRUE(launcher->HasRunState());
    auto* range = dynamic_cast<QLineEdit*>(
        launcher->Sheet()->GetPage(0)->GetDlgItem(CSearchBasicPage::kFastaRangeId));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->text(), "644.43-2573.15");
    launcher->Sheet()->OnSave();
    ASSERT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_FALSE(launcher->Sheet()->Model().IsMassRangeTyped());
    double low = 0.0;
    double high = 0.0;
    EXPECT_FALSE(GetDtaMassRange(low, high)) << low << "-" << high;
}

// A range that leaves out spectra of the run is told, with how many, before anything is removed;
// No leaves everything as it was.
TEST_F(LauncherFixture, ARangeThatLeavesOutSpectraIsToldBeforeAnythingIsRemoved) {
    sheettest::WriteBytes(results + "/old.0001.0001.2.out", "old\n");
    auto launcher = SorvexReady();
    // The run's (M+H)+ are 1200.99, 1204.99, 1208.99, 1212.99 and 1216.99.
    TypeBasic(*launcher, CSearchBasicPage::kFastaRangeId, "1200-1210");
    boxes.answerNext(IDNO);
    PressStart(*launcher);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0],
              "The Mass Range 1200.00-1210.00 leaves out 2 of the 5 MS/MS spectra of this run: "
              "their precursors' (M+H)+ lie outside it.\n\nStart the search without them?");
    EXPECT_FALSE(launcher->IsExtracting());
    EXPECT_TRUE(QFile::exists(results + "/old.0001.0001.2.out"));
    boxes.clear();
    boxes.answerNext(IDYES);
    PressStart(*launcher);
    EXPECT_EQ(boxes.texts().size(), 1);
    // The old files go behind the progress window, before the extraction starts.
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_FALSE(QFile::exists(results + "/old.0001.0001.2.out"));
    // The range the user typed is theirs: kept for the next runs.
    double low = 0.0;
    double high = 0.0;
    ASSERT_TRUE(GetDtaMassRange(low, high));
    EXPECT_EQ(low, 1200.0);
    EXPECT_EQ(high, 1210.0);
}

// An emptied Mass Range gets its default pair back in sight; the press of Start Search that
// refilled it does not start the search on it.
TEST_F(LauncherFixture, AnEmptiedRangeIsRefilledInSightAndThatPressStartsNothing) {
    auto launcher = SorvexReady();
    auto* range = dynamic_cast<QLineEdit*>(
        launcher->Sheet()->GetPage(0)->GetDlgItem(CSearchBasicPage::kFastaRangeId));
    ASSERT_TRUE(range);
    range->clear();
    PressStart(*launcher);
    EXPECT_EQ(range->text(), "1200.99-1217.00");
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(
        boxes.texts()[0].startsWith("Mass Range: The field was empty: it holds its "
                                    "default, 1200.99-1217.00, again."))
        << boxes.texts()[0].toStdString();
    EXPECT_FALSE(launcher->IsExtracting());
    EXPECT_EQ(LoggedArguments("dravel_msn"), QStringList());
    PressStart(*launcher);
    EXPECT_TRUE(launcher->IsExtracting());
    ASSERT_TRUE(WaitForEnd(*launcher));
}

// A process of the search that left its process group and takes no SIGTERM is ended with the
// search, which keeps it: the stop is over only once it has gone, its scratch folder goes after
// it, and the end of the stop says what the folder holds now and what it ended outside the group.
TEST_F(StopFixture, AStopEndsAProcessThatLeftTheGroupAndSaysWhatTheFolderHolds) {
    auto launcher = SorvexReady();
    const auto [scratch, program, left] = StartHanging(*launcher, "leaver");
    ASSERT_TRUE(ProcessLiving(left));
    ASSERT_TRUE(zartest::WaitFor([&] { return ::getpgid(static_cast<pid_t>(left)) == left; },
                                 zartest::kWorkWaitMs));
    // Its first line is written before the stop, so that the count at the end is known.
    ASSERT_TRUE(zartest::WaitFor([&] { return QFileInfo(results + "/late.out").size() > 0; },
                                 zartest::kWorkWaitMs));
    owner.statusBar()->showMessage("The results in " + results + " were removed for a new search");
    const QString leftCommand = ProcessCommand(left);
    launcher->TerminateDtaProcess();
    ASSERT_TRUE(WaitForStop(*launcher));
    EXPECT_FALSE(ProcessLiving(left));
    EXPECT_TRUE(
        zartest::WaitFor([&] { return !QFileInfo::exists(scratch); }, zartest::kWorkWaitMs));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    // The process that left the group is named as ended (a fork of the program: its command).
    EXPECT_EQ(owner.statusBar()->currentMessage(),
              "Sorvex search stopped: " + results +
                  " now holds 3 .dta files (all new) and 2 .out files. Ended outside the search's "
                  "process group: process " +
                  QString::number(left) + " (" + leftCommand + ").");
    EXPECT_TRUE(CFolderLock().Take(results, nullptr));
}

// A process of the search that left its group, dropped its environment, closed its descriptors
// and takes no SIGTERM is still the search's: the stop ends it before it is said, names it as
// ended outside the search's process group, and only then frees the folder and removes the
// scratch folder.
TEST_F(StopFixture, AStopEndsAProcessThatLeftTheGroupAndItsEnvironment) {
    auto launcher = SorvexReady();
    int stops = 0;
    bool livedAtStop = true;
    qint64 hidden = 0;
    QObject::connect(launcher.get(), &CSearchLauncherBase::StopEnded, [&] {
        ++stops;
        livedAtStop = ProcessLiving(hidden);
    });
    const auto started = StartHanging(*launcher, "hidden");
    hidden = started.other;
    ASSERT_TRUE(ProcessLiving(hidden));
    // Its exec of the shell has ended: it holds nothing of the search's environment.
    ASSERT_TRUE(zartest::WaitFor([&] { return ProcessCommand(hidden).startsWith("sh -c trap"); },
                                 zartest::kWorkWaitMs));
    EXPECT_EQ(ReadAll("/proc/" + QString::number(hidden) + "/environ"), QByteArray());
    EXPECT_EQ(::getsid(static_cast<pid_t>(hidden)), hidden);
    launcher->TerminateDtaProcess();
    ASSERT_TRUE(WaitForStop(*launcher));
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(livedAtStop);
    EXPECT_FALSE(launcher->IsLingering());
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    const QString note = owner.statusBar()->currentMessage();
    EXPECT_TRUE(note.startsWith("Sorvex search stopped: " + results + " now holds 3 .dta"))
        << qPrintable(note);
    EXPECT_TRUE(note.contains("Ended outside the search's process group: process " +
                              QString::number(hidden) + " (sh -c trap"))
        << qPrintable(note);
    EXPECT_TRUE(CFolderLock().Take(results, nullptr));
    EXPECT_TRUE(zartest::WaitFor([&] { return !QFileInfo::exists(started.scratch); },
                                 zartest::kWorkWaitMs));
    EXPECT_TRUE(launcher->Sheet()->Button(CSearchPropertySheet::kStartId)->isEnabled());
}

// A scratch folder whose window was killed (its record left, its lock gone) and whose search no
// longer holds the folder goes with the next search into that folder; while another search
// holds the folder, the new search is refused and the folder stays.
TEST_F(LauncherFixture, AKilledWindowsScratchFolderGoesWithTheNextSearchIntoItsFolder) {
    zartest::ScopedTempFolder temp;
    QString why;
    const SearchScratch left = MakeSearchScratch(results, &why);
    ASSERT_FALSE(left.IsNull()) << qPrintable(why);
    sheettest::WriteBytes(left.path + "/spectra.mgf", "x");
    // The window that made it, killed: it ends without a word, its record left behind.
    const pid_t window = ::fork();
    ASSERT_GE(window, 0);
    if (window == 0) {
        CScratchRecord record;
        ::_exit(record.Keep(left, nullptr) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(window, &status, 0), window);
    ASSERT_EQ(WEXITSTATUS(status), 0);

    CFolderLock running;
    ASSERT_TRUE(running.Take(results, nullptr));
    auto launcher = SorvexReady();
    PressStart(*launcher);
    EXPECT_EQ(boxes.texts(), QStringList{FolderBeingSearchedText(results)});
    EXPECT_TRUE(QFileInfo(left.path).isDir());
    running.Release();
    boxes.clear();
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(
        zartest::WaitFor([&] { return !QFileInfo::exists(left.path); }, zartest::kWorkWaitMs));
}
