// The Pepmap layout end to end on the demo run: the table of a run, options, cancel, sorting,
// disulfide bonds, a very large digest, the sequence editor, export and printing.

#include "tests/databases/views/PepmapViewsTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/shared/TextRecordingPage.h"

#include "databases/PepmapEngine.h"
#include "databases/views/DisulfideBondsDlg.h"
#include "databases/views/DisulfideGrid.h"
#include "databases/views/PepmapOptionsDlg.h"
#include "databases/views/PepmapOptionsGrid.h"
#include "databases/views/PepmapStatusDlg.h"
#include "databases/views/SequenceEditorDlg.h"
#include "document/UpdateHints.h"
#include "document/ZarMessages.h"
#include "frame/FrameCommands.h"
#include "frame/grids/ExcelExport.h"
#include "platform/controls/EditTextOnly.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/TextFile.h"
#include "platform/grid/GridRichText.h"
#include "spectrumviews/views/IonListGrid.h"
#include "spectrumviews/views/PepmatchView.h"
#include "spectrumviews/views/TraceView.h"

#include "platform/rawfile/VRawfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace zar;
using namespace pepmapviewtest;

namespace {

// Accession of the demo protein used to fetch its sequence and its target index in the demo run.
constexpr const char* kMyoglobin = "sp|P68082|MYG_HORSE";
constexpr double kH = kHydrogenMono;
// Monoisotopic water, the termini of a peptide; a singly charged mass is then residues + kWater +
// kH.
constexpr double kWater = 2 * kHydrogenMono + kOxygenMono;

// Display text of column col for rows 1 to rows; row 0 holds the titles, so it is skipped.
QStringList Column(const CPepmapView& view, int col, int rows) {
    QStringList out;
    for (int r = 1; r <= rows; ++r) out << view.Grid()->GetDisplayTextRowCol(r, col);
    return out;
}

// Whether a sequence cell shows a cysteine in blue.
bool HasBlueCysteine(const QString& cell) {
    // Parses the cell's rich-text markup into runs; only a run in exactly blue whose trimmed text
    // is a lone C counts.
    for (const RichTextRun& run : ParseRichText(cell).runs)
        if (run.color == QColor(Qt::blue) && run.text.trimmed() == QStringLiteral("C")) return true;
    return false;
}

// Sum of monoisotopic residue masses, the table indexed by each character's code; no water is
// added, so callers add kWater themselves.
double MonoResidues(const QString& residues) {
    ResidueMassTable t = ZeroResidueMasses();
    InitAminoAcidMasses(t, true);
    double sum = 0.0;
    for (QChar c : residues) sum += t[c.unicode()];
    return sum;
}

class PepmapViewTest : public ::testing::Test {
  protected:
    // Every test runs on the demo run, so it must exist; boxes and shell capture message boxes and
    // shell opens for the whole test.
    void SetUp() override { ASSERT_FALSE(DemoRunPath().isEmpty()); }
    // The layout with a sequence, the options dialog open.
    CPepmapOptionsDlg* OpenOptions(CPepmapView& view) {
        // The dialog opens from the button click and is fetched through Current(), which is null
        // if none opened.
        QTest::mouseClick(view.OptionsButton(), Qt::LeftButton);
        return CPepmapOptionsDlg::Current();
    }
    template <class W>
    W* Item(CPepmapOptionsDlg& d, int id) {
        // qobject_cast yields null when the control is not of type W.
        return qobject_cast<W*>(d.GetDlgItem(id));
    }
    zartest::MessageBoxCapture boxes;
    zartest::ShellOpenCapture shell;
};

}  // namespace

