/*
 * Drives the Fasta Database Utilities property sheet without a user: fields are filled and buttons
 * clicked on its Select and Add pages, then the written FASTA files and the captured message-box
 * texts are compared with fixed expectations. Each test gets a fresh sheet over a temporary
 * database directory holding a five-entry original database. Build Database runs a modal status
 * dialog. BuildWithStatus therefore queues a zero-delay timer that finds that dialog, lets a test
 * act on it, waits for the selection, records what it shows and closes it. Refused choices raise a
 * message box instead, and the tests check its wording.
 */
#include "databases/views/SelectStatusDialog.h"
#include "databases/views/UtilityAddPage.h"
#include "databases/views/UtilityPropertySheet.h"
#include "databases/views/UtilitySelectPage.h"

#include "document/Settings.h"
#include "platform/controls/NumericEditCtrl.h"

#include "tests/databases/DatabaseTestUtil.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace zar;

namespace {

// Only X1's GGGG weighs between 240 and 250; every other sequence is far heavier. K1 and K2 both
// hold "kinase" in some case, and only K2 holds MOUSE.
const QByteArray kOriginal =
    ">sp|K1|KIN1_HUMAN Serine kinase\nMKKLLP\n"
    ">sp|K2|KIN2_MOUSE Tyrosine KINASE\nMKR\n"
    ">sp|A1|ALB_HUMAN Albumin fragment\nDAHK\n"
    ">sp|X1|XYZ_YEAST Other protein\nGGGG\n"
    ">sp|H1|HIS_HUMAN Histone\nSGRGK\n";

// What the Select Status dialog showed when the page ran it.
struct StatusSeen {
    QStringList lines;
    QString progress;
    // Failed is the default, so a run whose dialog was never read cannot pass as Completed.
    SelectResult result = SelectResult::Failed;
    QString buttonText;
};

// Runs Build Database and acts on the modal status dialog once it is up.
StatusSeen BuildWithStatus(CUtilitySelectPage& page,
                           const std::function<void(CSelectStatusDialog&)>& act = {}) {
    // seen is filled by reference from the timer lambda while OnBuildDatabase blocks in the
    // dialog's modal loop. If no status dialog is the active modal widget when the timer fires,
    // nothing is recorded and seen keeps its defaults.
    StatusSeen seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CSelectStatusDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // act runs before the wait, so a test can press Cancel while the selection is still going,
        // or take a picture.
        if (act) act(*dialog);
        dialog->WaitForSelection();
        for (int i = 0; i < dialog->MessageList()->count(); ++i)
            seen.lines << dialog->MessageList()->item(i)->text();
        seen.progress = dialog->ProgressText()->text();
        seen.result = dialog->Result();
        seen.buttonText = dialog->Button()->text();
        // The button is clicked only if the dialog is still shown, so an act that already closed
        // it is not followed by a second click.
        if (dialog->isVisible()) dialog->Button()->click();
    });
    page.OnBuildDatabase();
    return seen;
}

// The members are destroyed in reverse order: sheet_ goes first, before the directory it writes
// into and before the config and message-box captures.
class UtilitiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetDatabaseDirectory(dir_.path() + "/");
        original_ = dbtest::WriteFile(dir_, "original.fasta", kOriginal);
        sheet_ =
            std::make_unique<CUtilityPropertySheet>(CUtilityPropertySheet::kCaptionId, nullptr, 0);
        // This must run before Select() or Add() is used, because both dereference the sheet's
        // page pointers.
        sheet_->EnsureInitialized();
    }
    CUtilitySelectPage& Select() { return *sheet_->SelectPage(); }
    CUtilityAddPage& Add() { return *sheet_->AddPage(); }

    zartest::ScopedConfigDir config_;
    zartest::MessageBoxCapture boxes_;
    QTemporaryDir dir_;
    QString original_;
    std::unique_ptr<CUtilityPropertySheet> sheet_;
};

}  // namespace

