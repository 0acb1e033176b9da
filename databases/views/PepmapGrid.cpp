/*
 * Turns a click on a title cell of the peptide table into a sort mode, asks the owner to sort its
 * peptides by it, and posts kMsgPepmapChanged to the main window.
 */
#include "databases/views/PepmapGrid.h"

#include "databases/PepmapOptions.h"
#include "document/ZarMessages.h"
#include "frame/FrameServices.h"
#include "platform/messages/Messages.h"

namespace zar {

int CPepmapGrid::SortModeForColumn(int col) {
    // Any column outside 1 to kPepmapColumnCount, such as the row header column 0, has no sort
    // mode.
    if (col < 1 || col > kPepmapColumnCount) return -1;
    switch (static_cast<PepmapColumn>(col)) {
        case PepmapColumn::Fragment:
            return kPepmapSortPosition;
        case PepmapColumn::From:
        // From, To and Sequence all sort by length.
        case PepmapColumn::To:
        case PepmapColumn::Sequence:
            return kPepmapSortLength;
        case PepmapColumn::Mass:
            return kPepmapSortMass;
        case PepmapColumn::Match:
            return kPepmapSortScan;
    }
    return -1;
}

bool CPepmapGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    // Only the title row is handled here; a click on any other row returns false.
    if (row != 0) return false;
    // With no owner or no peptides, the click is consumed without sorting.
    if (!owner_ || owner_->PeptideCount() < 1) return true;
    const int mode = SortModeForColumn(col);
    if (mode < 0) return true;
    owner_->SortPeptides(mode);
    PostMessage(CFrameServices::MainWindow(), kMsgPepmapChanged, 0, 0);
    return true;
}

}  // namespace zar
