/*
 * Repaints a column-2 cell once it changes, mapping the grid's 1-based row and column to the
 * model's 0-based index.
 */
#include "databases/views/DisulfideGrid.h"

namespace zar {

void CDisulfideGrid::OnModifyCell(int row, int col) {
    if (col == 2) update(visualRect(GetModel()->index(row - 1, col - 1)));
}

}  // namespace zar
