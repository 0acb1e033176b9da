// The sheet's SORVEX Queue page and the search daemon: without the daemon a search runs directly;
// a search handed over runs in the queue after the program that handed it over has closed its
// sheet and its launcher, and the next sheet opens through the queue. The queue program's own
// tests are the tools' program's.

#include "tests/search/views/LauncherTestSupport.h"
#include "tests/support/TestSupport.h"

#include "platform/com/ComRegistry.h"
#include "search/SorvexDaemon.h"
#include "search/SorvexQueueClient.h"
#include "search/views/SorvexQueuePage.h"

#include <QProcess>
#include <QStatusBar>

using namespace zar;
using namespace launchertest;

namespace {

class QueueFixture : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        const QString daemon =
            QDir(QCoreApplication::applicationDirPath()).filePath(kSorvexDaemonLibrary);
        ASSERT_TRUE(QFile::exists(daemon));
        ASSERT_TRUE(EnsureSorvexDaemonRegistered(daemon));
        RegKey(RegRoot::LocalMachine, kProgramKey, true).writeInt("SorvexQueueEnabled", 1);
    }
};

}  // namespace

TEST_F(QueueFixture, WithoutItsLibraryTheDaemonIsNotThereAndSearchesRunDirectly) {
    ASSERT_EQ(
        RegisterServerLibrary(
            QDir(QCoreApplication::applicationDirPath()).filePath(kSorvexDaemonLibrary), true),
        S_OK);
    auto launcher = SorvexReady();
    EXPECT_FALSE(launcher->HasSearchDaemon());
    EXPECT_TRUE(boxes.texts().isEmpty());
    auto* page = launcher->Sheet()->GetPage(3);
    launcher->Sheet()->SetActivePage(3);
    EXPECT_FALSE(page->GetDlgItem(CSorvexQueuePage::kThroughQueueId)->isEnabled());
}

TEST_F(QueueFixture, AQueuedSearchRunsAfterTheSheetIsClosed) {
    // The queue program runs on its own, as the sheet starts it (here the test holds it).
    QProcess queue;
    queue.start(QDir(QCoreApplication::applicationDirPath()).filePath("SorvexQueue"), {});
    ASSERT_TRUE(queue.waitForStarted(zartest::kWorkWaitMs));
    ASSERT_TRUE(zartest::WaitFor([&] { return QFile::exists(SorvexQueueSocketPath()); },
                                 zartest::kWorkWaitMs));
    // The sheet's own start of the queue finds one running.
    QFile::link(QDir(QCoreApplication::applicationDirPath()).filePath("SorvexQueue"),
                search + "/SorvexQueue.exe");

    const QStringList summary{"3 of 5 MS/MS spectra written", "Mass Range dropped 2"};
    qputenv("ZAR_FAKE_SUMMARY", summary.join('|').toUtf8());
    auto launcher = SorvexReady();
    ASSERT_TRUE(launcher->HasSearchDaemon());
    // A new user's sheet runs directly.
    EXPECT_FALSE(launcher->SorvexSheet()->IsQueueSelected());
    auto* page = launcher->Sheet()->GetPage(3);
    launcher->Sheet()->SetActivePage(3);
    dynamic_cast<QAbstractButton*>(page->GetDlgItem(CSorvexQueuePage::kThroughQueueId))->click();
    dynamic_cast<QAbstractButton*>(page->GetDlgItem(CSorvexQueuePage::kLowId))->click();
    PressStart(*launcher);
    ASSERT_TRUE(WaitForEnd(*launcher));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    // What the extraction wrote and dropped is told as after a direct search.
    EXPECT_EQ(owner.statusBar()->currentMessage(),
              summary.join("; ") + "; search handed to the SORVEX Queue (priority Low)");
    // Handed over: the launcher's list is gone and its sheet closed; nothing ran here.
    EXPECT_FALSE(QFile::exists(results + "/SorvexList"));
    EXPECT_FALSE(launcher->Child().IsRunning());
    launcher.reset();
    sheettest::WriteBytes(results + "/sorvex.params", "first_database_name = changed\n");

    ASSERT_TRUE(zartest::WaitFor([&] { return FilesIn(results, "*.out").size() == 3; },
                                 zartest::kWorkWaitMs));
    EXPECT_TRUE(ReadAll(logs + "/sorvex27.params").contains("horse.fasta"));
    const QStringList args = LoggedArguments("sorvex27");
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(args[0], results);
    EXPECT_TRUE(args[1].startsWith("-R" + SorvexQueueFolder()));
    // The next sheet opens as the last search was started: through the queue, at Low.
    auto next = SorvexReady();
    next->Sheet()->SetActivePage(3);
    EXPECT_TRUE(next->SorvexSheet()->IsQueueSelected());
    EXPECT_EQ(next->SorvexSheet()->GetQueuePriority(), "Low");
    EXPECT_TRUE(dynamic_cast<QAbstractButton*>(
                    next->Sheet()->GetPage(3)->GetDlgItem(CSorvexQueuePage::kLowId))
                    ->isChecked());
    next.reset();
    qunsetenv("ZAR_FAKE_SUMMARY");
    queue.kill();
    queue.waitForFinished(zartest::kWorkWaitMs);
}
