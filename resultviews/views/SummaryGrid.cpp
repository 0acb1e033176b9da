#include "resultviews/views/SummaryGrid.h"

#include "document/TextHelpers.h"
#include "document/ZarMessages.h"
#include "frame/grids/GridServices.h"
#include "platform/messages/Messages.h"
#include "resultviews/views/BlastLookup.h"
#include "resultviews/views/ResultGridCells.h"

namespace zar {

bool CSummaryGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    if (!owner_) return false;
    if (row == 0) {
        owner_->SortByColumn(col);
        return true;
    }
    const HitNumber hit = owner_->GetRowHit(row);
    if (!hit.isValid()) return false;
    const bool full = GetColCount() == kFullLayoutColumns;
    const QString cell = GetValueRowCol(row, col);
    SelectedResult r = ResultForCell(ResultKind::Sorvex, ResultsViewType::None, hit, row, col);
    int number = 0;
    switch (col) {
        case 1:
            r.viewType = ResultsViewType::SearchInfo;
            break;
        case 2:
            r.viewType = ResultsViewType::ShowOut;
            break;
        case 4:
            BlastPeptide(ExtractPeptideSequence(owner_->GetHitSequence(hit)));
            return true;
        case 5:
            if (cell.isEmpty()) return true;
            r.viewType = ResultsViewType::Retrieve;
            r.reference = cell;
            break;
        case 8:
            if (full) return false;
            r.viewType = ResultsViewType::DisplayIons;
            r.peptide = GetValueRowCol(row, 4);
            break;
        case 9:
            if (full) return false;
            if (!PositiveCellNumber(*this, row, 9, number)) return true;
            r.viewType = ResultsViewType::Blast;
            r.furtherReferences = number;
            break;
        case 11:
            if (full) {
                r.viewType = ResultsViewType::DisplayIons;
            } else {
                if (cell.isEmpty()) return true;
                r.viewType = ResultsViewType::Xpress;
            }
            break;
        case 12:
            if (!PositiveCellNumber(*this, row, 12, number)) return true;
            r.viewType = ResultsViewType::Blast;
            r.furtherReferences = number;
            break;
        case 14:
            if (cell.isEmpty()) return true;
            r.viewType = ResultsViewType::Xpress;
            break;
        default:
            return false;
    }
    if (r.peptide.isEmpty()) r.peptide = owner_->GetHitSequence(hit);
    RequestResultsWindow(r);
    return true;
}

void CSummaryGrid::OnLButtonDownRowCol(int row, int col) {
    pressedRow_ = row;
    pressedCol_ = col;
    selectRow(row, col);
}

void CSummaryGrid::selectRow(int row, int col) {
    if (!owner_) return;
    const HitNumber hit = owner_->GetRowHit(row);
    if (hit.isValid())
        PostMessage(GetGridServices().mainWindow, kMsgSummaryCellSelected,
                    static_cast<WPARAM>(hit.value()), col);
}

}  // namespace zar
