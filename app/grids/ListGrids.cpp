/*
 * Click handlers for grids that pass a click on to the grid's owner. A true result marks the click
 * as handled, and false leaves it to the grid's own handling.
 */
#include "app/grids/ListGrids.h"

#include "app/grids/GridServices.h"
#include "document/ZarMessages.h"
#include "platform/messages/Messages.h"

namespace zar {

bool CDenovoGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    // Only column 2, the candidate column, reacts.
    if (col != 2 || !owner_) return false;
    owner_->ParseCandidateCell(row);
    return true;
}

// For example, title column 4 gives mode 1, column 5 gives mode 3, and columns 2, 3 and 6 give
// mode 2.
int CPepmapGrid::SortModeForColumn(int col) {
    switch (col) {
        case 1:
            return 0;
        case 2:
        case 3:
        case 6:
            return 2;
        case 4:
            return 1;
        case 5:
            return 3;
        default:
            return -1;
    }
}

bool CPepmapGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    // Only header clicks sort; a click on another row goes to the grid's own handling.
    if (row != 0) return false;
    // With no peptides, or on a column without a sort mode, the header click is used up without
    // effect.
    if (!owner_ || owner_->PeptideCount() < 1) return true;
    const int mode = SortModeForColumn(col);
    if (mode < 0) return true;
    owner_->SortPeptides(mode);
    // The main window learns of the new order through a posted message.
    PostMessage(GetGridServices().mainWindow, kMsgPepmapChanged, 0, 0);
    return true;
}

bool CMSnListGrid::OnLButtonClickedRowCol(int row, int, Qt::KeyboardModifiers, const QPoint&) {
    // The header row does not open scans.
    if (row < 1 || !owner_) return false;
    owner_->ShowExperimentScans(row);
    return true;
}

bool CDtaListGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    // The output file named in column 0 opens only when column 2 of the row holds text.
    if (row > 0 && col == 1 && owner_ && !GetValueRowCol(row, 2).isEmpty())
        owner_->ShowOutputFile(GetValueRowCol(row, 0));
    return true;  // never reaches the grid's own click handling
}

}  // namespace zar
