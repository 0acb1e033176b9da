// The "MSn Browser" page: the MS3 experiments of a run in a time range, and the scans a row
// hands to the de novo loader.

#include "app/infobar/ResizableSheet.h"
#include "tests/app/infobar/InfoBarTestSupport.h"
#include "tests/support/TestSupport.h"

#include "document/ZarMessages.h"
#include "interpretation/DenovoEngine.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/Numbers.h"
#include "platform/rawfile/VRawfile.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace zar;
using namespace infobartest;

namespace {

std::vector<int> scanNumbers(const std::vector<MSnScanEntry>& scans) {
    std::vector<int> numbers;
    for (const MSnScanEntry& s : scans) numbers.push_back(s.scan);
    return numbers;
}

MSnPrecursorGroup group(int level, std::vector<double> precursors, std::vector<int> scans) {
    MSnPrecursorGroup g;
    g.level = level;
    g.precursors = std::move(precursors);
    g.energies.assign(g.precursors.size(), 35.0);
    for (int s : scans) g.scans.push_back({99.0, s});
    // group builds an experiment whose every precursor carries energy 35.0, the value the labels
    // show after "@", and whose scan entries all carry 99.0 in their first field, so two entries
    // differ only by scan number.
    return g;
}

}  // namespace

// The label's pair is 445.12 and 623.45. MS2 groups match on the first precursor alone: 445.07 and
// 445.17 lie 0.05 away and are kept, while 445.06 and 445.18 lie 0.06 away and are dropped. MS3
// groups must match both precursors in order, so 623.51 (scan 42), a far first precursor (43) and
// the reversed pair (44) are all left out.
TEST(MSnCollectScans, PrecursorsWithinTheLabelsToleranceWhateverTheirTime) {
    const std::vector<MSnPrecursorGroup> experiments = {
        group(2, {445.07}, {10, 11}),         // the lower bound is included
        group(2, {445.17}, {30}),             // and the upper one
        group(2, {445.18}, {40}),             // outside
        group(2, {445.06}, {41}),             // outside
        group(3, {445.12, 623.50}, {20, 5}),  // the pair
        group(3, {445.12, 623.51}, {42}),     // another pair
        group(3, {445.18, 623.45}, {43}),     // another first precursor
        group(3, {623.45, 445.12}, {44}),     // the pair the other way round
    };
    std::vector<MSnScanEntry> scans;
    ASSERT_TRUE(CMSnListPage::CollectScans(QStringLiteral("MS3 of 445.12@35.0 623.45@35.0"),
                                           experiments, scans));
    // CollectScans appends in the order it walks the groups (20 before 5 here), so the result is
    // sorted before it is compared.
    CMSnListPage::SortScans(scans);
    EXPECT_EQ(scanNumbers(scans), (std::vector<int>{5, 10, 11, 20, 30}));

    // For each of these labels (a zero precursor, one precursor, no "of", unreadable, empty),
    // CollectScans reports false and leaves the vector empty.
    for (const char* label : {"MS3 of 0.00@35.0 623.45@35.0", "MS3 of 445.12@35.0 0.00@35.0",
                              "MS3 of 445.12@35.0", "MS3 445.12@35.0 623.45@35.0", "garbage", ""}) {
        std::vector<MSnScanEntry> none;
        EXPECT_FALSE(CMSnListPage::CollectScans(QString::fromLatin1(label), experiments, none))
            << label;
        EXPECT_TRUE(none.empty()) << label;
    }
}

