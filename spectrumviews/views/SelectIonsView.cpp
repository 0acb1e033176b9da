/*
 * Shows the theoretical fragment ions of a peptide sequence in a grid, one row per residue. The
 * sequence is either typed into the edit or taken from a hit through Display and ShowSequenceIons.
 * ShowSequenceIons also takes the mass type from the hit and the static and terminal shifts from
 * that search's modification text. UpdateData moves the sequence, mass type and series flags
 * between the public members and the controls. calculateIons hands a grid sink to the document's
 * engine, which writes the ions while grid updates are locked. Series selection, workbook export
 * and print are reached through OnCommand and the context menu, and both are gated by
 * IsCommandEnabled.
 */
#include "spectrumviews/views/SelectIonsView.h"

#include "databases/DtaIons.h"
#include "document/MassmapResults.h"
#include "document/SearchResults.h"
#include "document/SorvexResults.h"
#include "document/TextHelpers.h"
#include "document/hub/ZarDoc.h"
#include "frame/ProgramPrinter.h"
#include "frame/grids/ClipboardWnd.h"
#include "frame/grids/ExcelExport.h"
#include "frame/grids/GridValidation.h"
#include "platform/controls/DialogBase.h"
#include "platform/core/MessageBox.h"
#include "platform/gui/PrintJob.h"
#include "spectrumviews/PepmatchData.h"
#include "spectrumviews/views/IonGridSink.h"
#include "spectrumviews/views/IonListGrid.h"
#include "spectrumviews/views/PaneSupport.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zar {

namespace {

// What a search's static modifications add to the peptide termini ("+Nterm-pep=", "+Cterm-pep=").
TerminalMassShifts TerminalShiftsOf(const QString& modificationText) {
    // ParseModifications needs a residue mass table. Its residue results are thrown away here, and
    // only the two terminal shifts are returned.
    SequenceMassTable unused = SequenceMassTable::For(true);
    PeptideModifications modifications;
    ParseModifications(modificationText, unused, modifications);
    return {modifications.nTerminal, modifications.cTerminal};
}

// The sets whose hits name one spectrum's file: not the multiple-results set.
CSearchResults* SelectResultSetOfKind(CZarDoc* doc, ResultKind kind) {
    // A null document or the multiple-results kind gives null, and ShowSequenceIons then leaves
    // the view unchanged.
    if (!doc || kind == ResultKind::MultiConsensus) return nullptr;
    return doc->GetResultsOfKind(kind);
}

}  // namespace

