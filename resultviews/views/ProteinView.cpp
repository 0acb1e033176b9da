/*
 * Shows one protein entry of a result set with its coverage. ShowProtein picks the entry, and
 * StartCoverageSearch clears the form and starts a database look-up by reference. OnSearchResult
 * then fills the peptide grid, the four totals and the sequence cells from the look-up's answer.
 * The totals live in totalValues_, and UpdateData writes them into the read-only edits;
 * ReportLines reads the grid and those values back for printing. The grids are set up once,
 * guarded by initialised_, and StartCoverageSearch calls OnInitialUpdate first so a search that
 * comes before the view is shown still finds styled columns.
 */
#include "resultviews/views/ProteinView.h"

#include "databases/DatabaseSearch.h"
#include "databases/views/DatabaseStatusDlg.h"
#include "document/SearchResults.h"
#include "platform/controls/NumericEditCtrl.h"
#include "resultviews/SequenceCells.h"
#include "resultviews/SequenceReport.h"
#include "resultviews/views/ProteinGrid.h"
#include "resultviews/views/ResultsStatusDlg.h"
#include "resultviews/views/ResultsWindow.h"
#include "resultviews/views/SequenceGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>

#include <algorithm>

namespace zar {
namespace {

// Title and pixel width of one peptide-grid column; grid column c uses entry c - 1.
struct Column {
    const char* title;
    int width;
};
// Sequence is the widest column; the four numeric columns share one width.
const Column kPeptideColumnInfo[CProteinView::kPeptideColumns] = {
    {"Sequence", 260}, {"Mass", 90}, {"% by Mass", 90}, {"Position", 90}, {"% by AA's", 90}};

struct Total {
    const char* label;
    int decimals;
};
// Label and decimal places of each totals edit, in totalValues_ order: covered mass, its percent,
// covered residues (a count, so no decimals), their percent.
const Total kTotalInfo[4] = {
    {"by Mass:", 1}, {"% by Mass:", 2}, {"by Position:", 0}, {"% by AA's:", 2}};
// Upper bound handed to each totals edit; the lower bound is 0.0.
constexpr double kTotalsLimit = 1000000.0;
constexpr unsigned kTotalsWidth = 11;

}  // namespace

// The form's rows: the reference edit across all three columns, then the three labels side by
// side, the sequence grid, the peptide grid, and the totals strip last.
CProteinView::CProteinView(CResultsFormHost* owner, QWidget* parent)
    : CSequenceFormView(owner, parent, kInitialRows), peptideGrid_(new CProteinGrid(this)) {
    setObjectName(QStringLiteral("CProteinView"));
    peptideGrid_->setObjectName(QStringLiteral("CoverageGrid"));
    QGridLayout* form = Form();
    form->addWidget(referenceEdit_, 0, 0, 1, 3);
    form->addWidget(database_, 1, 0);
    form->addWidget(aminoAcids_, 1, 1);
    form->addWidget(proteinMass_, 1, 2);
    form->addWidget(sequenceGrid_, 2, 0, 1, 3);
    form->addWidget(peptideGrid_, 3, 0, 1, 3);
    auto* totals = new QHBoxLayout;
    // Each total is a read-only edit named from kTotalsIds and preceded by a label whose buddy it
    // is.
    for (int i = 0; i < 4; ++i) {
        totals_[i] = new CDoubleEditCtrl(this);
        totals_[i]->setReadOnly(true);
        totals_[i]->setObjectName(QStringLiteral("Total%1").arg(kTotalsIds[i]));
        auto* label = new QLabel(QString::fromLatin1(kTotalInfo[i].label), this);
        label->setBuddy(totals_[i]);
        totals->addWidget(label);
        totals->addWidget(totals_[i]);
    }
    totals->addStretch();
    form->addLayout(totals, 4, 0, 1, 3);
    // Extra height is split three parts to the sequence grid and two to the peptide grid.
    form->setRowStretch(2, 3);
    form->setRowStretch(3, 2);
}

// The grid setup runs only on the first call; every call, including the ones StartCoverageSearch
// makes, rewrites the totals edits.
void CProteinView::OnInitialUpdate() {
    if (!initialised_) {
        initialised_ = true;
        SetUpSequenceGrid();
        peptideGrid_->SetColCount(kPeptideColumns);
        // Row 0 holds the titles, and columns run 1 to kPeptideColumns.
        for (int c = 1; c <= kPeptideColumns; ++c) {
            peptideGrid_->SetValueRange(0, c, QString::fromLatin1(kPeptideColumnInfo[c - 1].title));
            peptideGrid_->SetColWidth(c, kPeptideColumnInfo[c - 1].width);
        }
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        peptideGrid_->SetStyleRange(CGXRange::cols(1, 1),
                                    CGXStyle().setAlignment(Qt::AlignLeft | Qt::AlignVCenter));
        // Mass (column 2) shows one decimal; % by Mass (3) and % by AA's (5) show two. Position
        // (4) holds text, so it is only right-aligned.
        const std::pair<int, int> decimals[] = {{2, 1}, {3, 2}, {5, 2}};
        for (const auto& [col, places] : decimals)
            peptideGrid_->SetStyleRange(CGXRange::cols(col, col),
                                        CGXStyle()
                                            .setAlignment(right)
                                            .setValueType(GridValueType::Number)
                                            .setFormat(GridNumberFormat::Fixed, places));
        peptideGrid_->SetStyleRange(CGXRange::cols(4, 4), CGXStyle().setAlignment(right));
        // peptideRows_ may already have grown through PreparePeptideRows before this first setup.
        peptideGrid_->SetRowCount(peptideRows_);
    }
    UpdateData();
}

// Each edit is re-initialised with its value, the range 0 to kTotalsLimit, the width and its
// decimals from kTotalInfo.
void CProteinView::UpdateData() {
    for (int i = 0; i < 4; ++i)
        totals_[i]->Initialize(totalValues_[i], 0.0, kTotalsLimit, kTotalsWidth,
                               static_cast<unsigned>(kTotalInfo[i].decimals));
}

// The row count only grows: with 15 rows, a request for 8 keeps 15 and a request for 40 makes 40.
// Rows left over from a longer protein are blanked by StartCoverageSearch instead.
void CProteinView::PreparePeptideRows(int rows) {
    peptideRows_ = std::max(peptideRows_, rows);
    peptideGrid_->SetRowCount(peptideRows_);
}

namespace {

// True when any rank's hit-number list of the entry holds the hit; a null entry holds nothing.
bool HoldsHit(const CProteinRecord* protein, HitNumber hit) {
    if (!protein) return false;
    for (const auto& numbers : protein->hitNumbersByRank)
        if (std::find(numbers.begin(), numbers.end(), hit) != numbers.end()) return true;
    return false;
}

}  // namespace

// Two passes in entry order. A match by hit number anywhere wins over an earlier entry that only
// shares the hit's reference. An unknown hit gives -1.
int CProteinView::EntryOfHit(const CSearchResults& set, HitNumber number) {
    const SearchHitRecord* hit = set.FindHit(number);
    if (!hit) return -1;
    const ProteinArray& proteins = set.GetProteins();
    for (std::size_t i = 0; i < proteins.size(); ++i)
        if (HoldsHit(proteins[i].get(), hit->hitNumber())) return static_cast<int>(i);
    for (std::size_t i = 0; i < proteins.size(); ++i)
        if (proteins[i] && proteins[i]->reference == hit->reference) return static_cast<int>(i);
    return -1;
}

void CProteinView::ShowProtein(const SelectedResult& item) {
    int entry = item.entryIndex;
    // A result that names a hit (by its peptide) shows the hit's protein when the entry does not
    // hold the hit: the tab follows the hit picked in the summary.
    const CSearchResults* set = item.peptide.isEmpty() ? nullptr : ReadyResultsOfKind(item.kind);
    // A hit is looked up only when the result names a peptide and results of its kind are ready.
    const SearchHitRecord* hit = set ? set->FindHit(item.hit) : nullptr;
    if (hit) {
        const ProteinArray& proteins = set->GetProteins();
        const bool inRange = entry >= 0 && entry < static_cast<int>(proteins.size());
        // The entry is redirected only when it is out of range or lacks the hit. If no entry holds
        // the hit either, the given entry stays, and StartCoverageSearch ignores it when it is
        // invalid.
        if (!inRange || !HoldsHit(proteins[std::size_t(entry)].get(), hit->hitNumber())) {
            const int own = EntryOfHit(*set, item.hit);
            if (own >= 0) entry = own;
        }
    }
    // Set before the search starts, which may be deferred, so GetEntryIndex already reports the
    // requested entry.
    entryIndex_ = entry;
    StartCoverageSearch(item.kind, entry);
}

void CProteinView::StartCoverageSearch(ResultKind kind, int entryIndex) {
    // While another search runs, this call is handed over as a lambda with the same arguments and
    // the form is left untouched.
    if (DeferWhileSearching([this, kind, entryIndex] { StartCoverageSearch(kind, entryIndex); }))
        return;
    OnInitialUpdate();
    ClearProtein();
    // Clears rows 1 to the row count over all five columns; max keeps the range valid when the
    // grid has no rows.
    peptideGrid_->ClearCells(
        CGXRange::cells(1, 1, std::max(1, peptideGrid_->GetRowCount()), kPeptideColumns));
    const CSearchResults* set = ReadyResultsOfKind(kind);
    if (!set) return;
    const ProteinArray& proteins = set->GetProteins();
    // For a missing result set, an invalid index or a null entry, the form stays cleared, and
    // kind_ and reference_ keep the previous protein's values.
    if (entryIndex < 0 || entryIndex >= static_cast<int>(proteins.size()) ||
        !proteins[std::size_t(entryIndex)])
        return;
    kind_ = kind;
    entryIndex_ = entryIndex;
    const CProteinRecord& protein = *proteins[std::size_t(entryIndex)];
    reference_ = protein.reference;
    // The first peptide is what the look-up and BlastSequence use for this protein.
    firstPeptide_ = protein.peptides.value(0);
    if (Owner()) Owner()->SetTitle(QStringLiteral("Coverage - ") + reference_);
    // The labels go back to bare captions so the previous protein's details do not linger while
    // the look-up runs.
    referenceEdit_->clear();
    database_->setText(QStringLiteral("Database:"));
    proteinMass_->setText(QStringLiteral("Protein Mass:"));
    aminoAcids_->setText(QStringLiteral("Number of Amino Acids:"));
    std::fill(std::begin(totalValues_), std::end(totalValues_), 0.0);
    UpdateData();
    // The look-up reads the reference, peptide and entry through the GetLookup methods; its answer
    // arrives in OnSearchResult.
    StartLookup(CDatabaseStatusDlg::kSearchByReference);
}

// Answers of another type and cancelled look-ups are ignored. Any other status still shows the
// found protein, but peptides and totals are written only for Found.
void CProteinView::OnSearchResult(std::any& result) {
    const auto* found = std::any_cast<ProteinLookupResult>(&result);
    if (!found || found->status == LookupStatus::Cancelled) return;
    ShowFoundProtein(*found);
    if (found->status != LookupStatus::Found) return;
    const int count = static_cast<int>(found->peptides.size());
    // Asks for one row more than the peptides: 20 peptides ask for 21 rows, which grows a 15-row
    // grid and leaves a 30-row grid as it is.
    PreparePeptideRows(count + 1);
    // Updates are locked around the fill so the grid repaints once rather than per cell.
    peptideGrid_->LockUpdate(true);
    for (int r = 1; r <= count; ++r) {
        const PeptideCoverageRow& row = found->peptides[std::size_t(r - 1)];
        peptideGrid_->SetValueRange(r, 1, row.peptide);
        peptideGrid_->SetValueRange(r, 2, row.mass);
        peptideGrid_->SetValueRange(r, 3, row.percentOfMass);
        peptideGrid_->SetValueRange(r, 4, row.positionText());
        peptideGrid_->SetValueRange(r, 5, row.percentOfLength);
    }
    peptideGrid_->LockUpdate(false);
    // Stored first so that UpdateData and a later ReportLines both see the look-up's totals.
    totalValues_[0] = found->coveredMass;
    totalValues_[1] = found->coveredMassPercent;
    totalValues_[2] = found->coveredResidues;
    totalValues_[3] = found->coveredResiduePercent;
    UpdateData();
    WriteCells(CoverageSequenceCells(found->record.sequence, found->record.coverage));
}

// Rebuilds the report from what is displayed. Rows with an empty sequence cell, such as cleared
// spare rows, are skipped, and numeric cells are read from the grid's model.
std::vector<ReportLine> CProteinView::ReportLines(int residuesPerLine) const {
    CoverageReport report;
    report.reference = referenceEdit_->text();
    report.statics = StaticTexts();
    report.sequence = ProteinSequence();
    for (int r = 1; r <= peptideGrid_->GetRowCount(); ++r) {
        if (peptideGrid_->GetValueRowCol(r, 1).isEmpty()) continue;
        CoveragePeptideRow row;
        row.peptide = peptideGrid_->GetValueRowCol(r, 1);
        row.mass = peptideGrid_->GetModel()->GetNumber(r, 2);
        row.percentOfMass = peptideGrid_->GetModel()->GetNumber(r, 3);
        row.position = peptideGrid_->GetValueRowCol(r, 4);
        row.percentOfLength = peptideGrid_->GetModel()->GetNumber(r, 5);
        report.peptides.push_back(row);
    }
    report.coveredMass = totalValues_[0];
    report.coveredMassPercent = totalValues_[1];
    report.coveredResidues = totalValues_[2];
    report.coveredResiduePercent = totalValues_[3];
    return CoverageReportLines(report, residuesPerLine);
}

// The residues per line depend on the printer, and the report is titled with the current
// reference.
int CProteinView::PrintReport(QPrinter& printer) {
    return PrintReportLines(printer, ReportLines(ResiduesPerLine(printer)),
                            QStringLiteral("Coverage - ") + reference_);
}

}  // namespace zar
