/*
 * Tests the results display-options sheet in its summary, consensus and peptide-mapping page sets.
 * They check the order in which the setters accept filter mode, threshold kind and threshold, and
 * what CollectOptions makes of the page state in each mode. They also check how OK and Close on a
 * sheet opened from a loaded program change the document's summary options and the tables. Tests
 * that need the sheet as a modal dialog queue their clicks on a zero-delay timer before calling
 * OnDisplayOptions, so the clicks run while the sheet is the active modal widget.
 */
#include "tests/resultviews/views/ResultViewsTestSupport.h"
#include "tests/support/TestSupport.h"

#include "resultviews/views/FilterGrid.h"
#include "resultviews/views/ResultsPropertySheet.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace zar;

namespace {

// A summary-mode sheet with no parent widget, so each caller owns it and wraps it in a unique_ptr.
CResultsPropertySheet* NewSheet() {
    return new CResultsPropertySheet(CResultsPropertySheet::kCaptionId, nullptr,
                                     CResultsPropertySheet::kSummaryMode, 0);
}

// Order matters: a kind set before mode 2 is dropped, while after SetFilterMode(2) kind 3 is kept
// and SetThreshold(750) lands both in the remembered slot for kind 3 and in the edit.
TEST(ResultsPropertySheetTest, SetUpOrderModeThenKindThenThreshold) {
    std::unique_ptr<CResultsPropertySheet> sheet(NewSheet());
    // A kind outside mode 2 is refused.
    sheet->SetThresholdKind(3);
    // The refused kind leaves the default 0 in place.
    EXPECT_EQ(sheet->FilterPage()->thresholdKind, 0);
    sheet->SetFilterMode(2);
    sheet->SetThresholdKind(3);
    sheet->SetThreshold(750.0);
    EXPECT_EQ(sheet->FilterPage()->thresholdKind, 3);
    EXPECT_DOUBLE_EQ(sheet->FilterPage()->remembered[3], 750.0);
    EXPECT_DOUBLE_EQ(sheet->FilterPage()->SingleThresholdEdit()->value(), 750.0);
    // Not set (-1) leaves the remembered value.
    sheet->SetThreshold(-1.0);
    // SetThreshold(-1) counts as "not set", so the edit keeps the 750 stored before.
    EXPECT_DOUBLE_EQ(sheet->FilterPage()->SingleThresholdEdit()->value(), 750.0);
    // Leaving mode 2 clears the kind.
    sheet->SetFilterMode(1);
    EXPECT_EQ(sheet->FilterPage()->thresholdKind, 0);
}

TEST(ResultsPropertySheetTest, KindRadiosSwitchEditsAndRanges) {
    std::unique_ptr<CResultsPropertySheet> sheet(NewSheet());
    // isVisible is false for every widget whose window is not shown, so the visibility checks
    // below need the sheet on screen.
    sheet->show();
    CSummaryFilterPage& page = *sheet->FilterPage();
    sheet->SetFilterMode(2);
    sheet->SetThresholdKind(0);
    // Kind 0 shows the reference edit in place of the single threshold edit.
    EXPECT_TRUE(page.ReferenceEdit()->isVisible());
    EXPECT_FALSE(page.SingleThresholdEdit()->isVisible());
    page.KindGroup()->button(3)->click();  // Sp
    EXPECT_TRUE(page.SingleThresholdEdit()->isVisible());
    // Sp opens at 500 when nothing was remembered for it.
    EXPECT_DOUBLE_EQ(page.SingleThresholdEdit()->value(), 500.0);
    page.KindGroup()->button(1)->click();  // XCorr: 1.0, one decimal, at most 100
    EXPECT_DOUBLE_EQ(page.SingleThresholdEdit()->value(), 1.0);
    EXPECT_EQ(page.SingleThresholdEdit()->decimals(), 1);
    EXPECT_DOUBLE_EQ(page.SingleThresholdEdit()->maximum(), 100.0);
    zartest::KeepPicture(*sheet, QStringLiteral("resultviews-sheet-single"));
    // The spin box clamps to its range, so 250 becomes XCorr's maximum of 100.
    page.SingleThresholdEdit()->setValue(250.0);
    EXPECT_DOUBLE_EQ(page.SingleThresholdEdit()->value(), 100.0);
}

// Each case gives mode, kind and single score in, and the mode and kind CollectOptions must
// produce. For example, mode 2 with XCorr (kind 1) and single score 1 collects as mode 0, kind 0.
TEST(ResultsPropertySheetTest, CollectOptionsByMode) {
    struct Case {
        const char* what;
        int mode, kind, singleScore;
        int expectedMode, expectedKind;
    } cases[] = {
        {"single threshold kept", 2, 1, 0, 2, 1},
        {"score-only drops XCorr threshold", 2, 1, 1, 0, 0},
        {"score-only drops multiple thresholds", 3, 0, 1, 0, 0},
        {"kind 7 needs score-only", 2, 7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CResultsPropertySheet> sheet(NewSheet());
        sheet->SetFilterMode(c.mode);
        sheet->SetThresholdKind(c.kind);
        sheet->SetSingleScore(c.singleScore);
        sheet->CollectOptions(false);
        EXPECT_EQ(sheet->Options().filterMode, c.expectedMode) << c.what;
        EXPECT_EQ(sheet->Options().thresholdKind, c.expectedKind) << c.what;
    }
    // Mode 3 takes the page's thresholds; mode 2 the threshold and reference text.
    std::unique_ptr<CResultsPropertySheet> sheet(NewSheet());
    sheet->SetFilterMode(3);
    sheet->FilterPage()->xcorr = 2.5;
    sheet->FilterPage()->criteria = 2;
    sheet->CollectOptions(false);
    EXPECT_DOUBLE_EQ(sheet->Options().xcorrMin, 2.5);
    EXPECT_EQ(sheet->Options().criteriaNeeded, 2);
    // Only mode 2 takes the single threshold, so mode 3 leaves it at 0.
    EXPECT_DOUBLE_EQ(sheet->Options().singleThreshold, 0.0);
}

// The other modes' values are set first so that OK in mode 1 can be shown to leave them as they
// were.
TEST(ResultsPropertySheetTest, OkStoresTheRecordSortsAndKeepsOtherThresholds) {
    rvtest::Program p;
    ASSERT_TRUE(p.Load());
    ResultsDisplayOptions& o = p.doc->SummaryOptions();
    o.xcorrMin = 2.2;
    o.criteriaNeeded = 3;
    o.referenceText = "PRO";
    // The user picks "Number of Entries", sort by XCorr, and presses OK.
    QTimer::singleShot(0, [] {
        // This runs inside OnDisplayOptions below, where the sheet is the active modal widget.
        auto* sheet = qobject_cast<CResultsPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        sheet->FilterPage()->ModeGroup()->button(1)->click();
        sheet->SortPage()->Group()->button(5)->click();
        sheet->OkButton()->click();
    });
    // Returns once the queued clicks above have pressed OK and the sheet has closed.
    p.Summary()->OnDisplayOptions();
    EXPECT_EQ(p.doc->SummaryOptions().filterMode, 1);
    EXPECT_EQ(p.doc->SummaryOptions().sortKey, 5);
    // OK also passes the chosen sort key on to the result set itself.
    EXPECT_EQ(p.Set().GetSortKey(), 5);
    // Closing in another filter mode keeps what the user set for the others.
    EXPECT_DOUBLE_EQ(p.doc->SummaryOptions().xcorrMin, 2.2);
    EXPECT_EQ(p.doc->SummaryOptions().criteriaNeeded, 3);
    EXPECT_EQ(p.doc->SummaryOptions().referenceText, "PRO");
    // After sorting by key 5 the first summary row is the 102 - 103 entry.
    EXPECT_EQ(p.Summary()->Grid()->GetValueRowCol(1, 1), "102 - 103");

    // Close leaves everything as it was.
    const ResultsDisplayOptions before = p.doc->SummaryOptions();
    QTimer::singleShot(0, [] {
        auto* sheet = qobject_cast<CResultsPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        sheet->FilterPage()->ModeGroup()->button(0)->click();
        zartest::KeepPicture(*sheet, QStringLiteral("resultviews-sheet"));
        sheet->CloseButton()->click();
    });
    // Opened from the consensus pane this time; Close must leave the summary options equal to the
    // copy taken before, and the set's sort key at 5.
    p.Consensus()->OnDisplayOptions();
    EXPECT_EQ(p.doc->SummaryOptions(), before);
    EXPECT_EQ(p.Set().GetSortKey(), 5);
}

// Even-indexed hits are marked shown and odd ones hidden. In mode 4 the page's grid then lists one
// row per hit, with its shown flag as "1" or "0" in column 1 and its scan text in column 2.
TEST(ResultsPropertySheetTest, SelectedDtaGridWritesShownFlags) {
    rvtest::Program p;
    ASSERT_TRUE(p.Load());
    for (int i = 0; i < p.Set().GetHitCount(); ++i) p.Set().GetHit(i)->shown = i % 2 == 0;
    std::unique_ptr<CResultsPropertySheet> sheet(NewSheet());
    CSummaryFilterPage& page = *sheet->FilterPage();
    // The count reads 7 because the fixture folder holds seven results.
    EXPECT_EQ(page.SummaryCountText(), "Summary: 7");
    EXPECT_EQ(page.ConsensusCountText().left(11), "Consensus: ");
    page.OnGridCheckCommand(CSummaryFilterPage::kCheckInvert);  // not in mode 4: nothing
    sheet->SetFilterMode(4);
    EXPECT_EQ(page.Grid()->GetRowCount(), 7);
    // The scan text keeps a leading space as the grid holds it.
    EXPECT_EQ(page.Grid()->GetValueRowCol(1, 2), " 100");
    EXPECT_EQ(page.Grid()->GetValueRowCol(3, 2), "102 - 103");
    EXPECT_EQ(page.Grid()->GetValueRowCol(1, 1), "1");
    EXPECT_EQ(page.Grid()->GetValueRowCol(2, 1), "0");
    // Invert flips every flag: row 1 goes from 1 to 0 and row 2 from 0 to 1.
    page.OnGridCheckCommand(CSummaryFilterPage::kCheckInvert);
    sheet->show();
    zartest::KeepPicture(*sheet, QStringLiteral("resultviews-sheet-dta"));
    EXPECT_EQ(page.Grid()->GetValueRowCol(1, 1), "0");
    EXPECT_EQ(page.Grid()->GetValueRowCol(2, 1), "1");
    // Accepting writes the grid's flags back onto the hits of the loaded set.
    sheet->accept();
    EXPECT_EQ(p.Set().GetHit(0)->shown, 0);
    EXPECT_EQ(p.Set().GetHit(1)->shown, 1);
    sheet->CollectOptions(false);
    p.doc->SummaryOptions() = sheet->Options();
    // Refill rebuilds the summary. In mode 4 only shown hits remain, which after the invert are
    // indices 1, 3 and 5 of the seven, so three rows.
    p.Refill();
    EXPECT_EQ(p.Summary()->RowMapLength(), 3);
}

}  // namespace

namespace {

// The consensus page set has four mode radios, no sort key 4 and a proteins count label.
TEST(ResultsPropertySheetTest, ConsensusPageSet) {
    zartest::ScopedConfigDir config;
    CZarDoc doc;
    CResultsPropertySheet sheet(CResultsPropertySheet::kCaptionId, nullptr,
                                CResultsPropertySheet::kConsensusMode);
    CSummaryFilterPage& filter = *sheet.FilterPage();
    EXPECT_EQ(filter.PageSet(), ResultsPageSet::Consensus);
    EXPECT_EQ(filter.ModeGroup()->buttons().size(), 4);
    EXPECT_EQ(filter.ConsensusCountText(), "Proteins: ");
    // The consensus setters store the kind whatever the mode.
    sheet.SetThresholdKind(4);
    EXPECT_EQ(filter.thresholdKind, 4);
    // Sort key 10 selects its radio, and OK keeps it when no radio is clicked.
    sheet.SetSortKey(10);
    EXPECT_TRUE(sheet.SortPage()->Group()->button(10)->isChecked());
    EXPECT_EQ(sheet.SortPage()->Group()->button(4), nullptr);  // no Reference key here
    sheet.SetSummaryRowLimit(9);
    // Accept and collect without clicking any radio: sort key 10 survives, and the row limit of 9
    // is collected as 0 in this page set.
    sheet.accept();
    sheet.CollectOptions(false);
    EXPECT_EQ(sheet.Options().sortKey, 10);
    EXPECT_EQ(sheet.Options().summaryRowLimit, 0);
}

// The peptide-mapping sheet opens on Sp (kind 3) at 500. It has a mode radio 4 but no radio 3,
// three kind radios and no score group.
TEST(ResultsPropertySheetTest, PeptideMappingPageSet) {
    zartest::ScopedConfigDir config;
    CZarDoc doc;
    CResultsPropertySheet sheet(CResultsPropertySheet::kCaptionId, nullptr,
                                CResultsPropertySheet::kMassmapMode);
    CSummaryFilterPage& filter = *sheet.FilterPage();
    EXPECT_EQ(filter.thresholdKind, 3);
    EXPECT_DOUBLE_EQ(filter.singleThreshold, 500.0);
    EXPECT_EQ(filter.ModeGroup()->button(3), nullptr);
    EXPECT_NE(filter.ModeGroup()->button(4), nullptr);
    EXPECT_EQ(filter.KindGroup()->buttons().size(), 3);
    EXPECT_EQ(filter.ConsensusCountText(), "Proteins: ");
    EXPECT_EQ(sheet.OptionsPage()->ScoreGroup(), nullptr);
    // Mode 3 leaves the radio where it was.
    sheet.SetFilterMode(4);
    sheet.SetFilterMode(3);
    EXPECT_TRUE(filter.ModeGroup()->button(4)->isChecked());
    // Sp keeps a remembered value, within its own range.
    sheet.SetFilterMode(2);
    sheet.SetThresholdKind(3);
    sheet.SetThreshold(800.0);
    EXPECT_DOUBLE_EQ(filter.SingleThresholdEdit()->value(), 800.0);
    // Sp's range here reaches 1000.
    EXPECT_DOUBLE_EQ(filter.SingleThresholdEdit()->maximum(), 1000.0);
    // The reference text, score method and single score do not apply here.
    sheet.SetReferenceText("ABC");
    sheet.SetScoreMethod(0);
    sheet.SetSingleScore(1);
    sheet.SetSortKey(11);
    // The reference text, score method 0 and single score 1 are ignored here: they collect as
    // empty, 1 and 0.
    sheet.CollectOptions(true);
    EXPECT_EQ(sheet.Options().filterMode, 2);
    EXPECT_DOUBLE_EQ(sheet.Options().singleThreshold, 800.0);
    EXPECT_TRUE(sheet.Options().referenceText.isEmpty());
    EXPECT_EQ(sheet.Options().scoreMethod, 1);
    EXPECT_EQ(sheet.Options().singleScore, 0);
    EXPECT_EQ(sheet.Options().sortKey, 11);
    // Outside the single-threshold mode the threshold is not taken.
    CResultsPropertySheet other(CResultsPropertySheet::kCaptionId, nullptr,
                                CResultsPropertySheet::kMassmapMode);
    other.SetFilterMode(1);
    other.SetThreshold(42.0);
    other.CollectOptions(false);
    EXPECT_EQ(other.Options().filterMode, 1);
    // In mode 1 the threshold of 42 is not collected; it stays 0.
    EXPECT_DOUBLE_EQ(other.Options().singleThreshold, 0.0);
}

}  // namespace

namespace {

// The stored options hold Sp with an unset threshold (-1). The sheet must open showing the
// remembered 500, and OK writes that 500 back into the options.
TEST(ResultsPropertySheetTest, UnsetThresholdOpensWithTheRememberedValue) {
    rvtest::Program p;
    ASSERT_TRUE(p.Load());
    ResultsDisplayOptions& o = p.doc->SummaryOptions();
    o.filterMode = 2;
    o.thresholdKind = 3;  // Sp
    o.singleThreshold = -1.0;
    double shown = 0.0;
    // shown is captured by reference; the lambda runs before OnDisplayOptions returns, so it is
    // filled before the checks below.
    QTimer::singleShot(0, [&shown] {
        auto* sheet = qobject_cast<CResultsPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        shown = sheet->FilterPage()->SingleThresholdEdit()->value();
        sheet->OkButton()->click();
    });
    p.Summary()->OnDisplayOptions();
    EXPECT_DOUBLE_EQ(shown, 500.0);
    EXPECT_EQ(p.doc->SummaryOptions().filterMode, 2);
    EXPECT_DOUBLE_EQ(p.doc->SummaryOptions().singleThreshold, 500.0);
    // Sp at least 500: files 100 and 102-103 and 107-108.
    EXPECT_EQ(p.Summary()->RowMapLength(), 3);
}

}  // namespace

namespace {

// Runs the summary's options sheet, `step` acting in it as the user does; the sheet as `step`
// found it is left to `step`.
void RunSummarySheet(rvtest::Program& p, const std::function<void(CResultsPropertySheet&)>& step) {
    // ran stays false if the timer never fires, or if ASSERT_NE leaves the lambda early because no
    // sheet was modal, so EXPECT_TRUE(ran) catches both.
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<CResultsPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        step(*sheet);
        ran = true;
    });
    p.Summary()->OnDisplayOptions();
    EXPECT_TRUE(ran);
}

