// The road of a new user, with pictures: the program as it starts, BSA2.mzML opened, Actions >
// TurboSORVEX Search, the sheet set for the run, Start Search, the progress while .dta files are
// made and while they are searched, and the summary the finished search fills. Runs only when
// ZAR_ROAD_PICTURES names a folder for the pictures (it takes a real search's time).

#include "tests/search/views/LauncherTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/MainFrame.h"
#include "app/program/WireProgram.h"
#include "document/SorvexResults.h"
#include "document/hub/ZarDoc.h"
#include "frame/SplitterViews.h"
#include "platform/com/ComRegistry.h"
#include "platform/registry/RegKey.h"
#include "search/views/DtaCreateDialog.h"
#include "search/views/SearchLaunchers.h"
#include "search/views/SearchProgressDlg.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <cstdio>

using namespace zar;
using namespace launchertest;

namespace {

// Processes pending events before grabbing, so the picture shows the widget's latest paint; the
// PNG is named after the step, and its path is printed so a run's log lists every picture.
void Picture(QWidget* widget, const QString& folder, const char* name) {
    QApplication::processEvents();
    const QString path = folder + "/" + name + ".png";
    EXPECT_TRUE(widget->grab().save(path));
    std::printf("[ picture  ] %s\n", qPrintable(path));
}

}  // namespace

TEST_F(LauncherFixture, NewUserRoadFromTheSearchCommandToTheSummary) {
    const QString pictures = qEnvironmentVariable("ZAR_ROAD_PICTURES");
    const QString bsa = zartest::RealDataPath("BSA2.mzML");
    const QString database = zartest::RealDataPath("proteins.fasta");
    // Any empty path stops the test as skipped rather than failed, since the pictures and the real
    // data are optional.
    if (pictures.isEmpty() || bsa.isEmpty() || database.isEmpty())
        GTEST_SKIP() << "ZAR_ROAD_PICTURES or real data missing";
    ResetRegistryCache();
    ASSERT_EQ(RegisterServerLibrary(ZAR_PLOT_LIBRARY, false), S_OK);
    // The empty "Veltrix Path" and the database directory set to the FASTA file's folder (with its
    // trailing slash) let the bare name "proteins.fasta" typed below resolve there.
    RegKey(RegRoot::LocalMachine, kGlobalKey, true).writeString("Veltrix Path", "");
    SetDatabaseDirectory(QFileInfo(database).absolutePath() + "/");

    // Wired as the program is.
    RegisterProgramPanes();
    // The frame keeps the document's raw pointer, so the frame is reset before the document at the
    // end.
    auto doc = std::make_unique<CZarDoc>();
    auto frame = std::make_unique<CMainFrame>(doc.get());
    ASSERT_TRUE(PlugSubsystemsInto(*frame));
    frame->resize(1280, 860);
    frame->move(0, 0);
    frame->show();
    // Grabbing before the window is exposed would picture an unpainted frame.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ASSERT_TRUE(doc->OnOpenDocument(bsa));
    Picture(frame.get(), pictures, "road-1-run-opened");

    QElapsedTimer timer;
    timer.start();
    frame->RunCommand(ID_ACTION_SORVEX_SEARCH);
    CSorvexLauncher* launcher = CSearchLaunchers::Of(*frame)->SorvexLauncher();
    // Without a run state the sheet was not opened; the message boxes' texts, joined with '|', say
    // why.
    ASSERT_TRUE(launcher && launcher->HasRunState()) << qPrintable(boxes.texts().join('|'));
    CSearchPropertySheet* sheet = launcher->Sheet();
    Picture(sheet, pictures, "road-2-sheet-as-opened");
    TypeBasic(*launcher, CSearchBasicPage::kDatabaseEditId, "proteins.fasta");
    TypeBasic(*launcher, CSearchBasicPage::kThresholdId, "0");
    ClickBasic(*launcher, CSearchBasicPage::kMonoisotopicId);
    auto* enzyme =
        dynamic_cast<QComboBox*>(sheet->GetPage(0)->GetDlgItem(CSearchBasicPage::kEnzymeId));
    ASSERT_TRUE(enzyme);
    // The first entry starting with "Trypsin" is chosen; if none matches, findText gives -1 and
    // the combo box is left with no selection.
    enzyme->setCurrentIndex(enzyme->findText("Trypsin", Qt::MatchStartsWith));
    const auto& statics = sheet->Model().modifications.StaticEntries();
    // Every static entry named add_C_Cysteine gets 57.0215; its position in the table is the index
    // SetStaticModification takes.
    for (int i = 0; i < static_cast<int>(statics.size()); ++i)
        if (statics[static_cast<size_t>(i)].name == "add_C_Cysteine")
            sheet->SetStaticModification(i, 57.0215);
    sheet->SetDifferentialModification(0, "M", 15.9949);
    Picture(sheet, pictures, "road-3-sheet-set");
    sheet->SetActivePage(2);
    Picture(sheet, pictures, "road-4-modifications");
    sheet->SetActivePage(0);
    // Cleared so the check after the search sees only messages the search itself raised.
    boxes.clear();

    PressStart(*launcher);
    // At least 300 .dta files must exist before the extraction picture, so the progress dialog
    // shows real progress; each wait is bounded by kWorkWaitMs.
    ASSERT_TRUE(
        zartest::WaitFor([&] { return launcher->DtaCount() >= 300; }, zartest::kWorkWaitMs));
    Picture(launcher->ProgressDialog(), pictures, "road-5-progress-extraction");
    Picture(frame.get(), pictures, "road-6-frame-while-extracting");
    ASSERT_TRUE(
        zartest::WaitFor([&] { return launcher->IsSearching() && launcher->FilesSearched() > 100; },
                         zartest::kWorkWaitMs));
    Picture(launcher->ProgressDialog(), pictures, "road-7-progress-search");
    ASSERT_TRUE(zartest::WaitFor(
        [&] { return frame->CurrentViewType() == ViewType::Summary && !frame->IsLoadingResults(); },
        zartest::kWorkWaitMs));
    std::printf("[ timing   ] from Start Search to the filled summary: %.1f s\n",
                timer.elapsed() / 1000.0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    // More than 900 hits shows that the search really scored the run.
    EXPECT_GT(doc->GetSorvexResults()->GetHitCount(), 900);
    Picture(frame.get(), pictures, "road-8-summary");
    // The Dta dialog, from the same menu.
    frame->RunCommand(ID_ACTION_SORVEX_DTA);
    ASSERT_TRUE(CSearchLaunchers::Of(*frame)->DtaDialog());
    Picture(CSearchLaunchers::Of(*frame)->DtaDialog(), pictures, "road-9-dta-dialog");
    CSearchLaunchers::Of(*frame)->DtaDialog()->hide();
    frame.reset();
    doc.reset();
}
