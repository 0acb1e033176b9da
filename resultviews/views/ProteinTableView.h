#pragma once
// Base of the two protein tables with match rows: the peptide-mapping table and the
// multiple-file consensus table. Two title rows (row 0 for the protein rows, row 1 for the
// match rows), then one bold grey row per protein followed by one row per match that passes
// the filter. The base owns the grid, the row map and everything the twins share (set-up,
// growing, fitting, the protein and match rows, title sorts, the context menu, export,
// printing); each twin says which set and options it shows, how it picks its rows, which
// columns it shows and how it writes a match's scans.

#include "frame/ZarViewWidget.h"
#include "platform/core/Status.h"
#include "resultviews/ProteinTableFilter.h"
#include "resultviews/SummaryColumns.h"
#include "resultviews/views/ConsensusRowEntry.h"
#include "resultviews/views/ConsensusView.h"
#include "resultviews/views/MassmapColumns.h"
#include "resultviews/views/MassmapGrid.h"

#include <vector>

namespace zar {

class CIncompleteSetNote;
class CRunNote;

class CProteinTableView : public CZarViewWidget, public CProteinTableGridOwner {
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
    // Commands of the context menu; the export returns the exporter's code.
    virtual void OnDisplayOptions() = 0;
    Status OnExportExcel(QString* outputPath = nullptr);

    CMassmapGrid* Grid() const { return grid_; }
    CGXGridWnd* PrintableGrid() const override { return grid_; }
    QString PrintTitle() const override { return QString::fromLatin1(table_.printTitle); }
    int RowEntryCount() const { return static_cast<int>(entries_.size()); }
    const std::vector<ConsensusRowEntry>& RowEntries() const { return entries_; }

  protected:
    // What a table is: the document's set and options of its kind, the hints it refills on
    // (layoutHint when its results are loaded or its options change, sortedHint after a title
    // click) and the names its print and its export carry.
    struct Table {
        ResultKind kind;
        long layoutHint;
        long sortedHint;
        const char* printTitle;
        const char* exportTemplate;
        const char* exportReport;
    };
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

    CProteinTableView(CMassmapGrid* grid, const Table& table, QWidget* parent);

    // The document's set of this table when it is loaded and no load is running; null
    // otherwise.
    CSearchResults* ReadySet() const;
    virtual ProteinTableSelection Select(CSearchResults& set, const ResultsDisplayOptions& o) = 0;
    virtual Layout TableLayout(const ResultsDisplayOptions& o) const = 0;
    // The sort key of a click on a title; -1 for a title that does not sort.
    virtual int TitleSortKey(int row, int col, const ResultsDisplayOptions& o) const = 0;
    // A match row's Scans cell, at grid column col.
    virtual void WriteScansCell(int row, int col, const CConsensusRow& match,
                                const ResultsDisplayOptions& o) = 0;

    // The hit record of a match row, found by its hit number; null when the set has none.
    const SearchHitRecord* HitOf(const CConsensusRow& match) const;

    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // The document's set and options record of this table.
    CSearchResults* DocumentSet() const;
    ResultsDisplayOptions& DocumentOptions() const;
    double ProteinScore(const CProteinRecord& protein) const;
    void WriteMatchRow(int row, const CConsensusRow& match, const ResultsDisplayOptions& o);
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
    void FitColumns();
    void WidenScoreColumn(const ProteinTableSelection& selection, const CSearchResults& set,
                          int decimals);

    CIncompleteSetNote* incomplete_ = nullptr;
    CRunNote* runNote_ = nullptr;
    CMassmapGrid* grid_;
    Table table_;
    std::vector<ConsensusRowEntry> entries_;
    Layout layout_;
    int rows_ = 50;
    bool initialised_ = false;
};

}  // namespace zar
