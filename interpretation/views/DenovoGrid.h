#pragma once
// The de novo candidates: a click on a sequence marks its ions.

#include "frame/grids/OwnedGrid.h"

namespace zar {

class CDenovoGridOwner {
  public:
    virtual ~CDenovoGridOwner() = default;
    virtual void ParseCandidateCell(int row) = 0;
};

class CDenovoGrid : public COwnedGrid<CDenovoGridOwner> {
  public:
    using COwnedGrid::COwnedGrid;

  protected:
    bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) override;
};

}  // namespace zar
