#pragma once
// Protein sequences of the protein report (second grid) and the retrieve view.

#include "frame/grids/DisplayOnlyGrid.h"

namespace zar {

// Protein sequences of the protein report (second grid) and the retrieve view.
class CSequenceGrid : public CDisplayOnlyGrid {
  public:
    using CDisplayOnlyGrid::CDisplayOnlyGrid;
};

}  // namespace zar