TEST_F(UtilitiesTest, SheetOnlyClosesAndOffersHelp) {
    EXPECT_EQ(sheet_->windowTitle(), "Fasta Database Utilities");
    auto* box = sheet_->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->button(QDialogButtonBox::Ok)->isHidden());
    EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), "&Close");
    ASSERT_NE(box->button(QDialogButtonBox::Help), nullptr);
    EXPECT_EQ(box->button(QDialogButtonBox::Help)->text(), "&Help");
    auto* tabs = sheet_->findChild<QTabWidget*>();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Select");
    EXPECT_EQ(tabs->tabText(1), "Add");
    EXPECT_EQ(tabs->currentIndex(), 0);
}

// The range edit holds "0-2000000" even while disabled. Each check box unlocks only its own edit:
// IncludeEdit(1) stays off while only check 0 is on.
TEST_F(UtilitiesTest, CheckBoxesUnlockTheirFields) {
    EXPECT_FALSE(Select().IncludeEdit(0)->isEnabled());
    EXPECT_FALSE(Select().ExcludeEdit(5)->isEnabled());
    EXPECT_FALSE(Select().RangeEdit()->isEnabled());
    EXPECT_EQ(Select().RangeEdit()->text(), "0-2000000");
    Select().IncludeCheck(0)->setChecked(true);
    Select().ExcludeCheck(5)->setChecked(true);
    Select().EnableRangeCheck()->setChecked(true);
    EXPECT_TRUE(Select().IncludeEdit(0)->isEnabled());
    EXPECT_FALSE(Select().IncludeEdit(1)->isEnabled());
    EXPECT_TRUE(Select().ExcludeEdit(5)->isEnabled());
    EXPECT_TRUE(Select().RangeEdit()->isEnabled());
    Select().IncludeCheck(0)->setChecked(false);
    EXPECT_FALSE(Select().IncludeEdit(0)->isEnabled());
}

TEST_F(UtilitiesTest, HeaderFilterWritesExactlyThoseEntries) {
    Select().OriginalEdit()->setText(original_);
    Select().TargetEdit()->setText(dir_.filePath("subset"));
    Select().IncludeCheck(0)->setChecked(true);
    Select().IncludeEdit(0)->setText("kinase");
    Select().IncludeCheck(1)->setChecked(true);
    Select().IncludeEdit(1)->setText("~Histone");
    Select().IncludeEdit(2)->setText("ALB");  // not checked: takes no part
    Select().ExcludeCheck(0)->setChecked(true);
    Select().ExcludeEdit(0)->setText("MOUSE");
    zartest::KeepPicture(*sheet_, QStringLiteral("utilities-select"));

    // The wait inside act makes the picture show the finished run. BuildWithStatus waits again
    // after act and reads the final state.
    const StatusSeen seen = BuildWithStatus(Select(), [](CSelectStatusDialog& d) {
        d.WaitForSelection();
        zartest::KeepPicture(d, QStringLiteral("select-status"));
    });
    EXPECT_EQ(seen.result, SelectResult::Completed);
    EXPECT_EQ(seen.buttonText, "&Close");
    // The two spaces after "processed" are part of the dialog's text and are compared as they are.
    EXPECT_EQ(seen.progress, "processed  5 entries, continuing on ...");
    EXPECT_TRUE(seen.lines.contains("Number of proteins in original database = 5"));
    EXPECT_TRUE(seen.lines.contains("Number of proteins added to new database = 2"));
    EXPECT_EQ(seen.lines.last(), "Done");
    // A target that did not exist gets the ".fasta" extension.
    EXPECT_EQ(Select().TargetEdit()->text(), dir_.filePath("subset.fasta"));
    // Only K1 and H1 are written. K2 is dropped by the MOUSE exclusion, ALB takes no part because
    // its box is unchecked, and X1 matches nothing.
    EXPECT_EQ(dbtest::ReadFile(dir_.filePath("subset.fasta")),
              ">sp|K1|KIN1_HUMAN Serine kinase\nMKKLLP\n>sp|H1|HIS_HUMAN Histone\nSGRGK\n");
    // A successful build shows no message box; on failure the joined texts are printed.
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join('|').toStdString();
}

