/*
 * Fills the ranked-hits table of one spectrum from its ".out" file. FillFromOutFile picks the
 * result set by kind, has it parse the file, then writes one row per displayed record.
 * ShowOutForEntry shows the first valid hit of a protein entry and lists the entry's distinct hits
 * in the window's combo. Column titles and widths come from kColumnInfo, which is checked at
 * compile time against kShowOutColumns. OnInitialUpdate is called lazily before the first fill or
 * print, and the Sequence column takes the spare width whenever the view or the grid's viewport is
 * resized.
 */
#include "resultviews/views/ShowOutView.h"

#include "resultviews/views/ResultsStatusMessages.h"

#include "document/MassmapResults.h"
#include "document/MultiConsensusResults.h"
#include "document/SorvexResults.h"
#include "document/ZarMessages.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/ProgramPrinter.h"
#include "frame/TableFit.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "resultviews/views/ResultsStatusDlg.h"
#include "resultviews/views/ResultsWindow.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace zar {
namespace {

// Title and starting width of one table column.
struct Column {
    SummaryColumn column;
    const char* title;
    int width;
};
// In the table's order.
constexpr Column kColumnInfo[] = {{SummaryColumn::MassToCharge, "m/z", 65},
                                  {SummaryColumn::Sequence, "Sequence", 128},
                                  {SummaryColumn::Reference, "Reference", 135},
                                  {SummaryColumn::Database, "Database", 80},
                                  {SummaryColumn::XCorr, "XCorr", 65},
                                  {SummaryColumn::DeltaCn, "Delta Cn", 65},
                                  {SummaryColumn::Sp, "Sp", 65},
                                  {SummaryColumn::RSp, "RSp", 50},
                                  {SummaryColumn::Ions, "Ions", 50},
                                  {SummaryColumn::Count, "Count", 50}};

// Holds at compile time only if kColumnInfo lists exactly the columns of kShowOutColumns in the
// same order, so kColumnInfo[c - 1] always describes grid column c.
constexpr bool InTableOrder() {
    if (std::size(kColumnInfo) != kShowOutColumns.size()) return false;
    for (std::size_t i = 0; i < kShowOutColumns.size(); ++i)
        if (kColumnInfo[i].column != kShowOutColumns[i]) return false;
    return true;
}
static_assert(InTableOrder(), "a title for every column, in the table's order");

// Grid column (from 1) of a column, or 0 if the table lacks it.
constexpr int Col(SummaryColumn column) {
    return ShowOutColumnNumber(column);
}

}  // namespace

