/*
 * Cell checks for the modification grids. Residue text must come from the residue alphabet. Mass
 * text must be a number within the modification mass range, with no more decimals than the
 * parameter file keeps. The mass check is a free function so the other modification grid can share
 * it; on refusal it sets a warning and may reset the cell.
 */
#include "search/views/ModificationGrid.h"

#include "frame/grids/GridValidation.h"
#include "platform/core/Numbers.h"
#include "search/views/DecimalsField.h"

namespace zar {

void SetGridToolTip(CGXGridWnd& grid, int row, int col, const QString& text) {
    const CGXStyle tip = CGXStyle().setToolTip(text);
    // Row 0 holds the column titles and column 0 the row headers, so a tip given there covers the
    // whole column or row.
    if (row == 0)
        grid.SetStyleRange(CGXRange::cols(col, col), tip);
    else if (col == 0)
        grid.SetStyleRange(CGXRange::rows(row, row), tip);
    else
        grid.SetStyleRange(CGXRange::cell(row, col), tip);
}

bool ValidateModificationMass(CGXGridWnd& grid, int row, int col, const QString& text) {
    double value = 0;
    if (!ReadGridNumber(text, value)) {
        grid.SetWarningText(
            QStringLiteral("Please enter only numeric values for the modification"));
        // Text that is not a number is replaced by 0 in the cell, together with the warning.
        grid.SetValueRange(row, col, 0.0);
        return false;
    }
    // Both bounds are inclusive: a mass equal to either limit passes.
    if (value < kMinModificationMass || value > kMaxModificationMass) {
        grid.SetWarningText(QCFormat("Please enter a value between %.1lf - %.1lf!",
                                     kMinModificationMass, kMaxModificationMass));
        grid.SetValueRange(row, col, 0.0);
        return false;
    }
    // The parameter file keeps a mass to four decimals: a finer one is refused, never cut
    // unseen. The cell keeps what it held.
    if (HasMoreDecimals(text.trimmed(), kStoredDecimals)) {
        grid.SetWarningText(
            QCFormat("Please enter no more than %d decimals (the parameter file "
                     "keeps %.*f)",
                     kStoredDecimals, kStoredDecimals, value));
        // Unlike the two checks above, the cell keeps the text so the user can shorten it.
        return false;
    }
    return true;
}

bool CModificationGrid::OnValidateCell(int row, int col) {
    const QString text = GetCurrentText();
    // An empty cell passes in either column, so a row can be cleared.
    if (text.isEmpty()) return true;
    if (col == 1) {
        if (OnlyResidues(text, kResidueAlphabet)) return true;
        SetWarningText(QStringLiteral("Please enter only amino acid residues"));
        // Residue text with anything outside the alphabet is emptied, not trimmed to the valid
        // part.
        SetValueRange(row, col, QString());
        return false;
    }
    if (col == 2) return ValidateModificationMass(*this, row, col, text);
    // Columns other than residues and mass pass unchecked.
    return true;
}

}  // namespace zar
