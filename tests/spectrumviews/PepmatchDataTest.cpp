// The Pepmatch engine: ion grid, labelled ions, matching against a scan of a written run,
// append and colour sets.

#include "spectrumviews/PepmatchData.h"
#include "tests/spectrumviews/SpectrumTestRuns.h"

#include "document/ZarMessages.h"
#include "platform/core/Numbers.h"
#include "platform/messages/Messages.h"
#include "platform/rawfile/VRawfile.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace zar;
using namespace spectrumtest;

namespace {

// An ion grid that records what it was given.
class FakeIonGrid : public IIonGridSink {
  public:
    // Holds what the last set call wrote to a cell; number is true only for setNumberCell writes.
    struct Cell {
        QString text;
        bool coloured = false;
        ColorRef color = 0;
        bool number = false;
    };
    // rows and columns are the inclusive 1-based bounds that check() tests each write against.
    FakeIonGrid(int rows, int columns) : rows_(rows), columns_(columns) {}
    int rowCount() const override { return rows_; }
    int columnCount() const override { return columns_; }
    // Counts every call in clears, then erases the cells inside the inclusive rectangle. erase
    // returns the next iterator, which keeps the loop valid while removing entries.
    void clearCells(int firstRow, int firstColumn, int lastRow, int lastColumn) override {
        ++clears;
        for (auto it = cells.begin(); it != cells.end();) {
            const auto [row, column] = it->first;
            const bool inside =
                row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
            it = inside ? cells.erase(it) : std::next(it);
        }
    }
    // A later write replaces the earlier cell. A write off the grid is still recorded, but it
    // raises outside.
    void setTextCell(int row, int column, const QString& text) override {
        check(row, column);
        cells[{row, column}] = Cell{text, false, 0, false};
    }
    void setNumberCell(int row, int column, const QString& text, bool coloured,
                       ColorRef color) override {
        check(row, column);
        cells[{row, column}] = Cell{text, coloured, color, true};
    }
    // nullptr means the cell was never written or was cleared; the tests read that as no ion.
    const Cell* at(int row, int column) const {
        const auto it = cells.find({row, column});
        return it == cells.end() ? nullptr : &it->second;
    }
    // Parses the cell's text back into a double, giving 0.0 for an empty cell.
    double number(int row, int column) const {
        const Cell* c = at(row, column);
        return c ? c->text.toDouble() : 0.0;
    }

    std::map<std::pair<int, int>, Cell> cells;
    int clears = 0;
    // Once any write falls off the grid this stays true, so one check after a run covers every
    // write.
    bool outside = false;

  private:
    void check(int row, int column) {
        if (row < 1 || row > rows_ || column < 1 || column > columns_) outside = true;
    }
    int rows_;
    int columns_;
};

// Enables only the listed series, using each value as an index into the series array. The defaults
// are a blue label, threshold 0, append 0 (replace) and monoisotopic masses.
PepmatchOptions Options(std::initializer_list<int> series, ColorRef color = 0x0000FF,
                        double threshold = 0.0, int append = 0, int mono = 1) {
    PepmatchOptions o;
    o.labelColor = color;
    o.threshold = threshold;
    o.append = append;
    o.monoisotopic = mono;
    for (int s : series) o.series[static_cast<size_t>(s)] = 1;
    return o;
}

// Enables every series and leaves all other options at their defaults.
PepmatchOptions AllSeries() {
    PepmatchOptions o;
    o.series.fill(1);
    return o;
}

// Gives the reference monoisotopic b mass of a PEPTIDE row, so peaks can be placed relative to the
// theoretical ions.
double BIon(int residue) {
    return ComputeFragmentIons(QStringLiteral("PEPTIDE"), FragmentMassModel(true))
        .ion(residue, kIonB);
}

class PepmatchDataTest : public ::testing::Test {
  protected:
    // Scan 1 full MS, scan 2 the MS/MS spectrum the B ions of PEPTIDE are matched against.
    void SetUp() override {
        // Each test gets a fresh temporary directory, so every test writes its own run file.
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("pepmatch.mzML");
        // Writes a two-scan run in which only scan 1 is full MS. Peaks are listed as {m/z,
        // intensity}.
        ASSERT_TRUE(WriteRun(
            path_, 2, [](int scan) { return scan == 1; },
            [](int scan) -> Peaks {
                if (scan == 1) return {{500.0, 10.0}};
                return {
                    {BIon(1) + 0.5, 50.0},  // exactly at the window's upper bound
                    {227.0, 30.0},          // two equal peaks in B2's window: the lower wins
                    {227.3, 30.0},         {324.2, 100.0},  // base peak, B3
                    {425.2, 5.0},                           // B4, weak
                    {782.4, 20.0},                          // B7: the last peak of the spectrum
                };
            }));
    }

