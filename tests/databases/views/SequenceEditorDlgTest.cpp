// The Sequence Editor in its three modes, and its Disulfide Bonds dialog.

#include "databases/views/DisulfideBondsDlg.h"
#include "databases/views/SequenceEditorDlg.h"

#include "app/MainFrame.h"
#include "databases/PepmapEngine.h"
#include "databases/views/DisulfideGrid.h"
#include "document/ZarMessages.h"
#include "document/hub/ZarDoc.h"
#include "platform/controls/EditTextOnly.h"
#include "platform/core/TextFile.h"

#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace zar;

namespace {

// A view that opens the editor, recording what it is told.
struct RecordingView : CSequenceEditorView {
    // Keeps the sequence the current document holds at the moment the editor calls, so a test sees
    // whether the document was updated first; empty when there is no current document.
    void TakeDocumentSequence() override {
        taken << (CZarDoc::GetDoc() ? CZarDoc::GetDoc()->GetSequence() : QString());
    }
    // Each call is appended, so the order and number of calls can be checked.
    void EnableButtons(bool enable) override { enabled.push_back(enable); }
    QStringList taken;
    std::vector<bool> enabled;
};

// Each test gets its own settings folder, message boxes caught as texts instead of shown, and a
// document made before any dialog; the dialogs reach that document without being handed it.
class SequenceEditorTest : public ::testing::Test {
  protected:
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    CZarDoc doc;
};

// Types at the end of the edit's text.
void Type(CSequenceEditorDlg& dialog, const QString& text) {
    // Focus and a caret moved to the end without selecting make the key clicks append instead of
    // replacing.
    dialog.SequenceEdit()->setFocus();
    dialog.SequenceEdit()->end(false);
    QTest::keyClicks(dialog.SequenceEdit(), text);
}

}  // namespace

TEST_F(SequenceEditorTest, WeightAndLengthFollowTheText) {
    CSequenceEditorDlg dialog(nullptr);
    dialog.EnsureInitialized();
    // "GG" weighs 2 × 57.0214636 + 19.0183896 = 133.0613168, shown as 133.06; lower case weighs
    // the same as upper case.
    const struct {
        const char* text;
        const char* length;
        const char* weight;
    } cases[] = {{"", "Length: 0", "Weight: 0.00"},
                 {"A", "Length: 1", "Weight: 90.06"},  // 71.0371136 + 19.0183896
                 {"GG", "Length: 2", "Weight: 133.06"},
                 {"gg", "Length: 2", "Weight: 133.06"}};
    for (const auto& c : cases) {
        // UpdateLengthWeight puts the text in the edit and refreshes both labels from it.
        dialog.UpdateLengthWeight(c.text);
        EXPECT_EQ(dialog.LengthLabel()->text(), c.length) << c.text;
        EXPECT_EQ(dialog.WeightLabel()->text(), c.weight) << c.text;
    }
    EXPECT_NEAR(CSequenceEditorDlg::ComputeSequenceWeight("A"), 90.055503, 1e-6);
    // An empty sequence weighs 0, without the 19.0183896 added to any residue.
    EXPECT_EQ(CSequenceEditorDlg::ComputeSequenceWeight(""), 0.0);
    // J, U and other characters weigh nothing.
    EXPECT_DOUBLE_EQ(CSequenceEditorDlg::ComputeSequenceWeight("AJU"),
                     CSequenceEditorDlg::ComputeSequenceWeight("A"));
}

