#include "resultviews/views/ConsensusGrid.h"

#include "frame/grids/GridServices.h"
#include "resultviews/views/ConsensusColumns.h"
#include "resultviews/views/ResultGridCells.h"

namespace zar {

// Opens a report for a clicked cell of the consensus protein table. A click on a protein's
// reference opens its coverage, and a click on its entries opens the show-out for that entry.
bool CConsensusGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers,
                                            const QPoint&) {
    if (row == 0) return true;
    if (!owner_) return false;
    ConsensusRowEntry entry;
    // The owner refuses rows with no entry, such as during loading or past the last protein, so
    // the click is ignored.
    if (!owner_->GetRowEntry(row, entry)) return false;
    SelectedResult r =
        ResultForCell(ResultKind::Sorvex, ResultsViewType::None, entry.hit, row, col);
    r.entryIndex = entry.protein;
    if (col == ConsensusColumnNumber(ConsensusColumn::Reference))
        r.viewType = ResultsViewType::Coverage;
    else if (col == ConsensusColumnNumber(ConsensusColumn::Entries))
        r.viewType = ResultsViewType::ShowOutForEntry;
    else
        return false;
    RequestResultsWindow(r);
    return true;
}

}  // namespace zar
