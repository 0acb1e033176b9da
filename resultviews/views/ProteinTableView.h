#pragma once
// Base of the two protein tables with match rows: the peptide-mapping table and the
// multiple-file consensus table. Two title rows (row 0 for the protein rows, row 1 for the
// match rows), then one bold grey row per protein followed by one row per match that passes
// the filter. The base owns the grid, the row map and everything the twins share (set-up,
// growing, fitting, the protein and match rows, title sorts, the context menu, export,
// printing); each twin describes which set and options it shows, how it picks its rows, which
// columns it shows, how a match's scans read and which options sheet it opens.

#include "platform/grid/GridModel.h"
#include "resultviews/ProteinTableFilter.h"
#include "resultviews/SummaryColumns.h"
#include "resultviews/SummaryFilter.h"
#include "resultviews/views/ConsensusRowEntry.h"
#include "resultviews/views/ConsensusView.h"
#include "resultviews/views/MassmapColumns.h"
#include "resultviews/views/MassmapGrid.h"
#include "resultviews/views/ResultTableView.h"

#include <vector>

namespace zar {

class CProteinTableView : public CResultTableView, public CProteinTableGridOwner {
    Q_OBJECT
  public:
    // First grid row of the table's data; rows 0 and 1 hold the titles.
    static constexpr int kFirstDataRow = 2;
    static const QColor kProteinRowColour;

    void OnInitialUpdate() override;
    // Refills on the document-wide hints and this table's layout and sort hints; hint 5 redraws.
    void OnUpdate(CZarView* sender, int hint) override;

    // CProteinTableGridOwner: false for the title rows and rows past the table.
    bool GetRowInfo(int row, ConsensusRowEntry& entry) const override;

    void FillTable();
    // A click on a title (row 0 the protein titles, row 1 the match titles): the matches of
    // every protein sort by the column's key, when it has one.
    void SortByColumn(int row, int col) override;
    // Display Options: the table's own options sheet.
    void OnDisplayOptions() override;
    // A reading of the set the table does not show yet is shown first.
    bool TakeEveryRow() override;

    CMassmapGrid* Grid() const { return grid_; }
    QString PrintTitle() const override { return QString::fromLatin1(table_.printTitle); }
    int RowEntryCount() const { return static_cast<int>(entries_.size()); }
    const std::vector<ConsensusRowEntry>& RowEntries() const { return entries_; }

    struct Column {
        SummaryColumn what;  // what a match row's cell holds
        const char* title;   // of the match title row
        int width;
        bool numeric;  // right-aligned
        int decimals;  // fixed-point places of numbers; -1 for none
    };
    struct Layout {
        MatchLayout match;  // the columns' names in grid order
        std::vector<Column> columns;
        int sequenceMinimum;  // the Sequence column never narrows below this
        int scoreDecimals;    // of the protein rows' score
        bool summedScores;    // the protein rows show the summed combined score
    };
    // A match row's Scans cell: a scan or time is a number, a range or a name a text; a scan
    // under the Time(s) title shows as a whole number.
    struct ScansCell {
        CGXCellValue value;
        bool wholeNumber = false;
    };
    // What a table is: the document's set and options of its kind, the hints it refills on
    // (layoutHint when its results are loaded or its options change, sortedHint after a title
    // click), the names its print and its export carry, and what differs in its rows.
    struct Table {
        ResultKind kind;
        long layoutHint;
        long sortedHint;
        const char* printTitle;
        const char* exportTemplate;
        const char* exportReport;
        // The rows of the set under the options (the open run's times given).
        ProteinTableSelection (*select)(CSearchResults& set, const ResultsDisplayOptions& o,
                                        const RunTimes& times);
        Layout (*layout)(const ResultsDisplayOptions& o);
        // The sort key of a click on a title; -1 for a title that does not sort.
        int (*titleSortKey)(int row, int col, const ResultsDisplayOptions& o);
        // The Scans cell of a match of the hit (null when the set has none).
        ScansCell (*scansCell)(const CConsensusRow& match, const SearchHitRecord* hit,
                               const ResultsDisplayOptions& o, const RunTimes& times);
        // Display Options: the options sheet.
        bool (*optionsSheet)(QWidget* parent);
    };

  protected:
    CProteinTableView(CMassmapGrid* grid, const Table& table, QWidget* parent);

    // The document's set of this table when it is loaded and no load is running; null
    // otherwise.
    CSearchResults* ReadySet() const;
    const CSearchResults* TableSet() const override;
    void FitColumns() override;

  private:
    // The hit record of a match row, found by its hit number; null when the set has none.
    const SearchHitRecord* HitOf(const CConsensusRow& match) const;
    // The document's set and options record of this table.
    CSearchResults* DocumentSet() const;
    ResultsDisplayOptions& DocumentOptions() const;
    double ProteinScore(const CProteinRecord& protein) const;
    void WriteMatchRow(int row, const CConsensusRow& match, const ResultsDisplayOptions& o,
                       const RunTimes& times);
    void WriteScansCell(int row, int col, const ScansCell& cell);
    // A number cell, or an empty text for a count of 0 or less.
    void SetCountCell(int row, int col, int count);
    void SetupTable(int count, const Layout& layout);
    void WriteTitles(const Layout& layout);
    void AddRows(int n);
    // Data rows from..to: white, normal weight, the columns' alignments and number formats.
    void AddRowStyles(int from, int to);
    void WriteProteinRow(int row, int ordinal, const CProteinRecord& protein, double score,
                         int scoreDecimals);
    void ClearTable();
    void WidenScoreColumn(const ProteinTableSelection& selection, const CSearchResults& set,
                          int decimals);

    CMassmapGrid* grid_;
    Table table_;
    std::vector<ConsensusRowEntry> entries_;
    Layout layout_;
    int rows_ = 50;
    bool initialised_ = false;
    // The reading of the set the rows are of (-1: none).
    int shownOf_ = -1;
};

}  // namespace zar