TEST_F(SequenceEditorTest, TypingUpdatesTheLabelsAndOkStoresUpperCase) {
    // A dialog made without a view starts from the document's sequence.
    doc.SetSequence("PEPTIDE");
    CSequenceEditorDlg dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.SequenceEdit()->text(), "PEPTIDE");
    EXPECT_FALSE(dialog.DisulfideBondsButton()->isVisible()) << "never from the Tools menu";
    dialog.SequenceEdit()->clear();
    // Lower case is accepted as typed; the weight is that of the upper-case sequence.
    Type(dialog, "gak");
    EXPECT_EQ(dialog.LengthLabel()->text(), "Length: 3");
    EXPECT_EQ(dialog.WeightLabel()->text(),
              QStringLiteral("Weight: %1")
                  .arg(CSequenceEditorDlg::ComputeSequenceWeight("GAK"), 0, 'f', 2));
    // Letters without residues and other characters are refused.
    Type(dialog, "J1u-");
    // Each refused character leaves the text as it was.
    EXPECT_EQ(dialog.SequenceEdit()->text(), "gak");
    dialog.OnOK();
    // OK stores the upper-case text in the document and hides the dialog.
    EXPECT_EQ(doc.GetSequence(), "GAK");
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SequenceEditorTest, ResidueButtonAppendsAfterWhatWasTyped) {
    doc.SetSequence("AC");
    CSequenceEditorDlg dialog(nullptr);
    dialog.show();
    Type(dialog, "DE");
    // The caret is at 0, yet the button's residue still goes at the end.
    dialog.SequenceEdit()->setCursorPosition(0);  // the caret does not matter
    QTest::mouseClick(dialog.ResidueButton('W'), Qt::LeftButton);
    EXPECT_EQ(dialog.SequenceEdit()->text(), "ACDEW");
    EXPECT_EQ(dialog.LengthLabel()->text(), "Length: 5");
    EXPECT_EQ(dialog.ResidueButton('W')->toolTip(), "Add Trp - Tryptophan to the sequence");
    // B has no button, so the lookup gives null.
    EXPECT_EQ(dialog.ResidueButton('B'), nullptr);
}

TEST_F(SequenceEditorTest, MainWindowModeStoresTheSequence) {
    // Outside the Pepmap layout nothing else follows (the Pepmap case: PepmapViewTest).
    auto frame = std::make_unique<CMainFrame>(&doc);
    doc.OnNewDocument();
    CSequenceEditorDlg dialog(frame.get());
    dialog.EnsureInitialized();
    // A frame as parent selects the main-window mode.
    EXPECT_EQ(dialog.Mode(), SequenceEditorMode::kMainWindow);
    dialog.UpdateLengthWeight("kr");
    dialog.OnOK();
    EXPECT_EQ(doc.GetSequence(), "KR");
    // Delivers what OnOK posted while the frame and document still exist.
    QCoreApplication::sendPostedEvents();
}

TEST_F(SequenceEditorTest, ViewModesTellTheirView) {
    // Both view modes store in the document and report to their view; only the Pepmap mode shows
    // the disulfide button.
    for (SequenceEditorMode mode : {SequenceEditorMode::kPepmap, SequenceEditorMode::kPepmatch}) {
        RecordingView view;
        doc.SetSequence("OLD");
        CSequenceEditorDlg editor(&view, mode, nullptr);
        editor.Create(nullptr);
        // The view loads its own sequence after the editor is made; it is kept.
        editor.ShowDisulfideButton(mode == SequenceEditorMode::kPepmap);
        editor.UpdateLengthWeight("acd");
        editor.show();
        EXPECT_EQ(editor.SequenceEdit()->text(), "acd");
        EXPECT_EQ(editor.DisulfideBondsButton()->isVisible(), mode == SequenceEditorMode::kPepmap);
        editor.OnOK();
        EXPECT_EQ(doc.GetSequence(), "ACD");
        // The view read "ACD", so the document was updated before TakeDocumentSequence was called,
        // and it was called once.
        EXPECT_EQ(view.taken, QStringList({"ACD"}));
        // A non-empty sequence enables the view's buttons.
        EXPECT_EQ(view.enabled, std::vector<bool>({true}));
        EXPECT_FALSE(editor.isVisible()) << "hidden and kept by the view";
        // Shown again with an empty sequence: OK disables the view's buttons.
        editor.UpdateLengthWeight(QString());
        editor.show();
        editor.OnOK();
        EXPECT_EQ(doc.GetSequence(), "");
        EXPECT_EQ(view.enabled, std::vector<bool>({true, false}));
    }
}

// ---- Disulfide Bonds ----

namespace {

// Cysteines at positions 3 and 10 (1-based), 5 and 12 in the longer one.
const QString kTwoCysteines = "AACDEFGHICK";

// The bond column's choices are one per line; empty lines are dropped, so a non-cysteine row gives
// an empty list.
QStringList ChoicesOf(CDisulfideBondsDlg& dialog, int row) {
    return dialog.Grid()->GetStyleRowCol(row, 2).choiceList.split('\n', Qt::SkipEmptyParts);
}

}  // namespace