    QTemporaryDir dir_;
    QString path_;
    // Captures any message box the engine would show, so tests can require that none appears.
    zartest::MessageBoxCapture boxes_;
};

}  // namespace

TEST_F(PepmatchDataTest, WritesTheIonTableOfEverySeries) {
    CPepmatchData engine;
    FakeIonGrid grid(7, kIonGridColumnCount);
    engine.SetTargetGrid(&grid);
    ASSERT_TRUE(engine.PerformPepmatch(QStringLiteral("PEPTIDE"), AllSeries()).ok());
    EXPECT_FALSE(grid.outside);
    // The residue column shows the letter padded with a space on each side.
    EXPECT_EQ(grid.at(1, kIonGridResidueColumn)->text, QStringLiteral(" P "));
    // Row 2's M + H is P + E + O + 3H, that is, residues plus water plus the charging hydrogen.
    EXPECT_NEAR(grid.number(2, kIonGridMHColumn),
                97.0527636 + 129.0425928 + 15.9949146 + 3 * 1.007825, 1e-9);
    EXPECT_NEAR(grid.number(2, kIonGridFirstIonColumn + kIonB), 227.1031814, 1e-6);
    EXPECT_EQ(grid.at(7, kIonGridFirstIonColumn + kIonC), nullptr);  // no C at the last residue
    EXPECT_EQ(grid.at(1, kIonGridFirstIonColumn + kIonX), nullptr);  // no X at the first
    EXPECT_EQ(grid.at(1, kIonGridFirstIonColumn + kIonHInternal), nullptr);  // no H in PEPTIDE
    // PEPTIDE starts with P, so every row has a P-internal ion, and each is labelled P1.
    for (int i = 1; i <= 7; ++i) {
        EXPECT_TRUE(grid.at(i, kIonGridFirstIonColumn + kIonPInternal)) << i;
        EXPECT_EQ(engine.GetIonList()->ion(i, kIonPInternal).label, QStringLiteral("P1"));
    }
    const CPepmatchIonList* list = engine.GetIonList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ion(2, kIonB).label, QStringLiteral("B2"));
    EXPECT_EQ(list->ion(2, kIonY).label, QStringLiteral("Y'6"));
    EXPECT_EQ(list->ion(7, kIonZStar).label, QStringLiteral("Z*1"));
    // 7 residues x 14 series - no C7 - no X1, plus 7 internal P ions.
    EXPECT_EQ(list->labelledIonCount(), 7 * 14 - 2 + 7);
    EXPECT_EQ(list->sequence(), QStringLiteral("PEPTIDE"));
}

// Titles are indexed from 0 while grid columns count from 1, hence the -1.
TEST(IonGridTest, OneTitlePerColumn) {
    EXPECT_EQ(kIonGridColumnCount, 18);
    EXPECT_STREQ(kIonGridTitles[kIonGridMHColumn - 1], "M + H");
    EXPECT_STREQ(kIonGridTitles[kIonGridFirstIonColumn + kIonZStar - 1], "Z*");
    EXPECT_STREQ(kIonGridTitles[kIonGridFirstIonColumn + kIonPInternal - 1], "P int");
}

// CalculateSequenceIons writes only the selected series, as number cells in %.13g form. It builds
// no labelled ion list.
TEST_F(PepmatchDataTest, NumbersAreWrittenInTheCFormat) {
    CPepmatchData engine;
    FakeIonGrid grid(7, kIonGridColumnCount);
    engine.SetTargetGrid(&grid);
    ASSERT_TRUE(
        engine.CalculateSequenceIons(QStringLiteral("PEPTIDE"), Options({PepmatchOptions::kB}))
            .ok());
    EXPECT_EQ(grid.at(2, kIonGridFirstIonColumn + kIonB)->text, QCFormat("%.13g", BIon(2)));
    EXPECT_TRUE(grid.at(2, kIonGridFirstIonColumn + kIonB)->number);
    EXPECT_EQ(grid.at(2, kIonGridFirstIonColumn + kIonY), nullptr);
    EXPECT_EQ(engine.GetIonList(), nullptr);  // the select-ions table keeps no labels
}