// Many labels at once gather what each label alone gathers, over a run of many experiments
// whose first precursors crowd within and around the tolerance of one another.
TEST(MSnCollectScans, SeveralLabelsGatherWhatEachGathersAlone) {
    // Each run of the loop adds one experiment. With i = 1 the first precursor is 400.52, and with
    // i = 8 it is 400.66. The 0.02 steps place many first precursors within 0.05 of each other.
    // Every third experiment is MS2 with two scans; the others are MS3 with one scan and a label,
    // which gives 400 labels.
    std::vector<MSnPrecursorGroup> experiments;
    QStringList labels;
    int scan = 0;
    for (int i = 0; i < 600; ++i) {
        const double first = 400.0 + 0.02 * (i % 97) + 0.5 * (i % 7);
        if (i % 3 == 0) {
            // In a braced list the two increments run left to right, so the MS2 group gets two
            // consecutive scan numbers.
            experiments.push_back(group(2, {first}, {++scan, ++scan}));
        } else {
            const double second = 300.0 + 0.03 * (i % 11);
            experiments.push_back(group(3, {first, second}, {++scan}));
            labels << CMSnListPage::ExperimentLabel(experiments.back());
        }
    }
    // An MS3 group without precursors and an unreadable label test that the batch passes over both
    // without failing.
    experiments.push_back(group(3, {}, {++scan}));
    labels << QStringLiteral("garbage");
    // Each label alone, as the experiments are walked for it.
    std::vector<MSnScanEntry> expected;
    // The reference walk splits "MS3 of a@e b@e" into four words and skips anything else, such as
    // "garbage". It then applies the rules shown in the first test: an MS2 group needs only the
    // first precursor, and an MS3 group needs both.
    for (const QString& label : labels) {
        const QStringList parts = label.split(QLatin1Char(' '));
        if (parts.size() != 4) continue;
        const double firstMz = parts[2].section(QLatin1Char('@'), 0, 0).toDouble();
        const double secondMz = parts[3].section(QLatin1Char('@'), 0, 0).toDouble();
        const auto near = [](double a, double b) {
            // The 1e-9 absorbs rounding in differences such as 445.17 - 445.12, which should count
            // as exactly the tolerance.
            return std::fabs(a - b) <= CMSnListPage::kLabelTolerance + 1e-9;
        };
        for (const MSnPrecursorGroup& e : experiments) {
            if (e.precursors.empty() || !near(e.precursors[0], firstMz)) continue;
            if (e.level == 2 || (e.precursors.size() > 1 && near(e.precursors[1], secondMz)))
                expected.insert(expected.end(), e.scans.begin(), e.scans.end());
        }
    }
    CMSnListPage::SortScans(expected);
    std::vector<MSnScanEntry> scans;
    ASSERT_TRUE(CMSnListPage::CollectScans(labels, experiments, scans));
    CMSnListPage::SortScans(scans);
    // This guards against an empty comparison: the crowded precursors must give the reference walk
    // many scans.
    EXPECT_GT(expected.size(), 100u);
    // The same scan gathered by two labels appears in both vectors, because both have been through
    // SortScans, which keeps each scan once.
    EXPECT_EQ(scans, expected);

    std::vector<MSnScanEntry> none;
    EXPECT_FALSE(
        CMSnListPage::CollectScans(QStringList{QStringLiteral("garbage")}, experiments, none));
    EXPECT_TRUE(none.empty());
}

TEST(MSnCollectScans, SortingKeepsEachScanOnce) {
    // The duplicates {1.0, 9} and {0.5, 2} each collapse into one entry, leaving three scans.
    std::vector<MSnScanEntry> scans = {{1.0, 9}, {0.5, 2}, {1.0, 9}, {0.7, 4}, {0.5, 2}};
    CMSnListPage::SortScans(scans);
    EXPECT_EQ(scanNumbers(scans), (std::vector<int>{2, 4, 9}));
}

