#pragma once
// The table of a loaded peptide-mapping search, the lower pane of the peptide-mapping layout:
// one bold grey row per protein, each followed by its matches that pass the peptide-mapping
// options. A click on a title sorts the matches of every protein; a click on a cell opens the
// results window on the view of its column.

#include "resultviews/views/ProteinTableView.h"

namespace zar {

class CMassmapView : public CProteinTableView {
    Q_OBJECT
  public:
    static constexpr const char* kClassName = "CMassmapView";

    explicit CMassmapView(QWidget* parent = nullptr);
    const char* ViewClassName() const override { return kClassName; }
};

// Sort key of a click on a title of the peptide-mapping table, -1 for a title that does not
// sort. Row 0 holds the protein titles, row 1 the match titles.
int MassmapTitleToSortKey(int row, int col);

}  // namespace zar
