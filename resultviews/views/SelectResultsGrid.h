#pragma once
// Result folders of the Select Results dialog: every cell may be edited.

#include "platform/grid/GridWnd.h"

class QKeyEvent;

namespace zar {

// Result folders of the Select Results dialog: every cell may be edited.
class CSelectResultsGrid : public CGXGridWnd {
  public:
    using CGXGridWnd::CGXGridWnd;

  protected:
    bool CanEditCell(int, int) override { return true; }
    // Enter on a cell that is not being typed in starts typing there; it never presses OK.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace zar
