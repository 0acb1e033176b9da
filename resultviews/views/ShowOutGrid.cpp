#include "resultviews/views/ShowOutGrid.h"

#include "frame/grids/GridServices.h"
#include "resultviews/views/BlastLookup.h"
#include "resultviews/views/ResultGridCells.h"

namespace zar {

bool CShowOutGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    if (!owner_) return false;
    SelectedResult r = ResultForCell(owner_->GetResultKind(), ResultsViewType::None,
                                     owner_->GetShownHit(), row, col);
    int number = 0;
    switch (col) {
        case 2:
            BlastPeptide(GetValueRowCol(row, 2));
            return true;
        case 3:
            if (GetValueRowCol(row, 3).isEmpty()) return true;
            r.viewType = ResultsViewType::Retrieve;
            r.reference = GetValueRowCol(row, 3);
            r.peptide = GetValueRowCol(row, 2);
            break;
        case 9:
            r.viewType = ResultsViewType::DisplayIons;
            r.peptide = GetValueRowCol(row, 2);
            r.reference = GetValueRowCol(row, 3);
            break;
        case 10:
            if (!PositiveCellNumber(*this, row, 10, number)) return true;
            r.viewType = ResultsViewType::Blast;
            r.peptide = GetValueRowCol(row, 2);
            r.reference = GetValueRowCol(row, 3);
            r.furtherReferences = number;
            break;
        default:
            return false;
    }
    RequestResultsWindow(r);
    return true;
}

}  // namespace zar
