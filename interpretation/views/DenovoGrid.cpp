/*
 * A left click in the Sequence column hands its row to the owner's ParseCandidateCell. Any other
 * click, or a grid without an owner, returns false and is left unhandled.
 */
#include "interpretation/views/DenovoGrid.h"

namespace zar {

bool CDenovoGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    if (col != DenovoColumnNumber(DenovoColumn::Sequence) || !owner_) return false;
    owner_->ParseCandidateCell(row);
    return true;
}

}  // namespace zar