namespace {

class MSnListPageTest : public ::testing::Test {
  protected:
    // The run's times span 0.5 to 9.5 minutes. The 445.12/623.45 pair occurs at 1.1 and 5.1, the
    // 445.12/520.30 pair at 1.2 and the 300.50/400.25 pair at 8.0. Scans 2 (445.12) and 7 (445.13)
    // are MS2 scans within tolerance of 445.12, while scan 6 (447.00) is not.
    void SetUp() override {
        // Two MS3 experiments share their first precursor (445.12); one lies late in the run.
        run_ = WriteRun(
            dir_.path(), QStringLiteral("msn.mzML"),
            {Spectrum(1, 1, 0.5), Spectrum(2, 2, 1.0, {445.12}),
             Spectrum(3, 3, 1.1, {445.12, 623.45}), Spectrum(4, 3, 1.2, {445.12, 520.30}),
             Spectrum(5, 1, 2.0), Spectrum(6, 2, 2.5, {447.00}), Spectrum(7, 2, 5.0, {445.13}),
             Spectrum(8, 3, 5.1, {445.12, 623.45}), Spectrum(9, 2, 7.9, {300.50}),
             Spectrum(10, 3, 8.0, {300.50, 400.25}), Spectrum(11, 1, 9.5)});
        // WriteRun returns an empty path when it could not write the run.
        ASSERT_FALSE(run_.isEmpty());
        ASSERT_TRUE(f_.doc().OnOpenDocument(run_));
        f_.bar().ShowPage(CInfoBar::kMSnBrowserPage);
        // Processing events lets the page fill its grid before the test reads it.
        QCoreApplication::processEvents();
    }
    CMSnListPage& page() { return f_.bar().MSnListPage(); }
    // Row 0 holds the header and filled rows start at 1. Empty rows among the grid's 50 are
    // skipped, so only listed experiments are returned.
    QStringList labels() {
        QStringList shown;
        for (int row = 1; row <= page().Grid()->GetRowCount(); ++row)
            if (const QString label = page().Grid()->GetValueRowCol(row, 1); !label.isEmpty())
                shown << label;
        return shown;
    }
    // Grid rows count from 1 and model rows from 0, hence row - 1. The selection is cleared first
    // so earlier picks don't carry over.
    void selectRows(std::initializer_list<int> rows) {
        QItemSelectionModel* selection = page().Grid()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(page().Grid()->GetModel()->index(row - 1, 0),
                              QItemSelectionModel::Select);
    }

    // Members are made in order and destroyed in reverse. The settings folder and message capture
    // therefore exist before the frame is made and outlive it, and the run file's folder is made
    // before the path written into it.
    zartest::ScopedConfigDir config_;
    zartest::MessageBoxCapture boxes_;
    QTemporaryDir dir_;
    QString run_;
    FrameWithBar f_;
};

}  // namespace

TEST_F(MSnListPageTest, ListsTheMs3PairsOfTheRunInOrder) {
    EXPECT_EQ(page().Grid()->GetValueRowCol(0, 1), QStringLiteral("Experiment(s)"));
    // The pair at 1.1 and 5.1 is listed once. Rows are ordered by first and then second precursor,
    // so 300.50 comes first and 520.30 comes before 623.45.
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("MS3 of 300.50@35.0 400.25@35.0"),
                                     QStringLiteral("MS3 of 445.12@35.0 520.30@35.0"),
                                     QStringLiteral("MS3 of 445.12@35.0 623.45@35.0")}));
    // The range runs from the run's first spectrum time to its last, shown with two decimals.
    EXPECT_EQ(page().RangeEdit()->text(), QStringLiteral("0.50-9.50"));
    EXPECT_TRUE(page().Track());
    // The grid keeps 50 rows although only three are filled.
    EXPECT_EQ(page().Grid()->GetRowCount(), 50);
}

