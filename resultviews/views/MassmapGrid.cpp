#include "resultviews/views/MassmapGrid.h"

#include "document/TextHelpers.h"
#include "document/ZarMessages.h"
#include "frame/FrameServices.h"
#include "frame/grids/GridServices.h"
#include "platform/messages/Messages.h"
#include "resultviews/views/BlastLookup.h"
#include "resultviews/views/ResultGridCells.h"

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
    int number = 0;
    if (entry.kind == ConsensusRowEntry::kMatchRow) {
        const MatchLayout layout = ShownMatchLayout();
        const QString peptide =
            GetValueRowCol(row, MatchColumnNumber(layout, SummaryColumn::Sequence));
        switch (MatchColumnAt(layout, col)) {
            case SummaryColumn::Scans:
                r.viewType = ResultsViewType::SearchInfo;
                break;
            case SummaryColumn::MassToCharge:
                r.viewType = ResultsViewType::ShowOut;
                break;
            case SummaryColumn::Sequence:
                // A match of any rank: the peptide the row shows, not the hit's top one.
                BlastPeptide(ExtractPeptideSequence(peptide));
                return true;
            case SummaryColumn::Ions:
                r.viewType = ResultsViewType::DisplayIons;
                r.peptide = peptide;
                break;
            case SummaryColumn::Count:
                if (!PositiveCellNumber(*this, row, col, number)) return true;
                r.viewType = ResultsViewType::Blast;
                r.peptide = peptide;
                r.furtherReferences = number;
                break;
            default:
                return false;
        }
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
