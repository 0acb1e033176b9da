#pragma once
// The .dta files of a search in the Info Bar: a click shows a file's output.

#include <QString>
#include "frame/grids/OwnedGrid.h"

namespace zar {

class CDtaListGridOwner {
  public:
    virtual ~CDtaListGridOwner() = default;
    // Shows the output file named in column 0 of a row.
    virtual void ShowOutputFile(const QString& outputName) = 0;
};

class CDtaListGrid : public COwnedGrid<CDtaListGridOwner> {
  public:
    using COwnedGrid::COwnedGrid;

  protected:
    bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) override;
};

}  // namespace zar