CSelectIonsView::CSelectIonsView(CResultsFormHost* owner, QWidget* parent)
    : CResultsFormView(owner, parent),
      controls_(std::make_unique<CControlTable>()),
      sequenceEdit_(new QLineEdit(this)),
      massTypeGroup_(new QButtonGroup(this)),
      grid_(new CIonListGrid(this)) {
    setObjectName(QStringLiteral("CSelectIonsView"));
    grid_->setObjectName(QStringLiteral("SelectIonsGrid"));
    // Registering under control ids is what lets Control(id) find these widgets later.
    controls_->AddControl(kSequenceId, sequenceEdit_);
    AcceptOnlyResidues(sequenceEdit_);
    controls_->AddControl(kGridId, grid_);
    auto* sequenceLabel = new QLabel(QStringLiteral("Sequence:"), this);
    sequenceLabel->setBuddy(sequenceEdit_);

    auto* massBox = new QGroupBox(QStringLiteral("Mass type"), this);
    auto* massLayout = new QVBoxLayout(massBox);
    const char* massTexts[] = {"&Average", "&Monoisotopic"};
    for (int k = 0; k < 2; ++k) {
        auto* b = new QRadioButton(QString::fromLatin1(massTexts[k]), massBox);
        // The group id equals the massType value (0 average, 1 monoisotopic). The control ids are
        // 9010 and 9011.
        massTypeGroup_->addButton(b, k);
        controls_->AddControl(9010 + k, b);
        massLayout->addWidget(b);
    }
    auto* seriesBox = new QGroupBox(QStringLiteral("Ion series"), this);
    auto* seriesGrid = new QGridLayout(seriesBox);
    // These are the boxes that Save and Load read the series flags from and write them to.
    boxes_.Create(this, *controls_, seriesGrid, nullptr);
    auto* update = new QPushButton(QStringLiteral("&Update"), this);
    // The object name becomes "Button9034", built from kUpdateId.
    update->setObjectName(QStringLiteral("Button%1").arg(kUpdateId));
    controls_->AddControl(kUpdateId, update);
    connect(update, &QPushButton::clicked, this, &CSelectIonsView::OnUpdateIons);
    // Pressing Enter in the sequence edit does the same as the Update button.
    connect(sequenceEdit_, &QLineEdit::returnPressed, this, &CSelectIonsView::OnUpdateIons);

    auto* top = new QHBoxLayout;
    top->addWidget(sequenceLabel);
    top->addWidget(sequenceEdit_, 1);
    top->addWidget(update);
    auto* choices = new QHBoxLayout;
    choices->addWidget(massBox);
    choices->addWidget(seriesBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(choices);
    layout->addWidget(grid_, 1);
    // The controls start from the member defaults: an empty sequence, average masses and the
    // default series.
    UpdateData(false);
}

CSelectIonsView::~CSelectIonsView() = default;

QWidget* CSelectIonsView::Control(int id) const {
    return controls_->GetDlgItem(id);
}

// When saving, the sequence is trimmed and massType keeps its old value if no mass button is
// checked. The method returns true in both directions, so callers cannot see a failure.
bool CSelectIonsView::UpdateData(bool save) {
    if (save) {
        sequence = sequenceEdit_->text().trimmed();
        if (massTypeGroup_->checkedButton()) massType = massTypeGroup_->checkedId();
        boxes_.Save(series);
    } else {
        sequenceEdit_->setText(sequence);
        if (QAbstractButton* b = massTypeGroup_->button(massType)) b->setChecked(true);
        boxes_.Load(series);
    }
    return true;
}

void CSelectIonsView::OnInitialUpdate() {
    // The one-time setup can be reached first from either ShowSequenceIons or calculateIons, and
    // this guard makes the second call a no-op.
    if (setUp_) return;
    SetUpIonGridColumns(*grid_);
    SetIonGridPrintMargins(*grid_);
    GrowGrid(rowCapacity_);
    setUp_ = true;
}

// Besides setting the row count, the column widths are applied again: the residue column, then
// every column from kIonGridMHColumn on, all at the width IonMassColumnWidth returns. Callers call
// this only when the sequence is longer than rowCapacity_, so the table only ever grows.
void CSelectIonsView::GrowGrid(int rows) {
    rowCapacity_ = rows;
    grid_->SetRowCount(rows);
    grid_->SetColWidth(kIonGridResidueColumn, kResidueColumnWidth);
    const int massWidth = IonMassColumnWidth(*grid_, kIonColumnWidth);
    for (int c = kIonGridMHColumn; c <= kIonGridColumnCount; ++c) grid_->SetColWidth(c, massWidth);
}

void CSelectIonsView::Display(const SelectedResult& item) {
    ShowSequenceIons(item.kind, item.hit);
}

void CSelectIonsView::ShowSequenceIons(ResultKind kind, HitNumber number) {
    // hit_ changes only when the result set exists.
    CSearchResults* set = SelectResultSetOfKind(CZarDoc::GetDoc(), kind);
    if (!set) return;
    hit_ = number;
    // The sequence is cleared before the lookup, so a missing hit or an empty peptide returns with
    // an empty sequence while the title and grid keep the previous peptide.
    sequence.clear();
    const SearchHitRecord* hit = set->FindHit(number);
    if (hit && !hit->peptide.isEmpty()) sequence = ExtractPeptideSequence(hit->peptide);
    if (sequence.isEmpty()) return;
    SetTitle(QStringLiteral("Sequence Ions - ") + sequence);
    // hit cannot be null here, because a null hit leaves the sequence empty and the method returns
    // above. A nonzero monoisotopic precursor selects monoisotopic masses.
    massType = hit->monoisotopicPrecursor != 0 ? 1 : 0;
    // The static residue shifts depend on the mass type just chosen, so this line has to follow
    // the massType assignment.
    staticShifts_ = StaticResidueShifts(set->Parameters().modificationText, massType != 0);
    terminalShifts_ = TerminalShiftsOf(set->Parameters().modificationText);
    UpdateData(false);
    // The columns must be set up before the grid is grown or written, which is why this call comes
    // first.
    OnInitialUpdate();
    if (sequence.size() > rowCapacity_) GrowGrid(static_cast<int>(sequence.size()));
    writeResidues();
    // The hit's ions are shown at once, in the series and mass type the form shows.
    calculateIons();
}

void CSelectIonsView::writeResidues() {
    // The table shows this peptide alone: the ions of the one before go.
    CIonGridSink sink(*grid_);
    grid_->LockUpdate(true);
    // Grid rows and columns are 1-based; every cell is cleared before the new residues are
    // written.
    sink.clearCells(1, 1, grid_->GetRowCount(), grid_->GetColCount());
    // The loop stops at the shorter of the sequence and the grid's row count. Residue i goes in
    // row i, padded with a space on each side.
    for (int i = 1; i <= static_cast<int>(sequence.size()) && i <= grid_->GetRowCount(); ++i)
        sink.setTextCell(i, kIonGridResidueColumn,
                         QStringLiteral(" ") + sequence[i - 1] + QStringLiteral(" "));
    grid_->LockUpdate(false);
    grid_->Redraw();
}

void CSelectIonsView::OnUpdateIons() {
    UpdateData(true);
    // A sequence that is empty after trimming gets a message and leaves the grid as it is.
    if (sequence.isEmpty()) {
        ZarMessageBox(QStringLiteral("Please enter a sequence"));
        return;
    }
    calculateIons();
}

bool CSelectIonsView::calculateIons() {
    CZarDoc* doc = CZarDoc::GetDoc();
    CPepmatchData* engine = doc ? doc->GetPepmatchData() : nullptr;
    // Without a document, engine or sequence, nothing is written and the result is false.
    if (!engine || sequence.isEmpty()) return false;
    OnInitialUpdate();
    // A sequence longer than the table makes room for all of its residues.
    if (sequence.size() > rowCapacity_) GrowGrid(static_cast<int>(sequence.size()));
    PepmatchOptions selection;
    // The int massType 0 or 1 becomes the engine's monoisotopic choice.
    selection.monoisotopic = massType;
    selection.series = series;
    CIonGridSink sink(*grid_);
    // The sink lives on the stack, so the engine's target is reset to null below, before the sink
    // goes out of scope.
    engine->SetTargetGrid(&sink);
    grid_->LockUpdate(true);
    const Status calculated =
        engine->CalculateSequenceIons(sequence, selection, staticShifts_, terminalShifts_);
    grid_->LockUpdate(false);
    engine->SetTargetGrid(nullptr);
    grid_->Redraw();
    // The engine's status is shown to the user, and true is returned whatever that status is.
    ShowStatus(calculated);
    return true;
}

// The controls are read first so that a typed sequence or a chosen mass type survives when the
// controls are reloaded below.
void CSelectIonsView::OnSelectAll() {
    UpdateData(true);
    series = AllSeriesFlags();
    UpdateData(false);
}

void CSelectIonsView::OnSelectDefault() {
    UpdateData(true);
    series = DefaultSeriesFlags();
    UpdateData(false);
}

void CSelectIonsView::OnSelectNone() {
    UpdateData(true);
    // Clears every series flag.
    series.fill(0);
    UpdateData(false);
}

void CSelectIonsView::OnExportExcel() {
    CZarDoc* doc = CZarDoc::GetDoc();
    CClipboardWnd guard(nullptr);
    // Without a document the export gets an empty raw-file path.
    ExportToExcel(*grid_, doc ? doc->GetRawFilePath() : QString(), QStringLiteral("SelectIons.xlt"),
                  QStringLiteral("SelectIons"));
}

void CSelectIonsView::print() {
    // If the title is empty, "Select Ions" is used.
    grid_->PrintWithDialog(ProgramPrinter(), this,
                           Title().isEmpty() ? QStringLiteral("Select Ions") : Title());
}

bool CSelectIonsView::IsCommandEnabled(int id) const {
    switch (id) {
        case ID_SELECT_ALL:
        case ID_SELECT_NONE:
        case ID_SELECT_DEFAULT:
        case ID_EXPORT_EXCEL:
        case kPrintCommand:
            return true;
        // No XML layout of the table is defined: these answer nothing.
        case ID_EXPORT_XML:
        case ID_EXPORT_XML_OTHER:
        default:
            return false;
    }
}

void CSelectIonsView::OnCommand(int id) {
    // Disabled ids, including the two XML exports, return here without action.
    if (!IsCommandEnabled(id)) return;
    switch (id) {
        case ID_SELECT_ALL:
            OnSelectAll();
            break;
        case ID_SELECT_NONE:
            OnSelectNone();
            break;
        case ID_SELECT_DEFAULT:
            OnSelectDefault();
            break;
        case ID_EXPORT_EXCEL:
            OnExportExcel();
            break;
        case kPrintCommand:
            print();
            break;
        default:
            break;
    }
}

std::unique_ptr<QMenu> CSelectIonsView::BuildContextMenu() {
    // ID_EXPORT_XML appears in the menu, but IsCommandEnabled reports it as false.
    return BuildIonGridMenu(
        this, {ID_SELECT_ALL, ID_SELECT_NONE, ID_SELECT_DEFAULT, ID_EXPORT_EXCEL, ID_EXPORT_XML},
        [this](int id) { OnCommand(id); }, [this](int id) { return IsCommandEnabled(id); });
}

bool CSelectIonsView::event(QEvent* e) {
    // When OpenIonGridMenu handles the event as a menu request over the grid, the event is
    // consumed. Any other event goes to the base class.
    if (OpenIonGridMenu(e, grid_, [this] { return BuildContextMenu(); })) return true;
    return CResultsFormView::event(e);
}

}  // namespace zar
