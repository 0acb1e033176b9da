#pragma once
// Terminal modifications (mass) of the search-parameter pages and the database indexer.

#include "search/views/ModificationGrid.h"

namespace zar {

class CTerminalModificationGrid : public CGXGridWnd {
  public:
    using CGXGridWnd::CGXGridWnd;
    void SetToolTip(int row, int col, const QString& text) {
        SetGridToolTip(*this, row, col, text);
    }

  protected:
    bool CanEditCell(int, int col) override { return col > 1; }
    bool OnValidateCell(int row, int col) override;
};

}  // namespace zar