TEST_F(PepmapViewTest, ADemoProteinIsFoundAtTheTimesOfTheRun) {
    PepmapWindow w;
    w.doc().SetSequence(DemoProteinSequence(kMyoglobin));
    // Command states are refreshed first so the action's enabled flag reflects the sequence just
    // set.
    w.frame().UpdateCommandUI();
    EXPECT_TRUE(w.frame().Action(ID_VIEW_PEPMAP)->isEnabled());
    CPepmapView* view = w.ShowPepmapLayout();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(w.frame().CurrentViewType(), ViewType::Pepmap);
    EXPECT_TRUE(view->UpdateButton()->isEnabled());
    EXPECT_TRUE(view->OptionsButton()->isEnabled());
    // No run yet: 50 empty rows under the titles.
    EXPECT_EQ(view->Grid()->GetRowCount(), CPepmapView::kMinRows);
    EXPECT_TRUE(view->Grid()->GetValueRowCol(1, 1).isEmpty());
    EXPECT_EQ(view->Grid()->GetValueRowCol(0, 4), "M+nH (avg)");
    zartest::KeepPicture(w.frame(), QStringLiteral("pepmap-empty"));

    // Monoisotopic masses through the options; the run's typical scan current sets the
    // threshold.
    CPepmapOptionsDlg* options = OpenOptions(*view);
    ASSERT_NE(options, nullptr);
    // While the options dialog is open the Options and Sequence buttons are disabled.
    EXPECT_FALSE(view->OptionsButton()->isEnabled());
    EXPECT_FALSE(view->SequenceButton()->isEnabled());
    Item<QCheckBox>(*options, CPepmapOptionsDlg::kMonoisotopicId)->setChecked(true);
    zartest::KeepPicture(*options, QStringLiteral("pepmap-options"));
    // OK hands the options to the engine: a positive threshold and the whole run as scan range,
    // scans numbered 1 to the scan count.
    options->OnOK();
    EXPECT_TRUE(view->OptionsButton()->isEnabled());
    EXPECT_GT(w.engine().Options().tic, 0.0);
    const int lastScan = static_cast<int>(DemoRunData().scans.size());
    EXPECT_EQ(w.engine().Options().firstScan, 1);
    EXPECT_EQ(w.engine().Options().lastScan, lastScan);

    ASSERT_TRUE(w.RunPepmap(*view));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
    const PepmapPeptideList& rows = w.engine().Peptides();
    ASSERT_GT(rows.size(), 20u);
    // The grid always has at least kMinRows rows, so a short digest is padded with empty ones.
    EXPECT_EQ(view->Grid()->GetRowCount(), std::max<int>(rows.size(), CPepmapView::kMinRows));
    EXPECT_EQ(view->Grid()->GetValueRowCol(0, 4), "M+nH (mono)");
    EXPECT_EQ(view->Grid()->GetValueRowCol(0, 5), "Time");

    // Every light peptide the generator put into the run, against its row.
    const int protein = DemoTargetIndex(QString::fromLatin1(kMyoglobin));
    int expected = 0, found = 0;
    for (const DemoPeptide& d : DemoRunData().peptides) {
        if (d.protein != protein || d.labelCount != 0) continue;
        ++expected;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const CPepmapPeptide& p = rows[k];
            // The enzyme cuts before a proline too, which the generator's did not.
            if (p.digestKind != kPepmapCompletePeptide || p.start != d.start ||
                p.end - p.start + 1 != d.sequence.size())
                continue;
            // The computed monoisotopic mass must agree with the generator's to a thousandth.
            EXPECT_NEAR(rows.monoMass(p), d.mass, 1e-3) << d.sequence.toStdString();
            // A row counts as found only when it is matched within 0.2 of the generator's
            // retention time.
            if (!p.isMatched() || std::abs(p.matchedTime - d.retentionTime) >= 0.2) continue;
            ++found;
            // Peptide k sits in grid row k + 1 because row 0 holds the titles.
            const int row = static_cast<int>(k) + 1;
            // The time is shown with two decimals and a matched row's label is bold.
            EXPECT_EQ(view->Grid()->GetDisplayTextRowCol(row, 5),
                      QString::number(p.matchedTime, 'f', 2));
            EXPECT_TRUE(view->Grid()->GetStyleRowCol(row, 1).bold.value_or(false));
            EXPECT_EQ(view->Grid()->GetDisplayTextRowCol(row, 6), d.sequence);
        }
    }
    ASSERT_GE(expected, 10);
    // At least three quarters found, in integers: 12 expected needs 9 found.
    EXPECT_GE(found * 4, expected * 3) << found << " of " << expected;
    // An unmatched row: no time, no bold.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (rows[k].isMatched()) continue;
        EXPECT_TRUE(view->Grid()->GetValueRowCol(static_cast<int>(k) + 1, 5).isEmpty());
        EXPECT_FALSE(view->Grid()->GetStyleRowCol(static_cast<int>(k) + 1, 1).bold.value_or(false));
        break;
    }
    // The trace pane labels the matched peptides (look at the picture).
    zartest::KeepPicture(w.frame(), QStringLiteral("pepmap-layout"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(PepmapViewTest, OptionsChangeTheDigestAsWorkedOutByHand) {
    PepmapWindow w;
    // Trypsin pieces AAK | CCR | GGK | DD.
    w.doc().SetSequence("AAKCCRGGKDD");
    CPepmapView* view = w.ShowPepmapLayout();
    ASSERT_NE(view, nullptr);
    CPepmapOptionsDlg* options = OpenOptions(*view);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->EnzymeList()->itemText(0), "Trypsin");
    // Clicking Limit Fragments, unlike setChecked, goes through the click path that enables the
    // limits grid.
    Item<QCheckBox>(*options, CPepmapOptionsDlg::kIncompleteDigestId)->setChecked(true);
    Item<QCheckBox>(*options, CPepmapOptionsDlg::kLimitFragmentsId)->click();
    EXPECT_TRUE(options->LimitsGrid()->isEnabled());
    // Length 3 to 6 (both ends kept), every mass.
    options->LimitsGrid()->StoreEditedText(1, 1, "3");
    options->LimitsGrid()->StoreEditedText(1, 2, "6");
    // Row 2 holds the mass limits; both at 0 mean no mass limit, as the check below shows.
    options->LimitsGrid()->StoreEditedText(2, 1, "0");
    options->LimitsGrid()->StoreEditedText(2, 2, "0");
    Item<QCheckBox>(*options, CPepmapOptionsDlg::kMonoisotopicId)->setChecked(true);
    Item<QCheckBox>(*options, CPepmapOptionsDlg::kShowNeighboursId)->setChecked(true);
    options->SortByList()->setCurrentText("Mass");
    options->DisplayOrderList()->setCurrentText("Descending");
    // Apply hands the options to the engine without closing; OK then closes, and delivering the
    // deferred deletes destroys the dialog so Current() is null.
    options->OnApply();
    const PepmapOptions& o = w.engine().Options();
    EXPECT_EQ(o.lengthMin, 3.0);
    EXPECT_EQ(o.lengthMax, 6.0);
    EXPECT_EQ(o.massMax, kPepmapWideMass) << "both at 0: no mass limit";
    EXPECT_EQ(o.sortMode, kPepmapSortMass);
    EXPECT_EQ(o.descending, 1);
    options->OnOK();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CPepmapOptionsDlg::Current(), nullptr);

    ASSERT_TRUE(w.RunPepmap(*view));
    // By hand: the pieces of 3 residues, and the spans of 2 pieces within 6 residues.
    struct Row {
        const char* label;
        const char* residues;
    } hand[] = {{"1", "AAK"},      {"2", "CCR"},      {"3", "GGK"},
                {"1-2", "AAKCCR"}, {"2-3", "CCRGGK"}, {"3-4", "GGKDD"}};
    // DD is too short for the minimum of 3 and any span of three pieces, such as AAKCCRGGK at 9,
    // exceeds 6, which leaves these six rows; each is sorted by its singly charged mass, heaviest
    // first, to match Descending.
    std::vector<std::pair<double, QString>> expected;
    for (const Row& r : hand)
        expected.emplace_back(MonoResidues(r.residues) + kWater + kH, r.label);
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    ASSERT_EQ(w.engine().PeptideCount(), 6);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(view->Grid()->GetValueRowCol(k + 1, 1), expected[k].second);
        // Column 4 shows the mass to within 1e-6 of the hand value.
        EXPECT_NEAR(view->Grid()->GetValueRowCol(k + 1, 4).toDouble(), expected[k].first, 1e-6);
    }
    // Neighbours in brackets, "-" at the protein's ends.
    const QStringList texts = Column(*view, 6, 6);
    // AAK begins the protein, so its left neighbour is "-", and C follows it.
    EXPECT_TRUE(texts.contains("[-]AAK[C]"));
    // GGKDD ends the protein, after R.
    EXPECT_TRUE(texts.contains("[R]GGKDD[-]"));
    zartest::KeepPicture(w.frame(), QStringLiteral("pepmap-options-applied"));

    // Opened again: the engine's options; choices not applied are lost.
    options = OpenOptions(*view);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(Item<QCheckBox>(*options, CPepmapOptionsDlg::kIncompleteDigestId)->isChecked());
    EXPECT_EQ(options->LimitsGrid()->GetValueRowCol(1, 2), "6");
    // The change is discarded by reject, so the dialog opened again still shows the option
    // checked.
    Item<QCheckBox>(*options, CPepmapOptionsDlg::kIncompleteDigestId)->setChecked(false);
    options->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    options = OpenOptions(*view);
    EXPECT_TRUE(Item<QCheckBox>(*options, CPepmapOptionsDlg::kIncompleteDigestId)->isChecked());
    // With limit fragments clear the engine gets the wide limits, whatever the grid shows.
    Item<QCheckBox>(*options, CPepmapOptionsDlg::kLimitFragmentsId)->click();
    EXPECT_FALSE(options->LimitsGrid()->isEnabled());
    options->OnOK();
    // With the limits off the engine gets length 0 to kPepmapWideLength and the wide mass limit.
    EXPECT_EQ(w.engine().Options().lengthMin, 0.0);
    EXPECT_EQ(w.engine().Options().lengthMax, kPepmapWideLength);
    EXPECT_EQ(w.engine().Options().massMax, kPepmapWideMass);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
}

