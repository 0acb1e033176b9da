#include "resultviews/views/MassmapGrid.h"

#include "document/TextHelpers.h"
#include "document/ZarMessages.h"
#include "frame/FrameServices.h"
#include "frame/grids/GridServices.h"
#include "platform/messages/Messages.h"
#include "resultviews/views/BlastLookup.h"
#include "resultviews/views/ResultGridCells.h"

namespace zar {

bool CMassmapGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    if (!owner_) return false;
    if (row == 0 || row == 1) {
        owner_->SortByColumn(row, col);
        return true;
    }
    ConsensusRowEntry entry;
    if (!owner_->GetRowInfo(row, entry)) return false;
    SelectedResult r = ResultForCell(TableResultKind(), ResultsViewType::None, entry.hit, row, col);
    int number = 0;
    if (entry.kind == ConsensusRowEntry::kMatchRow) {
        if (col == 1)
            r.viewType = ResultsViewType::SearchInfo;
        else if (col == 2)
            r.viewType = ResultsViewType::ShowOut;
        else if (col == 4) {
            // A match of any rank: the peptide the row shows, not the hit's top one.
            BlastPeptide(ExtractPeptideSequence(GetValueRowCol(row, 4)));
            return true;
        } else if (col == IonsColumn()) {
            r.viewType = ResultsViewType::DisplayIons;
            r.peptide = GetValueRowCol(row, 4);
        } else if (col == BlastResultsColumn()) {
            if (!PositiveCellNumber(*this, row, col, number)) return true;
            r.viewType = ResultsViewType::Blast;
            r.peptide = GetValueRowCol(row, 4);
            r.furtherReferences = number;
        } else {
            return false;
        }
    } else if (entry.kind == ConsensusRowEntry::kProteinRow) {
        r.entryIndex = entry.protein;
        if (col >= 1 && col <= LastCoverageColumn())
            r.viewType = ResultsViewType::Coverage;
        else if (col == 4)
            r.viewType = ResultsViewType::ShowOutForEntry;
        else
            return false;
    } else {
        return false;
    }
    RequestResultsWindow(r);
    return true;
}

void CMassmapGrid::OnLButtonDownRowCol(int row, int col) {
    pressedRow_ = row;
    pressedCol_ = col;
    selectRow(row, col);
}

void CMassmapGrid::selectRow(int row, int col) {
    // The peptide-mapping layout's trace marks the current match: the frame is told its hit
    // number, which names the hit however the set is sorted.
    ConsensusRowEntry entry;
    if (!owner_ || TableResultKind() != ResultKind::Massmap || !owner_->GetRowInfo(row, entry) ||
        entry.kind != ConsensusRowEntry::kMatchRow)
        return;
    PostMessage(CFrameServices::MainWindow(), kMsgMassmapCellSelected,
                static_cast<WPARAM>(entry.hit.value()), col);
}

}  // namespace zar
