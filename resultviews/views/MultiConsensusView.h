#pragma once
// The protein consensus table of File > Open Multiple Results, shown by itself: one bold grey
// row per protein of the combined result folders, each followed by its matches that pass the
// multiple-file consensus options, with the file each came from. Full layout (XCorr, Delta Cn,
// Sp, RSp) or, with the options' score-only flag, the combined score alone.

#include "resultviews/views/ProteinTableView.h"

namespace zar {

class CMultiConsensusView : public CProteinTableView {
    Q_OBJECT
  public:
    static constexpr const char* kClassName = "CMultiConsensusView";

    explicit CMultiConsensusView(QWidget* parent = nullptr);
    const char* ViewClassName() const override { return kClassName; }
};

// Sort key of a click on a title of the multiple-file consensus table in the full or the
// score-only layout, -1 for a title that does not sort.
int MultiConsensusTitleToSortKey(int row, int col, bool singleScore);

}  // namespace zar
