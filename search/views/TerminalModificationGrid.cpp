/*
 * Validates edits of the terminal-modification grid: only non-empty text in column 2 is checked as
 * a modification mass.
 */
#include "search/views/TerminalModificationGrid.h"

namespace zar {

bool CTerminalModificationGrid::OnValidateCell(int row, int col) {
    const QString text = GetCurrentText();
    if (text.isEmpty() || col != 2) return true;
    return ValidateModificationMass(*this, row, col, text);
}

}  // namespace zar
