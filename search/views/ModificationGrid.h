#pragma once
// Differential modifications (residues and mass) of the search-parameter pages and the database
// indexer, and the checks both modification grids share.

#include "platform/grid/GridWnd.h"

namespace zar {

// Gives a cell range the tool tip: row 0 the whole column, else column 0 the whole row, else the
// cell.
void SetGridToolTip(CGXGridWnd& grid, int row, int col, const QString& text);

class CModificationGrid : public CGXGridWnd {
  public:
    using CGXGridWnd::CGXGridWnd;
    void SetToolTip(int row, int col, const QString& text) {
        SetGridToolTip(*this, row, col, text);
    }

  protected:
    bool CanEditCell(int, int) override { return true; }
    bool OnValidateCell(int row, int col) override;
};

// The mass check both modification grids apply; false with the warning and 0 in the cell, or
// with the cell as it was for a mass finer than the parameter file keeps.
bool ValidateModificationMass(CGXGridWnd& grid, int row, int col, const QString& text);

}  // namespace zar
