/*
 * Turns a click on a result table's cell into one of three actions: a sort on a title click, a
 * BLAST look-up of a peptide, or a SelectedResult handed to RequestResultsWindow. Each grid reads
 * its rows through the owner interface given by SetGridOwner, and without an owner most clicks
 * return false. A true return means the click was taken, even when nothing opens. The summary and
 * mass-map grids also record the pressed cell. On a press or a move of the current cell, they post
 * the row's hit number and the column to the main window.
 */
#include "app/grids/ResultGrids.h"

#include "app/grids/BlastLookup.h"
#include "app/grids/GridServices.h"
#include "document/TextHelpers.h"
#include "document/ZarMessages.h"
#include "platform/messages/Messages.h"

namespace zar {
namespace {

// Fills only the fields every grid sets; peptide, reference, furtherReferences and entryIndex keep
// their defaults until a column case sets them.
SelectedResult resultFor(int kind, int viewType, HitNumber hit, int row, int col) {
    SelectedResult r;
    r.kind = kind;
    r.viewType = viewType;
    r.hit = hit;
    r.row = row;
    r.column = col;
    return r;
}

// A cell that reads as a number greater than zero.
bool positiveNumber(const CGXGridWnd& grid, int row, int col, int& value) {
    double v = 0;
    if (!ReadGridNumber(grid.GetValueRowCol(row, col).trimmed(), v) || v <= 0) return false;
    // The cast truncates toward zero, so "3.7" gives 3 and "0.5" passes the test but gives 0.
    value = static_cast<int>(v);
    return true;
}

}  // namespace

bool CSummaryGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    if (!owner_) return false;
    // Row 0 is the title row: a click there sorts by the column instead of opening anything.
    if (row == 0) {
        owner_->SortByColumn(col);
        return true;
    }
    const HitNumber hit = owner_->GetRowHit(row);
    // A row without a hit opens nothing.
    if (!hit.isValid()) return false;
    // In the 14-column layout, columns 8 and 9 open nothing and column 11 takes view type 5; in a
    // narrower layout, column 11 needs text and takes view type 9.
    const bool full = GetColCount() == kFullLayoutColumns;
    const QString cell = GetValueRowCol(row, col);
    SelectedResult r = resultFor(1, 0, hit, row, col);
    int number = 0;
    switch (col) {
        case 1:
            r.viewType = 7;
            break;
        case 2:
            r.viewType = 3;
            break;
        case 4:
            // Looks up the peptide of the hit's own sequence, not of the clicked cell.
            BlastPeptide(ExtractPeptideSequence(owner_->GetHitSequence(hit)));
            return true;
        case 5:
            // An empty reference cell takes the click but opens nothing.
            if (cell.isEmpty()) return true;
            r.viewType = 2;
            r.reference = cell;
            break;
        case 8:
            if (full) return false;
            r.viewType = 5;
            r.peptide = GetValueRowCol(row, 4);
            break;
        case 9:
            if (full) return false;
            // A count cell that is empty, zero or negative takes the click and opens nothing;
            // otherwise the count goes in furtherReferences.
            if (!positiveNumber(*this, row, 9, number)) return true;
            r.viewType = 1;
            r.furtherReferences = number;
            break;
        case 11:
            if (full) {
                r.viewType = 5;
            } else {
                if (cell.isEmpty()) return true;
                r.viewType = 9;
            }
            break;
        case 12:
            if (!positiveNumber(*this, row, 12, number)) return true;
            r.viewType = 1;
            r.furtherReferences = number;
            break;
        case 14:
            if (cell.isEmpty()) return true;
            r.viewType = 9;
            break;
        default:
            return false;
    }
    // Only column 8 sets a peptide, from column 4; every other case gets the hit's sequence.
    if (r.peptide.isEmpty()) r.peptide = owner_->GetHitSequence(hit);
    RequestResultsWindow(r);
    return true;
}

void CSummaryGrid::OnLButtonDownRowCol(int row, int col) {
    pressedRow_ = row;
    pressedCol_ = col;
    // The pressed cell is stored for PressedRow/PressedCol before the row's hit is announced.
    selectRow(row, col);
}

void CSummaryGrid::selectRow(int row, int col) {
    if (!owner_) return;
    const HitNumber hit = owner_->GetRowHit(row);
    // Only rows with a hit post; the message carries the hit number as WPARAM and the column as
    // LPARAM.
    if (hit.isValid())
        PostMessage(GetGridServices().mainWindow, kMsgSummaryCellSelected,
                    static_cast<WPARAM>(hit.value()), col);
}

