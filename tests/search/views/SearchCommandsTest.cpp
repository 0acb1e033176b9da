// The main window's search commands and messages: enabled by their rules, the launchers made
// and ended by the main window, the programs' messages handed on, and a finished search's
// results opened.

#include "search/views/SearchLaunchers.h"

#include "tests/frame/FrameTestSupport.h"
#include "tests/search/views/LauncherTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/MainFrame.h"
#include "app/program/WireProgram.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/SplitterViews.h"
#include "resultviews/views/ResultsStatusDlg.h"

#include <QAction>
#include <QSysInfo>
#include <QUrl>

#include <signal.h>

using namespace zar;
using namespace launchertest;

namespace {

// The plot layout and the summary layout that opened results show, with stand-ins for the
// panes this folder does not provide.
void RegisterLayouts() {
    for (const char* layoutName : {"CPlotSplitterView", "CSummarySplitterView"})
        frametest::StandInForPanesOf(LayoutByClassName(QString::fromLatin1(layoutName)));
}

class SearchCommandsFixture : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        // Wired as the program is, but for the panes of the layouts: their stand-ins.
        RegisterProgramPanes();
        RegisterLayouts();
        doc = std::make_unique<CZarDoc>();
        frame = std::make_unique<CMainFrame>(doc.get());
        ASSERT_TRUE(PlugSubsystemsInto(*frame));
        launchers = CSearchLaunchers::Of(*frame);
        ASSERT_TRUE(launchers);
        doc->OnOpenDocument(run);
        boxes.clear();
    }
    void TearDown() override {
        frame.reset();
        doc.reset();
        LauncherFixture::TearDown();
    }
    bool Enabled(int id) {
        frame->UpdateCommandUI();
        return frame->Action(id)->isEnabled();
    }
    std::unique_ptr<CZarDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    CSearchLaunchers* launchers = nullptr;
};

}  // namespace

TEST_F(SearchCommandsFixture, TheBrowserCommandOpensThisComputersSearchPages) {
    zartest::ShellOpenCapture shell;
    // The computer's name is a fact of the machine the test runs on, not of the program.
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty()) {
        frame->RunCommand(ID_TOOLS_SORVEX_BROWSER);
        EXPECT_TRUE(shell.urls().empty());
        EXPECT_EQ(boxes.texts(), QStringList{"Unable to determine the computer name"});
        return;
    }
    QUrl probe;
    probe.setHost(name);
    if (!probe.isValid())
        GTEST_SKIP() << "this computer's name is no host name: " << name.toStdString();
    frame->RunCommand(ID_TOOLS_SORVEX_BROWSER);
    ASSERT_EQ(shell.urls().size(), 1u);
    const QUrl url = shell.urls().front();
    EXPECT_EQ(url.scheme(), QStringLiteral("http"));
    EXPECT_EQ(url.host(), QSysInfo::machineHostName().toLower());
    EXPECT_EQ(url.path(), QStringLiteral("/brisolt.html"));
}

TEST_F(SearchCommandsFixture, CommandsFollowTheirRules) {
    ASSERT_EQ(frame->CurrentViewType(), ViewType::Plot);
    EXPECT_TRUE(Enabled(ID_ACTION_SORVEX_SEARCH));
    EXPECT_TRUE(Enabled(ID_ACTION_SORVEX_DTA));
    EXPECT_TRUE(Enabled(ID_ACTION_PEPTIDE_MAPPING));
    // The queue needs the daemon.
    EXPECT_TRUE(Enabled(ID_TOOLS_SORVEX_BROWSER));
    EXPECT_FALSE(Enabled(ID_TOOLS_SORVEX_QUEUE));
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    ASSERT_TRUE(launchers->SorvexLauncher());
    EXPECT_TRUE(launchers->SorvexLauncher()->IsMonitorVisible());
    // While a search is set up, no second one is.
    EXPECT_FALSE(Enabled(ID_ACTION_SORVEX_SEARCH));
    EXPECT_FALSE(Enabled(ID_ACTION_SORVEX_DTA));
    EXPECT_FALSE(Enabled(ID_ACTION_PEPTIDE_MAPPING));
    launchers->SorvexLauncher()->Sheet()->OnClose();
    QApplication::processEvents();
    EXPECT_TRUE(Enabled(ID_ACTION_SORVEX_SEARCH));
    frame->RunCommand(ID_ACTION_SORVEX_DTA);
    ASSERT_TRUE(launchers->DtaDialog());
    EXPECT_TRUE(launchers->DtaDialog()->isVisible());
    EXPECT_FALSE(Enabled(ID_ACTION_SORVEX_SEARCH));
    launchers->DtaDialog()->hide();
    EXPECT_TRUE(Enabled(ID_ACTION_PEPTIDE_MAPPING));
}

