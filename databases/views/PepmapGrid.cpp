#include "databases/views/PepmapGrid.h"

#include "document/ZarMessages.h"
#include "frame/FrameServices.h"
#include "platform/messages/Messages.h"

namespace zar {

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
    if (row != 0) return false;
    if (!owner_ || owner_->PeptideCount() < 1) return true;
    const int mode = SortModeForColumn(col);
    if (mode < 0) return true;
    owner_->SortPeptides(mode);
    PostMessage(CFrameServices::MainWindow(), kMsgPepmapChanged, 0, 0);
    return true;
}

}  // namespace zar