TEST_F(MSnListPageTest, ARowClickHandsItsScansToTheDeNovoLoader) {
    zartest::MessageTrap trap(&f_.frame(), {kMsgDenovoSpectraLoaded});
    // Model row 2 is grid row 3, the 445.12/623.45 pair.
    const QRect cell = page().Grid()->visualRect(page().Grid()->GetModel()->index(2, 0));
    QTest::mouseClick(page().Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(page().SelectedScans().has_value());
    // The MS2 scans of 445.12 and the MS3 scans of the pair, by scan number; not 447.00.
    EXPECT_EQ(scanNumbers(*page().SelectedScans()), (std::vector<int>{2, 3, 7, 8}));
    ASSERT_EQ(trap.caught().size(), 1u) << "the document tells the frame";
    // The de novo settings' OK hands the same scans again.
    f_.frame().GetInfoBar()->ParseScanList();
    QCoreApplication::processEvents();
    EXPECT_EQ(trap.caught().size(), 2u);
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join(QLatin1Char('|')).toStdString();
}

// An experiment picked in one run, then another run opened: the de novo settings' OK must not
// hand the old run's scan numbers to the new run.
TEST_F(MSnListPageTest, OpeningAnotherRunForgetsWhatWasPickedInTheOldOne) {
    // Row 3 is the 445.12/623.45 pair again, taken through OnUseSelectedItems instead of a click.
    selectRows({3});
    page().OnUseSelectedItems();
    ASSERT_TRUE(page().SelectedScans().has_value());
    ASSERT_EQ(scanNumbers(*page().SelectedScans()), (std::vector<int>{2, 3, 7, 8}));
    QCoreApplication::processEvents();

    // The other run has spectra under the same numbers, and no MS3 scans at all.
    const QString plain =
        WriteRun(dir_.path(), QStringLiteral("plain.mzML"),
                 {Spectrum(1, 1, 0.5), Spectrum(2, 2, 1.0, {500.25}), Spectrum(3, 2, 1.1, {600.30}),
                  Spectrum(7, 1, 1.5), Spectrum(8, 2, 1.6, {700.35})});
    // The new run has spectra numbered 2, 3, 7 and 8, so a selection kept from the old run would
    // still find spectra under those numbers.
    ASSERT_TRUE(f_.frame().OpenRun(plain));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page().SelectedScans().has_value());
    EXPECT_TRUE(page().Grid()->GetSelectedRows().empty());

    zartest::MessageTrap trap(&f_.frame(), {kMsgDenovoSpectraLoaded});
    f_.frame().GetInfoBar()->ParseScanList();
    QCoreApplication::processEvents();
    EXPECT_TRUE(trap.caught().empty()) << "nothing is read by the old run's scan numbers";
    // No spectra reached the de novo engine, which confirms that nothing was read.
    EXPECT_EQ(f_.doc().GetDenovoEngine()->SpectraLoaded(), 0);
    EXPECT_EQ(f_.doc().GetDenovoEngine()->CandidateCount(), 0);
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MSnListPageTest, UseSelectedItemsHandsEachScanOnce) {
    zartest::MessageTrap trap(&f_.frame(), {kMsgDenovoSpectraLoaded});
    // Row 2 (520.30) gathers scans 2, 4 and 7, and row 3 (623.45) gathers 2, 3, 7 and 8. Their
    // union is {2, 3, 4, 7, 8}, with 2 and 7 appearing once.
    selectRows({2, 3});
    page().OnUseSelectedItems();
    ASSERT_TRUE(page().SelectedScans().has_value());
    // Both rows gather the MS2 scans of 445.12: they are handed once.
    EXPECT_EQ(scanNumbers(*page().SelectedScans()), (std::vector<int>{2, 3, 4, 7, 8}));
    QCoreApplication::processEvents();
    EXPECT_EQ(trap.caught().size(), 1u);
    // Nothing selected, nothing handed.
    page().OnSelectNone();
    EXPECT_TRUE(page().Grid()->GetSelectedRows().empty());
    page().OnUseSelectedItems();
    QCoreApplication::processEvents();
    EXPECT_EQ(trap.caught().size(), 1u);
    // OnSelectAll selects only the three filled rows, not all 50.
    page().OnSelectAll();
    EXPECT_EQ(page().Grid()->GetSelectedRows(), (std::vector<int>{1, 2, 3}));
}

