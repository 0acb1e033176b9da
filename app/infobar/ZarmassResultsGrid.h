#pragma once
// ZARMASS results of the Info Bar.

#include "frame/grids/DisplayOnlyGrid.h"

namespace zar {

// ZARMASS results of the Info Bar.
class CZarmassResultsGrid : public CDisplayOnlyGrid {
  public:
    using CDisplayOnlyGrid::CDisplayOnlyGrid;
};

}  // namespace zar
