#pragma once
// A grid whose clicks go to the window that owns it, through the owner's interface; its cells
// only show values.

#include "platform/grid/GridWnd.h"

#include <cstdint>

namespace zar {

template <class Owner>
class COwnedGrid : public CGXGridWnd {
  public:
    using CGXGridWnd::CGXGridWnd;
    void SetGridOwner(Owner* owner) {
        owner_ = owner;
        CGXGridWnd::SetGridOwner(reinterpret_cast<std::uintptr_t>(owner));
    }

  protected:
    bool CanEditCell(int, int) override { return false; }

    Owner* owner_ = nullptr;
};

}  // namespace zar
