/*
 * Passes a click on any data row, in any column, to the owner's ShowExperimentScans; the header
 * row and a grid without an owner are not handled.
 */
#include "app/infobar/MSnListGrid.h"

namespace zar {

bool CMSnListGrid::OnLButtonClickedRowCol(int row, int, Qt::KeyboardModifiers, const QPoint&) {
    if (row < 1 || !owner_) return false;
    owner_->ShowExperimentScans(row);
    return true;
}

}  // namespace zar