TEST_F(UtilitiesTest, AppendsInTheMassRangeWithTheMassInTheHeader) {
    const QString target = dbtest::WriteFile(dir_, "target.fasta", ">old\nK\n");
    Select().OriginalEdit()->setText(original_);
    Select().TargetEdit()->setText(target);
    // Append is chosen through its radio button's id, so the target's ">old" entry stays ahead of
    // the new one.
    static_cast<QAbstractButton*>(Select().GetDlgItem(CUtilitySelectPage::kAppendId))->click();
    Select().EnableRangeCheck()->setChecked(true);
    Select().RangeEdit()->setText("240-250");
    // With the mass in the header, X1 is written with " [MASS=246]", the 246.2 rounded.
    Select().MassInHeaderCheck()->setChecked(true);
    const StatusSeen seen = BuildWithStatus(Select());
    EXPECT_EQ(seen.result, SelectResult::Completed);
    // GGGG: 4 x 57.05192 + H2O (average) = 246.2.
    EXPECT_EQ(dbtest::ReadFile(target),
              ">old\nK\n>sp|X1|XYZ_YEAST Other protein [MASS=246]\nGGGG\n");
}

TEST_F(UtilitiesTest, CancelLeavesTheOldTarget) {
    QByteArray big;
    // 200000 entries keep the selection running long enough for the Cancel click in act to land
    // before it finishes.
    for (int i = 0; i < 200000; ++i) big += ">e" + QByteArray::number(i) + "\nMKR\n";
    Select().OriginalEdit()->setText(dbtest::WriteFile(dir_, "big.fasta", big));
    const QString target = dbtest::WriteFile(dir_, "target.fasta", "old");
    Select().TargetEdit()->setText(target);
    bool wasCancel = false;
    const StatusSeen seen = BuildWithStatus(Select(), [&](CSelectStatusDialog& d) {
        // The button reads "&Cancel" while the run goes on; a finished run shows "&Close".
        wasCancel = d.Button()->text() == "&Cancel";
        d.Button()->click();
    });
    EXPECT_TRUE(wasCancel);
    EXPECT_EQ(seen.result, SelectResult::Cancelled);
    // A cancelled run leaves the existing target's bytes untouched.
    EXPECT_EQ(dbtest::ReadFile(target), "old");
}

TEST_F(UtilitiesTest, BuildChecksTheChoices) {
    const QString invalid = dbtest::WriteFile(dir_, "notes.fasta", "just text\nmore\n");
    struct Case {
        const char* name;
        QString original;
        QString target;
        // 0 picks Create and 1 picks Append, through the page's radio buttons.
        int mode;
        QString range;
        const char* message;
    };
    const Case cases[] = {
        {"range in the wrong order", original_, dir_.filePath("t.fasta"), 0, "5000-1000",
         "Range: Lowest protein mass is greater than highest protein mass.\nLowest Protein Mass = "
         "5000\nHighest protein mass\nPlease try again."},
        {"no original", "", dir_.filePath("t.fasta"), 0, "", "Please select a database"},
        {"original not a database", invalid, dir_.filePath("t.fasta"), 0, "",
         "The database is not a valid Protein database.\nPlease select another file."},
        {"append to a file that is no database", original_, invalid, 1, "",
         "The database is not a valid Protein database.\nPlease select another file."},
        {"same file", original_, original_, 0, "", "Original and Target files must be different."},
    };
    // Each refused case must raise a message box before any status dialog opens. seen.lines
    // therefore stays empty, and the first captured text is compared.
    for (const Case& c : cases) {
        boxes_.clear();
        Select().OriginalEdit()->setText(c.original);
        Select().TargetEdit()->setText(c.target);
        static_cast<QAbstractButton*>(Select().GetDlgItem(c.mode ? CUtilitySelectPage::kAppendId
                                                                 : CUtilitySelectPage::kCreateId))
            ->click();
        // The range check is set on every pass, so a range from an earlier case cannot carry into
        // a later one.
        Select().EnableRangeCheck()->setChecked(!c.range.isEmpty());
        if (!c.range.isEmpty()) Select().RangeEdit()->setText(c.range);
        const StatusSeen seen = BuildWithStatus(Select());
        EXPECT_TRUE(seen.lines.isEmpty()) << c.name;  // no selection ran
        EXPECT_EQ(boxes_.texts().value(0), c.message) << c.name;
    }
    // No case created t.fasta, and notes.fasta was left as written even when it was the append
    // target.
    EXPECT_FALSE(QFile::exists(dir_.filePath("t.fasta")));
    EXPECT_EQ(dbtest::ReadFile(invalid), "just text\nmore\n");
}