TEST_F(PepmapViewTest, TrackFollowsTheTraceRange) {
    PepmapWindow w;
    w.doc().SetSequence("PEPTIDEK");
    CPepmapView* view = w.ShowPepmapLayout();
    ASSERT_NE(view, nullptr);
    CPepmapOptionsDlg* options = OpenOptions(*view);
    ASSERT_NE(options, nullptr);
    auto* trace = w.frame().findChild<CTraceView*>();
    ASSERT_NE(trace, nullptr);
    // The trace broadcasts the times of scans 200 and 400; with Track on, the options dialog turns
    // them into scan limits.
    const double t1 = w.doc().ScanToRetentionTime(200), t2 = w.doc().ScanToRetentionTime(400);
    trace->BroadcastRange(t1, t2);
    // Peptides are matched in full scans: the limits are the first and the last full scan of
    // the range (the demo run alternates full and MS/MS scans).
    const auto isFullScan = [&w](int scan) {
        RawScanHeader h;
        return w.doc().GetRawFile()->scanHeader(scan, h) && h.msLevel == 1;
    };
    // The first full scan at or after 200 and the last at or before 400.
    int first = 200;
    while (!isFullScan(first)) ++first;
    int last = 400;
    while (!isFullScan(last)) --last;
    const QString limits = QStringLiteral("%1-%2").arg(first).arg(last);
    EXPECT_EQ(options->ScanLimits()->text(), limits);
    // With Track cleared a new range from the trace leaves the limits text as it was.
    Item<QCheckBox>(*options, CPepmapOptionsDlg::kTrackId)->setChecked(false);
    trace->BroadcastRange(w.doc().ScanToRetentionTime(10), w.doc().ScanToRetentionTime(20));
    EXPECT_EQ(options->ScanLimits()->text(), limits);
    options->OnOK();
    // OK hands the tracked limits to the engine.
    EXPECT_EQ(w.engine().Options().firstScan, first);
    EXPECT_EQ(w.engine().Options().lastScan, last);
}

