#pragma once
// Result folders of the Select Results dialog: every cell may be edited.

#include "platform/grid/GridWnd.h"

namespace zar {

// Result folders of the Select Results dialog: every cell may be edited.
class CSelectResultsGrid : public CGXGridWnd {
  public:
    using CGXGridWnd::CGXGridWnd;

  protected:
    bool CanEditCell(int, int) override { return true; }
};

}  // namespace zar
