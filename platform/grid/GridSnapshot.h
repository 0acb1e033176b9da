#pragma once
// A copy of a grid's cells, their values and styles as they were when it was taken, read the
// way the grid window reads them: work on another thread (an export) reads this copy while the
// table goes on changing. Taking it copies the cells in blocks; the texts are shared.

#include "platform/grid/GridModel.h"
#include "platform/grid/GridStyle.h"

#include <QString>

#include <memory>

namespace zar {

class CGXGridSnapshot {
  public:
    // Take it on the model's thread; it may then be read on any thread, and must go on the
    // model's thread again.
    explicit CGXGridSnapshot(const CGXGridModel& model);

    int GetRowCount() const { return model_->GetRowCount(); }
    int GetColCount() const { return model_->GetColCount(); }
    QString GetValueRowCol(int row, int col) const { return model_->GetValue(row, col); }
    QString GetDisplayTextRowCol(int row, int col) const {
        return model_->GetDisplayText(row, col);
    }
    CGXStyle GetStyleRowCol(int row, int col) const { return model_->GetStyle(row, col); }
    const CGXGridModel* GetModel() const { return model_.get(); }

  private:
    std::unique_ptr<const CGXGridModel> model_;
};

}  // namespace zar