TEST_F(PepmapViewTest, CancelLeavesThePreviousTable) {
    PepmapWindow w;
    CPepmapView* view = w.ShowDigestOf(DemoProteinSequence(kMyoglobin));
    ASSERT_NE(view, nullptr);
    // The labels and times of the current digest, kept to compare after the cancelled run.
    const int before = w.engine().PeptideCount();
    const QStringList labels = Column(*view, 1, before);
    const QStringList times = Column(*view, 5, before);

    w.doc().SetSequence(DemoProteinSequence("sp|P02769|ALBU_BOVIN"));
    // A new sequence and Update start a run that shows the status dialog.
    QTest::mouseClick(view->UpdateButton(), Qt::LeftButton);
    CPepmapStatusDlg* status = view->StatusDialog();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->windowTitle(), "Pepmap Status");
    zartest::KeepPicture(*status, QStringLiteral("pepmap-status"));
    QTest::mouseClick(status->CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(status->IsCancelled());
    EXPECT_FALSE(status->isVisible());
    // Cancel hides the dialog at once, but the run still has to finish; a few event rounds then
    // let any queued result arrive before the table is checked.
    ASSERT_TRUE(WaitFor([&] { return status->IsRunFinished(); }));
    for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
    // The cancelled run leaves the peptide count and the table of the previous digest.
    EXPECT_EQ(w.engine().PeptideCount(), before);
    EXPECT_EQ(Column(*view, 1, before), labels);
    EXPECT_EQ(Column(*view, 5, before), times);
}

TEST_F(PepmapViewTest, TitleClickSortsTheTable) {
    PepmapWindow w;
    CPepmapView* view = w.ShowDigestOf("AAKCCRGGKDD");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Column(*view, 1, 4), QStringList({"1", "2", "3", "4"}));
    // "M+nH": by mass. DD 248.19 < GGK 260.29 < AAK 288.35 < CCR 380.48 (average).
    emit view->Grid()->horizontalHeader()->sectionClicked(3);
    ASSERT_TRUE(
        WaitFor([&] { return view->Grid()->GetValueRowCol(1, 1) == "4"; }, zartest::kWorkWaitMs));
    EXPECT_EQ(Column(*view, 1, 4), QStringList({"4", "3", "1", "2"}));
    // "Fragment": by position again.
    emit view->Grid()->horizontalHeader()->sectionClicked(0);
    ASSERT_TRUE(
        WaitFor([&] { return view->Grid()->GetValueRowCol(1, 1) == "1"; }, zartest::kWorkWaitMs));
}