TEST_F(SearchCommandsFixture, AFinishedSearchOpensItsResults) {
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    CSorvexLauncher* launcher = launchers->SorvexLauncher();
    ASSERT_TRUE(launcher);
    ChooseDatabase(*launcher);
    PressStart(*launcher);
    // The load may start and end between two looks, so what is waited for is what it leaves.
    // The launcher of an ended search is let go: it is looked at through the launchers only.
    const auto searchEnded = [&] {
        const CSorvexLauncher* current = launchers->SorvexLauncher();
        return !current || !current->HasRunState();
    };
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return (doc->GetSorvexResultsDirectory() == results && searchEnded()) ||
                   !boxes.texts().isEmpty();
        },
        zartest::kWorkWaitMs));
    EXPECT_EQ(doc->GetSorvexResultsDirectory(), results) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(searchEnded());
    EXPECT_TRUE(zartest::WaitFor([&] { return !frame->IsLoadingResults(); }, zartest::kWorkWaitMs));
    // The only word to the user is the load's: the stand-in output files are no search results.
    // The box is shown a turn after the load ends: WaitFor lets it come.
    for (const QString& text : boxes.texts())
        EXPECT_TRUE(text.startsWith("The results file is cut short: it ends before its hits\n"))
            << qPrintable(text);
}

TEST_F(SearchCommandsFixture, CancelThroughTheMainWindowAndTheLauncherEnded) {
    qputenv("ZAR_FAKE_MODE", "hang");
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    CSorvexLauncher* launcher = launchers->SorvexLauncher();
    ASSERT_TRUE(launcher);
    ChooseDatabase(*launcher);
    PressStart(*launcher);
    ASSERT_TRUE(zartest::WaitFor([&] { return launcher->DtaCount() == 1; }, zartest::kWorkWaitMs));
    launcher->ProgressDialog()->OnCancel();
    ASSERT_TRUE(zartest::WaitFor([&] { return !launcher->IsBusy(); }, zartest::kWorkWaitMs));
    EXPECT_FALSE(launcher->Child().IsRunning());
    EXPECT_TRUE(launcher->IsMonitorVisible());
    launcher->EndStep(true);
    EXPECT_TRUE(
        zartest::WaitFor([&] { return !launchers->SorvexLauncher(); }, zartest::kWorkWaitMs));
}

// Closing the main window during a search asks first: No keeps the search and the window, Yes
// ends the search with every process it started, and the window closes once it has ended: it
// never waits for it, and what the search left goes before the program does.
TEST_F(SearchCommandsFixture, ExitDuringASearchAsks) {
    qputenv("ZAR_FAKE_MODE", "hang");
    frame->show();
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    CSorvexLauncher* launcher = launchers->SorvexLauncher();
    ASSERT_TRUE(launcher);
    ChooseDatabase(*launcher);
    PressStart(*launcher);
    ASSERT_TRUE(zartest::WaitFor([&] { return launcher->DtaCount() == 1; }, zartest::kWorkWaitMs));
    boxes.clear();
    boxes.answerNext(IDNO);
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(boxes.texts(), QStringList{QString::fromLatin1(kSearchRunningOnExitText)});
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(launcher->IsExtracting());
    EXPECT_TRUE(launcher->Child().IsRunning());
    launcher->SetStopGrace(300);
    const qint64 pid = launcher->Child().ProcessId();
    boxes.answerNext(IDYES);
    frame->close();
    EXPECT_FALSE(launcher->IsExtracting());
    ASSERT_TRUE(zartest::WaitFor([&] { return !frame->isVisible(); }, zartest::kWorkWaitMs));
    EXPECT_FALSE(launcher->Child().IsRunning());
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0);
    EXPECT_EQ(boxes.texts().size(), 2) << qPrintable(boxes.texts().join('|'));
    qunsetenv("ZAR_FAKE_MODE");
}

