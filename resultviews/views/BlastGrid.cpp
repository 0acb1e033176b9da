/*
 * Gives the protein grid of the BLAST view its row styles and click handling. AddHit appends rows
 * and styles them: text for the reference and sequence, and two-decimal numbers from the mass
 * column onward. A press records the row's sequence, which PressedText returns for the clipboard.
 * A click on a filled cell builds a retrieve request from the owner's result kind and shown hit.
 */
#include "resultviews/views/BlastGrid.h"

#include "frame/grids/GridServices.h"
#include "resultviews/views/ResultGridCells.h"

namespace zar {

void CBlastGrid::AddHit(int rows) {
    if (rows <= 0) return;
    // The new rows go after the last row. For example, with 50 rows and rows = 10, first is 51 and
    // last is 60.
    const int first = GetRowCount() + 1;
    InsertRows(first, rows);
    const int last = GetRowCount();
    SetStyleRange(CGXRange::cells(first, BlastColumnNumber(BlastColumn::Reference), last,
                                  BlastColumnNumber(BlastColumn::Sequence)),
                  CGXStyle()
                      .setValueType(GridValueType::Text)
                      .setAlignment(Qt::AlignLeft | Qt::AlignVCenter));
    const int mass = BlastColumnNumber(BlastColumn::Mass);
    // The number style is applied only when the grid already has the mass column, so its range
    // never runs past the last column.
    if (GetColCount() >= mass)
        SetStyleRange(
            CGXRange::cells(first, mass, last, GetColCount()),
            CGXStyle().setValueType(GridValueType::Number).setFormat(GridNumberFormat::Fixed, 2));
}

bool CBlastGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    // Clicks on the title row are handled here and open nothing.
    if (row == 0) return true;
    if (col < 1 || col > kBlastColumnCount || GetValueRowCol(row, col).isEmpty() || !owner_)
        return false;
    SelectedResult r = ResultForCell(owner_->GetResultKind(), ResultsViewType::Retrieve,
                                     owner_->GetShownHit(), row, col);
    // The request names the row's own protein, not the reference of the result being shown.
    r.reference = GetValueRowCol(row, BlastColumnNumber(BlastColumn::Reference));
    RequestResultsWindow(r);
    return true;
}

void CBlastGrid::OnLButtonDownRowCol(int row, int) {
    // Kept even for an empty or title cell, so the clipboard copies whatever the last pressed
    // row's sequence cell holds.
    if (owner_) pressedText_ = GetValueRowCol(row, BlastColumnNumber(BlastColumn::Sequence));
}

}  // namespace zar