CShowOutView::CShowOutView(CResultsFormHost* owner, QWidget* parent)
    : CResultsFormView(owner, parent) {
    setObjectName(QStringLiteral("ShowOutView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    grid_ = new CShowOutGrid(this);
    grid_->setObjectName(QStringLiteral("ShowOutGrid"));
    layout->addWidget(grid_);
    // The columns follow the grid's visible width, which is known only once it is laid out.
    grid_->viewport()->installEventFilter(this);
}

// The setup inside the guard runs once; fitting the Sequence column runs on every call.
void CShowOutView::OnInitialUpdate() {
    if (!initialised_) {
        grid_->SetGridOwner(this);
        grid_->SetColCount(kColumns);
        grid_->SetPrintMargins(kResultListPrintMargins);
        for (int c = 1; c <= kColumns; ++c) {
            grid_->SetValueRange(0, c, QString::fromLatin1(kColumnInfo[c - 1].title));
            grid_->SetColWidth(c, kColumnInfo[c - 1].width);
        }
        // Styles the default 50 rows before any data arrives.
        PrepareRows(rowCount_);
        initialised_ = true;
    }
    FitSequenceColumn();
}

bool CShowOutView::IsCommandEnabled(int id) const {
    return id == ID_FILE_PRINT;
}

void CShowOutView::OnCommand(int id) {
    if (id != ID_FILE_PRINT) return;
    // Printing before the view was first shown sets up the titles and styles first, so they appear
    // on the page.
    if (!initialised_) OnInitialUpdate();
    grid_->PrintWithDialog(ProgramPrinter(), this,
                           Title().isEmpty() ? QStringLiteral("ShowOut") : Title());
}

// Row count only grows: after 50 rows, a file with 12 hits keeps 50 styled rows, all cleared, of
// which 12 are then written. With n <= 0 the cells are cleared and the styles are left alone.
void CShowOutView::PrepareRows(int n) {
    if (n <= 0) {
        grid_->ClearCells(CGXRange::cells(1, 1, grid_->GetRowCount(), grid_->GetColCount()));
        return;
    }
    rowCount_ = std::max(rowCount_, n);
    grid_->SetRowCount(rowCount_);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const int last = rowCount_;
    grid_->SetStyleRange(CGXRange::cells(1, 1, last, kColumns), CGXStyle().setReadOnly(true));
    // Sequence through Database is one contiguous range (columns 2 to 4) of left-aligned text;
    // this depends on the kShowOutColumns order.
    grid_->SetStyleRange(
        CGXRange::cells(1, Col(SummaryColumn::Sequence), last, Col(SummaryColumn::Database)),
        CGXStyle().setAlignment(left).setValueType(GridValueType::Text));
    // Places shown per numeric column: an XCorr of 2.5 reads 2.500, and RSp shows no decimals.
    const std::pair<SummaryColumn, int> decimals[] = {{SummaryColumn::MassToCharge, 3},
                                                      {SummaryColumn::XCorr, 3},
                                                      {SummaryColumn::DeltaCn, 3},
                                                      {SummaryColumn::Sp, 1},
                                                      {SummaryColumn::RSp, 0}};
    for (const auto& [column, places] : decimals)
        grid_->SetStyleRange(CGXRange::cells(1, Col(column), last, Col(column)),
                             CGXStyle()
                                 .setAlignment(right)
                                 .setValueType(GridValueType::Number)
                                 .setFormat(GridNumberFormat::Fixed, places));
    // Ions and Count are right-aligned but get no number type, because Ions holds "matched/total"
    // text and Count can be blank.
    grid_->SetStyleRange(
        CGXRange::cells(1, Col(SummaryColumn::Ions), last, Col(SummaryColumn::Count)),
        CGXStyle().setAlignment(right));
    // Clears every row, so values from a longer earlier list do not stay below the new one.
    grid_->ClearCells(CGXRange::cells(1, 1, last, kColumns));
}

// Null when there is no document, the kind has no set here, or the set is still loading.
CSearchResults* CShowOutView::SetOfKind(ResultKind kind) {
    CZarDoc* doc = CZarDoc::GetDoc();
    if (!doc) return nullptr;
    CSearchResults* set = nullptr;
    switch (kind) {
        case ResultKind::Sorvex:
            set = doc->GetSorvexResults();
            break;
        case ResultKind::Massmap:
            set = doc->GetMassmapResults();
            break;
        case ResultKind::MultiConsensus:
            set = doc->GetMultiConsensusResults();
            break;
        default:
            return nullptr;
    }
    // A set that a worker is filling is not read here.
    return CResultsStatusDlg::IsLoading(set) ? nullptr : set;
}

// The static_casts rely on the kind matching the set's class, which holds for sets taken from
// SetOfKind by that same kind.
void CShowOutView::ParseForDisplay(CSearchResults* set, ResultKind kind, const QString& path) {
    switch (kind) {
        case ResultKind::Sorvex:
            static_cast<CSorvexResults*>(set)->ParseOutFileForDisplay(path);
            break;
        case ResultKind::Massmap:
            static_cast<CMassmapResults*>(set)->ParseOutFileForDisplay(path);
            break;
        case ResultKind::MultiConsensus:
            static_cast<CMultiConsensusResults*>(set)->ParseOutFileForDisplay(path);
            break;
        default:
            break;
    }
    // An indexed database that cannot be opened for a reference is told here.
    ShowResultsStatuses(*set);
}

void CShowOutView::ShowOut(const SelectedResult& item) {
    FillFromOutFile(item.kind, item.hit, 0);
}

void CShowOutView::FillFromOutFile(ResultKind kind, HitNumber number, int keepList) {
    CSearchResults* set = SetOfKind(kind);
    if (!set) return;
    if (!initialised_) OnInitialUpdate();
    const QString folder = set->GetDirectory();
    CResultsFormHost* window = Owner();
    // keepList 0 empties the combo; ShowOutForEntry passes 1 and fills the combo itself
    // afterwards.
    if (keepList == 0 && window) window->ResetToolBarCombo();
    // The host is told through a posted message, with keepList as its first parameter; without a
    // window the target is null.
    PostMessage(window ? window->HostObject() : nullptr, kMsgOutputFileEnable,
                static_cast<WPARAM>(keepList), 0);

    const SearchHitRecord* hit = set->FindHit(number);
    // With no such hit, the title ends after "ShowOut - " and the table is left empty.
    const QString name = hit ? hit->fileInformation.trimmed() : QString();
    SetTitle(QStringLiteral("ShowOut - ") + name);

    if (hit) {
        const QString out = QStringLiteral(".out");
        // Uses the record's own path plus ".out". Otherwise the name is joined to the set's
        // folder, with ".out" added unless the name already ends in it (any case): "a.0100.0100.2"
        // becomes folder/a.0100.0100.2.out.
        const QString path = !hit->path.isEmpty() ? hit->path + out
                             : name.endsWith(out, Qt::CaseInsensitive)
                                 ? JoinPath(folder, name)
                                 : JoinPath(folder, name + out);
        ParseForDisplay(set, kind, path);
    }

    // Never reads past the display buffer's limit, even if the set reports more records.
    const int capacity = std::min(set->GetDisplayCount(), CSearchResults::kMaxDisplayRecords);
    int shown = 0;
    // The first pass counts displayed records, so the grid is sized before any row is written.
    if (hit) {
        for (int i = 0; i < capacity; ++i) {
            const SearchHitRecord* r = set->GetDisplayRecord(i);
            if (r && r->displayed) ++shown;
        }
    }
    PrepareRows(shown);
    // Grid updates are held back while the rows are written and released once afterwards.
    grid_->LockUpdate(true);
    int row = 0;
    for (int i = 0; hit && i < capacity; ++i) {
        const SearchHitRecord* r = set->GetDisplayRecord(i);
        if (!r || !r->displayed) continue;
        ++row;
        grid_->SetValueRange(row, Col(SummaryColumn::MassToCharge), r->hitMass);
        grid_->SetValueRange(row, Col(SummaryColumn::Sequence), r->peptide);
        grid_->SetValueRange(row, Col(SummaryColumn::Reference), r->reference);
        grid_->SetValueRange(row, Col(SummaryColumn::Database), r->databaseFile);
        grid_->SetValueRange(row, Col(SummaryColumn::XCorr), r->correlation);
        grid_->SetValueRange(row, Col(SummaryColumn::DeltaCn), r->deltaCorrelation);
        grid_->SetValueRange(row, Col(SummaryColumn::Sp), r->preliminaryScore);
        grid_->SetValueRange(row, Col(SummaryColumn::RSp), static_cast<double>(r->preliminaryRank));
        grid_->SetValueRange(row, Col(SummaryColumn::Ions),
                             QCFormat("%d/%d", r->ionsMatched, r->ionsTotal));
        // A blank Count cell is what makes a grid click on it do nothing, because it holds no
        // positive number.
        if (r->furtherReferences > 0)
            grid_->SetValueRange(row, Col(SummaryColumn::Count),
                                 static_cast<double>(r->furtherReferences));
        else
            grid_->SetValueRange(row, Col(SummaryColumn::Count), QString());
    }
    grid_->LockUpdate(false);
    // Kind and hit are stored only after a fill; an early return keeps the previous pair that grid
    // clicks use.
    kind_ = kind;
    hit_ = number;
}

// Shows the file of a protein entry's first valid hit. Does nothing for an out-of-range index, a
// missing set, or an entry with no valid hit the set can find.
void CShowOutView::ShowOutForEntry(ResultKind kind, int entryIndex) {
    CSearchResults* set = SetOfKind(kind);
    if (!set) return;
    const ProteinArray& proteins = set->GetProteins();
    if (entryIndex < 0 || entryIndex >= static_cast<int>(proteins.size())) return;
    const CProteinRecord& protein = *proteins[static_cast<size_t>(entryIndex)];
    std::vector<HitNumber> numbers;
    // All rank lists are joined in rank order, so "first" is the first valid number of the
    // earliest list that has one.
    for (const auto& list : protein.hitNumbersByRank)
        numbers.insert(numbers.end(), list.begin(), list.end());
    const auto valid = std::find_if(numbers.begin(), numbers.end(),
                                    [](HitNumber number) { return number.isValid(); });
    const HitNumber first = valid == numbers.end() ? HitNumber() : *valid;
    if (!first.isValid() || !set->FindHit(first)) return;
    // keepList 1 leaves the combo as it is, since it is refilled just below.
    FillFromOutFile(kind, first, 1);
    // A protein of a large run holds thousands of rows, many of one hit: sorted, then made unique.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    if (CResultsFormHost* window = Owner()) window->FillToolBarCombo(numbers, first);
}

// Catches resizes of the grid's viewport (installed in the constructor) and still passes every
// event on to the base class.
bool CShowOutView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == grid_->viewport() && e->type() == QEvent::Resize) FitSequenceColumn();
    return CResultsFormView::eventFilter(watched, e);
}

void CShowOutView::resizeEvent(QResizeEvent* e) {
    CResultsFormView::resizeEvent(e);
    FitSequenceColumn();
}

// Before initialisation the columns do not exist yet, so there is nothing to fit. Afterwards the
// spare width goes to Sequence, with kMinSequenceWidth (120) passed as its minimum.
void CShowOutView::FitSequenceColumn() {
    if (!initialised_) return;
    SpreadSpareWidth(*grid_, {{Col(SummaryColumn::Sequence), kMinSequenceWidth}});
}

}  // namespace zar
