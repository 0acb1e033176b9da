#pragma once
// The proteins holding a hit's peptide: a click opens the protein's sequence.

#include <QString>
#include "document/HitNumber.h"
#include "document/ViewKinds.h"
#include "frame/grids/OwnedGrid.h"

namespace zar {

// The grid's columns, named by what each holds: the view writes its rows and the grid reads a
// clicked or pressed row by these names.
enum class BlastColumn { Reference = 1, Sequence = 2, Mass = 3, Position = 4 };
inline constexpr int kBlastColumnCount = 4;

constexpr int BlastColumnNumber(BlastColumn column) {
    return static_cast<int>(column);
}

// What the BLAST grid asks of the BLAST view.
class CBlastGridOwner {
  public:
    virtual ~CBlastGridOwner() = default;
    virtual ResultKind GetResultKind() const = 0;
    // The hit whose peptide the grid's proteins contain.
    virtual HitNumber GetShownHit() const = 0;
};

class CBlastGrid : public COwnedGrid<CBlastGridOwner> {
  public:
    using COwnedGrid::COwnedGrid;
    // Appends rows for hits that arrive; their cells get the columns' styles.
    void AddHit(int rows);
    QString PressedText() const { return pressedText_; }

  protected:
    bool OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers flags,
                                const QPoint& pt) override;
    void OnLButtonDownRowCol(int row, int col) override;

  private:
    QString pressedText_;
};

}  // namespace zar