TEST_F(UtilitiesTest, AddPageAppendsOneEntry) {
    const QString database = dbtest::WriteFile(dir_, "db.fasta", ">a\nK\n");
    Add().DatabaseEdit()->setText(database);
    Add().DescriptionEdit()->setText("new protein");
    // The lower-case "gggg" is written as GGGG, and its mass is 246, the same as X1 in the range
    // test.
    Add().SequenceEdit()->setText("gggg");
    sheet_->findChild<QTabWidget*>()->setCurrentIndex(1);
    zartest::KeepPicture(*sheet_, QStringLiteral("utilities-add"));
    Add().OnAddEntry();
    EXPECT_EQ(boxes_.texts(), QStringList{"Entry added successfully."});
    EXPECT_EQ(dbtest::ReadFile(database), ">a\nK\n>new protein [MASS=246]\nGGGG\n");

    // The user's own mass.
    boxes_.clear();
    // Choosing the user's own mass enables its edit. 1234.6 is written as 1235, and the leading
    // '>' of ">second" is not doubled.
    static_cast<QAbstractButton*>(Add().GetDlgItem(CUtilityAddPage::kUserMassOptionId))->click();
    EXPECT_TRUE(Add().UserMassEdit()->isEnabled());
    Add().UserMassEdit()->setText("1234.6");
    Add().DescriptionEdit()->setText(">second");
    Add().OnAddEntry();
    EXPECT_TRUE(dbtest::ReadFile(database).endsWith(">second [MASS=1235]\nGGGG\n"));
}

TEST_F(UtilitiesTest, AddPageRefusesAndHighlightsAForeignLetter) {
    const QString database = dbtest::WriteFile(dir_, "db.fasta", ">a\nK\n");
    Add().DatabaseEdit()->setText(database);
    Add().DescriptionEdit()->setText("x");
    Add().SequenceEdit()->setText("MKJV");
    Add().OnAddEntry();
    EXPECT_EQ(boxes_.texts(),
              QStringList{"Protein sequence contains character that does not correspond to an "
                          "amino acid.\nPlease change highlighted entry."});
    // The refusal selects the offending letter: J, at index 2 of "MKJV".
    EXPECT_EQ(Add().SequenceEdit()->selectionStart(), 2);
    EXPECT_EQ(Add().SequenceEdit()->selectedText(), "J");
    EXPECT_EQ(dbtest::ReadFile(database), ">a\nK\n");
}

