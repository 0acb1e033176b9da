// Filling, showing and scrolling a result table of 100,000 rows and 14 columns, as the summary
// view does after loading a large search. Reports the time and the memory the filled table
// takes, as the growth of the process's resident memory, against a plain QTableView over a
// QAbstractTableModel filled with the same data in the same run. Then what a user does with the
// summary of a search of 100,000 (and 200,000) spectra: sort it, filter it, export it.

#include "platform/core/FreedMemory.h"
#include "platform/grid/GridWnd.h"

#include "document/ResultsDisplayOptions.h"
#include "document/UpdateHints.h"
#include "platform/core/Status.h"

#include <malloc.h>
#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"
#include "bench/ResultsFolders.h"
#include "bench/ResultsProgram.h"
#include "bench/Workbooks.h"

namespace {

constexpr int kColumns = 14;

// The rows of a large search: a scan number as text, numbers, and texts that repeat (peptides,
// references). `set(row, col, value)` takes a QString or a double; rows and columns from 1.
template <typename Set>
void fillRows(int rows, Set set) {
    static const QString peptides[] = {QStringLiteral("K.LVNELTEFAK.T"),
                                       QStringLiteral("R.HPEYAVSVLLR.L"),
                                       QStringLiteral("K.QTALVELLK.H")};
    static const QString refs[] = {QStringLiteral("ALBU_BOVIN"), QStringLiteral("MYG_HORSE"),
                                   QStringLiteral("CYC_HORSE")};
    for (int r = 1; r <= rows; ++r) {
        set(r, 1, QString::number(1000 + r));
        set(r, 2, 500.25 + r * 0.001);
        set(r, 3, double(r % 3 + 1));
        set(r, 4, peptides[r % 3]);
        set(r, 5, refs[r % 3]);
        for (int c = 6; c <= kColumns; ++c) set(r, c, r * 0.37 + c);
    }
}

void fill(zar::CGXGridWnd& grid, int rows) {
    grid.LockUpdate(true);
    grid.SetColCount(kColumns);
    grid.SetRowCount(rows);
    fillRows(rows, [&](int r, int c, const auto& v) { grid.SetValueRange(r, c, v); });
    grid.LockUpdate(false);
}

// The anchor: the plain way to show a table in Qt, one QVariant a cell, sized once.
class PlainTableModel : public QAbstractTableModel {
  public:
    void fill(int rows) {
        beginResetModel();
        rows_ = rows;
        cells_.assign(static_cast<std::size_t>(rows) * kColumns, QVariant());
        fillRows(rows, [&](int r, int c, const auto& v) {
            cells_[static_cast<std::size_t>(r - 1) * kColumns + static_cast<std::size_t>(c - 1)] =
                QVariant(v);
        });
        endResetModel();
    }
    // Rows 1..rows of columns 1..kColumns, each cell(row, col).
    template <typename Cell>
    void fill(int rows, Cell cell) {
        beginResetModel();
        rows_ = rows;
        cells_.assign(static_cast<std::size_t>(rows) * kColumns, QVariant());
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= kColumns; ++c)
                cells_[static_cast<std::size_t>(r - 1) * kColumns +
                       static_cast<std::size_t>(c - 1)] = cell(r, c);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
        return cells_[static_cast<std::size_t>(index.row()) * kColumns +
                      static_cast<std::size_t>(index.column())];
    }

  private:
    int rows_ = 0;
    std::vector<QVariant> cells_;
};

struct PlainTable {
    PlainTableModel model;
    QTableView view;
};

// Shows a filled table and lets it paint once, as the user first sees it.
void showTable(QWidget& view) {
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
}

