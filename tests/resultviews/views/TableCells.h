#pragma once
// What a result table shows, cell by cell, for comparing two tables whole.

#include "platform/grid/GridWnd.h"

#include <QString>

#include <vector>

namespace rvtest {

// Every cell's shown text, titles and row headers included, row after row.
inline std::vector<QString> EveryCell(const zar::CGXGridWnd& grid) {
    std::vector<QString> cells;
    for (int r = 0; r <= grid.GetRowCount(); ++r)
        for (int c = 0; c <= grid.GetColCount(); ++c)
            cells.push_back(grid.GetDisplayTextRowCol(r, c));
    return cells;
}

}  // namespace rvtest
