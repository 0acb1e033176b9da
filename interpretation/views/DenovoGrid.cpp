#include "interpretation/views/DenovoGrid.h"

namespace zar {

bool CDenovoGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    if (col != 2 || !owner_) return false;
    owner_->ParseCandidateCell(row);
    return true;
}

}  // namespace zar
