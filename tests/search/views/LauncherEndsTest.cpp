// How a search's programs end as the window sees them: a program that ends without reporting its
// end (it cannot start, it fails or exits without a word, it crashes) ends its phase at once with
// its words and what the folder holds; a normal end leaves what the search started running and
// names it; a stop reads nothing of other processes on the window's thread; and the search's
// notes in the status bar go when the next search starts.

#include "tests/search/views/LauncherTestSupport.h"
#include "tests/support/TestSupport.h"

#include "search/FolderLock.h"
#include "search/SearchScratch.h"
#include "search/views/SearchNote.h"

#include "document/ChildProcess.h"

#include <QStatusBar>

#include <memory>

using namespace zar;
using namespace launchertest;

namespace {

qint64 EndsTestPid(const QString& path) {
    return ReadAll(path).trimmed().toLongLong();
}

}  // namespace

// Each end without the end's report, of either program: the phase ends within the test's wait
// (never at a Stop), with the program's name, its exit status, its last lines and what the folder
// holds now, and the status bar says so instead of what went before.
TEST_F(LauncherFixture, AProgramThatEndsWithoutItsReportEndsItsPhaseWithItsWords) {
    const QString loader =
        ": error while loading shared libraries: libzarfake.so.1: cannot open shared object "
        "file: No such file or directory";
    struct Case {
        const char* variable;
        const char* mode;
        QString first;  // the message's first paragraphs
        QString holds;  // what the folder holds
    } cases[] = {
        {"ZAR_FAKE_MODE", "unstartable",
         "dravel_msn ended with exit code 127.\n\ndravel_msn" + loader,
         "now holds no .dta files and no .out files."},
        {"ZAR_FAKE_MODE", "silentfail",
         "dravel_msn ended with exit code 3.\n\ndravel_msn: the run file cannot be read",
         "now holds no .dta files and no .out files."},
        {"ZAR_FAKE_MODE", "silent",
         "dravel_msn ended with exit code 0 without reporting the end of its work.",
         "now holds 3 .dta files (all new) and no .out files."},
        {"ZAR_FAKE_SEARCH_MODE", "unstartable",
         "sorvex27 ended with exit code 127.\n\nsorvex27" + loader,
         "now holds 3 .dta files (all new) and no .out files."},
        {"ZAR_FAKE_SEARCH_MODE", "silentfail",
         "sorvex27 ended with exit code 3.\n\nsorvex27: the run file cannot be read",
         "now holds 3 .dta files (all new) and no .out files."},
        {"ZAR_FAKE_SEARCH_MODE", "silent",
         "sorvex27 ended with exit code 0 without reporting the end of its work.",
         "now holds 3 .dta files (all new) and 3 .out files."},
        {"ZAR_FAKE_SEARCH_MODE", "crash", "sorvex27 stopped abnormally.",
         "now holds 3 .dta files (all new) and 1 .out file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        for (const QString& file : QDir(results).entryList(QDir::Files))
            QFile::remove(results + "/" + file);
        qputenv(c.variable, c.mode);
        auto launcher = SorvexReady();
        owner.statusBar()->showMessage("The results in " + results + " were removed");
        PressStart(*launcher);
        ASSERT_TRUE(
            zartest::WaitFor([&] { return boxes.texts().size() == 1; }, zartest::kWorkWaitMs));
        qunsetenv(c.variable);
        const QString told = boxes.texts()[0];
        EXPECT_TRUE(told.startsWith(c.first)) << qPrintable(told);
        EXPECT_TRUE(told.endsWith("\n\n" + results + " " + c.holds)) << qPrintable(told);
        EXPECT_FALSE(launcher->IsExtracting());
        EXPECT_FALSE(launcher->IsSearching());
        QString how = told.section('\n', 0, 0);
        how.chop(1);
        EXPECT_EQ(owner.statusBar()->currentMessage(),
                  "Sorvex search failed: " + how + "; " + results + " " + c.holds);
        ASSERT_TRUE(zartest::WaitFor([&] { return !launcher->IsBusy(); }, zartest::kWorkWaitMs));
        boxes.clear();
    }
}

// A search whose engine leaves a server behind, in which the user opened a window of their own
// during the search: the normal end ends neither, names both in the status bar, and the folder
// stays the search's while they live (a search into it is refused, naming them and how to end
// them); they are ended when the program itself ends (here, its launcher goes), and with them the
// folder is free.
TEST_F(LauncherFixture, ANormalEndLeavesWhatTheSearchStartedRunningAndNamesIt) {
    qputenv("ZAR_FAKE_SEARCH_MODE", "server");
    auto launcher = SorvexReady();
    PressStart(*launcher);
    ASSERT_TRUE(zartest::WaitFor([&] { return EndsTestPid(logs + "/server.pid") > 0; },
                                 zartest::kWorkWaitMs));
    const qint64 server = EndsTestPid(logs + "/server.pid");
    sheettest::WriteBytes(logs + "/open-window", "");
    ASSERT_TRUE(WaitForEnd(*launcher));
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    const qint64 window = EndsTestPid(logs + "/window.pid");
    ASSERT_GT(window, 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(ProcessLiving(server));
    EXPECT_TRUE(ProcessLiving(window));
    EXPECT_NE(::getsid(static_cast<pid_t>(server)), ::getsid(0));
    const QString note = owner.statusBar()->currentMessage();
    EXPECT_TRUE(note.contains("still running, not ended: ")) << qPrintable(note);
    EXPECT_TRUE(note.contains("process " + QString::number(server) + " (")) << qPrintable(note);
    EXPECT_TRUE(note.contains("process " + QString::number(window) + " (sleep 600)"))
        << qPrintable(note);
    EXPECT_TRUE(launcher->IsLingering());
    EXPECT_FALSE(launcher->IsSearching());
    // The server let go of everything it was given, but the folder is still the search's.
    QString why;
    EXPECT_FALSE(CFolderLock().Take(results, &why));
    EXPECT_TRUE(why.contains("process " + QString::number(server))) << qPrintable(why);
    EXPECT_TRUE(why.contains("kill ")) << qPrintable(why);
    launcher.reset();
    EXPECT_FALSE(ProcessLiving(server));
    EXPECT_FALSE(ProcessLiving(window));
    EXPECT_TRUE(CFolderLock().Take(results, nullptr));
}

// A stop looks for the search's processes in the keeper, never on the window's thread.
TEST_F(LauncherFixture, AStopReadsNoProcessTableOnTheWindowsThread) {
    qputenv("ZAR_FAKE_SEARCH_MODE", "hidden");
    auto launcher = SorvexReady();
    launcher->SetStopGrace(300);
    PressStart(*launcher);
    ASSERT_TRUE(zartest::WaitFor(
        [&] { return launcher->IsSearching() && QFile::exists(logs + "/sorvex27.family"); },
        zartest::kWorkWaitMs));
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    const int before = WindowThreadProcessTableReads();
    launcher->TerminateDtaProcess();
    ASSERT_TRUE(WaitForStop(*launcher));
    EXPECT_EQ(WindowThreadProcessTableReads(), before);
    EXPECT_TRUE(owner.statusBar()->currentMessage().startsWith("Sorvex search stopped: "));
}

// A stop during the extraction counts as new the .dta files that were not in the folder before,
// whatever the window heard of them; its note goes when the next search starts, and a note that
// is no longer shown is left alone.
TEST_F(LauncherFixture, AStopsNoteCountsTheNewFilesAndGoesWhenTheNextSearchStarts) {
    struct Case {
        bool removeOld;
        QString counted;
    } cases[] = {{true, "1 .dta file (all new)"}, {false, "3 .dta files (1 new)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counted.toStdString());
        for (const QString& file : QDir(results).entryList(QDir::Files))
            QFile::remove(results + "/" + file);
        WriteOldDtaFiles(results, 2);
        qputenv("ZAR_FAKE_MODE", "hang");
        auto launcher = SorvexReady();
        launcher->SetStopGrace(300);
        if (!c.removeOld) ClickBasic(*launcher, CSearchBasicPage::kRemoveDtaId);
        PressStart(*launcher);
        ASSERT_TRUE(zartest::WaitFor(
            [&] { return launcher->IsExtracting() && FilesIn(results, "run.*.dta").size() == 1; },
            zartest::kWorkWaitMs));
        qunsetenv("ZAR_FAKE_MODE");
        launcher->TerminateDtaProcess();
        ASSERT_TRUE(WaitForStop(*launcher));
        const QString note = owner.statusBar()->currentMessage();
        EXPECT_EQ(note, "Sorvex search stopped: " + results + " now holds " + c.counted +
                            " and no .out files.");
        PressStart(*launcher);
        EXPECT_NE(owner.statusBar()->currentMessage(), note);
        ASSERT_TRUE(WaitForEnd(*launcher));
    }
    ShowSearchNote("Sorvex search stopped: an old note");
    owner.statusBar()->showMessage("Another window's word");
    ClearSearchNote();
    EXPECT_EQ(owner.statusBar()->currentMessage(), "Another window's word");
    ShowSearchNote("Sorvex search stopped: an old note");
    ClearSearchNote();
    EXPECT_EQ(owner.statusBar()->currentMessage(), "");
}

// An engine folder named relative to the folder the program was started in reaches the search
// as that folder, whatever folder the program works in since (its data folder) and whatever
// folder the search runs in.
TEST_F(LauncherFixture, ARelativeEngineFolderIsPassedOnAsTheProgramsOwn) {
    qputenv("ZAR_COMET_WORK_DIR", "relative-engine");
    qputenv("ZAR_FAKE_NOTES", "engine folder: $ZAR_COMET_WORK_DIR");
    const QString started = dir.filePath("started-here");
    QDir().mkpath(started);
    RecordProgramStartFolder(started);
    auto launcher = SorvexReady();
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    RecordProgramStartFolder(QString());
    qunsetenv("ZAR_COMET_WORK_DIR");
    qunsetenv("ZAR_FAKE_NOTES");
    EXPECT_EQ(owner.statusBar()->currentMessage(),
              "engine folder: " + started + "/relative-engine");
}
