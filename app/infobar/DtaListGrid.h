#pragma once
// The .dta files of a search in the Info Bar: a click shows a file's output.

#include <QString>
#include "frame/grids/OwnedGrid.h"

namespace zar {

// The list's columns, named by what each holds: the page writes its rows and the grid reads a
// clicked row by these names. The row headers (column 0, hidden) hold the output file's name.
enum class DtaListColumn { OutputName = 0, Scans = 1, Time = 2 };
// The columns shown.
inline constexpr int kDtaListColumns = 2;

constexpr int DtaListColumnNumber(DtaListColumn column) {
    return static_cast<int>(column);
}

class CDtaListGridOwner {
  public:
    virtual ~CDtaListGridOwner() = default;
    // Shows the output file named in a row.
    virtual void ShowOutputFile(const QString& outputName) = 0;
};

class CDtaListGrid : public COwnedGrid<CDtaListGridOwner> {
  public:
    using COwnedGrid::COwnedGrid;

  protected:
    bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) override;
};

}  // namespace zar