// A Single Threshold the user set (XCorr at least 100) stays his through None and OK: the next
// time, Single Threshold shows XCorr and 100, and OK there filters by it again. The Multiple
// Thresholds likewise keep what he set through Single Threshold and OK.
TEST(ResultsPropertySheetTest, OkInAnotherModeKeepsTheSingleThresholdsKindAndValue) {
    rvtest::Program p;
    ASSERT_TRUE(p.Load());
    // The row count with no filter, restored later by None.
    const int all = p.Summary()->RowMapLength();
    ASSERT_GT(all, 0);
    RunSummarySheet(p, [](CResultsPropertySheet& sheet) {
        CSummaryFilterPage& page = *sheet.FilterPage();
        page.ModeGroup()->button(2)->click();
        page.KindGroup()->button(1)->click();  // XCorr
        page.SingleThresholdEdit()->setValue(100.0);
        sheet.OkButton()->click();
    });
    EXPECT_EQ(p.doc->SummaryOptions().filterMode, 2);
    EXPECT_EQ(p.doc->SummaryOptions().thresholdKind, 1);
    EXPECT_DOUBLE_EQ(p.doc->SummaryOptions().singleThreshold, 100.0);
    // This first pass stores mode 2, kind 1 (XCorr) and threshold 100 as the baseline for the
    // steps below.
    EXPECT_EQ(p.Summary()->RowMapLength(), 0) << "no XCorr reaches 100";

    RunSummarySheet(p, [](CResultsPropertySheet& sheet) {
        sheet.FilterPage()->ModeGroup()->button(0)->click();  // None
        sheet.OkButton()->click();
    });
    EXPECT_EQ(p.doc->SummaryOptions().filterMode, 0);
    EXPECT_EQ(p.doc->SummaryOptions().thresholdKind, 1) << "the kind stays the user's";
    EXPECT_DOUBLE_EQ(p.doc->SummaryOptions().singleThreshold, 100.0);
    // None filters nothing, so every row is back.
    EXPECT_EQ(p.Summary()->RowMapLength(), all);

    // Opened again in None: Single Threshold shows what the user set.
    int kindShown = -1;
    double valueShown = 0.0;
    bool referenceShown = true;
    // The sheet must reopen in None. Switching to Single Threshold then shows the kind and value
    // kept from the first pass.
    RunSummarySheet(p, [&](CResultsPropertySheet& sheet) {
        CSummaryFilterPage& page = *sheet.FilterPage();
        EXPECT_EQ(page.ModeGroup()->checkedId(), 0);
        page.ModeGroup()->button(2)->click();
        kindShown = page.KindGroup()->checkedId();
        valueShown = page.SingleThresholdEdit()->value();
        referenceShown = page.ReferenceEdit()->isVisible();
        zartest::KeepPicture(sheet, QStringLiteral("resultviews-sheet-single-kept"));
        sheet.OkButton()->click();
    });
    EXPECT_EQ(kindShown, 1);
    EXPECT_DOUBLE_EQ(valueShown, 100.0);
    // Kind 1 hides the reference edit, which only kind 0 shows.
    EXPECT_FALSE(referenceShown);
    EXPECT_EQ(p.doc->SummaryOptions().filterMode, 2);
    EXPECT_EQ(p.doc->SummaryOptions().thresholdKind, 1);
    EXPECT_DOUBLE_EQ(p.doc->SummaryOptions().singleThreshold, 100.0);
    EXPECT_EQ(p.Summary()->RowMapLength(), 0);

    // The Multiple Thresholds through a Single Threshold and OK.
    ResultsDisplayOptions& o = p.doc->SummaryOptions();
    // Set straight on the document, so the sheet opens in mode 3 with these values.
    o.filterMode = 3;
    o.xcorrMin = 2.5;
    o.criteriaNeeded = 2;
    RunSummarySheet(p, [](CResultsPropertySheet& sheet) {
        sheet.FilterPage()->ModeGroup()->button(2)->click();
        sheet.OkButton()->click();
    });
    EXPECT_EQ(p.doc->SummaryOptions().filterMode, 2);
    EXPECT_DOUBLE_EQ(p.doc->SummaryOptions().xcorrMin, 2.5);
    // OK in mode 2 leaves the Multiple Thresholds values from mode 3 untouched.
    EXPECT_EQ(p.doc->SummaryOptions().criteriaNeeded, 2);
}

