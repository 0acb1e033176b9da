#pragma once
// Grids that only show values: no cell may be edited, clicks go to the grid's own handling.

#include "platform/grid/GridWnd.h"

namespace zar {

class CDisplayOnlyGrid : public CGXGridWnd {
  public:
    using CGXGridWnd::CGXGridWnd;

  protected:
    bool CanEditCell(int, int) override { return false; }
};

}  // namespace zar
