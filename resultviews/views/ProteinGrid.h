#pragma once
// Proteins of the protein report (first grid).

#include "frame/grids/DisplayOnlyGrid.h"

namespace zar {

// Proteins of the protein report (first grid).
class CProteinGrid : public CDisplayOnlyGrid {
  public:
    using CDisplayOnlyGrid::CDisplayOnlyGrid;
};

}  // namespace zar
