/*
 * Validates and edits the m/z grid. A typed entry must be a number from kMinValue to kMaxValue,
 * and each change asks the owning sheet to re-evaluate its calculation buttons. A plain Delete
 * outside editing removes the selected cells and packs the remaining column-1 values upward, then
 * reports the new count plus one to the owner.
 */
#include "interpretation/views/ZarmassCalcGrid.h"

namespace zar {

bool CZarmassCalcGrid::OnValidateCell(int row, int col) {
    const QString text = GetCurrentText();
    // An empty cell is accepted, so an entry can be cleared.
    if (text.isEmpty()) return true;
    double value = 0;
    if (!ReadGridNumber(text, value)) {
        SetWarningText(QStringLiteral("Please enter only numeric values for the modification"));
        // A refused entry shows its warning and sets the cell to 0.0.
        SetValueRange(row, col, 0.0);
        return false;
    }
    if (value < kMinValue || value > kMaxValue) {
        SetWarningText(QStringLiteral("Please enter a value between 100.0 - 200000.0!"));
        SetValueRange(row, col, 0.0);
        return false;
    }
    return true;
}

void CZarmassCalcGrid::OnCellChanged(int, int) {
    if (owner_) owner_->EnableCalculation();
}

bool CZarmassCalcGrid::OnGridKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Shift+Delete, other keys, and Delete during cell editing fall through to the grid's default
    // handling.
    if (key != Qt::Key_Delete || (modifiers & Qt::ShiftModifier)) return false;
    if (state() == QAbstractItemView::EditingState) return false;
    int row = 0, col = 0;
    if (!GetCurrentCell(row, col)) return false;
    DeleteAndCompact();
    return true;
}

void CZarmassCalcGrid::DeleteAndCompact() {
    DeleteSelectedCells();
    viewport()->update();
    QStringList values;
    // Rows are 1-based; the non-empty values of column 1 are gathered from top to bottom.
    for (int r = 1; r <= GetRowCount(); ++r) {
        const QString v = GetValueRowCol(r, 1);
        if (!v.isEmpty()) values.append(v);
    }
    ClearCells(CGXRange::cells(1, 1, GetRowCount(), GetColCount()));
    for (int i = 0; i < values.size() && i < GetRowCount(); ++i) {
        double number = 0;
        // Values that read as numbers go back as numbers, and the rest as their text.
        if (ReadGridNumber(values[i], number))
            SetValueRange(i + 1, 1, number);
        else
            SetValueRange(i + 1, 1, values[i]);
    }
    if (owner_) {
        owner_->EnableCalculation();
        // Example: with three values left, the owner receives 4.
        owner_->SetCappedValue(static_cast<int>(values.size()) + 1);
    }
}

}  // namespace zar
