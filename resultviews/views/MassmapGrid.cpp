#include "resultviews/views/MassmapGrid.h"

#include "document/TextHelpers.h"
#include "document/ZarMessages.h"
#include "frame/FrameServices.h"
#include "frame/grids/GridServices.h"
#include "platform/messages/Messages.h"
#include "resultviews/SummaryColumns.h"
#include "resultviews/views/BlastLookup.h"
#include "resultviews/views/ResultGridCells.h"

#include <optional>

namespace zar {

bool CMassmapGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers, const QPoint&) {
    if (!owner_) return false;
    if (row == 0 || row == 1) {
        owner_->SortByColumn(row, col);
        return true;
    }
    ConsensusRowEntry entry;
    if (!owner_->GetRowInfo(row, entry)) return false;
    SelectedResult r = ResultForCell(TableResultKind(), ResultsViewType::None, entry.hit, row, col);
    if (entry.kind == ConsensusRowEntry::kMatchRow) {
        // A match's cells open what the summary's cells of the same names open.
        const MatchLayout layout = ShownMatchLayout();
        const SummaryColumn column = MatchColumnAt(layout, col);
        const QString peptide =
            GetValueRowCol(row, MatchColumnNumber(layout, SummaryColumn::Sequence));
        if (column == SummaryColumn::Sequence) {
            // A match of any rank: the peptide the row shows, not the hit's top one.
            BlastPeptide(ExtractPeptideSequence(peptide));
            return true;
        }
        const std::optional<ResultsViewType> view = SummaryColumnView(column);
        if (!view) return false;
        if (column == SummaryColumn::Count &&
            !PositiveCellNumber(*this, row, col, r.furtherReferences))
            return true;
        r.viewType = *view;
        if (column == SummaryColumn::Ions || column == SummaryColumn::Count) r.peptide = peptide;
    } else if (entry.kind == ConsensusRowEntry::kProteinRow) {
        r.entryIndex = entry.protein;
        if (col >= kProteinReferenceColumn && col <= LastCoverageColumn())
            r.viewType = ResultsViewType::Coverage;
        else if (col == kProteinEntriesColumn)
            r.viewType = ResultsViewType::ShowOutForEntry;
        else
            return false;
    } else {
        return false;
    }
    RequestResultsWindow(r);
    return true;
}

void CMassmapGrid::SelectRow(int row, int col) {
    // The peptide-mapping layout's trace marks the current match: the frame is told its hit
    // number, which names the hit however the set is sorted.
    ConsensusRowEntry entry;
    if (!owner_ || TableResultKind() != ResultKind::Massmap || !owner_->GetRowInfo(row, entry) ||
        entry.kind != ConsensusRowEntry::kMatchRow)
        return;
    PostMessage(CFrameServices::MainWindow(), kMsgMassmapCellSelected,
                static_cast<WPARAM>(entry.hit.value()), col);
}

}  // namespace zar
