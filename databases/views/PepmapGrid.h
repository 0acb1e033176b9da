#pragma once
// The Pepmap peptides: a click on a title sorts them.

#include "frame/grids/OwnedGrid.h"

namespace zar {

class CPepmapGridOwner {
  public:
    virtual ~CPepmapGridOwner() = default;
    // Number of peptides of the document's digest; 0 when there is no digest.
    virtual int PeptideCount() const = 0;
    virtual void SortPeptides(int mode) = 0;
};

class CPepmapGrid : public COwnedGrid<CPepmapGridOwner> {
  public:
    using COwnedGrid::COwnedGrid;
    // The sort mode a title column stands for; -1 for none.
    static int SortModeForColumn(int col);

  protected:
    bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) override;
};

}  // namespace zar
