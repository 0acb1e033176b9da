/*
 * Widens chosen grid columns so that the table fills its visible width, and never sets one below
 * its given minimum.
 */
#include "frame/TableFit.h"

#include "platform/grid/GridWnd.h"

#include <algorithm>

namespace zar {

void SpreadSpareWidth(CGXGridWnd& grid, std::initializer_list<std::pair<int, int>> columns) {
    if (columns.size() == 0) return;
    int total = 0;
    for (int c = 1; c <= grid.GetColCount(); ++c) total += grid.GetColWidth(c);
    // Columns are counted from 1. Example: viewport 800, columns 700 in total, two columns: each
    // gets (800-700-1)/2 = 49 more.
    const int spare = (grid.viewport()->width() - total - 1) / static_cast<int>(columns.size());
    for (const auto& [column, minimum] : columns)
        grid.SetColWidth(column, std::max(grid.GetColWidth(column) + spare, minimum));
}

}  // namespace zar
