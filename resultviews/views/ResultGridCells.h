#pragma once
// What the result tables' clicks share: the result a cell names, and counts read from cells.

#include "document/SelectedResult.h"

namespace zar {

class CGXGridWnd;

// The result of a clicked cell, for the results window.
SelectedResult ResultForCell(ResultKind kind, ResultsViewType viewType, HitNumber hit, int row,
                             int col);

// A cell that reads as a number greater than zero.
bool PositiveCellNumber(const CGXGridWnd& grid, int row, int col, int& value);

}  // namespace zar