// Ours against the plain table, in turn in every iteration (which goes first alternates). Each
// side is timed from an empty window to the first paint of the filled table; making the window
// and taking it down again are left out of both. "memory_MiB" and "plain_memory_MiB" are what
// each filled table takes, as the growth of the process's resident memory (free heap goes back
// to the system first, so that it shows as growth).
void BM_FillTableVsPlainModel(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    zarbench::Interleaved total;
    long grown = 0;
    long plainGrown = 0;
    bool anchorFirst = false;
    for (auto _ : state) {
        zarbench::Spent oursNow;
        for (int turn = 0; turn < 2; ++turn) {
            malloc_trim(0);
            if ((turn == 0) == anchorFirst) {
                auto plain = std::make_unique<PlainTable>();
                plain->view.setModel(&plain->model);
                const long before = zarbench::ProcessStatusKiB("VmRSS");
                total.addAnchor(zarbench::Measure([&] {
                    plain->model.fill(rows);
                    showTable(plain->view);
                }));
                plainGrown = zarbench::ProcessStatusKiB("VmRSS") - before;
            } else {
                auto grid = std::make_unique<zar::CGXGridWnd>();
                grid->resize(1200, 800);
                const long before = zarbench::ProcessStatusKiB("VmRSS");
                oursNow = zarbench::Measure([&] {
                    fill(*grid, rows);
                    showTable(*grid);
                });
                grown = zarbench::ProcessStatusKiB("VmRSS") - before;
            }
        }
        anchorFirst = !anchorFirst;
        total.addOurs(oursNow);
        state.SetIterationTime(oursNow.wall);
    }
    zarbench::ReportInterleaved(state, "plain", total);
    state.counters["rows"] = rows;
    state.counters["memory_MiB"] = grown / 1024.0;
    state.counters["plain_memory_MiB"] = plainGrown / 1024.0;
}
BENCHMARK(BM_FillTableVsPlainModel)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// Scrolling the filled table by 997 rows and painting it, against the plain table doing the
// same, in turn.
void BM_ScrollTableVsPlainView(benchmark::State& state) {
    constexpr int kRows = 100000;
    zar::CGXGridWnd grid;
    fill(grid, kRows);
    showTable(grid);
    PlainTable plain;
    plain.view.setModel(&plain.model);
    plain.model.fill(kRows);
    showTable(plain.view);
    int row = 0;
    int plainRow = 0;
    zarbench::RunInterleaved(
        state, "plain",
        [&] {
            row = (row + 997) % kRows;
            grid.scrollTo(grid.GetModel()->index(row, 0));
            grid.viewport()->repaint();
        },
        [&] {
            plainRow = (plainRow + 997) % kRows;
            plain.view.scrollTo(plain.model.index(plainRow, 0));
            plain.view.viewport()->repaint();
        });
}
BENCHMARK(BM_ScrollTableVsPlainView)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- The summary of a search of 100,000 spectra: sort by a title, filter, export ----
//
// The results folder of ResultsFolders.h (the program's search of BSA2 repeated to 100,000 and
// 200,000 files: real scores, peptides and references) opened in the program
// (ResultsProgram.h). The anchor is a plain QTableView over a table of Qt's own, filled from the
// set's records once (numbers as numbers), behind Qt's QSortFilterProxyModel, which sorts and
// filters as a table of Qt alone would, by the same keys. A new filter lays the proxy's rows out
// anew in one change (QSortFilterProxyModel::invalidate), as our table's model is reset: the
// proxy's own way (invalidateFilter) tells the view of every run of rows it drops or brings back,
// and the view's row header follows each run through all its rows (QHeaderView::isSectionHidden
// took half the anchor's time), a cost of the header, not of filtering. Both are shown, and
// each step ends with its tables painted (the proxy's view lays its rows out on a timer and
// paints on the next turn of the loop: its painting is asked for at once, as ours is; a table the
// step's own turn of the loop painted already is not painted again, on either side). Each
// benchmark opens the results itself, so that none starts from what another left; each side does
// its whole work in every iteration, and after both (outside both timings) the two sides' tables
// must agree.

constexpr int kSummaryHits = 100000;
constexpr int kSequenceColumn = 4;
constexpr int kReferenceColumn = 5;
constexpr int kXcorrColumn = 7;

// What the program's sort by a title compares: the peptide from its third character, hits
// without one last; references descending; XCorr descending.
QString SequenceKey(const QString& peptide) {
    return peptide.mid(2);
}

