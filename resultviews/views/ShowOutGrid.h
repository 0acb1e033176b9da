#pragma once
// The ranked hits of one spectrum: a click opens the results window or a BLAST look-up.

#include "document/HitNumber.h"
#include "document/ViewKinds.h"
#include "frame/grids/OwnedGrid.h"

namespace zar {

// What the show-output grid asks of its view.
class CShowOutGridOwner {
  public:
    virtual ~CShowOutGridOwner() = default;
    virtual HitNumber GetShownHit() const = 0;
    virtual ResultKind GetResultKind() const = 0;
};

class CShowOutGrid : public COwnedGrid<CShowOutGridOwner> {
  public:
    using COwnedGrid::COwnedGrid;

  protected:
    bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers flags,
                                const QPoint& pt) override;
};

}  // namespace zar
