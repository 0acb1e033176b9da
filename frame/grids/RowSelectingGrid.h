#pragma once
// A result table's grid whose rows name hits: a press keeps the cell pressed, and the row a
// press or a key reaches makes its hit the selected one (the grid says how).

#include "frame/grids/OwnedGrid.h"

namespace zar {

template <class Owner>
class CRowSelectingGrid : public COwnedGrid<Owner> {
  public:
    using COwnedGrid<Owner>::COwnedGrid;
    int PressedRow() const { return pressedRow_; }
    int PressedCol() const { return pressedCol_; }

  protected:
    void OnLButtonDownRowCol(int row, int col) override {
        pressedRow_ = row;
        pressedCol_ = col;
        SelectRow(row, col);
    }
    void OnMovedCurrentCell(int row, int col) override { SelectRow(row, col); }
    // The row's hit becomes the selected one, however the row was reached.
    virtual void SelectRow(int row, int col) = 0;

  private:
    int pressedRow_ = 0;
    int pressedCol_ = 0;
};

}  // namespace zar