// The anchor's sort and filter: the program's keys, rows whose XCorr reaches the threshold.
class SummaryProxy : public QSortFilterProxyModel {
  public:
    void setThreshold(double threshold) {
        threshold_ = threshold;
        invalidate();
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QVariant v = sourceModel()->index(row, kXcorrColumn - 1, parent).data();
        return v.toDouble() >= threshold_;
    }
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override {
        const QString ta = a.data().toString();
        const QString tb = b.data().toString();
        switch (a.column() + 1) {
            case kSequenceColumn:
                if (ta.isEmpty() || tb.isEmpty()) return tb.isEmpty() && !ta.isEmpty();
                return SequenceKey(ta) < SequenceKey(tb);
            case kReferenceColumn:
                return ta < tb;
            default:
                return QSortFilterProxyModel::lessThan(a, b);
        }
    }

  private:
    double threshold_ = -1e300;
};

// The anchor's table: the summary's columns taken from the set's records.
void FillFromRecords(PlainTableModel& model, const zar::CSearchResults& set) {
    model.fill(set.GetHitCount(), [&set](int r, int c) -> QVariant {
        const zar::SearchHitRecord& hit = *set.GetHit(r - 1);
        switch (c) {
            case 1:
                return hit.fileInformation;
            case 2:
                return hit.hitMass;
            case 4:
                return hit.peptide;
            case 5:
                return hit.reference;
            case 6:
                return hit.databaseFile;
            case 7:
                return hit.correlation;
            case 8:
                return hit.deltaCorrelation;
            case 9:
                return hit.preliminaryScore;
            case 10:
                return double(hit.preliminaryRank);
            case 13:
                return hit.proteinMass;
            default:
                return QVariant();
        }
    });
}

struct SummaryTables {
    zarbench::ResultsProgram program;
    int wanted = 0;
    int hits = 0;
    PlainTableModel plain;
    SummaryProxy proxy;
    QTableView view;

    explicit SummaryTables(int files = kSummaryHits) : wanted(files) {
        const QString folder = zarbench::ResultsFolder(files);
        if (folder.isEmpty()) return;
        hits = program.Open(folder);
        if (!ok()) return;
        FillFromRecords(plain, program.Set());
        proxy.setSourceModel(&plain);
        view.setModel(&proxy);
        showTable(view);
    }
    bool ok() const { return hits >= wanted && program.Summary(); }

    // The key of the column a table was sorted or filtered by, row by row: ties may stand in
    // another order on the two sides, their keys may not.
    std::vector<QString> OurKeys(int column) const {
        const zar::CSummaryGrid& grid = *program.Summary()->Grid();
        std::vector<QString> keys;
        for (int r = 1; r <= program.Summary()->RowMapLength(); ++r) {
            const QString text = grid.GetValueRowCol(r, column);
            keys.push_back(column == kSequenceColumn ? SequenceKey(text) : text);
        }
        return keys;
    }
    std::vector<QString> ProxyKeys(int column) const {
        std::vector<QString> keys;
        for (int r = 0; r < proxy.rowCount(); ++r) {
            const QVariant v = proxy.index(r, column - 1).data();
            const QString text = v.typeId() == QMetaType::Double
                                     ? zar::FormatGridNumber(v.toDouble(), zar::CGXStyle())
                                     : v.toString();
            keys.push_back(column == kSequenceColumn ? SequenceKey(text) : text);
        }
        return keys;
    }
};

// Sorting the summary by a title, Sequence, Reference and XCorr in turn on both sides: every
// iteration sorts by another column than the one before, on both sides.
void BM_SortSummaryVsProxy(benchmark::State& state) {
    SummaryTables t(static_cast<int>(state.range(0)));
    if (!t.ok()) {
        state.SkipWithError("the results were not shown (real data, comet-ms?)");
        return;
    }
    constexpr int kColumnsInTurn[] = {kSequenceColumn, kReferenceColumn, kXcorrColumn};
    int oursTurn = 0;
    int proxyTurn = 0;
    int column = 0;
    bool differ = false;
    zarbench::RunInterleaved(
        state, "proxy",
        [&] {
            column = kColumnsInTurn[oursTurn++ % 3];
            t.program.Summary()->SortByColumn(column);
            QCoreApplication::processEvents();
        },
        [&] {
            const int c = kColumnsInTurn[proxyTurn++ % 3];
            t.proxy.sort(c - 1, c == kSequenceColumn ? Qt::AscendingOrder : Qt::DescendingOrder);
            QCoreApplication::processEvents();
        },
        [&] { differ = differ || t.OurKeys(column) != t.ProxyKeys(column); });
    state.counters["rows"] = t.program.Summary()->RowMapLength();
    if (differ) state.SkipWithError("the two sides sorted differently");
}
BENCHMARK(BM_SortSummaryVsProxy)
    ->Arg(kSummaryHits)
    ->Arg(2 * kSummaryHits)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(6);

