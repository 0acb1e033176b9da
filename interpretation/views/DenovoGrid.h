#pragma once
// The de novo candidates: a click on a sequence marks its ions.

#include "frame/grids/OwnedGrid.h"

namespace zar {

// The candidates' columns, named by what each holds: the view writes its rows and the grid reads
// a clicked row by these names. Mass is a candidate's [M+H]+, Score its S0, and the CS columns
// the engine's three other scores of it.
enum class DenovoColumn { Mass = 1, Sequence = 2, Score = 3, Cs1d = 4, Cs2d = 5, CsMs2 = 6 };
inline constexpr int kDenovoColumnCount = 6;

constexpr int DenovoColumnNumber(DenovoColumn column) {
    return static_cast<int>(column);
}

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
