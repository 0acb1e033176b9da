#pragma once
// The multiple-file protein table: the peptide-mapping table's clicks with its own columns.

#include "resultviews/views/MassmapGrid.h"

namespace zar {

class CMultiConsensusGrid : public CMassmapGrid {
  public:
    using CMassmapGrid::CMassmapGrid;

  protected:
    ResultKind TableResultKind() const override { return ResultKind::MultiConsensus; }
    MatchLayout ShownMatchLayout() const override {
        return MultiConsensusLayoutOfColumnCount(GetColCount());
    }
    int LastCoverageColumn() const override { return 2; }
};

}  // namespace zar