// An empty sequence is refused by both calls with the same text. No box is shown, the grid is
// never cleared and no ion list is built.
TEST_F(PepmatchDataTest, EmptySequenceIsRefused) {
    CPepmatchData engine;
    FakeIonGrid grid(3, kIonGridColumnCount);
    engine.SetTargetGrid(&grid);
    EXPECT_EQ(engine.PerformPepmatch(QString(), AllSeries()).text, "Please enter a sequence");
    EXPECT_EQ(engine.CalculateSequenceIons(QString(), AllSeries()).text, "Please enter a sequence");
    EXPECT_FALSE(engine.PerformPepmatch(QString(), AllSeries()).ok());
    EXPECT_TRUE(boxes_.texts().isEmpty()) << "the view that asked shows it";
    EXPECT_EQ(grid.clears, 0);
    EXPECT_EQ(engine.GetIonList(), nullptr);
}

// The grid is shorter and narrower than the 7 rows and 18 columns needed; the writes must stay
// inside it. The ion list still covers all 7 residues.
TEST_F(PepmatchDataTest, AShortGridIsNeverWrittenPast) {
    CPepmatchData engine;
    FakeIonGrid grid(3, 10);
    engine.SetTargetGrid(&grid);
    ASSERT_TRUE(engine.PerformPepmatch(QStringLiteral("PEPTIDE"), AllSeries()).ok());
    ASSERT_TRUE(engine.CalculateSequenceIons(QStringLiteral("PEPTIDE"), AllSeries()).ok());
    EXPECT_FALSE(grid.outside);
    EXPECT_EQ(engine.GetIonList()->residueCount(), 7);
}

// A peak matches when it lies within 0.5 of the theoretical mass, the upper bound included. Its
// intensity must also reach the threshold, given as a percent of the base peak. With base 100, the
// B4 peak of 5 fails at 10 but passes at 0. An unmatched ion keeps its theoretical mass and
// intensity 0, and its cell is left uncoloured.
TEST_F(PepmatchDataTest, MatchesPeaksWithinHalfAMassUnitAboveTheThreshold) {
    struct Case {
        double threshold;
        int residue;
        double expectedMass;  // 0: unmatched, the theoretical mass stays
        double expectedIntensity;
    };
    const Case cases[] = {
        {10.0, 1, BIon(1) + 0.5, 50.0},                       // a peak exactly at mass + 0.5
        {10.0, 2, 227.0, 30.0},                               // equal peaks: the lower m/z wins
        {10.0, 3, 324.2, 100.0},        {10.0, 4, 0.0, 0.0},  // 5 % of the base peak is below 10 %
        {0.0, 4, 425.2, 5.0},           {10.0, 5, 0.0, 0.0},  // nothing in the window
        {10.0, 7, 782.4, 20.0},    // the window holds the spectrum's last peak
        {100.0, 3, 324.2, 100.0},  // threshold 100: only the base peak
        {100.0, 1, 0.0, 0.0},
    };
    // A fresh engine and grid per case keeps one case's results out of the next.
    for (const Case& c : cases) {
        CPepmatchData engine;
        ASSERT_TRUE(engine.OpenRawFile(path_).ok());
        engine.SetCurrentScan(2);
        FakeIonGrid grid(7, kIonGridColumnCount);
        engine.SetTargetGrid(&grid);
        // An uncommon colour, so the check of the matched cell's colour cannot pass by chance.
        const ColorRef color = 0x00112233;
        ASSERT_TRUE(engine
                        .PerformPepmatch(QStringLiteral("PEPTIDE"),
                                         Options({PepmatchOptions::kB}, color, c.threshold))
                        .ok());
        const PepmatchIon& ion = engine.GetIonList()->ion(c.residue, kIonB);
        const FakeIonGrid::Cell* cell = grid.at(c.residue, kIonGridFirstIonColumn + kIonB);
        ASSERT_TRUE(cell);
        if (c.expectedMass == 0.0) {
            EXPECT_DOUBLE_EQ(ion.mass, BIon(c.residue)) << c.residue << " at " << c.threshold;
            EXPECT_EQ(ion.intensity, 0.0);
            EXPECT_FALSE(cell->coloured);
        } else {
            EXPECT_NEAR(ion.mass, c.expectedMass, 1e-9) << c.residue << " at " << c.threshold;
            EXPECT_DOUBLE_EQ(ion.intensity, c.expectedIntensity);
            EXPECT_TRUE(cell->coloured);
            EXPECT_EQ(cell->color, color);
        }
    }
    EXPECT_TRUE(boxes_.texts().isEmpty());
}

