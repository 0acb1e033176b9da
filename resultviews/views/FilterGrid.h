#pragma once
// Spectra of the filter pages: column 1 holds the selection check boxes.

#include "platform/grid/GridWnd.h"

namespace zar {

// Spectra of the filter pages: column 1 holds the selection check boxes.
class CFilterGrid : public CGXGridWnd {
  public:
    using CGXGridWnd::CGXGridWnd;

  protected:
    bool CanEditCell(int, int col) override { return col == 1; }
    void OnModifyCell(int row, int col) override;
};

}  // namespace zar