TEST_F(MSnListPageTest, TheListFollowsTheChromatogramOnlyWhileTracking) {
    // An end of 5.004 is shown as 5.00. The 8.0 experiment drops out, while the 623.45 pair stays
    // because of its scan at 1.1.
    f_.frame().SetMSnTimeRange(0.0, 5.004);
    EXPECT_EQ(page().RangeEdit()->text(), QStringLiteral("0.00-5.00"));
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("MS3 of 445.12@35.0 520.30@35.0"),
                                     QStringLiteral("MS3 of 445.12@35.0 623.45@35.0")}));
    // With tracking unchecked, the next chromatogram range changes neither the list nor the range
    // text.
    page().TrackBox()->click();
    EXPECT_FALSE(page().Track());
    f_.frame().SetMSnTimeRange(7.0, 9.0);
    EXPECT_EQ(labels().size(), 2) << "unchecked, chromatogram ranges leave the list";
    EXPECT_EQ(page().RangeEdit()->text(), QStringLiteral("0.00-5.00"));
}

TEST_F(MSnListPageTest, AnExperimentOutsideTheRangeIsListedOnceTheRangeIsWidened) {
    // The 6.00-9.50 range holds only the 8.0 experiment. Widening it to 1.15-9.50 brings in 520.30
    // at 1.2 and the 623.45 pair through its scan at 5.1, although its scan at 1.1 lies outside.
    page().RangeEdit()->setText(QStringLiteral("6.00-9.50"));
    emit page().RangeEdit()->editingFinished();
    EXPECT_EQ(labels(), QStringList{QStringLiteral("MS3 of 300.50@35.0 400.25@35.0")});
    page().RangeEdit()->setText(QStringLiteral("1.15-9.50"));
    emit page().RangeEdit()->editingFinished();
    EXPECT_EQ(labels().size(), 3);
    EXPECT_DOUBLE_EQ(page().RangeStart(), 1.15);
}

// The bad texts are: "abc" cannot be read, "0-100" runs past 0.5..9.5, "20-3" is reversed, "5" has
// one number and "" is empty.
TEST_F(MSnListPageTest, ARangeThatIsNoneIsToldAndTheListStays) {
    page().RangeEdit()->setText(QStringLiteral("6.00-9.50"));
    emit page().RangeEdit()->editingFinished();
    const QStringList listed = labels();
    ASSERT_EQ(listed, QStringList{QStringLiteral("MS3 of 300.50@35.0 400.25@35.0")});
    // Unreadable, past the run's times, the wrong way round.
    for (const char* bad : {"abc", "0-100", "20-3", "5", ""}) {
        // The capture is cleared so that each bad text's message is counted on its own.
        boxes_.clear();
        page().RangeEdit()->setText(QString::fromLatin1(bad));
        emit page().RangeEdit()->editingFinished();
        EXPECT_EQ(boxes_.texts(),
                  QStringList{QStringLiteral(
                      "Time range (min): Please enter a range as two numbers first-last between "
                      "0.5 and 9.5, the first not above the last.")})
            << bad;
        EXPECT_EQ(page().window()->focusWidget(), page().RangeEdit()) << bad;
        EXPECT_EQ(page().RangeEdit()->text(), QString::fromLatin1(bad)) << "kept for a correction";
        EXPECT_EQ(labels(), listed) << bad;
        // The range read from the last good text (6.00-9.50) stays in force.
        EXPECT_DOUBLE_EQ(page().RangeStart(), 6.0);
        EXPECT_DOUBLE_EQ(page().RangeEnd(), 9.5);
    }
}

TEST_F(MSnListPageTest, MoreExperimentsThanRowsGrowTheList) {
    // Sixty MS3 spectra from 0.20 to 0.79 minutes (0.2 + 0.01 × 59) are more than the grid's 50
    // rows, so the grid must grow to 60.
    std::vector<RunSpectrum> spectra = {Spectrum(1, 1, 0.1)};
    for (int i = 0; i < 60; ++i)
        spectra.push_back(Spectrum(i + 2, 3, 0.2 + 0.01 * i, {400.0 + i, 200.0 + i}));
    const QString many = WriteRun(dir_.path(), QStringLiteral("many.mzML"), spectra);
    ASSERT_TRUE(f_.doc().OnOpenDocument(many));
    QCoreApplication::processEvents();
    EXPECT_EQ(page().RowCount(), 60);
    EXPECT_EQ(page().Grid()->GetRowCount(), 60);
    EXPECT_EQ(labels().size(), 60);
    // The i = 0 pair, 400.00/200.00, has the lowest first precursor and is listed first.
    EXPECT_EQ(labels().front(), QStringLiteral("MS3 of 400.00@35.0 200.00@35.0"));
    EXPECT_EQ(page().RangeEdit()->text(), QStringLiteral("0.10-0.79"))
        << "a new run brings its own range";
}

