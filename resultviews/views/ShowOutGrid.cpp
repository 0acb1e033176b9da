/*
 * Turns a click on a cell of the ranked-hits grid into a request. A Sequence click sends that
 * row's peptide to a BLAST look-up. A Reference, Ions or Count click opens a results window for
 * the shown hit, carrying the peptide and reference read from the clicked row by column name.
 */
#include "resultviews/views/ShowOutGrid.h"

#include "frame/grids/GridServices.h"
#include "resultviews/views/BlastLookup.h"
#include "resultviews/views/ResultGridCells.h"
#include "resultviews/views/ShowOutColumns.h"

namespace zar {

bool CShowOutGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    if (!owner_) return false;
    SelectedResult r = ResultForCell(owner_->GetResultKind(), ResultsViewType::None,
                                     owner_->GetShownHit(), row, col);
    const auto cell = [&](SummaryColumn column) {
        return GetValueRowCol(row, ShowOutColumnNumber(column));
    };
    int number = 0;
    switch (ShowOutColumnAt(col)) {
        case SummaryColumn::Sequence:
            BlastPeptide(cell(SummaryColumn::Sequence));
            return true;
        case SummaryColumn::Reference:
            // A click on an empty Reference cell is consumed (true) but opens nothing.
            if (cell(SummaryColumn::Reference).isEmpty()) return true;
            r.viewType = ResultsViewType::Retrieve;
            break;
        case SummaryColumn::Ions:
            r.viewType = ResultsViewType::DisplayIons;
            break;
        case SummaryColumn::Count:
            // Count opens a Blast view only when its cell holds a positive number; that number
            // travels as furtherReferences.
            if (!PositiveCellNumber(*this, row, col, number)) return true;
            r.viewType = ResultsViewType::Blast;
            r.furtherReferences = number;
            break;
        // Any other column reports the click as not handled.
        default:
            return false;
    }
    r.peptide = cell(SummaryColumn::Sequence);
    r.reference = cell(SummaryColumn::Reference);
    RequestResultsWindow(r);
    return true;
}

}  // namespace zar