TEST_F(PepmapViewTest, DisulfideBondsChangeTheMasses) {
    PepmapWindow w;
    // ACK | DCR | ECK: cysteines at 2, 5 and 8.
    w.doc().SetSequence("ACKDCRECK");
    CPepmapView* view = w.ShowPepmapLayout();
    ASSERT_NE(view, nullptr);
    // Bond the cysteines of pieces 1 and 3 through the editor's Disulfide Bonds dialog.
    QTest::mouseClick(view->SequenceButton(), Qt::LeftButton);
    CSequenceEditorDlg* editor = view->SequenceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->DisulfideBondsButton()->isVisible());
    QTest::mouseClick(editor->DisulfideBondsButton(), Qt::LeftButton);
    CDisulfideBondsDlg* bonds = editor->DisulfideBondsDialog();
    ASSERT_NE(bonds, nullptr);
    // Rows are residue positions and column 2 the partner: cysteine 2 gets partner 8 and cysteine
    // 8 gets partner 2, so the bond is given in both directions.
    bonds->Grid()->SetValueRange(2, 2, "8");
    bonds->Grid()->SetValueRange(8, 2, "2");
    bonds->OnOK();
    // The bond markers are what enable the Specific choice in the options.
    ASSERT_TRUE(w.engine().HasBondMarkers());

    CPepmapOptionsDlg* options = OpenOptions(*view);
    ASSERT_NE(options, nullptr);
    // The disulfide radio ids follow kNoDisulfidesId, offset by the mode value.
    auto* specific = Item<QRadioButton>(
        *options, CPepmapOptionsDlg::kNoDisulfidesId + kPepmapSpecificDisulfides);
    ASSERT_TRUE(specific->isEnabled());
    specific->setChecked(true);
    Item<QCheckBox>(*options, CPepmapOptionsDlg::kMonoisotopicId)->setChecked(true);
    options->OnOK();
    ASSERT_TRUE(w.RunPepmap(*view));
    // In the order of positions: a bonded pair follows its first peptide.
    ASSERT_EQ(Column(*view, 1, 5), QStringList({"1", "1.3", "2", "3", ""}));
    // Neutral masses of the two bonded peptides: residues plus water.
    const double ack = MonoResidues("ACK") + kWater, eck = MonoResidues("ECK") + kWater;
    // The bonded pair weighs both peptides less the two hydrogens of the bond.
    EXPECT_NEAR(view->Grid()->GetValueRowCol(2, 4).toDouble(), ack + eck - 2 * kH + kH, 1e-6);
    // Row 1 is ACK alone: neutral mass plus one proton, the same kH the pair above carries for its
    // charge.
    EXPECT_NEAR(view->Grid()->GetValueRowCol(1, 4).toDouble(), ack + kH, 1e-6);
    // The pair's shown sequence joins both peptides with " + ".
    EXPECT_EQ(view->Grid()->GetDisplayTextRowCol(2, 6), "ACK + ECK");
    // The pair and the DCR row both show their cysteines in blue.
    EXPECT_TRUE(HasBlueCysteine(view->Grid()->GetValueRowCol(2, 6)));
    EXPECT_TRUE(HasBlueCysteine(view->Grid()->GetValueRowCol(3, 6))) << "cysteines in blue";

    // All disulfides: every pair of cysteine peptides.
    options = OpenOptions(*view);
    // All: each of the three cysteine peptides pairs with each other one, giving 1.2, 1.3 and 2.3
    // besides the three single peptides.
    Item<QRadioButton>(*options, CPepmapOptionsDlg::kNoDisulfidesId + kPepmapAllDisulfides)
        ->setChecked(true);
    options->OnOK();
    ASSERT_TRUE(w.RunPepmap(*view));
    EXPECT_EQ(Column(*view, 1, 7), QStringList({"1", "1.2", "1.3", "2", "2.3", "3", ""}));
    zartest::KeepPicture(w.frame(), QStringLiteral("pepmap-disulfides"));
    // No disulfides: no links, no blue.
    options = OpenOptions(*view);
    // kNoDisulfidesId itself is the None button.
    Item<QRadioButton>(*options, CPepmapOptionsDlg::kNoDisulfidesId)->setChecked(true);
    options->OnOK();
    ASSERT_TRUE(w.RunPepmap(*view));
    EXPECT_EQ(Column(*view, 1, 4), QStringList({"1", "2", "3", ""}));
    EXPECT_FALSE(HasBlueCysteine(view->Grid()->GetValueRowCol(2, 6)));
}

TEST_F(PepmapViewTest, AVeryLargeDigestIsPutToTheUserFirst) {
    PepmapWindow w;
    QString titinLike;
    // 4000 GGGK repeats give 4000 tryptic pieces; an unbounded incomplete digest makes 4000 × 4001
    // / 2 = 8002000 spans, and at most 2 undigested sites keeps 4000 + 3999 + 3998 = 11997.
    for (int k = 0; k < 4000; ++k) titinLike += QStringLiteral("GGGK");
    w.doc().SetSequence(titinLike);
    CPepmapView* view = w.ShowPepmapLayout();
    ASSERT_NE(view, nullptr);
    PepmapOptions o = w.engine().Options();
    o.incompleteDigest = 1;
    w.engine().SetOptions(o);
    // Cancel: nothing runs, nothing changes.
    boxes.answerNext(IDCANCEL);
    QTest::mouseClick(view->UpdateButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith("This digest makes about 8002000 peptides"));
    EXPECT_TRUE(boxes.texts()[0].contains("at most 2 undigested sites (about 11997 peptides"));
    // The question offers Yes, No and Cancel; the style is masked down to its button set.
    EXPECT_EQ(boxes.shown()[0].style & MB_TYPEMASK, unsigned(MB_YESNOCANCEL));
    // With Cancel no status dialog appears, so no run started, and the options are untouched.
    EXPECT_EQ(view->StatusDialog(), nullptr);
    EXPECT_EQ(w.engine().Options().limitFragments, 0);
    // Yes: the bound goes into the options and the run starts with it.
    boxes.answerNext(IDYES);
    // The queued Yes answers the same question during the run, which then starts with the bound.
    ASSERT_TRUE(w.RunPepmap(*view));
    EXPECT_EQ(w.engine().Options().limitFragments, 1);
    EXPECT_EQ(w.engine().Options().undigestedSitesMax, 2.0);
    EXPECT_EQ(w.engine().PeptideCount(), 11997);
}

