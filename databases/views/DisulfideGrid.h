#pragma once
// Cysteine pairs of the disulfide-bond dialog: column 2 holds the link choice.

#include "platform/grid/GridWnd.h"

namespace zar {

// Cysteine pairs of the disulfide-bond dialog: column 2 holds the link choice.
class CDisulfideGrid : public CGXGridWnd {
  public:
    using CGXGridWnd::CGXGridWnd;

  protected:
    // In column 2 the cell decides: a read-only cell stays as it is.
    bool CanEditCell(int row, int col) override {
        return col == 2 && !GetStyleRowCol(row, col).readOnly.value_or(false);
    }
    void OnModifyCell(int row, int col) override;
};

}  // namespace zar
