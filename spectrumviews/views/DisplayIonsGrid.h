#pragma once
// Fragment ions of the display-ions view.

#include "frame/grids/DisplayOnlyGrid.h"

namespace zar {

// Fragment ions of the display-ions view.
class CDisplayIonsGrid : public CDisplayOnlyGrid {
  public:
    using CDisplayOnlyGrid::CDisplayOnlyGrid;
};

}  // namespace zar
