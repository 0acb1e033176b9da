#pragma once
// The summary table: a click on a hit's cell opens the results window, a BLAST look-up or a sort.

#include <QString>
#include "document/HitNumber.h"
#include "frame/grids/OwnedGrid.h"

namespace zar {

// What the summary grid asks of the summary view.
class CSummaryGridOwner {
  public:
    virtual ~CSummaryGridOwner() = default;
    virtual HitNumber GetRowHit(int row) const = 0;           // none for a row without a hit
    virtual QString GetHitSequence(HitNumber hit) const = 0;  // the hit's sequence text
    virtual void SortByColumn(int col) = 0;                   // a click on a title
};

class CSummaryGrid : public COwnedGrid<CSummaryGridOwner> {
  public:
    using COwnedGrid::COwnedGrid;
    int PressedRow() const { return pressedRow_; }
    int PressedCol() const { return pressedCol_; }

  protected:
    bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers flags,
                                const QPoint& pt) override;
    void OnLButtonDownRowCol(int row, int col) override;
    void OnMovedCurrentCell(int row, int col) override { selectRow(row, col); }

  private:
    // The row's hit becomes the selected one, however the row was reached.
    void selectRow(int row, int col);

    int pressedRow_ = 0;
    int pressedCol_ = 0;
};

}  // namespace zar