bool CMassmapGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    if (!owner_) return false;
    // Two title rows: row 0 for proteins and row 1 for matches, so the owner is told which row was
    // clicked.
    if (row == 0 || row == 1) {
        owner_->SortByColumn(row, col);
        return true;
    }
    ConsensusRowEntry entry;
    if (!owner_->GetRowInfo(row, entry)) return false;
    // ResultKind and the column functions are virtual, so the same code serves this layout (kind
    // 2) and the multi-consensus one (kind 3, with ions in column 9 and BLAST in column 10).
    SelectedResult r = resultFor(ResultKind(), 0, entry.hit, row, col);
    int number = 0;
    if (entry.kind == ConsensusRowEntry::kMatchRow) {
        if (col == 1)
            r.viewType = 7;
        else if (col == 2)
            r.viewType = 3;
        else if (col == 4) {
            // A match of any rank: the peptide the row shows, not the hit's top one.
            BlastPeptide(ExtractPeptideSequence(GetValueRowCol(row, 4)));
            return true;
        } else if (col == IonsColumn()) {
            r.viewType = 5;
            r.peptide = GetValueRowCol(row, 4);
        } else if (col == BlastResultsColumn()) {
            // The BLAST count cell must be positive; its peptide comes from the row's column 4, as
            // for the ions column.
            if (!positiveNumber(*this, row, col, number)) return true;
            r.viewType = 1;
            r.peptide = GetValueRowCol(row, 4);
            r.furtherReferences = number;
        } else {
            return false;
        }
    } else if (entry.kind == ConsensusRowEntry::kProteinRow) {
        // Protein rows carry the protein's index. Columns 1 to LastCoverageColumn (3 here, 2 for
        // multi-consensus) take view type 6, and column 4 takes view type 4.
        r.entryIndex = entry.protein;
        if (col >= 1 && col <= LastCoverageColumn())
            r.viewType = 6;
        else if (col == 4)
            r.viewType = 4;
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
    // Nothing is posted for the multi-consensus layout (kind 3), for protein rows, or for rows the
    // owner cannot name.
    if (!owner_ || ResultKind() != 2 || !owner_->GetRowInfo(row, entry) ||
        entry.kind != ConsensusRowEntry::kMatchRow)
        return;
    PostMessage(GetGridServices().mainWindow, kMsgMassmapCellSelected,
                static_cast<WPARAM>(entry.hit.value()), col);
}

bool CShowOutGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    if (!owner_) return false;
    // Every row belongs to the one hit the owner shows; a row differs only by its texts: peptide
    // in column 2 and reference in column 3.
    SelectedResult r = resultFor(owner_->GetResultKind(), 0, owner_->GetShownHit(), row, col);
    int number = 0;
    switch (col) {
        case 2:
            BlastPeptide(GetValueRowCol(row, 2));
            return true;
        case 3:
            if (GetValueRowCol(row, 3).isEmpty()) return true;
            r.viewType = 2;
            r.reference = GetValueRowCol(row, 3);
            r.peptide = GetValueRowCol(row, 2);
            break;
        case 9:
            r.viewType = 5;
            r.peptide = GetValueRowCol(row, 2);
            r.reference = GetValueRowCol(row, 3);
            break;
        case 10:
            if (!positiveNumber(*this, row, 10, number)) return true;
            r.viewType = 1;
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

bool CConsensusGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers,
                                            const QPoint&) {
    // A title click is taken without sorting, even when there is no owner.
    if (row == 0) return true;
    if (!owner_) return false;
    ConsensusRowEntry entry;
    if (!owner_->GetRowEntry(row, entry)) return false;
    SelectedResult r = resultFor(1, 0, entry.hit, row, col);
    // Only columns 1 and 4 open a view; both carry the row's protein index.
    r.entryIndex = entry.protein;
    if (col == 1)
        r.viewType = 6;
    else if (col == 4)
        r.viewType = 4;
    else
        return false;
    RequestResultsWindow(r);
    return true;
}

void CBlastGrid::AddHit(int rows) {
    if (rows <= 0) return;
    // New rows go after the last row; with 20 rows, AddHit(3) inserts rows 21 to 23.
    const int first = GetRowCount() + 1;
    InsertRows(first, rows);
    const int last = GetRowCount();
    // Columns 1 and 2 are left-aligned text. Columns 3 up to the last are fixed-point numbers with
    // 2 decimals, styled only when the grid has more than 2 columns.
    SetStyleRange(CGXRange::cells(first, 1, last, 2),
                  CGXStyle()
                      .setValueType(GridValueType::Text)
                      .setAlignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (GetColCount() > 2)
        SetStyleRange(
            CGXRange::cells(first, 3, last, GetColCount()),
            CGXStyle().setValueType(GridValueType::Number).setFormat(GridNumberFormat::Fixed, 2));
}

bool CBlastGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    if (row == 0) return true;
    // Only text cells in columns 1 to 5 open anything, and whichever one is clicked, column 1's
    // text is the reference.
    if (col < 1 || col > 5 || GetValueRowCol(row, col).isEmpty() || !owner_) return false;
    SelectedResult r = resultFor(owner_->GetResultKind(), 2, owner_->GetShownHit(), row, col);
    r.reference = GetValueRowCol(row, 1);
    RequestResultsWindow(r);
    return true;
}

void CBlastGrid::OnLButtonDownRowCol(int row, int) {
    // Keeps column 2's text of the pressed row for PressedText, but only while an owner is set.
    if (owner_) pressedText_ = GetValueRowCol(row, 2);
}

}  // namespace zar