TEST_F(PepmapViewTest, SequenceEditorOfTheView) {
    PepmapWindow w;
    CPepmapView* view = w.ShowPepmapLayout();
    ASSERT_NE(view, nullptr);
    // No sequence: Options and Update wait for one.
    EXPECT_FALSE(view->OptionsButton()->isEnabled());
    EXPECT_FALSE(view->UpdateButton()->isEnabled());
    QTest::mouseClick(view->SequenceButton(), Qt::LeftButton);
    CSequenceEditorDlg* editor = view->SequenceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Mode(), SequenceEditorMode::kPepmap);
    // Typed in lower case, the sequence is stored and shown in upper case.
    editor->SequenceEdit()->setText("lvnelteFAK");
    zartest::KeepPicture(*editor, QStringLiteral("pepmap-sequence-editor"));
    editor->OnOK();
    EXPECT_EQ(w.doc().GetSequence(), "LVNELTEFAK");
    EXPECT_EQ(view->Sequence(), "LVNELTEFAK");
    // With a sequence, Options and Update become enabled.
    EXPECT_TRUE(view->OptionsButton()->isEnabled());
    EXPECT_TRUE(view->UpdateButton()->isEnabled());
    // The same editor comes back with the view's sequence.
    QTest::mouseClick(view->SequenceButton(), Qt::LeftButton);
    // The view reuses the same editor and fills it with its current sequence.
    EXPECT_EQ(view->SequenceEditor(), editor);
    EXPECT_EQ(editor->SequenceEdit()->text(), "LVNELTEFAK");
    editor->reject();

    // Tools > Sequence Editor while the Pepmap layout is shown: the view follows.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<CSequenceEditorDlg*>(QApplication::activeModalWidget())) {
            EXPECT_FALSE(d->DisulfideBondsButton()->isVisible());
            d->SequenceEdit()->setText("PEPTIDEK");
            d->OnOK();
        }
    });
    w.frame().RunCommand(ID_TOOLS_SEQUENCE_EDITOR);
    // The view takes the sequence later, hence the wait.
    ASSERT_TRUE(WaitFor([&] { return view->Sequence() == "PEPTIDEK"; }, zartest::kWorkWaitMs));
    // A .pep file saved and opened again gives the same sequence.
    QTemporaryDir dir;
    const QString pep = dir.filePath("peptide.pep");
    ASSERT_TRUE(w.frame().SaveSequenceFile(pep));
    // The document sequence is replaced first, so only reading the file can bring PEPTIDEK back.
    w.doc().SetSequence("X");
    ASSERT_TRUE(w.frame().OpenSequenceFile(pep));
    ASSERT_TRUE(WaitFor([&] { return view->Sequence() == "PEPTIDEK"; }, zartest::kWorkWaitMs));
}

TEST_F(PepmapViewTest, ALineEndOfTheSequenceFileIsNoResidue) {
    PepmapWindow w;
    const QString albumin = DemoProteinSequence("sp|P02769|ALBU_BOVIN");
    // The checks below rely on this exact tail of the protein.
    ASSERT_TRUE(albumin.endsWith("LVVSTQTALA"));
    CPepmapView* view = w.ShowPepmapLayout();
    ASSERT_NE(view, nullptr);
    // As a text editor saves it: wrapped, with line ends.
    QString wrapped;
    // 60 residues per line with CR LF, the last line possibly shorter.
    for (qsizetype at = 0; at < albumin.size(); at += 60) wrapped += albumin.mid(at, 60) + "\r\n";
    QTemporaryDir dir;
    const QString pep = dir.filePath("albumin.pep");
    ASSERT_TRUE(WriteTextFileAtomically(pep, wrapped));
    ASSERT_TRUE(w.frame().OpenSequenceFile(pep));
    // The view's sequence must equal the protein exactly: no line end is kept as a residue.
    ASSERT_TRUE(WaitFor([&] { return view->Sequence() == albumin; }, zartest::kWorkWaitMs))
        << view->Sequence().size();
    // Pieces of 7 to 10 residues: the last one is the protein's end, whole.
    PepmapOptions o = w.engine().Options();
    o.limitFragments = 1;
    o.lengthMin = 7.0;
    o.lengthMax = 10.0;
    o.massMin = 0.0;
    o.massMax = kPepmapWideMass;
    w.engine().SetOptions(o);
    ASSERT_TRUE(w.RunPepmap(*view));
    const int rows = w.engine().PeptideCount();
    ASSERT_GT(rows, 5);
    const QString end = QString::number(albumin.size());
    bool last = false;
    for (int r = 1; r <= rows; ++r) {
        // Column 3, the last position of a piece, never exceeds the protein's length.
        EXPECT_LE(view->Grid()->GetValueRowCol(r, 3).toInt(), albumin.size()) << r;
        if (view->Grid()->GetDisplayTextRowCol(r, 6) == "LVVSTQTALA") {
            last = true;
            // The tail piece ends exactly at the protein's last position.
            EXPECT_EQ(view->Grid()->GetValueRowCol(r, 3), end);
        }
    }
    EXPECT_TRUE(last) << "the protein's last piece is listed";
}

