/*
 * Tests the enzyme editor dialog, which shows a CEnzymeTable in a CEnzymeGrid, checks each edited
 * cell and writes the table to the settings when OK is pressed. Each test binds a dialog to a
 * table and then reads the grid, edits cells through StoreEditedText, or drives OnOK, OnDefaults
 * or reject. Message boxes are captured, so each check can compare their texts. A fresh CZarDoc
 * reads the saved records back to test the round trip.
 */
#include "databases/views/EnzymeEditorDlg.h"

#include "document/hub/ZarDoc.h"

#include "databases/views/EnzymeGrid.h"
#include "document/EnzymeTable.h"
#include "document/Settings.h"

#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>

#include <QHeaderView>

#include <gtest/gtest.h>

using namespace zar;

namespace {

// Members are built in the order they are declared, so the config directory and the box capture
// exist before the table and the dialog are built; each test gets its own set.
class EnzymeEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The table is handed over before EnsureInitialized, which builds the grid that Grid()
        // returns from that table.
        dialog_.SetEnzymeTable(&table_);
        dialog_.EnsureInitialized();
    }
    CEnzymeGrid& Grid() { return *dialog_.Grid(); }

    zartest::ScopedConfigDir config_;
    zartest::MessageBoxCapture boxes_;
    CEnzymeTable table_;
    CEnzymeEditorDlg dialog_;
};

}  // namespace

TEST_F(EnzymeEditorTest, GridShowsTheTable) {
    // The 25 rows are the record rows: row 0 holds the column titles and grid row r shows record r
    // - 1, so row 1 is record 0 and row 5 is record 4.
    ASSERT_EQ(Grid().GetRowCount(), 25);
    ASSERT_EQ(Grid().GetColCount(), 4);
    EXPECT_EQ(Grid().GetValueRowCol(0, 1), "Enzyme Name");
    EXPECT_EQ(Grid().GetValueRowCol(0, 4), "Don't Cleave At");
    EXPECT_EQ(Grid().GetValueRowCol(1, 1), "No_Enzyme");
    EXPECT_EQ(Grid().GetValueRowCol(1, 2), "");  // record 0 shows only its name
    EXPECT_EQ(Grid().GetValueRowCol(5, 1), "Chymotrypsin_modified");
    EXPECT_EQ(Grid().GetValueRowCol(5, 2), "1");
    EXPECT_EQ(Grid().GetValueRowCol(5, 3), "FWY");
    EXPECT_EQ(Grid().GetValueRowCol(5, 4), "P");
    EXPECT_EQ(Grid().GetValueRowCol(18, 1), "");  // unused slots show nothing
    EXPECT_EQ(Grid().GetValueRowCol(18, 2), "");
    // Record 0's name cell is shaded grey, apart from the editable rows.
    EXPECT_EQ(Grid().GetStyleRowCol(1, 1).interior.value_or(QColor()), QColor(210, 210, 210));
}

TEST_F(EnzymeEditorTest, EditsSurviveARestartOfTheDocument) {
    // Row 19 is record 18, an unused slot, so these four edits fill a new enzyme there.
    ASSERT_TRUE(Grid().StoreEditedText(19, 1, "Tryp_Chymo"));
    ASSERT_TRUE(Grid().StoreEditedText(19, 2, "1.5"));   // accepted, written as 1
    ASSERT_TRUE(Grid().StoreEditedText(19, 3, "krfw"));  // lower case stays as typed
    ASSERT_TRUE(Grid().StoreEditedText(19, 4, "P"));
    ASSERT_TRUE(Grid().StoreEditedText(16, 2, "2"));
    // Clearing the name of row 3 empties record 2 as a whole, as the empty entry checked below
    // shows.
    ASSERT_TRUE(Grid().StoreEditedText(3, 1, ""));  // Trypsin_modified goes
    // OnOK writes the edited table to the settings and accepts the dialog.
    dialog_.OnOK();
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);

    // Each stored entry is name, offset, cleave-at and don't-cleave-at joined by blanks, and "-"
    // for an empty residue field.
    EXPECT_EQ(GetEnzymeEntry(18), "Tryp_Chymo 1 krfw P");
    EXPECT_EQ(GetEnzymeEntry(15), "Elastase 2 ALIV P");
    EXPECT_EQ(GetEnzymeEntry(2), "");
    EXPECT_EQ(GetEnzymeEntry(0), "No_Enzyme 0 - -");
    EXPECT_EQ(GetEnzymeEntry(24), "");

    // A fresh document loads its enzyme table from the settings, so equal records show that OnOK's
    // writes survive.
    const CZarDoc restarted;
    const CEnzymeTable::Records& records = restarted.GetEnzymeTable()->GetRecords();
    EXPECT_EQ(records, table_.GetRecords());
    EXPECT_EQ(records[18], (EnzymeRecord{1, "Tryp_Chymo", "krfw", "P"}));
}

