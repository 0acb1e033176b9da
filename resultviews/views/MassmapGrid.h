#pragma once
// The peptide-mapping protein table: a click on a protein or match cell opens the results window, a
// BLAST look-up or a sort.

#include "document/ViewKinds.h"
#include "frame/grids/RowSelectingGrid.h"
#include "resultviews/views/ConsensusRowEntry.h"
#include "resultviews/views/MassmapColumns.h"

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

class CMassmapGrid : public CRowSelectingGrid<CProteinTableGridOwner> {
  public:
    using CRowSelectingGrid::CRowSelectingGrid;

  protected:
    // Result-set kind of the table's hits, the layout of its match rows as shown, and the last
    // column of a protein row that opens the protein's coverage.
    virtual ResultKind TableResultKind() const { return ResultKind::Massmap; }
    virtual MatchLayout ShownMatchLayout() const { return MatchLayout::Massmap; }
    virtual int LastCoverageColumn() const { return kProteinReferenceLastColumn; }
    bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers flags,
                                const QPoint& pt) override;
    // The peptide-mapping table tells the frame the match's hit; the multiple-file table has
    // no trace to mark.
    void SelectRow(int row, int col) override;
};

}  // namespace zar
