/*
 * Shows the retrieve view. RetrieveSequence takes the target hit of the selected result, clears
 * the shown protein and starts a database look-up by sequence position. OnSearchResult then writes
 * the protein, the peptide's position and the sequence cells from the look-up's answer.
 * ReportLines gathers these same on-screen texts for PrintReport.
 */
#include "resultviews/views/RetrieveView.h"

#include "databases/DatabaseSearch.h"
#include "databases/views/DatabaseStatusDlg.h"
#include "document/SearchResults.h"
#include "document/TextHelpers.h"
#include "resultviews/SequenceCells.h"
#include "resultviews/SequenceReport.h"
#include "resultviews/views/ResultsStatusDlg.h"
#include "resultviews/views/ResultsWindow.h"
#include "resultviews/views/SequenceGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>

namespace zar {

CRetrieveView::CRetrieveView(CResultsFormHost* owner, QWidget* parent)
    : CSequenceFormView(owner, parent, kInitialRows),
      sequenceEdit_(new QLineEdit(this)),
      position_(new QLabel(QStringLiteral("Position (x - x):"), this)) {
    setObjectName(QStringLiteral("CRetrieveView"));
    sequenceEdit_->setReadOnly(true);
    position_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Row 4, the sequence grid, is the only row that stretches, so extra height goes to the grid.
    // Columns 1 and 3 share the extra width.
    QGridLayout* form = Form();
    form->addWidget(new QLabel(QStringLiteral("Sequence:"), this), 0, 0);
    form->addWidget(sequenceEdit_, 0, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Reference:"), this), 1, 0);
    form->addWidget(referenceEdit_, 1, 1, 1, 3);
    form->addWidget(database_, 2, 0, 1, 2);
    form->addWidget(proteinMass_, 2, 2, 1, 2);
    form->addWidget(aminoAcids_, 3, 0, 1, 2);
    form->addWidget(position_, 3, 2, 1, 2);
    form->addWidget(sequenceGrid_, 4, 0, 1, 4);
    form->setRowStretch(4, 1);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
}

QString CRetrieveView::PositionText() const {
    return position_->text();
}

void CRetrieveView::RetrieveSequence(const SelectedResult& item) {
    // While a search runs, a lambda holding its own copy of item goes to DeferWhileSearching, and
    // this call returns at once.
    if (DeferWhileSearching([this, item] { RetrieveSequence(item); })) return;
    SetUpSequenceGrid();
    kind_ = item.kind;
    const CSearchResults* set = ReadyResultsOfKind(item.kind);
    const SearchHitRecord* hit = set ? TargetOfResult(*set, item, &reference_, &peptide_) : nullptr;
    // With no target, hit_ falls back to an empty HitNumber, so GetLookupHit never returns the
    // previous result's hit.
    hit_ = hit ? hit->hitNumber() : HitNumber();
    // The old protein is cleared before either early return, so a missing set or an empty target
    // never leaves the previous protein shown.
    ClearProtein();
    if (!set) return;
    if (Owner()) Owner()->SetTitle(QStringLiteral("Retrieve - ") + reference_);
    // The title is set even here. With neither a reference nor a peptide there is nothing to look
    // up, so no look-up starts.
    if (reference_.isEmpty() && peptide_.isEmpty()) return;
    sequenceEdit_->setText(peptide_);
    referenceEdit_->clear();
    database_->setText(QStringLiteral("Database:"));
    proteinMass_->setText(QStringLiteral("Protein Mass:"));
    aminoAcids_->setText(QStringLiteral("Number of Amino Acids:"));
    position_->setText(QStringLiteral("Position (x - x):"));
    StartLookup(CDatabaseStatusDlg::kSearchBySequencePosition);
}

void CRetrieveView::OnSearchResult(std::any& result) {
    // any_cast on a pointer gives null for any other payload, so foreign answers are ignored.
    // Cancelled look-ups leave the cleared form as it is.
    const auto* found = std::any_cast<ProteinLookupResult>(&result);
    if (!found || found->status == LookupStatus::Cancelled) return;
    ShowFoundProtein(*found);
    // NotFound shows the answer's protein part and position text but writes no cells. Any status
    // other than Found and NotFound keeps the placeholder position.
    if (found->status == LookupStatus::NotFound) position_->setText(found->positionText);
    if (found->status != LookupStatus::Found) return;
    position_->setText(found->positionText);
    // first and last bound the peptide inside the protein sequence, so only those residues are
    // marked in the cells.
    WriteCells(
        PeptideSequenceCells(found->record.sequence, found->record.first, found->record.last));
}

std::vector<ReportLine> CRetrieveView::ReportLines(int residuesPerLine) const {
    RetrieveReport report;
    report.peptide = peptide_;
    report.reference = referenceEdit_->text();
    report.statics = StaticTexts();
    // The position is appended after the shared static texts, so the report lists it last.
    report.statics << position_->text();
    report.sequence = ProteinSequence();
    return RetrieveReportLines(report, residuesPerLine);
}

int CRetrieveView::PrintReport(QPrinter& printer) {
    return PrintReportLines(printer, ReportLines(ResiduesPerLine(printer)),
                            QStringLiteral("Retrieve - ") + reference_);
}

}  // namespace zar