// A Single Threshold the sheet itself takes back (XCorr, which the single score cannot filter
// by) leaves no kind behind.
TEST(ResultsPropertySheetTest, AKindTheSheetTakesBackIsNotKept) {
    rvtest::Program p;
    ASSERT_TRUE(p.Load());
    ResultsDisplayOptions& o = p.doc->SummaryOptions();
    o.filterMode = 2;
    o.thresholdKind = 1;  // XCorr
    o.singleThreshold = 2.0;
    o.singleScore = 1;
    // OK without any change. Single score 1 cannot filter by XCorr, so collection drops both mode
    // and kind to 0.
    RunSummarySheet(p, [](CResultsPropertySheet& sheet) { sheet.OkButton()->click(); });
    EXPECT_EQ(p.doc->SummaryOptions().filterMode, 0);
    EXPECT_EQ(p.doc->SummaryOptions().thresholdKind, 0);
}

}  // namespace

namespace {

// A label shows its mnemonic only when it leads to a field: every label of the sheets' pages
// that holds an '&' has one ("Ma&tch n of 5:" leads to its count).
TEST(ResultsPropertySheetTest, EveryLabelWithAMnemonicLeadsToAField) {
    // Every page set is checked: each label whose text holds an '&' must have a buddy.
    for (const int mode : {CResultsPropertySheet::kSummaryMode, CResultsPropertySheet::kMassmapMode,
                           CResultsPropertySheet::kConsensusMode}) {
        SCOPED_TRACE(mode);
        CResultsPropertySheet sheet(CResultsPropertySheet::kCaptionId, nullptr, mode, 0);
        int labels = 0;
        for (const QLabel* label : sheet.findChildren<QLabel*>()) {
            if (!label->text().contains(QLatin1Char('&'))) continue;
            ++labels;
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        }
        // Each page set has at least one such label, so the loop above checked something.
        EXPECT_GE(labels, 1);
    }
    CResultsPropertySheet sheet(CResultsPropertySheet::kCaptionId, nullptr,
                                CResultsPropertySheet::kSummaryMode, 0);
    const auto labels = sheet.FilterPage()->findChildren<QLabel*>();
    const auto match = std::find_if(labels.begin(), labels.end(), [](const QLabel* l) {
        return l->text() == QStringLiteral("Ma&tch n of 5:");
    });
    ASSERT_NE(match, labels.end());
    // This label's buddy must be the count's spin box in particular.
    EXPECT_NE(qobject_cast<QSpinBox*>((*match)->buddy()), nullptr);
}

}  // namespace