// The run holds scans 1 and 2, so matching at scan 3 finds no peak. The retention-time lookup is
// expected to pick scan 2.
TEST_F(PepmatchDataTest, NoMatchingOutsideTheRunsScans) {
    CPepmatchData engine;
    ASSERT_TRUE(engine.OpenRawFile(path_).ok());
    EXPECT_EQ(engine.GetFirstScan(), 1);
    EXPECT_EQ(engine.GetLastScan(), 2);
    engine.SetCurrentScan(3);
    ASSERT_TRUE(
        engine.PerformPepmatch(QStringLiteral("PEPTIDE"), Options({PepmatchOptions::kB})).ok());
    EXPECT_EQ(engine.GetIonList()->ion(3, kIonB).intensity, 0.0);
    ASSERT_TRUE(engine.SetScanFromRetentionTime(0.1));
    EXPECT_EQ(engine.GetCurrentScan(), 2);
}

// The first run matches B at threshold 10 in blue. The second appends B and Y in green, adding
// colour set 1. B3 keeps set 0 and its matched mass 324.2, and its grid cell stays blue. Y takes
// set 1, giving 7 + 7 labelled ions.
TEST_F(PepmatchDataTest, AppendAddsAColourSetAndKeepsEarlierIons) {
    CPepmatchData engine;
    ASSERT_TRUE(engine.OpenRawFile(path_).ok());
    engine.SetCurrentScan(2);
    FakeIonGrid grid(7, kIonGridColumnCount);
    engine.SetTargetGrid(&grid);
    ASSERT_TRUE(engine
                    .PerformPepmatch(QStringLiteral("PEPTIDE"),
                                     Options({PepmatchOptions::kB}, 0x0000FF, 10.0))
                    .ok());
    ASSERT_TRUE(
        engine
            .PerformPepmatch(QStringLiteral("PEPTIDE"),
                             Options({PepmatchOptions::kB, PepmatchOptions::kY}, 0x00FF00, 10.0, 1))
            .ok());
    const CPepmatchIonList* list = engine.GetIonList();
    EXPECT_EQ(engine.GetLabelColorCount(), 2);
    EXPECT_EQ(engine.GetLabelColors()[0], 0x0000FFu);
    EXPECT_EQ(engine.GetLabelColors()[1], 0x00FF00u);
    EXPECT_EQ(list->ion(3, kIonB).colorSet, 0);  // filled by the first run, kept
    EXPECT_NEAR(list->ion(3, kIonB).mass, 324.2, 1e-9);
    EXPECT_EQ(list->ion(3, kIonY).colorSet, 1);
    EXPECT_EQ(list->labelledIonCount(), 7 + 7);
    EXPECT_EQ(grid.at(3, kIonGridFirstIonColumn + kIonB)->color, 0x0000FFu);
}

// Appending a different peptide of the same length adds no colour set; the ions are replaced by
// the new sequence's, still in set 0. Appending a longer peptide leaves only its 8 Y ions.
TEST_F(PepmatchDataTest, AppendOfAnotherPeptideOfTheSameLengthOverwrites) {
    CPepmatchData engine;
    ASSERT_TRUE(
        engine.PerformPepmatch(QStringLiteral("PEPTIDE"), Options({PepmatchOptions::kB})).ok());
    ASSERT_TRUE(engine
                    .PerformPepmatch(QStringLiteral("PEPTIDA"),
                                     Options({PepmatchOptions::kB}, 0x00FF00, 0.0, 1))
                    .ok());
    EXPECT_EQ(engine.GetLabelColorCount(), 1);
    const CPepmatchIonList* list = engine.GetIonList();
    EXPECT_EQ(list->sequence(), QStringLiteral("PEPTIDA"));
    const double expected =
        ComputeFragmentIons(QStringLiteral("PEPTIDA"), FragmentMassModel(true)).ion(7, kIonB);
    EXPECT_DOUBLE_EQ(list->ion(7, kIonB).mass, expected);
    EXPECT_EQ(list->ion(7, kIonB).colorSet, 0);

    ASSERT_TRUE(engine
                    .PerformPepmatch(QStringLiteral("PEPTIDES"),
                                     Options({PepmatchOptions::kY}, 0x00FF00, 0.0, 1))
                    .ok());
    EXPECT_EQ(engine.GetIonList()->residueCount(), 8);
    EXPECT_EQ(engine.GetIonList()->labelledIonCount(), 8);
}

