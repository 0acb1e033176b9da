#pragma once
// The MSn experiments of the Info Bar: a click shows an experiment's scans.

#include "frame/grids/OwnedGrid.h"

namespace zar {

class CMSnListGridOwner {
  public:
    virtual ~CMSnListGridOwner() = default;
    virtual void ShowExperimentScans(int row) = 0;
};

class CMSnListGrid : public COwnedGrid<CMSnListGridOwner> {
  public:
    using COwnedGrid::COwnedGrid;

  protected:
    bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) override;
};

}  // namespace zar
