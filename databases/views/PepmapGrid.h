#pragma once
// The Pepmap peptides: a click on a title sorts them.

#include "frame/grids/OwnedGrid.h"

namespace zar {

// The digest's columns, named by what each holds: the view writes its rows and the grid sorts by
// a clicked title by these names. Match holds the matched scan, or its time.
enum class PepmapColumn { Fragment = 1, From = 2, To = 3, Mass = 4, Match = 5, Sequence = 6 };
inline constexpr int kPepmapColumnCount = 6;

constexpr int PepmapColumnNumber(PepmapColumn column) {
    return static_cast<int>(column);
}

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
