#pragma once
// The consensus protein table of the summary layout: a click on a protein opens its report.

#include "frame/grids/OwnedGrid.h"
#include "resultviews/views/ConsensusRowEntry.h"

namespace zar {

// What the consensus grid asks of the consensus view.
class CConsensusGridOwner {
  public:
    virtual ~CConsensusGridOwner() = default;
    // The row's entry; false for none.
    virtual bool GetRowEntry(int row, ConsensusRowEntry& entry) const = 0;
};

class CConsensusGrid : public COwnedGrid<CConsensusGridOwner> {
  public:
    using COwnedGrid::COwnedGrid;

  protected:
    bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers flags,
                                const QPoint& pt) override;
};

}  // namespace zar