// One grid row per residue of the 11; each cysteine offers "No bond" and the other cysteine's
// 1-based position.
TEST_F(SequenceEditorTest, BondsDialogOffersTheOtherCysteines) {
    CDisulfideBondsDlg dialog(nullptr);
    dialog.Create(nullptr);
    dialog.SetSequence(kTwoCysteines);
    EXPECT_EQ(dialog.RowCount(), 11);
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 11);
    EXPECT_EQ(dialog.Grid()->GetValueRowCol(3, 1), " C ");
    EXPECT_EQ(ChoicesOf(dialog, 3), QStringList({"No bond", "10"}));
    EXPECT_EQ(ChoicesOf(dialog, 10), QStringList({"No bond", "3"}));
    EXPECT_EQ(dialog.Grid()->GetValueRowCol(3, 2), "No bond");
    // The cysteine's residue cell is grey, a plain bond cell white.
    EXPECT_EQ(dialog.Grid()->GetStyleRowCol(3, 1).interior, QColor(210, 210, 210));
    EXPECT_EQ(dialog.Grid()->GetStyleRowCol(4, 2).interior, QColor(Qt::white));
    // Only cysteine rows may be edited.
    EXPECT_TRUE(dialog.Grid()->GetModel()->flags(dialog.Grid()->GetModel()->index(2, 1)) &
                Qt::ItemIsEditable);
    EXPECT_FALSE(dialog.Grid()->GetModel()->flags(dialog.Grid()->GetModel()->index(3, 1)) &
                 Qt::ItemIsEditable);
}