// A search whose engine left a server running (named, not ended) does not hold up the next
// sheet: its launcher is kept aside until the server has gone. Closing the program asks first,
// naming what the search left; No keeps them and the program, and they end with the program.
TEST_F(SearchCommandsFixture, WhatASearchLeftRunningDoesNotHoldUpTheNext) {
    qputenv("ZAR_FAKE_SEARCH_MODE", "server");
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    CSorvexLauncher* first = launchers->SorvexLauncher();
    ASSERT_TRUE(first);
    ChooseDatabase(*first);
    PressStart(*first);
    ASSERT_TRUE(zartest::WaitFor([&] { return QFile::exists(logs + "/server.pid"); },
                                 zartest::kWorkWaitMs));
    sheettest::WriteBytes(logs + "/open-window", "");
    ASSERT_TRUE(
        zartest::WaitFor([&] { return !launchers->SorvexLauncher(); }, zartest::kWorkWaitMs));
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    const qint64 server = ReadAll(logs + "/server.pid").trimmed().toLongLong();
    EXPECT_TRUE(ProcessLiving(server));
    boxes.clear();
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    ASSERT_TRUE(launchers->SorvexLauncher());
    EXPECT_TRUE(launchers->SorvexLauncher()->IsMonitorVisible());
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(launchers->IsSearchRunning());
    const qint64 window = ReadAll(logs + "/window.pid").trimmed().toLongLong();
    frame->show();
    boxes.answerNext(IDNO);
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(
        boxes.texts()[0].startsWith("A search has ended, but processes it started still "
                                    "run: "))
        << qPrintable(boxes.texts()[0]);
    EXPECT_TRUE(boxes.texts()[0].contains("process " + QString::number(server)));
    EXPECT_TRUE(boxes.texts()[0].contains("process " + QString::number(window) + " (sleep 600)"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(ProcessLiving(server));
    EXPECT_TRUE(ProcessLiving(window));
    frame.reset();
    EXPECT_FALSE(ProcessLiving(server));
}

// Yes to the question ends what the finished search left, and the program closes once it has
// gone.
TEST_F(SearchCommandsFixture, ClosingEndsWhatAFinishedSearchLeftWhenTheUserAgrees) {
    qputenv("ZAR_FAKE_SEARCH_MODE", "server");
    sheettest::WriteBytes(logs + "/open-window", "");
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    CSorvexLauncher* first = launchers->SorvexLauncher();
    ASSERT_TRUE(first);
    ChooseDatabase(*first);
    PressStart(*first);
    ASSERT_TRUE(
        zartest::WaitFor([&] { return !launchers->SorvexLauncher(); }, zartest::kWorkWaitMs));
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    const qint64 server = ReadAll(logs + "/server.pid").trimmed().toLongLong();
    ASSERT_TRUE(ProcessLiving(server));
    frame->show();
    // What the stand-in's results load said is not the point here.
    zartest::WaitFor([&] { return !frame->IsLoadingResults(); }, zartest::kWorkWaitMs);
    zartest::FlushPostedEvents();
    boxes.clear();
    boxes.answerNext(IDYES);
    frame->close();
    ASSERT_TRUE(zartest::WaitFor([&] { return !frame->isVisible(); }, zartest::kWorkWaitMs));
    ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(boxes.texts()[0].contains("process " + QString::number(server)));
    EXPECT_FALSE(ProcessLiving(server));
    EXPECT_FALSE(ProcessLiving(ReadAll(logs + "/window.pid").trimmed().toLongLong()));
}

// Closing the program while a search runs and a finished search's processes still run asks once,
// naming those processes beside the running search; No keeps them all, Yes ends them all and the
// window closes once they have gone.
TEST_F(SearchCommandsFixture, ClosingDuringASearchAlsoNamesWhatAFinishedSearchLeft) {
    qputenv("ZAR_FAKE_SEARCH_MODE", "server");
    // The search ends once its server has opened a window the user works in.
    sheettest::WriteBytes(logs + "/open-window", "");
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    CSorvexLauncher* first = launchers->SorvexLauncher();
    ASSERT_TRUE(first);
    ChooseDatabase(*first);
    PressStart(*first);
    ASSERT_TRUE(
        zartest::WaitFor([&] { return !launchers->SorvexLauncher(); }, zartest::kWorkWaitMs));
    qunsetenv("ZAR_FAKE_SEARCH_MODE");
    const qint64 server = ReadAll(logs + "/server.pid").trimmed().toLongLong();
    ASSERT_TRUE(ProcessLiving(server));
    frame->show();
    zartest::WaitFor([&] { return !frame->IsLoadingResults(); }, zartest::kWorkWaitMs);
    zartest::FlushPostedEvents();
    boxes.clear();

    // A second search, into a folder of its own (the first one's is kept by its server).
    const QString other = dir.filePath("other-results");
    ASSERT_TRUE(QDir().mkpath(other));
    qputenv("ZAR_FAKE_MODE", "hang");
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    CSorvexLauncher* second = launchers->SorvexLauncher();
    ASSERT_TRUE(second);
    ChooseDatabase(*second);
    TypeBasic(*second, CSearchBasicPage::kResultsEditId, other);
    PressStart(*second);
    ASSERT_TRUE(zartest::WaitFor([&] { return second->DtaCount() == 1; }, zartest::kWorkWaitMs))
        << qPrintable(boxes.texts().join('|'));
    qunsetenv("ZAR_FAKE_MODE");
    boxes.clear();
    boxes.answerNext(IDNO);
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(boxes.texts().join('|'));
    const QString asked = boxes.texts()[0];
    EXPECT_TRUE(
        asked.startsWith("A search is running, and processes a finished search started "
                         "still run: "))
        << qPrintable(asked);
    const qint64 window = ReadAll(logs + "/window.pid").trimmed().toLongLong();
    EXPECT_TRUE(asked.contains("process " + QString::number(server))) << qPrintable(asked);
    EXPECT_TRUE(asked.contains("process " + QString::number(window) + " (sleep 600)"))
        << qPrintable(asked);
    EXPECT_TRUE(asked.endsWith("End them all and exit?")) << qPrintable(asked);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(second->IsExtracting());
    EXPECT_TRUE(ProcessLiving(server));

    second->SetStopGrace(300);
    const qint64 extraction = second->Child().ProcessId();
    boxes.answerNext(IDYES);
    frame->close();
    ASSERT_TRUE(zartest::WaitFor([&] { return !frame->isVisible(); }, zartest::kWorkWaitMs));
    EXPECT_FALSE(ProcessLiving(server));
    EXPECT_FALSE(ProcessLiving(extraction));
    EXPECT_FALSE(ProcessLiving(window));
}
