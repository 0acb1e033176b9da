#pragma once
// Computers of the queue page: only column 1 may be edited.

#include "platform/grid/GridWnd.h"

namespace zar {

// Computers of the queue page: only column 1 may be edited.
class CSorvexQueueGrid : public CGXGridWnd {
  public:
    using CGXGridWnd::CGXGridWnd;

  protected:
    bool CanEditCell(int, int col) override { return col == 1; }
};

}  // namespace zar