TEST_F(MSnListPageTest, TheMarksFollowTheExperimentsNotTheRows) {
    // Rows 2 and 3 picked, row 3 current; a narrower range lists the 623.45 pair on row 2.
    selectRows({2, 3});
    page().Grid()->selectionModel()->setCurrentIndex(page().Grid()->GetModel()->index(2, 0),
                                                     QItemSelectionModel::NoUpdate);
    // The 2.0-5.2 range keeps only the 623.45 pair, through its scan at 5.1. The pair's selection
    // and current index follow it to grid row 1 (model row 0), and the 520.30 pick goes away with
    // that row.
    f_.frame().SetMSnTimeRange(2.0, 5.2);
    ASSERT_EQ(labels(), QStringList{QStringLiteral("MS3 of 445.12@35.0 623.45@35.0")});
    EXPECT_EQ(page().Grid()->GetSelectedRows(), std::vector<int>{1});
    EXPECT_EQ(page().Grid()->currentIndex().row(), 0);

    // A run without MS3 scans lists nothing, and no empty row keeps a selection bar.
    const QString plain =
        WriteRun(dir_.path(), QStringLiteral("plain.mzML"),
                 {Spectrum(1, 1, 0.5), Spectrum(2, 2, 1.0, {445.12}), Spectrum(3, 1, 1.5)});
    ASSERT_TRUE(f_.doc().OnOpenDocument(plain));
    QCoreApplication::processEvents();
    EXPECT_TRUE(labels().isEmpty());
    EXPECT_TRUE(page().Grid()->GetSelectedRows().empty());
    EXPECT_FALSE(page().Grid()->currentIndex().isValid());
}

// On a first run the bar is as wide as the names of four-digit precursors need: they show whole,
// with nothing to scroll sideways.
TEST(MSnListPageWidth, TheNamesShowWholeAtTheBarsFirstWidth) {
    // The bar's first width comes from an empty settings folder, so no stored size interferes.
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString run =
        WriteRun(dir.path(), QStringLiteral("wide.mzML"),
                 {Spectrum(1, 1, 0.5), Spectrum(2, 2, 1.0, {1299.58}),
                  Spectrum(3, 3, 1.1, {1299.58, 1888.88}), Spectrum(4, 3, 1.2, {445.12, 623.45})});
    FrameWithBar f;
    // The bar is at least the template's width before any run is opened.
    EXPECT_GE(f.bar().width(), CInfoBar::TemplateSize().width());
    ASSERT_TRUE(f.doc().OnOpenDocument(run));
    f.bar().ShowPage(CInfoBar::kMSnBrowserPage);
    QCoreApplication::processEvents();
    CMSnListPage& page = f.bar().MSnListPage();
    // The 1299.58/1888.88 pair sorts after 445.12/623.45, so the last row holds the longest label.
    ASSERT_EQ(page.Rows().size(), 2u);
    const QString longest = page.Rows().back().label;
    ASSERT_EQ(longest, QStringLiteral("MS3 of 1299.58@35.0 1888.88@35.0"));
    CMSnListGrid& grid = *page.Grid();
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0) << "nothing to scroll sideways";
    // The name column must fit the longest label's text and fit inside the viewport, which is why
    // nothing can scroll sideways.
    EXPECT_GE(grid.GetColWidth(1), grid.fontMetrics().horizontalAdvance(longest));
    EXPECT_LE(grid.GetColWidth(1), grid.viewport()->width());
}

