#pragma once
// The summary table: a click on a hit's cell opens the results window, a BLAST look-up or a sort.

#include <QString>
#include "document/HitNumber.h"
#include "frame/grids/RowSelectingGrid.h"

namespace zar {

// What the summary grid asks of the summary view.
class CSummaryGridOwner {
  public:
    virtual ~CSummaryGridOwner() = default;
    virtual HitNumber GetRowHit(int row) const = 0;           // none for a row without a hit
    virtual QString GetHitSequence(HitNumber hit) const = 0;  // the hit's sequence text
    virtual void SortByColumn(int col) = 0;                   // a click on a title
};

class CSummaryGrid : public CRowSelectingGrid<CSummaryGridOwner> {
  public:
    using CRowSelectingGrid::CRowSelectingGrid;

  protected:
    bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers flags,
                                const QPoint& pt) override;
    // The frame is told the row's hit and the column.
    void SelectRow(int row, int col) override;
};

}  // namespace zar
