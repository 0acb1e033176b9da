/*
 * Checks the dialog that collects results folders for a combined result set. It covers the layout
 * of the grid, twelve rows of one folder column whose width follows the dialog, and how OK writes
 * the non-empty cells into the document's multi-consensus set in row order without repeats. It
 * also covers how Close and the Enter key leave that list alone, and the menu command that loads
 * the chosen folders and shows the multi-consensus view. Each test builds its own Program, whose
 * boxes record message texts, and Listed reads the stored list back.
 */
#include "tests/resultviews/views/ResultViewsTestSupport.h"
#include "tests/support/TestSupport.h"

#include "frame/grids/BitmapButtonEdit.h"
#include "resultviews/views/SelectResultsDlg.h"
#include "resultviews/views/SelectResultsGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace zar;
using rvtest::Program;

namespace {

// Collects the results folder of each list entry in order, and fails if any entry names a raw
// file, since this dialog fills in folders only.
QStringList Listed(const CMultiConsensusResults& set) {
    QStringList folders;
    for (const ResultsListEntry& e : set.GetResultList()) {
        EXPECT_TRUE(e.rawFilePath.isEmpty());
        folders << e.resultsDirectory;
    }
    return folders;
}

TEST(SelectResultsDlgTest, GridOfTwelveFolderCells) {
    Program p;
    CSelectResultsDlg dialog(p.frame.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Select Results");
    CSelectResultsGrid& grid = *dialog.Grid();
    // Twelve rows of one column; row 0 is the column header.
    EXPECT_EQ(grid.GetRowCount(), 12);
    EXPECT_EQ(grid.GetColCount(), 1);
    EXPECT_EQ(grid.GetValueRowCol(0, 1), "TurboSORVEX Results");
    EXPECT_GE(grid.GetColWidth(1), 150);
    // value_or makes a cell with no control set compare as a plain Edit and fail the check.
    EXPECT_EQ(grid.GetStyleRowCol(5, 1).control.value_or(GridControl::Edit),
              GridControl::BrowseEdit);
    EXPECT_EQ(dialog.OkButton()->text(), "&OK");
    EXPECT_EQ(dialog.CloseButton()->text(), "&Close");
    // The column takes the width there is, but never less than 150.
    dialog.resize(700, dialog.height());
    // The resize takes effect through queued events, so the width is polled.
    EXPECT_TRUE(zartest::WaitFor([&] { return grid.GetColWidth(1) > 300; }));
    // A grid narrower than the column: wide row headers leave it less than 150.
    grid.SetColWidth(0, grid.width() - 100);
    dialog.resize(dialog.width() - 1, dialog.height());
    ASSERT_TRUE(zartest::WaitFor([&] { return grid.viewport()->width() < 150; }));
    // The column keeps its floor of 150 and does not shrink to the viewport.
    EXPECT_EQ(grid.GetColWidth(1), 150);
    // Puts back a usual layout for the kept picture.
    grid.SetColWidth(0, 30);
    dialog.resize(420, 380);
    zartest::FlushPostedEvents();
    zartest::KeepPicture(dialog, QStringLiteral("select-results"));
}

TEST(SelectResultsDlgTest, OkListsTheFoldersOnceInRowOrder) {
    Program p;
    CMultiConsensusResults& set = p.MultiSet();
    {
        CSelectResultsDlg dialog(p.frame.get());
        dialog.show();
        CSelectResultsGrid& grid = *dialog.Grid();
        // Rows are numbered from 1; rows 2 and 5 stay empty and are skipped on OK.
        grid.SetValueRange(1, 1, "/data/run1");
        grid.SetValueRange(3, 1, "/data/run2");
        grid.SetValueRange(4, 1, "/data/run1");  // the same folder again: listed once
        grid.SetValueRange(6, 1, "/data/RUN1");  // another letter case: another folder
        // The browse button fills a cell with the chosen folder.
        dialog.FolderCell()->SetFolderPicker(
            [](QWidget*, const QString&, const QString&) { return QStringLiteral("/data/run3"); });
        // With the picker replaced, Browse on the last row, 12, writes the folder without showing
        // a file dialog.
        dialog.FolderCell()->Browse(12, 1);
        dialog.OkButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Empty rows drop out, the repeated /data/run1 appears once at its first row, and row 12's
    // folder comes last.
    EXPECT_EQ(Listed(set), (QStringList{"/data/run1", "/data/run2", "/data/RUN1", "/data/run3"}));

    // Opened again, it shows the list; a cleared cell leaves the list on OK.
    {
        CSelectResultsDlg dialog(p.frame.get());
        dialog.show();
        CSelectResultsGrid& grid = *dialog.Grid();
        // The grid is filled from row 1 with no gaps, so /data/run3 from row 12 now sits in row 4.
        EXPECT_EQ(grid.GetValueRowCol(1, 1), "/data/run1");
        EXPECT_EQ(grid.GetValueRowCol(4, 1), "/data/run3");
        EXPECT_TRUE(grid.GetValueRowCol(5, 1).isEmpty());
        // Clearing row 2 takes /data/run2 out of the list on OK.
        grid.SetValueRange(2, 1, QString());
        dialog.OkButton()->click();
    }
    EXPECT_EQ(Listed(set), (QStringList{"/data/run1", "/data/RUN1", "/data/run3"}));

    // Close leaves the list as it was.
    {
        CSelectResultsDlg dialog(p.frame.get());
        dialog.show();
        dialog.Grid()->SetValueRange(1, 1, QString());
        dialog.CloseButton()->click();
        // Rejected, so the cleared row 1 is not written.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Listed(set), (QStringList{"/data/run1", "/data/RUN1", "/data/run3"}));
}

// Enter on a cell starts typing a folder there, and Enter ends the typing: the list's keys never
// close the dialog on a list not yet written. OK takes the folder typed.
TEST(SelectResultsDlgTest, EnterBeforeTypingStartsTyping) {
    Program p;
    CSelectResultsDlg dialog(p.frame.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CSelectResultsGrid& grid = *dialog.Grid();
    grid.setFocus();
    // Model index (0, 0) is grid cell (1, 1), where the typed folder later shows.
    grid.setCurrentIndex(grid.GetModel()->index(0, 0));
    // The first Enter opens an editor instead of accepting the dialog.
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    auto* editor = grid.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "the cell is being typed in";
    QTest::keyClicks(editor, QStringLiteral("/data/run1"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The typed text reaches the cell through events, so the value is polled.
    ASSERT_TRUE(rvtest::WaitFor([&] { return grid.GetValueRowCol(1, 1) == "/data/run1"; }));
    EXPECT_TRUE(dialog.isVisible());
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Listed(p.MultiSet()), QStringList{"/data/run1"});
}

TEST(SelectResultsDlgTest, WithoutADocumentOkKeepsTheDialogOpen) {
    zartest::ScopedConfigDir config;
    // A dialog with no parent frame, with its settings kept in a scratch config folder.
    CSelectResultsDlg dialog;
    dialog.show();
    dialog.Grid()->SetValueRange(1, 1, "/data/run1");
    dialog.OkButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST(SelectResultsDlgTest, FileOpenMultipleResultsCombinesTheChosenFolders) {
    Program p;
    ASSERT_FALSE(rvtest::Demo().folder.isEmpty()) << rvtest::Demo().failure.toStdString();
    p.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
    p.frame->UpdateCommandUI();
    // No run is needed: the command and the view are always there.
    EXPECT_TRUE(p.frame->Action(ID_OPEN_MULTIPLE_RESULTS)->isEnabled());
    EXPECT_TRUE(p.frame->Action(ID_VIEW_MULTI_CONSENSUS)->isEnabled());

    // An empty list is refused with a message.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CSelectResultsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->OkButton()->click();
    });
    // RunCommand blocks while the modal dialog runs; the zero-delay timer fires inside that loop
    // and clicks OK on the empty grid.
    p.frame->RunCommand(ID_OPEN_MULTIPLE_RESULTS);
    EXPECT_EQ(p.boxes.texts(), QStringList{"No RAW files or results directories specified"});
    // The refused list starts no load.
    EXPECT_FALSE(p.frame->IsLoadingResults());

    const QString demo = rvtest::Demo().folder;
    // Captured by value because the lambda runs later, inside the next RunCommand.
    QTimer::singleShot(0, [demo] {
        auto* dialog = qobject_cast<CSelectResultsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Grid()->SetValueRange(1, 1, demo + "/results");
        dialog->Grid()->SetValueRange(2, 1, demo + "/results2");
        dialog->OkButton()->click();
    });
    p.frame->RunCommand(ID_OPEN_MULTIPLE_RESULTS);
    // Loading runs in the background, and the wait ends when it finishes.
    ASSERT_TRUE(
        rvtest::WaitFor([&] { return !p.frame->IsLoadingResults(); }, zartest::kWorkWaitMs));
    EXPECT_EQ(p.frame->CurrentViewType(), ViewType::MultiConsensus);
    ASSERT_NE(p.Multi(), nullptr);
    // Each folder adds one hit per ms2 spectrum of the demo run, so two folders give twice that
    // count.
    EXPECT_EQ(p.MultiSet().GetHitCount(), 2 * static_cast<int>(rvtest::Demo().run.ms2.size()));
    EXPECT_GT(p.Multi()->RowEntryCount(), 100);
    p.frame->UpdateCommandUI();
    EXPECT_TRUE(p.frame->Action(ID_VIEW_MULTI_CONSENSUS)->isChecked());
    EXPECT_TRUE(p.frame->Action(ID_DISPLAY_OPTIONS)->isEnabled());
    zartest::FlushPostedEvents();
    zartest::KeepPicture(*p.frame, QStringLiteral("multi-from-menu"));

    // Away and back: the view is made again and fills from the loaded set.
    ASSERT_TRUE(p.frame->OnChooseView(ViewType::Bitmap, false));
    p.frame->RunCommand(ID_VIEW_MULTI_CONSENSUS);
    EXPECT_EQ(p.frame->CurrentViewType(), ViewType::MultiConsensus);
    ASSERT_NE(p.Multi(), nullptr);
    EXPECT_GT(p.Multi()->RowEntryCount(), 100);
}

}  // namespace
