#include "app/infobar/DtaListGrid.h"

namespace zar {

bool CDtaListGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    // A file whose search has not ended has no output to show yet.
    if (row > 0 && col == DtaListColumnNumber(DtaListColumn::Scans) && owner_ &&
        !GetValueRowCol(row, DtaListColumnNumber(DtaListColumn::Time)).isEmpty())
        owner_->ShowOutputFile(GetValueRowCol(row, DtaListColumnNumber(DtaListColumn::OutputName)));
    return true;  // never reaches the grid's own click handling
}

}  // namespace zar
