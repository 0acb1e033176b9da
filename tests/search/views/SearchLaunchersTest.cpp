// The main window's side of searching: a launcher goes when its step ends, so that the next
// search is set up on the folders configured then, and results whose files a search removes are
// no longer shown.

#include "tests/search/views/LauncherTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/MainFrame.h"
#include "app/program/WireProgram.h"
#include "document/SorvexResults.h"
#include "document/hub/ZarDoc.h"
#include "platform/com/ComRegistry.h"
#include "platform/registry/RegKey.h"
#include "search/views/SearchLaunchers.h"

#include <QStatusBar>

using namespace zar;
using namespace launchertest;

namespace {

class FrameFixture : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
#ifdef ZAR_PLOT_LIBRARY
        ASSERT_EQ(RegisterServerLibrary(ZAR_PLOT_LIBRARY, false), S_OK);
#else
        GTEST_SKIP() << "the plotting server is not built";
#endif
        // Wired as the program is.
        RegisterProgramPanes();
        doc = std::make_unique<CZarDoc>();
        frame = std::make_unique<CMainFrame>(doc.get());
        ASSERT_TRUE(PlugSubsystemsInto(*frame));
        frame->show();
        ASSERT_TRUE(doc->OnOpenDocument(run));
    }
    void TearDown() override {
        frame.reset();
        doc.reset();
        LauncherFixture::TearDown();
    }
    CSearchLaunchers& Launchers() {
        return *CSearchLaunchers::Of(*frame);
    }
    // The launcher's sheet, set for a run with generation alone and the horse database.
    void ChooseGenerationAlone(CSearchLauncherBase& launcher) {
        ChooseDatabase(launcher);
        ClickBasic(launcher, CSearchBasicPage::kSearchCheckId);
    }
    // Results of the fixture's search-engine folder, copied into folder and opened.
    void OpenResultsOf(const QString& folder) {
        const QDir fixtures(zartest::DataPath("document/sorvex"));
        for (const QString& name : fixtures.entryList({"*.out"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(fixtures.filePath(name), QDir(folder).filePath(name)));
        ASSERT_TRUE(frame->OpenResults(ResultKind::Sorvex, folder));
        ASSERT_TRUE(zartest::WaitFor(
            [&] {
                return frame->CurrentViewType() == ViewType::Summary && !frame->IsLoadingResults();
            },
            zartest::kWorkWaitMs));
        ASSERT_GT(doc->GetSorvexResults()->GetHitCount(), 0);
        boxes.clear();
    }

    std::unique_ptr<CZarDoc> doc;
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace

// Peptide Mapping..., Close; the peptide results folder set to another; Peptide Mapping... and
// Start Search: the new folder is the one cleared and written, the old one keeps its files.
TEST_F(FrameFixture, ANewStartIsSetUpOnTheFoldersConfiguredThen) {
    sheettest::WriteBytes(peptide + "/old.0007.0007.1.dta", "old\n");
    frame->RunCommand(ID_ACTION_PEPTIDE_MAPPING);
    ASSERT_TRUE(Launchers().MassmapLauncher() && Launchers().MassmapLauncher()->HasRunState());
    Launchers().MassmapLauncher()->Sheet()->Button(CSearchPropertySheet::kCloseId)->click();
    ASSERT_TRUE(
        zartest::WaitFor([&] { return !Launchers().MassmapLauncher(); }, zartest::kWorkWaitMs))
        << "the launcher goes with its step";

    const QString later = dir.filePath("later");
    QDir().mkpath(later);
    RegKey(RegRoot::LocalMachine, kProgramKey, true).writeString("PeptideResultsDirectory", later);
    frame->RunCommand(ID_ACTION_PEPTIDE_MAPPING);
    CMassmapLauncher* launcher = Launchers().MassmapLauncher();
    ASSERT_TRUE(launcher && launcher->HasRunState());
    ChooseGenerationAlone(*launcher);
    PressStart(*launcher);
    ASSERT_TRUE(
        zartest::WaitFor([&] { return !Launchers().MassmapLauncher(); }, zartest::kWorkWaitMs))
        << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(LoggedArguments("dravel_ms").mid(0, 4), (QStringList{later, "-Z", "-X", "-D."}));
    EXPECT_EQ(FilesIn(later, "*.dta").size(), 3);
    EXPECT_TRUE(QFile::exists(later + "/massmap.params"));
    EXPECT_EQ(FilesIn(peptide, "*.dta"), QStringList{"old.0007.0007.1.dta"});
    EXPECT_FALSE(QFile::exists(peptide + "/massmap.params"));
}

// A search that removes the result files of the folder whose results are shown closes their
// tables: no view is left over files that are gone, whatever the search does next.
TEST_F(FrameFixture, ResultsWhoseFilesASearchRemovesAreNoLongerShown) {
    OpenResultsOf(results);
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    CSorvexLauncher* launcher = Launchers().SorvexLauncher();
    ASSERT_TRUE(launcher && launcher->HasRunState());
    ChooseGenerationAlone(*launcher);
    qputenv("ZAR_FAKE_MODE", "hang");
    PressStart(*launcher);
    // Removed with the start, before the extraction has written a thing.
    EXPECT_NE(frame->CurrentViewType(), ViewType::Summary);
    EXPECT_EQ(doc->GetSorvexResults()->GetHitCount(), 0);
    EXPECT_TRUE(frame->statusBar()->currentMessage().contains(QDir::toNativeSeparators(results)))
        << frame->statusBar()->currentMessage().toStdString();
    // Stopped, the run leaves no view over the removed files either.
    launcher->TerminateDtaProcess();
    EXPECT_NE(frame->CurrentViewType(), ViewType::Summary);
    qunsetenv("ZAR_FAKE_MODE");

    // Results of another folder stay.
    const QString other = dir.filePath("other");
    QDir().mkpath(other);
    launcher->Sheet()->Button(CSearchPropertySheet::kCloseId)->click();
    ASSERT_TRUE(
        zartest::WaitFor([&] { return !Launchers().SorvexLauncher(); }, zartest::kWorkWaitMs));
    OpenResultsOf(other);
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    launcher = Launchers().SorvexLauncher();
    ASSERT_TRUE(launcher && launcher->HasRunState());
    ChooseGenerationAlone(*launcher);
    PressStart(*launcher);
    EXPECT_EQ(frame->CurrentViewType(), ViewType::Summary);
    EXPECT_GT(doc->GetSorvexResults()->GetHitCount(), 0);
    ASSERT_TRUE(
        zartest::WaitFor([&] { return !Launchers().SorvexLauncher(); }, zartest::kWorkWaitMs));
}

// A sheet searches the run it names: File > Open of another run with the sheet open closes the
// sheet, saying so, and nothing of the folder is touched; a run of the same name from another
// folder (the window's title stays) is refused at Start, and the sheet goes.
TEST_F(FrameFixture, OpeningAnotherRunClosesTheSheetAndNeverSearchesTheOldRun) {
    WriteOldDtaFiles(results, 2);
    const QString other = dir.filePath("other.mzML");
    ASSERT_TRUE(WriteSmallRun(other, 12));
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    ASSERT_TRUE(Launchers().SorvexLauncher() && Launchers().SorvexLauncher()->HasRunState());
    ChooseDatabase(*Launchers().SorvexLauncher());
    ASSERT_TRUE(doc->OnOpenDocument(other));
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return !Launchers().SorvexLauncher() || !Launchers().SorvexLauncher()->HasRunState();
        },
        zartest::kWorkWaitMs));
    EXPECT_TRUE(frame->statusBar()->currentMessage().contains("another run is open"))
        << qPrintable(frame->statusBar()->currentMessage());
    EXPECT_EQ(FilesIn(results, "*.dta").size(), 2);

    // The same name in another folder: the title does not change, and Start refuses.
    const QString twin = dir.filePath("twin");
    QDir().mkpath(twin);
    ASSERT_TRUE(WriteSmallRun(twin + "/other.mzML", 12));
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    CSorvexLauncher* launcher = Launchers().SorvexLauncher();
    ASSERT_TRUE(launcher && launcher->HasRunState());
    ChooseDatabase(*launcher);
    ASSERT_TRUE(doc->OnOpenDocument(twin + "/other.mzML"));
    boxes.clear();
    PressStart(*launcher);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains("was set up for the run " + other))
        << qPrintable(boxes.texts()[0]);
    EXPECT_FALSE(QFile::exists(logs + "/dravel_msn.args"));
    EXPECT_EQ(FilesIn(results, "*.dta").size(), 2);
    ASSERT_TRUE(zartest::WaitFor(
        [&] {
            return !Launchers().SorvexLauncher() || !Launchers().SorvexLauncher()->HasRunState();
        },
        zartest::kWorkWaitMs));
}
