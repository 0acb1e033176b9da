/*
 * Handles clicks and row selection in the summary table, all through the owner view; with no owner
 * set, neither does anything. A click on the title row sorts by that column. A click on a hit's
 * cell first works out the layout from the grid's column count, so that a column number maps to
 * its meaning. The Sequence column starts a BLAST look-up. Other columns fill a SelectedResult and
 * ask for the results window of the view that the column names. Selecting a row posts the row's
 * hit number and the column to the main window.
 */
#include "resultviews/views/SummaryGrid.h"

#include "document/TextHelpers.h"
#include "document/ZarMessages.h"
#include "frame/FrameServices.h"
#include "frame/grids/GridServices.h"
#include "platform/messages/Messages.h"
#include "resultviews/SummaryColumns.h"
#include "resultviews/views/BlastLookup.h"
#include "resultviews/views/ResultGridCells.h"

#include <optional>

namespace zar {

// Returns true when the click was used, even when it opens nothing, such as a click on an empty
// Reference or Xpress cell. Returns false with no owner, on a row without a hit, or on a column
// that names no view.
bool CSummaryGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    if (!owner_) return false;
    if (row == 0) {
        owner_->SortByColumn(col);
        return true;
    }
    const HitNumber hit = owner_->GetRowHit(row);
    if (!hit.isValid()) return false;
    // The layout comes from the grid's current column count, so the same column number can mean a
    // different column in the score-only layout.
    const SummaryLayout layout = SummaryLayoutOfColumnCount(GetColCount());
    const SummaryColumn column = SummaryColumnAt(layout, col);
    const QString cell = GetValueRowCol(row, col);
    SelectedResult r = ResultForCell(ResultKind::Sorvex, ResultsViewType::None, hit, row, col);
    int number = 0;
    switch (column) {
        case SummaryColumn::Sequence:
            // The look-up is the whole response, so no results window opens for this column.
            BlastPeptide(ExtractPeptideSequence(owner_->GetHitSequence(hit)));
            return true;
        case SummaryColumn::Reference:
            if (cell.isEmpty()) return true;
            r.reference = cell;
            break;
        case SummaryColumn::Ions:
            // The score-only layout hands the page the peptide its row shows.
            if (layout == SummaryLayout::ScoreOnly)
                r.peptide =
                    GetValueRowCol(row, SummaryColumnNumber(layout, SummaryColumn::Sequence));
            break;
        case SummaryColumn::Count:
            // Only a positive number opens the window; an empty or zero Count cell uses up the
            // click and does nothing.
            if (!PositiveCellNumber(*this, row, col, number)) return true;
            r.furtherReferences = number;
            break;
        case SummaryColumn::Xpress:
            if (cell.isEmpty()) return true;
            break;
        default:
            break;
    }
    const std::optional<ResultsViewType> view = SummaryColumnView(column);
    if (!view) return false;
    r.viewType = *view;
    // The row's hit sequence is used unless the score-only Ions case above already took the
    // peptide from the row's Sequence cell.
    if (r.peptide.isEmpty()) r.peptide = owner_->GetHitSequence(hit);
    RequestResultsWindow(r);
    return true;
}

void CSummaryGrid::SelectRow(int row, int col) {
    if (!owner_) return;
    const HitNumber hit = owner_->GetRowHit(row);
    // A row without a hit posts nothing.
    if (hit.isValid())
        PostMessage(CFrameServices::MainWindow(), kMsgSummaryCellSelected,
                    static_cast<WPARAM>(hit.value()), col);
}

}  // namespace zar
