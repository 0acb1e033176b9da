#include "app/infobar/DtaListGrid.h"

namespace zar {

bool CDtaListGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    if (row > 0 && col == 1 && owner_ && !GetValueRowCol(row, 2).isEmpty())
        owner_->ShowOutputFile(GetValueRowCol(row, 0));
    return true;  // never reaches the grid's own click handling
}

}  // namespace zar