// Paints a table's rows once in a step: where the step's own turn of the loop painted them (the
// paint its change asked for), not again; otherwise at once. A table painted twice in a step
// costs its side a paint the user never sees; one the step did not paint (a view that lays out
// its rows on a timer, a table the change left as it was) is still painted once.
class PaintOnce : public QObject {
  public:
    explicit PaintOnce(QWidget* viewport) : viewport_(viewport) {
        viewport_->installEventFilter(this);
    }
    ~PaintOnce() override { viewport_->removeEventFilter(this); }
    PaintOnce(const PaintOnce&) = delete;
    PaintOnce& operator=(const PaintOnce&) = delete;
    // From here on, paints are counted for the step.
    void Begin() { painted_ = false; }
    // Paints the rows now unless the step painted them already.
    void End() {
        if (!painted_) viewport_->repaint();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == viewport_ && event->type() == QEvent::Paint) painted_ = true;
        return false;
    }

  private:
    QWidget* viewport_;
    bool painted_ = false;
};

// The thresholds of XCorr the filter is tried at, from the set's own scores, each reported
// alone: 3.0, the usual cut of a good match; one above every score (keeps nothing); the score a
// hundredth of the hits stay under (keeps almost all; the lowest score but one when more share
// the lowest); the median; and the lowest score (keeps every hit). Each starts from the whole
// table, unfiltered; the lowest score once more from a table that kept nothing (every row kept
// again).
struct Threshold {
    const char* name;
    double value;
    bool fromNone = false;
};
std::vector<Threshold> Thresholds(const zar::CSearchResults& set) {
    std::vector<double> scores;
    for (int i = 0; i < set.GetHitCount(); ++i) scores.push_back(set.GetHit(i)->correlation);
    std::sort(scores.begin(), scores.end());
    if (scores.empty()) return {};
    // Where more than a hundredth of the hits share the lowest score, the next score up: the
    // lowest itself would keep every hit, which "all" tries already.
    double almostAll = scores[scores.size() / 100];
    if (almostAll == scores.front()) {
        const auto above = std::upper_bound(scores.begin(), scores.end(), scores.front());
        if (above != scores.end()) almostAll = *above;
    }
    return {{"xcorr_3", 3.0},          {"above_the_maximum", scores.back() + 1.0},
            {"almost_all", almostAll}, {"median", scores[scores.size() / 2]},
            {"all", scores.front()},   {"all_after_none", scores.front(), true}};
}
constexpr int kThresholds = 6;

// What OK on the Display Options sheet does with the filter chosen: filterMode 2 (an XCorr
// threshold), or none.
void ChooseFilter(zarbench::ResultsProgram& program, bool filtered, double threshold) {
    zar::CZarDoc& doc = *program.doc;
    zar::ResultsDisplayOptions o = doc.SummaryOptions();
    o.filterMode = filtered ? 2 : 0;
    o.thresholdKind = 1;
    o.singleThreshold = threshold;
    program.Set().SortHits(o.sortKey);
    doc.SummaryOptions() = o;
    doc.UpdateAllViews(nullptr, zar::kHintSummaryFiltered);
}

// Filtering by XCorr at one threshold (Thresholds, by its number): both sides start from the
// whole table, unfiltered, or from a table that kept nothing (outside the timings), and filter
// it; after both, they must keep the same rows with the same scores.
// The tables the thresholds of one size share (each iteration starts from the whole table);
// let go before the application.
std::unique_ptr<SummaryTables> filterTables;