TEST_F(EnzymeEditorTest, CellsAreChecked) {
    struct Case {
        int col;
        QString text;
        bool accepted;
        const char* message;
        QString cellAfter;
    };
    const Case cases[] = {
        {1, "Lys C", false, "Please enter the enzyme name without blanks", "Trypsin"},
        {1, QString(128, 'A'), false, "Please enter no more than 127 characters", "Trypsin"},
        {1, QString(127, 'A'), true, "", QString(127, 'A')},
        {2, "abc", false, "Please enter only numeric values for the offset", "0"},
        {2, "-1", false, "Please enter a value greater than or equal to zero", "0"},
        {3, "K R", false, "Please enter only amino acid residues", "-"},
        {3, "KJ", false, "Please enter only amino acid residues", "-"},
        {3, QString(24, 'K'), false, "Please enter no more than 23 characters", "KR"},
        {4, QString(23, 'P'), true, "", QString(23, 'P')},
    };
    // Each case gets its own table and dialog, so an accepted or rejected edit cannot leak into
    // the next case; row 2 is record 1, Trypsin.
    for (const Case& c : cases) {
        CEnzymeTable table;
        CEnzymeEditorDlg dialog;
        dialog.SetEnzymeTable(&table);
        dialog.EnsureInitialized();
        boxes_.clear();
        EXPECT_EQ(dialog.Grid()->StoreEditedText(2, c.col, c.text), c.accepted) << c.message;
        // The message names the field by its column's title.
        const char* const titles[] = {"", "Enzyme Name", "Offset", "Cleave At", "Don't Cleave At"};
        // A case with a message expects one box reading "title: message", for example "Offset:
        // Please enter only numeric values for the offset"; an empty message expects no box, and
        // value(0) then gives an empty string.
        const QString told = *c.message ? QStringLiteral("%1: %2").arg(QLatin1String(titles[c.col]),
                                                                       QLatin1String(c.message))
                                        : QString();
        EXPECT_EQ(boxes_.texts().value(0), told);
        // A rejected edit leaves the cell at its old value, so the name column still reads
        // "Trypsin".
        EXPECT_EQ(dialog.Grid()->GetValueRowCol(2, c.col), c.cellAfter) << c.message;
    }
}

TEST_F(EnzymeEditorTest, DefaultsChangeTheTableAtOnceButNotTheSettings) {
    // The entry is stored before the table is built, so the table starts with "Mine" as record 1.
    SetEnzymeEntry(1, "Mine 1 K -");
    CEnzymeTable table;
    CEnzymeEditorDlg dialog;
    dialog.SetEnzymeTable(&table);
    dialog.EnsureInitialized();
    EXPECT_EQ(dialog.Grid()->GetValueRowCol(2, 1), "Mine");
    dialog.OnDefaults();
    EXPECT_EQ(dialog.Grid()->GetValueRowCol(2, 1), "Trypsin");
    EXPECT_EQ(table.GetRecords()[1].name, "Trypsin");
    // Rejecting must not write the table, so the stored entry keeps the user's own value even
    // though the table already holds the defaults.
    dialog.reject();
    EXPECT_EQ(GetEnzymeEntry(1), "Mine 1 K -");
}

TEST_F(EnzymeEditorTest, OnlyTheNameColumnFollowsTheWidth) {
    // At 400 pixels the name column sits at its minimum width; the wider size below must give all
    // the extra width to that column.
    dialog_.resize(400, 500);
    dialog_.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Grid().GetColWidth(1), CEnzymeEditorDlg::kNameColumnMinWidth);
    dialog_.resize(900, 500);
    QCoreApplication::processEvents();
    EXPECT_GT(Grid().GetColWidth(1), CEnzymeEditorDlg::kNameColumnMinWidth);
    EXPECT_GE(Grid().GetColWidth(2), 55);
    EXPECT_GE(Grid().GetColWidth(3), 95);
    // Every title shows whole ("Don't Cleave At" was cut at 95).
    const QFontMetrics titles = Grid().horizontalHeader()->fontMetrics();
    for (int c = 2; c <= 4; ++c)
        EXPECT_GE(Grid().GetColWidth(c), titles.horizontalAdvance(Grid().GetValueRowCol(0, c)) + 12)
            << c;
    // The four columns fill the grid's client width.
    EXPECT_EQ(Grid().GetColWidth(1) + Grid().GetColWidth(2) + Grid().GetColWidth(3) +
                  Grid().GetColWidth(4),
              Grid().viewport()->width() - 1);
    dialog_.resize(560, 560);
    QCoreApplication::processEvents();
    // Saves a picture of the dialog at a size that shows it whole.
    zartest::KeepPicture(dialog_, QStringLiteral("enzyme-editor"));
}