// A bond named from one side only is refused with a message; the dialog stays open and the engine
// gets no markers.
TEST_F(SequenceEditorTest, BondsMustBeMutual) {
    CDisulfideBondsDlg dialog(nullptr);
    dialog.Create(nullptr);
    dialog.show();
    dialog.SetSequence(kTwoCysteines);
    CPepmapEngine& engine = *doc.GetPepmapEngine();
    // One side only: the count is odd.
    dialog.Grid()->SetValueRange(3, 2, "10");
    dialog.OnOK();
    EXPECT_EQ(boxes.texts(), QStringList({"The disulfide bonds aren't matched"}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(engine.HasBondMarkers());
    // Both sides: markers at the two partners.
    dialog.Grid()->SetValueRange(10, 2, "3");
    dialog.OnOK();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(engine.HasBondMarkers());
    // Markers are 0-based, one per residue: cysteines 3 and 10 mark indices 2 and 9.
    std::vector<int> expected(11, 0);
    expected[2] = expected[9] = 1;
    EXPECT_EQ(engine.BondMarkers(), expected);
}

// An even count is not enough: each cysteine must name the one that names it.
TEST_F(SequenceEditorTest, PairsThatDoNotNameEachOtherAreRefused) {
    // Four cysteines: 1 -> 2 and 3 -> 4 is an even count, but 2 and 4 name nobody.
    CDisulfideBondsDlg dialog(nullptr);
    dialog.Create(nullptr);
    dialog.show();
    dialog.SetSequence("CCCC");
    dialog.Grid()->SetValueRange(1, 2, "2");
    dialog.Grid()->SetValueRange(3, 2, "4");
    dialog.OnOK();
    EXPECT_EQ(boxes.texts(), QStringList({"The disulfide bonds aren't matched"}));
    EXPECT_FALSE(doc.GetPepmapEngine()->HasBondMarkers());
    dialog.Grid()->SetValueRange(2, 2, "1");
    dialog.Grid()->SetValueRange(4, 2, "3");
    dialog.OnOK();
    // Once each pair names both ways, all four cysteines are marked.
    EXPECT_EQ(doc.GetPepmapEngine()->BondMarkers(), std::vector<int>({1, 1, 1, 1}));
}

// Without cysteines OK passes silently, and the engine gets one zero marker per residue, seven for
// PEPTIDE.
TEST_F(SequenceEditorTest, NoCysteinesHandsOnNoMarkers) {
    CDisulfideBondsDlg dialog(nullptr);
    dialog.Create(nullptr);
    dialog.show();
    dialog.SetSequence("PEPTIDE");
    EXPECT_TRUE(ChoicesOf(dialog, 1).isEmpty());
    dialog.OnOK();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(doc.GetPepmapEngine()->BondMarkers(), std::vector<int>(7, 0));
}

// None puts every cysteine row back to "No bond", while rows of other residues keep their empty
// bond cell.
TEST_F(SequenceEditorTest, NoneSetsEveryCysteineBack) {
    CDisulfideBondsDlg dialog(nullptr);
    dialog.Create(nullptr);
    dialog.SetSequence(kTwoCysteines);
    dialog.Grid()->SetValueRange(3, 2, "10");
    dialog.Grid()->SetValueRange(10, 2, "3");
    dialog.OnNone();
    EXPECT_EQ(dialog.Grid()->GetValueRowCol(3, 2), "No bond");
    EXPECT_EQ(dialog.Grid()->GetValueRowCol(10, 2), "No bond");
    EXPECT_EQ(dialog.Grid()->GetValueRowCol(4, 2), "");
}

TEST_F(SequenceEditorTest, ACysteineIsPairedThroughItsDropDown) {
    CDisulfideBondsDlg dialog(nullptr);
    dialog.Create(nullptr);
    dialog.resize(300, 500);
    dialog.show();
    dialog.SetSequence(kTwoCysteines);
    CDisulfideGrid* grid = dialog.Grid();
    // The editor is opened the way a user does, on the bond cell of row 3.
    const QModelIndex cell = grid->GetModel()->index(2, 1);  // row 3, "Select"
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* combo = grid->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    // The cysteine at 10 is the only partner, so the list has "No bond" and "10".
    EXPECT_EQ(combo->count(), 2);
    combo->setCurrentIndex(1);
    // activated is emitted by hand because setCurrentIndex alone does not emit it; processing
    // events lets the choice reach the grid.
    emit combo->activated(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->GetValueRowCol(3, 2), "10");
    zartest::KeepPicture(dialog, QStringLiteral("disulfide-bonds"));
}

TEST_F(SequenceEditorTest, DisulfideButtonOpensTheBondsDialogWithTheTypedSequence) {
    RecordingView view;
    CSequenceEditorDlg editor(&view, SequenceEditorMode::kPepmap, nullptr);
    editor.Create(nullptr);
    editor.ShowDisulfideButton(true);
    editor.UpdateLengthWeight("acdc");
    editor.show();
    editor.OnDisulfideBonds();
    ASSERT_NE(editor.DisulfideBondsDialog(), nullptr);
    EXPECT_TRUE(editor.DisulfideBondsDialog()->isVisible());
    // The bonds dialog gets the typed "acdc" in upper case, with cysteines at 2 and 4.
    EXPECT_EQ(editor.DisulfideBondsDialog()->SequenceShown(), "ACDC");
    EXPECT_EQ(ChoicesOf(*editor.DisulfideBondsDialog(), 2), QStringList({"No bond", "4"}));
    zartest::KeepPicture(editor, QStringLiteral("sequence-editor"));
}

TEST_F(SequenceEditorTest, AHundredThousandResiduesRoundTripWhole) {
    QString protein;
    // The 20 residue letters in turn, 100000 of them.
    for (int k = 0; k < 100000; ++k) protein += QLatin1Char("ACDEFGHIKLMNPQRSTVWY"[k % 20]);
    auto frame = std::make_unique<CMainFrame>(&doc);
    doc.OnNewDocument();
    QTemporaryDir dir;
    const QString in = dir.filePath("long.pep");
    ASSERT_TRUE(WriteTextFileAtomically(in, protein + "\n"));
    ASSERT_TRUE(frame->OpenSequenceFile(in));
    // The trailing newline written to the file is not part of the sequence.
    ASSERT_EQ(doc.GetSequence().size(), 100000);

    // Through the editor: shown, counted and stored whole.
    CSequenceEditorDlg dialog(frame.get());
    dialog.show();
    EXPECT_EQ(dialog.SequenceEdit()->text().size(), 100000);
    EXPECT_EQ(dialog.LengthLabel()->text(), "Length: 100000");
    // A residue typed at the end goes after the last one.
    Type(dialog, "w");
    EXPECT_EQ(dialog.LengthLabel()->text(), "Length: 100001");
    dialog.OnOK();
    EXPECT_EQ(doc.GetSequence(), protein + "W");

    // Saved and opened again: the same sequence.
    const QString out = dir.filePath("saved.pep");
    ASSERT_TRUE(frame->SaveSequenceFile(out));
    // A different sequence in between shows that the reopened file replaces it.
    doc.SetSequence("X");
    ASSERT_TRUE(frame->OpenSequenceFile(out));
    EXPECT_EQ(doc.GetSequence(), protein + "W");
    // No message boxes came; on failure their texts are printed joined by "|".
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    QCoreApplication::sendPostedEvents();
}
