#pragma once
// A table as it was when taken: its values, styles and merged cells, numbered as the grid numbers
// them (row 0 the titles, column 0 the row headers). Work on another thread (an export, a
// printout) reads the snapshot, never the grid, while the window goes on changing the table.
// Every read is const and safe from any thread.
//
// A grid model hands one out with CGXGridModel::TakeSnapshot, on its own thread, quickly: a model
// that keeps its cells (the cell store) copies them as they lie, without a look at any text; a
// model that formats its rows from records of its own hands out an immutable copy (or shared
// handle) of those records with the formatting, implementing the few reads below.

#include "platform/grid/GridModel.h"
#include "platform/grid/GridStyle.h"

#include <QObject>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace zar {

class CGXGridSnapshot {
  public:
    virtual ~CGXGridSnapshot();

    virtual int GetRowCount() const = 0;
    virtual int GetColCount() const = 0;
    virtual bool IsEmpty(int row, int col) const = 0;
    virtual bool IsNumber(int row, int col) const = 0;
    virtual double GetNumber(int row, int col) const = 0;
    // The text of a text cell as stored; empty for a number or an empty cell.
    virtual QString GetText(int row, int col) const = 0;
    // The cell's effective style (grid, column, row and cell attributes laid over each other).
    virtual CGXStyle GetStyleRowCol(int row, int col) const = 0;
    virtual const std::vector<CGXGridModel::Span>& GetCoveredCells() const = 0;

    // The value as CGXGridModel::GetValue gives it (numbers as "%.13g").
    QString GetValueRowCol(int row, int col) const;
    // The text the cell shows, as CGXGridModel::GetDisplayText gives it.
    QString GetDisplayTextRowCol(int row, int col) const;
};

// The merged cell a cell lies in, over the rows firstRow..lastRow of a snapshot: the spans are
// sorted by row once instead of searched for every cell.
class CGXSnapshotSpans {
  public:
    CGXSnapshotSpans(const CGXGridSnapshot& cells, int firstRow, int lastRow);
    const CGXGridModel::Span* At(int row, int col) const;
    // Whether the cell lies under a span without being its first (top left) cell.
    bool IsCovered(int row, int col) const {
        const CGXGridModel::Span* s = At(row, col);
        return s && (s->top != row || s->left != col);
    }

  private:
    std::unordered_map<int, std::vector<CGXGridModel::Span>> byRow_;
};

// What a table lacks, said with its export and printout ("incomplete: 499 of 1011 files"): kept
// with the grid window by the view that knows it. Empty for a table that shows all it should.
void SetGridCaveat(QObject& grid, const QString& caveat);
QString GridCaveat(const QObject& grid);

}  // namespace zar