// File > Open Sequence File over a digest: a file that holds no sequence is refused by name and
// changes nothing; a sequence replaces the old one and its digest, which belonged to the old one.
TEST_F(PepmapViewTest, OpenSequenceFileRefusesWhatIsNoSequenceAndDropsTheOldDigest) {
    PepmapWindow w;
    CPepmapView* view = w.ShowDigestOf(DemoProteinSequence(kMyoglobin));
    ASSERT_NE(view, nullptr);
    const int rows = w.engine().PeptideCount();
    ASSERT_GT(rows, 5);
    const QString myoglobin = view->Sequence();

    zartest::MessageBoxCapture boxes;
    const QString run = DemoRunPath();
    // The run file is not a sequence: opening it fails and raises exactly one message naming the
    // file and its first line.
    EXPECT_FALSE(w.frame().OpenSequenceFile(run));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith("The file\n" + run + "\nholds no sequence: line 1"))
        << boxes.texts()[0].toStdString();
    // Events are delivered so a queued change would show before the sequence and digest are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.doc().GetSequence(), myoglobin);
    EXPECT_EQ(w.engine().PeptideCount(), rows) << "a refused file leaves the digest";

    boxes.clear();
    QTemporaryDir dir;
    const QString pep = dir.filePath("peptide.pep");
    // The FASTA header line is skipped and the sequence comes from the line after it.
    ASSERT_TRUE(WriteTextFileAtomically(pep, ">sp|X|PEPTIDE a FASTA entry\nPEPTIDEKAAR\n"));
    ASSERT_TRUE(w.frame().OpenSequenceFile(pep));
    ASSERT_TRUE(WaitFor([&] { return view->Sequence() == "PEPTIDEKAAR"; }, zartest::kWorkWaitMs));
    // The new sequence drops the engine's digest, and the grid's old rows are emptied later, hence
    // the wait.
    EXPECT_FALSE(w.engine().HasDigest());
    ASSERT_TRUE(
        WaitFor([&] { return view->Grid()->GetValueRowCol(1, 1).isEmpty(); }, zartest::kWorkWaitMs))
        << "the old digest's rows go";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

// With the Pepmatch layout shown the sequence of a file reaches its table and enables Options and
// Update, as the sequence editor's does.
TEST_F(PepmapViewTest, OpenSequenceFileReachesPepmatchToo) {
    PepmapWindow w;
    // Starts from an empty sequence so Update is disabled before the file is opened.
    w.doc().SetSequence(QString());
    w.frame().UpdateCommandUI();
    w.frame().RunCommand(ID_VIEW_PEPMATCH);
    QCoreApplication::processEvents();
    auto* pepmatch = w.frame().findChild<CPepmatchView*>();
    ASSERT_NE(pepmatch, nullptr);
    ASSERT_TRUE(pepmatch->Sequence().isEmpty());
    EXPECT_FALSE(pepmatch->Button(CPepmatchView::kUpdateId)->isEnabled());

    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString pep = dir.filePath("peptide.pep");
    ASSERT_TRUE(WriteTextFileAtomically(pep, "peptidek\n"));
    ASSERT_TRUE(w.frame().OpenSequenceFile(pep));
    ASSERT_TRUE(WaitFor([&] { return pepmatch->Sequence() == "PEPTIDEK"; }, zartest::kWorkWaitMs));
    // The first cell of the Pepmatch table shows P, the first residue of the file's sequence.
    EXPECT_EQ(pepmatch->Grid()->GetValueRowCol(1, 1).trimmed(), "P");
    EXPECT_TRUE(pepmatch->Button(CPepmatchView::kOptionsId)->isEnabled());
    EXPECT_TRUE(pepmatch->Button(CPepmatchView::kUpdateId)->isEnabled());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_F(PepmapViewTest, TheWorkbookHoldsEveryColumnAndTheUserLearnsWhereItWent) {
    PepmapWindow w;
    // Trypsin leaves a peptide of one residue: R, from 4 to 4.
    CPepmapView* view = w.ShowDigestOf("AAKRGGKCDD");
    ASSERT_NE(view, nullptr);
    const CGXGridWnd& grid = *view->Grid();
    const std::vector<QStringList> lines = GridExportLines(grid);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], (QStringList{"Fragment", "From", "To", "M+nH (avg)",
                                     grid.GetValueRowCol(0, 5), "Sequence"}));
    bool oneResidue = false;
    // Stops at the first empty label, since the grid is padded with empty rows.
    for (int r = 1; r <= grid.GetRowCount() && !grid.GetValueRowCol(r, 1).isEmpty(); ++r) {
        const QStringList& line = lines[static_cast<std::size_t>(r)];
        ASSERT_EQ(line.size(), 6) << "row " << r;
        // Every value as the table holds it, even where it repeats the one on its left.
        for (int c = 1; c <= 5; ++c)
            EXPECT_EQ(line[c - 1], GridExportValue(grid, r, c)) << r << ", " << c;
        EXPECT_EQ(line[5], grid.GetDisplayTextRowCol(r, 6)) << "the residues, without their markup";
        EXPECT_FALSE(line[5].isEmpty());
        // From equal to To marks the one-residue peptide R at 4.
        oneResidue = oneResidue || line[1] == line[2];
    }
    EXPECT_TRUE(oneResidue);

    boxes.clear();
    QString workbook;
    // The workbook's path comes back through the pointer, and one message box tells the user where
    // it went.
    ASSERT_TRUE(view->OnExportExcel(&workbook).ok());
    EXPECT_TRUE(QFileInfo::exists(workbook)) << workbook.toStdString();
    EXPECT_EQ(boxes.texts(), QStringList{"The table was exported to\n" + workbook});
    QFile::remove(workbook);
}

