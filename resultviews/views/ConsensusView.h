#pragma once
// The protein-level table of a loaded search, below the summary table: one row per protein with
// at least one peptide entry that passes the summary options, with its score, the sizes of its
// five entry groups and the entries that pass.

#include "resultviews/ConsensusFilter.h"
#include "resultviews/views/ConsensusGrid.h"
#include "resultviews/views/ConsensusRowEntry.h"
#include "resultviews/views/ResultTableView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zar {

class CConsensusView : public CResultTableView, public CConsensusGridOwner {
    Q_OBJECT
  public:
    static constexpr const char* kClassName = "CConsensusView";

    explicit CConsensusView(QWidget* parent = nullptr);
    ~CConsensusView() override;
    const char* ViewClassName() const override { return kClassName; }
    void OnInitialUpdate() override;
    void OnUpdate(CZarView* sender, int hint) override;

    // CConsensusGridOwner: false for a row without a protein, so that its click is ignored.
    bool GetRowEntry(int row, ConsensusRowEntry& entry) const override;

    // False when the table was left as it stood (nothing to repaint).
    bool FillTable();
    void OnDisplayOptions() override;
    // A reading of the set not shown yet is shown first.
    bool TakeEveryRow() override;

    CConsensusGrid* Grid() const { return grid_; }
    QString PrintTitle() const override { return QStringLiteral("Consensus"); }
    int RowEntryCount() const { return static_cast<int>(entries_.size()); }
    // Fills that took their rows from the set (one that finds its rows shown takes none).
    int TablesTaken() const { return tablesTaken_; }
    // Layouts of the rows made (a filter that keeps the rows shown makes none).
    int RowLayouts() const { return rowLayouts_; }

  protected:
    const CSearchResults* TableSet() const override;
    void FitColumns() override;

  private:
    void SetupRows(int kept, bool singleScore);
    void ClearTable();
    // No rows: the titles alone.
    void ShowNoRows(bool singleScore);
    // Keeps a table no one shows any more as the spare, or lets it go.
    void Recycle(std::shared_ptr<const ConsensusTable> table);
    // What the rows were taken from: the reading, the entries' marks and the proteins by row.
    void TakeMarksOfRows(const CSearchResults& set);
    // Whether the rows shown are what a selection of the same reading would take again.
    bool ShowsAlready(const CSearchResults& set, const ConsensusSelection& selection,
                      bool singleScore) const;

    CConsensusGrid* grid_;
    std::vector<ConsensusRowEntry> entries_;
    // What the filter knows of the set's entries, so that a new threshold marks again only the
    // entries it changes, and the table takes again only their proteins.
    ConsensusFilterMemo memo_;
    // What the rows show, and the layout they were set up in.
    std::shared_ptr<const ConsensusTable> table_;
    // A table shown before, whose room the next fill takes.
    std::shared_ptr<ConsensusTable> spare_;
    int shownRows_ = 0;
    bool shownSingleScore_ = false;
    int tableOf_ = -1;
    std::uint64_t tableMarks_ = 0;
    std::vector<const CProteinRecord*> rowProteins_;
    int tablesTaken_ = 0;
    int rowLayouts_ = 0;
    // Whether the table shows its titles alone, laid out for the summed score or not.
    bool noRowsShown_ = false;
    bool noRowsSingleScore_ = false;
    // The reading of the set the rows are of (-1: none).
    int shownOf_ = -1;
    int rows_ = 0;
    bool initialised_ = false;
};

}  // namespace zar
