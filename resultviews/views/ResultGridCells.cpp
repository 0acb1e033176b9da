/*
 * Builds the SelectedResult that a clicked result-table cell stands for, and reads a cell as a
 * positive whole count.
 */
#include "resultviews/views/ResultGridCells.h"

#include "platform/grid/GridWnd.h"

namespace zar {

SelectedResult ResultForCell(ResultKind kind, ResultsViewType viewType, HitNumber hit, int row,
                             int col) {
    SelectedResult r;
    r.kind = kind;
    r.viewType = viewType;
    r.hit = hit;
    r.row = row;
    r.column = col;
    return r;
}

bool PositiveCellNumber(const CGXGridWnd& grid, int row, int col, int& value) {
    double v = 0;
    // The trimmed text must parse and be above zero, or value is left unchanged: "3.7" yields 3,
    // while "0" or "-2" yields false.
    if (!ReadGridNumber(grid.GetValueRowCol(row, col).trimmed(), v) || v <= 0) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace zar