void BM_FilterSummaryVsProxy(benchmark::State& state) {
    std::unique_ptr<SummaryTables>& tables = filterTables;
    if (!tables || tables->wanted != state.range(0)) {
        tables.reset();
        tables = std::make_unique<SummaryTables>(static_cast<int>(state.range(0)));
    }
    SummaryTables& t = *tables;
    if (!t.ok()) {
        state.SkipWithError("the results were not shown (real data, comet-ms?)");
        return;
    }
    const std::vector<Threshold> thresholds = Thresholds(t.program.Set());
    const auto at = static_cast<std::size_t>(state.range(1));
    if (at >= thresholds.size()) {
        state.SkipWithError("no such threshold");
        return;
    }
    const double threshold = thresholds[at].value;
    const bool fromNone = thresholds[at].fromNone;
    const double none = thresholds[1].value;
    state.SetLabel(thresholds[at].name);
    int kept = -1;
    bool differ = false;
    PaintOnce summaryPaint(t.program.Summary()->Grid()->viewport());
    PaintOnce consensusPaint(t.program.Consensus()->Grid()->viewport());
    PaintOnce proxyPaint(t.view.viewport());
    zarbench::RunInterleavedFrom(
        state, "proxy",
        [&](bool ours) {
            if (ours)
                ChooseFilter(t.program, fromNone, none);
            else
                t.proxy.setThreshold(fromNone ? none : -1e300);
            // The start is the whole table as shown: a view lays its rows out and repaints on a
            // timer after the change, and neither side's step is to pay for its own start.
            QElapsedTimer settling;
            settling.start();
            while (settling.elapsed() < 50)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        },
        [&] {
            summaryPaint.Begin();
            consensusPaint.Begin();
            ChooseFilter(t.program, true, threshold);
            QCoreApplication::processEvents();
            summaryPaint.End();
            consensusPaint.End();
        },
        [&] {
            proxyPaint.Begin();
            t.proxy.setThreshold(threshold);
            QCoreApplication::processEvents();
            proxyPaint.End();
        },
        [&] {
            kept = t.program.Summary()->RowMapLength();
            differ = differ || kept != t.proxy.rowCount() ||
                     t.OurKeys(kXcorrColumn) != t.ProxyKeys(kXcorrColumn);
        });
    state.counters["kept"] = kept;
    state.counters["threshold"] = threshold;
    state.counters["hits"] = t.hits;
    if (differ) state.SkipWithError("the two sides kept other rows");
}
BENCHMARK(BM_FilterSummaryVsProxy)
    ->ArgNames({"hits", "threshold"})
    ->ArgsProduct({{kSummaryHits, 2 * kSummaryHits},
                   benchmark::CreateDenseRange(0, kThresholds - 1, 1)})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(6);

// Export > Excel of the whole summary, until the workbook is saved, against libxlsxwriter
// alone writing the same cells (numbers as numbers) from plain arrays of its own, taken once from
// what the summary shows, on this thread. "longest_stall_ms" is the longest time the program's
// window could not repaint during the export. After both, in every iteration (outside both
// timings), each workbook's cells must be what the summary shows.
void BM_ExportSummaryVsLibrary(benchmark::State& state) {
    SummaryTables t(static_cast<int>(state.range(0)));
    if (!t.ok()) {
        state.SkipWithError("the results were not shown (real data, comet-ms?)");
        return;
    }
    // In the order of the scans: the workbook's size and the writer's work depend on the order.
    // A title click also takes every row the summary has not taken yet.
    t.program.Summary()->SortByColumn(1);
    QCoreApplication::processEvents();
    const zar::CGXGridWnd& grid = *t.program.Summary()->Grid();
    const zarbench::PlainTable plain = zarbench::TakePlainTable(grid);
    zarbench::RunExportAgainstLibrary(state, grid, plain, plain.rows - 1,
                                      "a workbook differs from the summary on the screen");
}
BENCHMARK(BM_ExportSummaryVsLibrary)
    ->Arg(kSummaryHits)
    ->Arg(2 * kSummaryHits)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    zarbench::WindowBenchmarks program;
    program.afterBenchmarks = [] { filterTables.reset(); };
    return zarbench::RunWindowBenchmarks(argc, argv, program);
}