// One run plus 39 appends would need 40 colour sets. The count stops at kMaxColorSets, and the
// last slot holds the latest colour, 39. No ion may refer to a set beyond the cap.
TEST_F(PepmatchDataTest, ColourSetsStopAtSixteen) {
    CPepmatchData engine;
    ASSERT_TRUE(
        engine.PerformPepmatch(QStringLiteral("PEPTIDE"), Options({PepmatchOptions::kB})).ok());
    for (int run = 1; run < 40; ++run) {
        PepmatchOptions o = Options({PepmatchOptions::kB}, static_cast<ColorRef>(run), 0.0, 1);
        ASSERT_TRUE(engine.PerformPepmatch(QStringLiteral("PEPTIDE"), o).ok());
        ASSERT_LE(engine.GetLabelColorCount(), kMaxColorSets);
    }
    EXPECT_EQ(engine.GetLabelColorCount(), kMaxColorSets);
    EXPECT_EQ(engine.GetLabelColors()[kMaxColorSets - 1], 39u);
    for (const PepmatchIon& ion : engine.GetIonList()->ions())
        EXPECT_LT(ion.colorSet, kMaxColorSets);
}

// PerformPepmatch posts kMsgPepmatchDone with zero parameters, and CalculateSequenceIons posts
// nothing. sendPostedEvents delivers the queued message, so exactly one arrives.
TEST_F(PepmatchDataTest, ARunPostsTheDoneMessage) {
    CPepmatchData engine;
    MessageReceiver main;
    int done = 0;
    main.messageMap().on(kMsgPepmatchDone, [&](const Message& m) {
        EXPECT_EQ(m.wParam, 0u);
        EXPECT_EQ(m.lParam, 0);
        ++done;
        return LRESULT(0);
    });
    engine.SetNotifyTarget(&main);
    ASSERT_TRUE(engine.PerformPepmatch(QStringLiteral("PEPTIDE"), AllSeries()).ok());
    engine.CalculateSequenceIons(QStringLiteral("PEPTIDE"), AllSeries());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(done, 1);
}

// A missing file gives a failing status that starts with the fixed text and includes the reader's
// reason naming the file. No box is shown.
TEST_F(PepmatchDataTest, AnUnreadableRunIsReported) {
    CPepmatchData engine;
    const Status refused = engine.OpenRawFile(dir_.filePath("missing.mzML"));
    EXPECT_FALSE(refused.ok());
    // The fixed words, then the reader's reason naming the file.
    EXPECT_TRUE(refused.text.contains("missing.mzML")) << refused.text.toStdString();
    EXPECT_TRUE(refused.text.startsWith("Error - failed to open raw file.\n"))
        << refused.text.toStdString();
    EXPECT_FALSE(refused.text.contains("newer revision"));
    EXPECT_TRUE(boxes_.texts().isEmpty()) << "the view that asked shows it";
    // Without a run the ions are still computed, unmatched.
    engine.SetCurrentScan(2);
    ASSERT_TRUE(
        engine.PerformPepmatch(QStringLiteral("PEPTIDE"), Options({PepmatchOptions::kB})).ok());
    EXPECT_EQ(engine.GetIonList()->ion(3, kIonB).intensity, 0.0);
}

// Given an already open reader, the engine matches against it: B3 still finds the 324.2 peak.
TEST_F(PepmatchDataTest, TheDocumentsOpenReaderIsShared) {
    VRawfile shared;
    ASSERT_TRUE(shared.open(path_));
    CPepmatchData engine;
    ASSERT_TRUE(engine.OpenRawFile(path_, &shared).ok());
    engine.SetCurrentScan(2);
    ASSERT_TRUE(
        engine.PerformPepmatch(QStringLiteral("PEPTIDE"), Options({PepmatchOptions::kB})).ok());
    EXPECT_NEAR(engine.GetIonList()->ion(3, kIonB).mass, 324.2, 1e-9);
}
