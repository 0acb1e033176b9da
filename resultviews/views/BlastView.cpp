/*
 * Shows the database proteins that contain a result's peptide. StartDatabaseSearch resolves the
 * result into hit_, reference_ and sequence_, which the grid and the look-up read back through the
 * owner getters. It then resets the grid and starts the sequence look-up. OnSearchResult later
 * writes the found rows into the grid and counts them in hitRows_. OnInitialUpdate must have laid
 * out the columns before any rows are styled, so StartDatabaseSearch calls it itself.
 */
#include "resultviews/views/BlastView.h"

#include "databases/DatabaseSearch.h"
#include "databases/views/DatabaseStatusDlg.h"
#include "document/SearchResults.h"
#include "document/TextHelpers.h"
#include "resultviews/views/ResultsStatusDlg.h"
#include "resultviews/views/ResultsWindow.h"

#include <QLabel>
#include <QPrinter>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace zar {
namespace {

struct BlastColumnTitle {
    BlastColumn column;
    const char* title;
    int width;
};
constexpr BlastColumnTitle kBlastColumnTitles[] = {{BlastColumn::Reference, "Reference", 225},
                                                   {BlastColumn::Sequence, "Sequence", 424},
                                                   {BlastColumn::Mass, "Mass", 85},
                                                   {BlastColumn::Position, "Position", 85}};
// The title table must list every grid column exactly once, because OnInitialUpdate sets titles
// and widths only from it.
static_assert(std::size(kBlastColumnTitles) == kBlastColumnCount);

}  // namespace

CBlastView::CBlastView(CResultsFormHost* owner, QWidget* parent)
    : CLookupFormView(owner, parent),
      database_(new QLabel(QStringLiteral("Database:"), this)),
      grid_(new CBlastGrid(this)) {
    setObjectName(QStringLiteral("CBlastView"));
    grid_->setObjectName(QStringLiteral("BlastGrid"));
    database_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(database_);
    layout->addWidget(grid_, 1);
}

void CBlastView::OnInitialUpdate() {
    // StartDatabaseSearch calls this on every search, so the column setup runs only once.
    if (initialised_) return;
    initialised_ = true;
    grid_->SetGridOwner(this);
    grid_->SetColCount(kBlastColumnCount);
    grid_->SetPrintMargins(kResultListPrintMargins);
    for (const BlastColumnTitle& title : kBlastColumnTitles) {
        grid_->SetValueRange(0, BlastColumnNumber(title.column), QString::fromLatin1(title.title));
        grid_->SetColWidth(BlastColumnNumber(title.column), title.width);
    }
    grid_->SetRowCount(0);
    // Rows are added through AddHit so that the first kMinRows rows carry the column styles.
    grid_->AddHit(kMinRows);
}

QString CBlastView::DatabaseText() const {
    return database_->text();
}

void CBlastView::StartDatabaseSearch(const SelectedResult& item, int rows) {
    // While another search is running, the call is handed over as a lambda with the same item and
    // rows, and this call leaves the view untouched.
    if (DeferWhileSearching([this, item, rows] { StartDatabaseSearch(item, rows); })) return;
    OnInitialUpdate();
    kind_ = item.kind;
    const CSearchResults* set = ReadyResultsOfKind(item.kind);
    // TargetOfResult also fills reference_ and sequence_, and these are what the look-up and the
    // title use.
    const SearchHitRecord* hit =
        set ? TargetOfResult(*set, item, &reference_, &sequence_) : nullptr;
    hit_ = hit ? hit->hitNumber() : HitNumber();
    hitRows_ = 0;
    // Only data cells are cleared. max(1, …) keeps the range valid when the grid has no rows.
    grid_->ClearCells(CGXRange::cells(1, 1, std::max(1, grid_->GetRowCount()), kBlastColumnCount));
    // The grid is resized to max(kMinRows, rows). For example, rows = 3 gives 50: a grid of 60
    // loses rows 51 to 60, and a grid of 40 gains 10 styled rows.
    const int wanted = std::max(kMinRows, rows);
    if (grid_->GetRowCount() > wanted) grid_->RemoveRows(wanted + 1, grid_->GetRowCount());
    if (grid_->GetRowCount() < wanted) grid_->AddHit(wanted - grid_->GetRowCount());
    // Without a ready result set, the grid stays cleared and neither the title nor the label
    // changes.
    if (!set) return;
    if (Owner()) Owner()->SetTitle(QStringLiteral("Blast - ") + sequence_);
    // With neither a reference nor a sequence there is nothing to look up, so no look-up is
    // started.
    if (reference_.isEmpty() && sequence_.isEmpty()) return;
    database_->setText(QStringLiteral("Database: ") + (hit ? hit->databaseFile : QString()));
    StartLookup(CDatabaseStatusDlg::kSearchBySequence);
}

void CBlastView::OnSearchResult(std::any& result) {
    const auto* found = std::any_cast<SequenceLookupResult>(&result);
    // Results of any other type are ignored.
    if (!found) return;
    const int count = static_cast<int>(found->rows.size());
    if (grid_->GetRowCount() < count) {
        const int missing = count - grid_->GetRowCount();
        // Growth is rounded up to whole kRowGrowth steps. For example, 73 proteins on 50 rows give
        // missing = 23, so (23 + 9) / 10 * 10 = 30 rows are added, making 80.
        grid_->AddHit((missing + kRowGrowth - 1) / kRowGrowth * kRowGrowth);
    }
    // Updates are locked so the grid repaints once after all rows are written, not once per cell.
    grid_->LockUpdate(true);
    for (int r = 1; r <= count; ++r) {
        const SequenceLookupRow& row = found->rows[static_cast<std::size_t>(r - 1)];
        grid_->SetValueRange(r, BlastColumnNumber(BlastColumn::Reference), row.reference);
        grid_->SetValueRange(r, BlastColumnNumber(BlastColumn::Sequence),
                             QString::fromStdString(row.sequence));
        grid_->SetValueRange(r, BlastColumnNumber(BlastColumn::Mass), row.mass);
        grid_->SetValueRange(r, BlastColumnNumber(BlastColumn::Position), row.positionText());
    }
    grid_->LockUpdate(false);
    // Rows after the found count keep the cells cleared by StartDatabaseSearch.
    hitRows_ = count;
}

QString CBlastView::ClipboardSequence() const {
    return grid_->PressedText();
}

int CBlastView::PrintReport(QPrinter& printer) {
    grid_->Print(&printer, Owner() ? Owner()->HostTitle() : QString());
    return 1;
}

}  // namespace zar
