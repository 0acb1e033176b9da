#pragma once
// The peptide-mapping protein table: a click on a protein or match cell opens the results window, a
// BLAST look-up or a sort.

#include "document/ViewKinds.h"
#include "frame/grids/OwnedGrid.h"
#include "resultviews/views/ConsensusRowEntry.h"

namespace zar {

// What the peptide-mapping and multiple-file consensus grids ask of their views.
class CProteinTableGridOwner {
  public:
    virtual ~CProteinTableGridOwner() = default;
    // The row's entry; false for none.
    virtual bool GetRowInfo(int row, ConsensusRowEntry& entry) const = 0;
    // A click on a title: row 0 the protein titles, row 1 the match titles.
    virtual void SortByColumn(int row, int col) = 0;
};

class CMassmapGrid : public COwnedGrid<CProteinTableGridOwner> {
  public:
    using COwnedGrid::COwnedGrid;
    int PressedRow() const { return pressedRow_; }
    int PressedCol() const { return pressedCol_; }

  protected:
    // Result-set kind of the table's hits, and the columns of its display-ions and BLAST cells.
    virtual ResultKind TableResultKind() const { return ResultKind::Massmap; }
    virtual int IonsColumn() const { return 6; }
    virtual int BlastResultsColumn() const { return 7; }
    virtual int LastCoverageColumn() const { return 3; }
    bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers flags,
                                const QPoint& pt) override;
    void OnLButtonDownRowCol(int row, int col) override;
    void OnMovedCurrentCell(int row, int col) override { selectRow(row, col); }

  private:
    void selectRow(int row, int col);

    int pressedRow_ = 0;
    int pressedCol_ = 0;
};

}  // namespace zar