TEST(MSnListPageDemo, TheDemoRunsMs3PairsAndTheirScans) {
    zartest::ScopedConfigDir config;
    zartest::MessageBoxCapture boxes;
    QString error;
    const QString demo = DemoFolder(&error);
    ASSERT_FALSE(demo.isEmpty()) << error.toStdString();
    const DemoRun& run = DemoRunData();
    ASSERT_GE(run.ms3.size(), 2u) << "the demo run has MS3 scans";
    FrameWithBar f;
    ASSERT_TRUE(f.doc().OnOpenDocument(demo + QStringLiteral("/demo.mzML")));
    f.bar().ShowPage(CInfoBar::kMSnBrowserPage);
    QCoreApplication::processEvents();
    CMSnListPage& page = f.bar().MSnListPage();

    // Formatting with two decimals merges demo pairs that share a label. Sorting as doubles
    // instead of text puts, for example, 999.00 before 1000.00, which is the order the rows must
    // follow.
    std::set<std::pair<QString, QString>> pairs;
    for (const DemoMs3& m : run.ms3)
        pairs.insert({QCFormat("%.2f", m.firstMz), QCFormat("%.2f", m.secondMz)});
    std::vector<std::pair<double, double>> ordered;
    for (const auto& [a, b] : pairs) ordered.push_back({a.toDouble(), b.toDouble()});
    std::sort(ordered.begin(), ordered.end());
    QStringList expected;
    for (const auto& [a, b] : ordered) expected << QCFormat("MS3 of %.2f@35.0 %.2f@35.0", a, b);
    QStringList shown;
    for (const MSnExperimentRow& row : page.Rows()) shown << row.label;
    EXPECT_EQ(shown, expected);

    // The first row's scans: its MS3 scans and the MS2 scans of its first precursor.
    const QRect cell = page.Grid()->visualRect(page.Grid()->GetModel()->index(0, 0));
    QTest::mouseClick(page.Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(page.SelectedScans().has_value());
    const std::vector<int> handed = scanNumbers(*page.SelectedScans());
    // The handed scans must be sorted with no repeats, which the binary searches below rely on.
    EXPECT_TRUE(std::is_sorted(handed.begin(), handed.end()));
    EXPECT_EQ(std::adjacent_find(handed.begin(), handed.end()), handed.end());
    // Every demo MS3 scan with the first row's label, and the MS2 scan it came from, must both be
    // among the handed scans.
    for (const DemoMs3& m : run.ms3) {
        if (QCFormat("MS3 of %.2f@35.0 %.2f@35.0", m.firstMz, m.secondMz) != expected.front())
            continue;
        EXPECT_TRUE(std::binary_search(handed.begin(), handed.end(), m.scan)) << m.scan;
        EXPECT_TRUE(std::binary_search(handed.begin(), handed.end(), m.ms2Scan)) << m.ms2Scan;
    }
    // Each handed scan is read back from the run file. Its filter must be MS2 or MS3, with the
    // first precursor within 0.05 of the row's first m/z, and for MS3 the second precursor within
    // 0.05 of the row's second.
    for (int scan : handed) {
        QString filter;
        ASSERT_TRUE(f.doc().GetRawFile()->filterForScan(scan, filter));
        std::vector<double> masses, energies;
        const int level = CMSnPrecursorList::ParseFilter(filter, masses, energies);
        ASSERT_GE(level, 2) << scan;
        EXPECT_NEAR(masses[0], ordered.front().first, 0.05 + 1e-9) << scan;
        if (level == 3) {
            EXPECT_NEAR(masses[1], ordered.front().second, 0.05 + 1e-9) << scan;
        }
    }
    EXPECT_EQ(f.doc().GetViewType(), ViewType::Denovo) << "the frame shows the de novo layout";
    zartest::KeepPicture(f.bar(), QStringLiteral("msn-browser"));
}
