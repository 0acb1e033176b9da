#pragma once
// Ion lists of the Pepmatch and select-ions views.

#include "frame/grids/DisplayOnlyGrid.h"

namespace zar {

// Ion lists of the Pepmatch and select-ions views.
class CIonListGrid : public CDisplayOnlyGrid {
  public:
    using CDisplayOnlyGrid::CDisplayOnlyGrid;
};

}  // namespace zar