TEST_F(PepmapViewTest, ThePrintedDigestOfALongProteinKeepsEveryRowWholeOnOnePage) {
    PepmapWindow w;
    // 4,500 residues that do not repeat.
    const QString residues = QStringLiteral("ACDEFGHIKLMNPQRSTVWY");
    QString protein;
    unsigned seed = 7;
    while (protein.size() < 4500) {
        // A fixed seed makes the same 4500-residue protein on every run; each step picks one of
        // the 20 residues.
        seed = seed * 1103515245u + 12345u;
        protein += residues[static_cast<int>((seed >> 16) % 20)];
    }
    w.frame().resize(1600, 900);  // a wide Sequence column on the screen
    CPepmapView* view = w.ShowDigestOf(protein);
    ASSERT_NE(view, nullptr);
    const CGXGridWnd& grid = *view->Grid();
    int rows = 0;
    while (rows < grid.GetRowCount() && !grid.GetValueRowCol(rows + 1, 1).isEmpty()) ++rows;
    ASSERT_GT(rows, 200);

    // The printable part of an A4 page at 96 dots per inch.
    zartest::TextRecordingPage page(697, 1024);
    int pages = 0;
    {
        QPainter painter(&page);
        // PaintPages calls the callback at each page break, which advances the page the recorder
        // files text under, and returns the page count.
        pages =
            grid.PaintPages(painter, QRectF(0, 0, 697, 1024), 96.0, [&page] { page.NextPage(); });
    }
    // Each row's residues whole (the longest wrapped in their cell) after its mass, on its page.
    const auto& texts = page.Texts();
    // A piece of sequence is non-empty and all upper case; masses and times contain digits.
    const auto residuesOnly = [](const QString& t) {
        return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isUpper(); });
    };
    for (int r = 1; r <= rows; ++r) {
        const QString mass = grid.GetDisplayTextRowCol(r, 4);
        const QString sequence = grid.GetDisplayTextRowCol(r, 6);
        bool together = false;
        // For each row, finds a text equal to its mass, skips one text if it is not residues (the
        // time of a matched row), then joins the residue texts that follow; the row passes when
        // they spell its sequence and share the mass's page.
        for (std::size_t i = 0; i < texts.size() && !together; ++i) {
            if (texts[i].text != mass) continue;
            std::size_t k = i + 1;
            if (k < texts.size() && !residuesOnly(texts[k].text)) ++k;  // the time of a match
            QString printed;
            bool samePage = true;
            for (; k < texts.size() && residuesOnly(texts[k].text); ++k) {
                printed += texts[k].text;
                samePage = samePage && texts[k].page == texts[i].page;
            }
            together = samePage && printed == sequence;
        }
        EXPECT_TRUE(together) << "row " << r << ": " << sequence.toStdString();
    }
    // For example, 240 rows allow at most 9 pages; more would mean columns printed on pages of
    // their own.
    EXPECT_LE(pages, rows / 30 + 1) << "no pages of columns apart";
}

TEST_F(PepmapViewTest, ExportPrintingAndTheContextMenu) {
    PepmapWindow w;
    CPepmapView* view = w.ShowDigestOf("AAKCCRGGKDD");
    ASSERT_NE(view, nullptr);
    QString workbook;
    EXPECT_TRUE(view->OnExportExcel(&workbook).ok());
    EXPECT_TRUE(QFileInfo::exists(workbook)) << workbook.toStdString();
    // The file name contains "Pepmap".
    EXPECT_TRUE(QFileInfo(workbook).fileName().contains("Pepmap"));
    // The fragment labels ("1.3", peptide 1 bonded to 3) are names: a column of text.
    EXPECT_EQ(view->Grid()->GetStyleRowCol(1, 1).valueType, GridValueType::Text);
    QFile::remove(workbook);

    // The menu: Excel, and the XML item greyed; the clipboard is left alone.
    QApplication::clipboard()->setText("kept");
    QStringList items;
    bool xmlEnabled = true;
    // Runs inside the menu's own event loop: records each item and whether Export to XML is
    // enabled, then closes the menu so the test continues.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) {
                items << a->text();
                if (a->text() == "Export to XML") xmlEnabled = a->isEnabled();
            }
            menu->close();
        }
    });
    // Posting WM_CONTEXTMENU and delivering the view's posted events opens the menu.
    PostMessage(view, WM_CONTEXTMENU, 0, 0);
    QCoreApplication::sendPostedEvents(view);
    EXPECT_EQ(items, QStringList({"Export to Excel", "Export to XML"}));
    EXPECT_FALSE(xmlEnabled);
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");

    EXPECT_TRUE(view->HasViewCommand(ID_FILE_PRINT));
    EXPECT_TRUE(view->HasViewCommand(ID_FILE_PAGE_HEADER_FOOTER));
    QTemporaryDir dir;
    // Prints to a PDF file; more than 1000 bytes shows that the pages carried content.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("pepmap.pdf"));
    EXPECT_TRUE(view->PrintTo(printer));
    EXPECT_GT(QFileInfo(dir.filePath("pepmap.pdf")).size(), 1000);
}