TEST_F(UtilitiesTest, AddPageNucleotideMassHasNoWater) {
    const QString database = dbtest::WriteFile(dir_, "db.fasta", ">a\nK\n");
    Add().DatabaseEdit()->setText(database);
    Add().DescriptionEdit()->setText("dna");
    static_cast<QAbstractButton*>(Add().GetDlgItem(CUtilityAddPage::kNucleotideId))->click();
    // In nucleotide mode both the user-mass and no-mass options are disabled, so the mass is
    // always computed.
    EXPECT_FALSE(Add().GetDlgItem(CUtilityAddPage::kUserMassOptionId)->isEnabled());
    EXPECT_FALSE(Add().GetDlgItem(CUtilityAddPage::kNoMassId)->isEnabled());
    // Typing holds to the nucleotide letters.
    QString typed = "ACGTQ";
    int pos = 0;
    EXPECT_EQ(Add().SequenceEdit()->validator()->validate(typed, pos), QValidator::Invalid);
    // setText does not pass through the validator that rejected Q, so "ACGX" reaches the page and
    // is written with mass 932.
    Add().SequenceEdit()->setText("ACGX");
    Add().OnAddEntry();
    EXPECT_EQ(dbtest::ReadFile(database), ">a\nK\n>dna [MASS=932]\nACGX\n");
}

TEST_F(UtilitiesTest, AddPageKeepsAHundredThousandResidues) {
    const QString database = dbtest::WriteFile(dir_, "db.fasta", ">a\nK\n");
    QString protein;
    // k % 20 cycles through the twenty letters to build a 100000-residue protein.
    for (int k = 0; k < 100000; ++k) protein += QLatin1Char("ACDEFGHIKLMNPQRSTVWY"[k % 20]);
    Add().DatabaseEdit()->setText(database);
    Add().DescriptionEdit()->setText("giant");
    Add().SequenceEdit()->setText(protein);
    // A QLineEdit's default maximum length is 32767, so keeping all 100000 residues shows the page
    // raised that limit.
    EXPECT_EQ(Add().SequenceEdit()->text().size(), 100000);
    Add().OnAddEntry();
    EXPECT_EQ(boxes_.texts(), QStringList{"Entry added successfully."});
    // The entry as written, 80 residues a line: its residues are the whole protein.
    const QByteArray text = dbtest::ReadFile(database);
    const qsizetype header = text.indexOf(">giant [MASS=");
    // The header is at a position above 0 because the ">a\nK\n" entry comes first.
    ASSERT_GT(header, 0);
    // Residues start after the header's newline; with the line breaks removed, they must equal the
    // protein exactly.
    QByteArray residues = text.mid(text.indexOf('\n', header) + 1);
    EXPECT_TRUE(residues.endsWith('\n'));
    residues.replace('\n', "");
    EXPECT_EQ(residues, protein.toLatin1());
}

TEST_F(UtilitiesTest, AddPageRefusesAnEntryWithoutDescriptionOrSequence) {
    const QByteArray before = ">a\nK\n";
    const QString database = dbtest::WriteFile(dir_, "db.fasta", before);
    const struct {
        const char* name;
        const char* description;
        const char* sequence;
        const char* message;
    } cases[] = {
        {"nothing at all", "", "", "Please enter a description for the new entry."},
        {"no description", "", "MKV", "Please enter a description for the new entry."},
        {"only the mark of a header", "> ", "MKV", "Please enter a description for the new entry."},
        {"no sequence", "new protein", "", "Please enter the sequence of the new entry."},
    };
    // The sheet is shown on the Add tab and made active, because QApplication::focusWidget()
    // reports focus only for the active window.
    sheet_->show();
    sheet_->findChild<QTabWidget*>()->setCurrentIndex(1);
    sheet_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet_.get()));
    for (const auto& c : cases) {
        boxes_.clear();
        Add().DatabaseEdit()->setText(database);
        Add().DescriptionEdit()->setText(c.description);
        Add().SequenceEdit()->setText(c.sequence);
        Add().OnAddEntry();
        EXPECT_EQ(boxes_.texts(), QStringList{c.message}) << c.name;
        EXPECT_EQ(dbtest::ReadFile(database), before) << c.name;
        // The field to fill in gets the focus.
        QWidget* expected = QString(c.message).contains("description")
                                ? static_cast<QWidget*>(Add().DescriptionEdit())
                                : static_cast<QWidget*>(Add().SequenceEdit());
        EXPECT_EQ(QApplication::focusWidget(), expected) << c.name;
    }
}
