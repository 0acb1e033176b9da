#pragma once
// The table of all scored peptide matches of a loaded search: one row per hit that passes the
// summary filter. A click on a cell opens the results window on the view of its column, on a
// title sorts the hits. Its filter writes the hits' shown flags, which the consensus table reads.

#include "resultviews/views/ResultTableView.h"
#include "resultviews/views/SummaryGrid.h"

#include <memory>
#include <vector>

class QTimer;

namespace zar {

class CSorvexResults;
class CSummaryRows;
struct SummaryHits;

class CSummaryView : public CResultTableView, public CSummaryGridOwner {
    Q_OBJECT
  public:
    static constexpr const char* kClassName = "CSummaryView";
    static constexpr int kMenuDisplayOptions = 9221;
    static constexpr int kMenuExportExcel = 9230;
    static constexpr int kMenuExportSequence = 9231;

    explicit CSummaryView(QWidget* parent = nullptr);
    ~CSummaryView() override;
    const char* ViewClassName() const override { return kClassName; }
    void OnInitialUpdate() override;
    void OnUpdate(CZarView* sender, int hint) override;

    // CSummaryGridOwner: the own record index (hit number - 1) of the hit in a 1-based row; -1
    // for a row without a hit.
    HitNumber GetRowHit(int row) const override;
    QString GetHitSequence(HitNumber hit) const override;
    void SortByColumn(int col) override;

    // Lists the hits the filter keeps in the set's order. The rows are formatted from what the
    // table took of the hits when they are shown; takeAgain (a refill of the results) takes it
    // from the records again, else (a sort, new options) what was taken of this reading of the
    // set serves. False when the table was left as it stood (nothing to repaint).
    bool FillTable(bool takeAgain = true);
    void RefreshXpressColumn();
    // Commands of the context menu.
    void OnDisplayOptions() override;
    void OnExportSequence();
    // Rows still taken in slices, or a reading of the set the tables do not show yet, are taken
    // first, in both tables, as a title click takes them.
    bool TakeEveryRow() override;

    CSummaryGrid* Grid() const { return grid_; }
    QString PrintTitle() const override { return QStringLiteral("Summary"); }
    int RowMapLength() const;
    // Layouts of the rows made (a filter that keeps the rows shown makes none).
    int RowLayouts() const { return rowLayouts_; }
    // Whether the hits of a new reading of the set are being taken in slices (the rows show
    // once they are all taken).
    bool IsTakingHits() const;
    // Sets of at least this many hits are taken in slices of kHitsASlice; tests ask for other
    // sizes (0: the usual again).
    static constexpr int kHitsTakenInSlicesFrom = 20000;
    static constexpr int kHitsASlice = 20000;
    static void SetSlices(int from, int each);

  protected:
    const CSearchResults* TableSet() const override;
    void FitColumns() override;
    // With Export > Sequence.
    void ShowTableMenu() override;

  private:
    // Lays the table out for `kept` hits in a layout of `columns` columns: its rows, titles,
    // widths and column styles, with nothing of an earlier layout left.
    void SetupTable(int kept, int columns, bool keepRoom = false);
    // Drops the rows (no hit kept, no set).
    void ClearRows();
    // Drops the rows and what the table took of the hits, letting them go on another thread.
    void LetGoOfRows();
    // What the table took of the hits and its rows, in one piece to let go (hits_ goes with it).
    std::shared_ptr<const void> TakenOfRows();
    CSorvexResults* ReadySet() const;
    // Takes the next slice of hits, and shows the rows after the last.
    void TakeSlice();

    CSummaryGrid* grid_;
    // What the table took of the hits, and the hits of its rows.
    std::unique_ptr<SummaryHits> hits_;
    std::shared_ptr<const CSummaryRows> rows_;
    QTimer* slices_;
    int columns_ = 14;
    int rowCount_ = 0;
    int rowLayouts_ = 0;
    bool initialised_ = false;
};

}  // namespace zar
