/*
 * Runs the Pepmatch pane, which shows three buttons above an ion grid, takes its sequence from the
 * document and keeps its options in options_. The constructor places the widgets. OnInitialUpdate
 * sets the grid's columns once and sets gridReady_, which FitGrid and the column measuring wait
 * for. FillSelectIonsGrid then writes the residues and their M + H values. CalculatePepmatch gives
 * the engine a sink over the grid and the scan at the document's retention time, then widens the
 * ion columns to fit what was written. Widths come in two steps: measureIonColumns stores each ion
 * column's need in ionColumnNeeds_, and FitGridColumns shares the spare width out on top of those
 * needs.
 */
#include "spectrumviews/views/PepmatchView.h"

#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameServices.h"
#include "frame/grids/ClipboardWnd.h"
#include "frame/grids/ExcelExport.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/rawfile/VRawfile.h"
#include "spectrumviews/views/IonGridSink.h"
#include "spectrumviews/views/IonListGrid.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/PepmatchOptionsDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

namespace zar {

namespace {

// Also the gap between the buttons and above them.
constexpr int kGridLeft = 6;  // the grid's left offset, kept as its right and bottom margins

// The button is registered in the control table under its id, so Button(id) finds it again through
// GetDlgItem; the prompt serves as both tooltip and status-bar text.
QPushButton* MakeButton(QWidget* parent, CControlTable& table, int id, const char* text,
                        const char* prompt) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QStringLiteral("Button%1").arg(id));
    table.AddControl(id, b);
    table.SetToolTipText(id, QString::fromLatin1(prompt));
    b->setStatusTip(QString::fromLatin1(prompt));
    return b;
}

}  // namespace

PepmatchOptions DefaultPepmatchOptions() {
    PepmatchOptions o;
    // append and monoisotopic are read as flags (non-zero means on).
    o.labelColor = CPepmatchOptionsDlg::kDefaultLabelColor;
    o.threshold = CPepmatchOptionsDlg::kDefaultThreshold;
    o.append = 0;
    o.monoisotopic = 0;
    o.series = DefaultSeriesFlags();
    return o;
}

// The grid is only created here. Its columns and contents wait for OnInitialUpdate, so the
// sequence read from the document below is not yet shown.
CPepmatchView::CPepmatchView(QWidget* parent)
    : CZarViewWidget(parent), grid_(new CIonListGrid(this)), options_(DefaultPepmatchOptions()) {
    setObjectName(QStringLiteral("CPepmatchView"));
    grid_->setObjectName(QStringLiteral("SelectIonsGrid"));
    AddControl(kGridId, grid_);
    QPushButton* sequence = MakeButton(this, *this, kSequenceId, "&Sequence...",
                                       "Enter the sequence to be used by Pepmatch");
    QPushButton* options =
        MakeButton(this, *this, kOptionsId, "&Options...",
                   "Select the options to be used during the Pepmatch calculation");
    QPushButton* update = MakeButton(this, *this, kUpdateId, "&Update",
                                     "Perform the Pepmatch calculation using the current options");
    connect(sequence, &QPushButton::clicked, this, &CPepmatchView::OnSequence);
    connect(options, &QPushButton::clicked, this, &CPepmatchView::OnOptions);
    connect(update, &QPushButton::clicked, this, &CPepmatchView::CalculatePepmatch);
    // The buttons stand in a row at the top; the grid fills the rest (FitGrid).
    int x = kGridLeft;
    // Each button is sized to its text and placed after the previous one. For widths 80, 70 and 60
    // the buttons stand at x = 6, 92 and 168.
    for (QPushButton* b : {sequence, options, update}) {
        b->adjustSize();
        b->move(x, kGridLeft);
        x += b->width() + kGridLeft;
    }
    // The grid's top is the first button's height plus two gaps. FitGrid later reads this position
    // back and uses its x as the right and bottom margins too.
    grid_->move(kGridLeft, kGridLeft + sequence->height() + kGridLeft);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { this->update(); });
    if (CZarDoc* doc = GetDocument()) sequence_ = doc->GetSequence();
}

CPepmatchView::~CPepmatchView() {
    // Members are destroyed in reverse declaration order, which would take editor_ first; these
    // resets take the options dialog first.
    optionsDlg_.reset();
    editor_.reset();
}

QPushButton* CPepmatchView::Button(int id) const {
    // Null when no control has that id or it is not a push button, which is why every caller
    // checks the result.
    return qobject_cast<QPushButton*>(GetDlgItem(id));
}

CGXGridWnd* CPepmatchView::PrintableGrid() const {
    return grid_;
}

void CPepmatchView::OnInitialUpdate() {
    // Runs once. gridReady_ is set before FitGrid and FillSelectIonsGrid because both skip sizing
    // and measuring without it.
    if (gridReady_) return;
    SetUpIonGridColumns(*grid_);
    grid_->SetColWidth(0, kRowHeaderWidth);
    grid_->SetColWidth(1, kResidueColumnWidth);
    const int massWidth = IonMassColumnWidth(*grid_, kIonColumnWidth);
    // Column 0 holds the row headers and column 1 the residues; every column from 2 to
    // kIonGridColumnCount starts at the same mass width.
    for (int c = 2; c <= kIonGridColumnCount; ++c) grid_->SetColWidth(c, massWidth);
    SetIonGridPrintMargins(*grid_);
    SetGridRows(rowCount_);
    gridReady_ = true;
    FitGrid(width(), height());
    FillSelectIonsGrid();
}

void CPepmatchView::OnUpdate(CZarView*, int hint) {
    busy_ = true;
    // The result hints only repaint what the engine already wrote; only a new sequence rebuilds
    // the cells.
    switch (hint) {
        case kHintRefillResults:
        case kHintRefillResultsAgain:
        case kHintPepmatchLayout:
            grid_->Redraw();
            break;
        case kHintPepmapSequence:
            FillSelectIonsGrid();
            break;
        default:
            break;
    }
    busy_ = false;
}

void CPepmatchView::EnableButtons(bool enable) {
    // The Sequence button is left enabled, so a sequence can always be entered.
    if (QPushButton* b = Button(kOptionsId)) b->setEnabled(enable);
    if (QPushButton* b = Button(kUpdateId)) b->setEnabled(enable);
}

void CPepmatchView::EnableOptionsButton(bool enable) {
    if (QPushButton* b = Button(kOptionsId)) b->setEnabled(enable);
}

void CPepmatchView::SetGridRows(int length) {
    // For example, 10 residues give 25 rows and 40 residues give 40 rows.
    rowCount_ = std::max(length, kMinimumRows);
    grid_->SetRowCount(rowCount_);
}

void CPepmatchView::FillSelectIonsGrid() {
    CZarDoc* doc = GetDocument();
    // With no document the sequence is empty, so the buttons are disabled and the grid is only
    // cleared.
    sequence_ = doc ? doc->GetSequence() : QString();
    EnableButtons(!sequence_.isEmpty());
    // An options dialog open over the view keeps the Options button for itself.
    if (optionsDlg_ && optionsDlg_->isVisible()) EnableOptionsButton(false);
    SetGridRows(static_cast<int>(sequence_.size()));
    CIonGridSink sink(*grid_);
    grid_->LockUpdate(true);
    // Clearing starts at row 1 and column 1, so the header row and the row-header column keep
    // their text.
    sink.clearCells(1, 1, grid_->GetRowCount(), grid_->GetColCount());
    if (!sequence_.isEmpty()) {
        // The residues and their "M + H": the same values the engine writes after Update.
        const FragmentMassModel model(options_.monoisotopic != 0);
        IonSlotMask none{};
        const FragmentIonTable table = ComputeFragmentIons(sequence_, model, none);
        // Grid rows are 1-based: row i shows residue i - 1, padded by one space on each side.
        for (int i = 1; i <= table.residueCount; ++i) {
            sink.setTextCell(i, kIonGridResidueColumn,
                             QStringLiteral(" ") + sequence_[i - 1] + QStringLiteral(" "));
            sink.setNumberCell(i, kIonGridMHColumn,
                               QCFormat("%.13g", table.mh[static_cast<std::size_t>(i - 1)]), false,
                               0);
        }
    }
    // Before the first update the columns have no layout to fit; OnInitialUpdate measures and fits
    // them itself through FitGrid.
    if (gridReady_) {
        measureIonColumns();
        FitGridColumns();
    }
    grid_->LockUpdate(false);
    grid_->Redraw();
}

void CPepmatchView::CalculatePepmatch() {
    if (sequence_.isEmpty()) {
        ZarMessageBox(QStringLiteral("Please enter a sequence"));
        return;
    }
    // The uppercased sequence, for example "peptide" to "PEPTIDE", is stored in the document
    // before the options are read, so the document keeps it even when the dialog refuses an
    // option.
    sequence_ = sequence_.toUpper();
    CZarDoc* doc = GetDocument();
    if (doc) doc->SetSequence(sequence_);
    // An option the dialog refuses is told there; nothing is calculated with the one before.
    if (optionsDlg_ && !optionsDlg_->GetOptions(&options_)) return;
    CPepmatchData* engine = doc ? doc->GetPepmatchData() : nullptr;
    if (!engine) return;
    SetGridRows(static_cast<int>(sequence_.size()));
    // When the raw file does not open, the status is shown and the grid is left as it was.
    if (const Status opened = engine->OpenRawFile(doc->GetRawFilePath(), doc->GetRawFile());
        !opened.ok()) {
        ShowStatus(opened);
        return;
    }
    // With no scan picked the ions are calculated and matched against nothing.
    if (!engine->SetScanFromRetentionTime(doc->GetCurrentRetentionTime()))
        engine->SetCurrentScan(0);
    // The sink lives only for this call. The engine's target is cleared before the sink goes out
    // of scope, so the engine is not left pointing at it.
    CIonGridSink sink(*grid_);
    engine->SetTargetGrid(&sink);
    if (QWidget* frame = CFrameServices::MainWindow()) engine->SetNotifyTarget(frame);
    // The grid stays locked while the engine writes rows, and the columns are measured only after
    // every mass is in.
    grid_->LockUpdate(true);
    const Status matched = engine->PerformPepmatch(sequence_, options_);
    if (gridReady_) {
        measureIonColumns();
        FitGridColumns();
    }
    grid_->LockUpdate(false);
    engine->SetTargetGrid(nullptr);
    grid_->Redraw();
    // Shown whether the match succeeded or not.
    ShowStatus(matched);
}

void CPepmatchView::OnOptions() {
    // Created once and then reused. Each opening loads the current options_ into it, and the
    // Options button stays disabled while it is shown.
    if (!optionsDlg_) {
        optionsDlg_ = std::make_unique<CPepmatchOptionsDlg>(this, CFrameServices::MainWindow());
        optionsDlg_->Create(this);
    }
    optionsDlg_->SetOptions(options_);
    optionsDlg_->show();
    optionsDlg_->raise();
    EnableOptionsButton(false);
}

void CPepmatchView::OnSequence() {
    if (!editor_) {
        editor_ = std::make_unique<CSequenceEditorDlg>(this, SequenceEditorMode::kPepmatch,
                                                       CFrameServices::MainWindow());
        editor_->Create(this);
    }
    // The editor opens on the current sequence; a stored edit comes back through
    // TakeDocumentSequence.
    editor_->UpdateLengthWeight(sequence_);
    editor_->show();
    editor_->raise();
}

void CPepmatchView::updateSelectionInDialog() {
    // A calculation takes the open dialog's series: it shows the new selection.
    if (optionsDlg_) optionsDlg_->SetOptions(options_);
}

void CPepmatchView::OnSelectIonsAll() {
    // The dialog's pending edits are taken first so that only the series are overwritten; when the
    // dialog refuses an option nothing changes.
    if (optionsDlg_ && !optionsDlg_->GetOptions(&options_)) return;
    options_.series = AllSeriesFlags();
    updateSelectionInDialog();
}

void CPepmatchView::OnSelectIonsDefault() {
    if (optionsDlg_ && !optionsDlg_->GetOptions(&options_)) return;
    options_.series = DefaultSeriesFlags();
    updateSelectionInDialog();
}

void CPepmatchView::OnSelectIonsNone() {
    if (optionsDlg_ && !optionsDlg_->GetOptions(&options_)) return;
    options_.series.fill(0);
    updateSelectionInDialog();
}

void CPepmatchView::OnExportExcel() {
    CZarDoc* doc = GetDocument();
    // guard is held for the whole export.
    CClipboardWnd guard(nullptr);
    // The workbook is built from the Pepmatch.xlt template on a sheet named Pepmatch, with the raw
    // file path, which is empty without a document.
    ExportToExcel(*grid_, doc ? doc->GetRawFilePath() : QString(), QStringLiteral("Pepmatch.xlt"),
                  QStringLiteral("Pepmatch"));
}

bool CPepmatchView::IsCommandEnabled(int id) const {
    switch (id) {
        case ID_SELECT_IONS_ALL:
        case ID_SELECT_IONS_NONE:
        case ID_SELECT_IONS_DEFAULT:
        case ID_EXPORT_EXCEL:
            return true;
        // No XML layout of the table is defined.
        case ID_EXPORT_XML:
        default:
            return false;
    }
}

void CPepmatchView::OnCommand(int id) {
    // A disabled id does nothing, so ID_EXPORT_XML, although it is listed in the menu, never runs.
    if (!IsCommandEnabled(id)) return;
    switch (id) {
        case ID_SELECT_IONS_ALL:
            OnSelectIonsAll();
            break;
        case ID_SELECT_IONS_NONE:
            OnSelectIonsNone();
            break;
        case ID_SELECT_IONS_DEFAULT:
            OnSelectIonsDefault();
            break;
        case ID_EXPORT_EXCEL:
            OnExportExcel();
            break;
        default:
            break;
    }
}

std::unique_ptr<QMenu> CPepmatchView::BuildContextMenu() {
    return BuildIonGridMenu(
        this,
        {ID_SELECT_IONS_ALL, ID_SELECT_IONS_NONE, ID_SELECT_IONS_DEFAULT, ID_EXPORT_EXCEL,
         ID_EXPORT_XML},
        [this](int id) { OnCommand(id); }, [this](int id) { return IsCommandEnabled(id); });
}

bool CPepmatchView::event(QEvent* e) {
    // The event is consumed only when a grid menu opens; everything else goes to the base class.
    if (OpenIonGridMenu(e, grid_, [this] { return BuildContextMenu(); })) return true;
    return CZarViewWidget::event(e);
}

void CPepmatchView::resizeEvent(QResizeEvent* event) {
    CZarViewWidget::resizeEvent(event);
    FitGrid(width(), height());
}

// Does nothing before OnInitialUpdate, or when the view is shorter than the grid's top. For
// example, in an 800 x 600 view with the grid at (6, 35), the grid becomes 788 x 559.
void CPepmatchView::FitGrid(int cx, int cy) {
    if (!gridReady_) return;
    const QPoint topLeft = grid_->pos();
    if (cy < topLeft.y()) return;
    const int left = topLeft.x();
    grid_->resize(std::max(0, cx - 2 * left), std::max(0, cy - left - topLeft.y()));
    grid_->LockUpdate(true);
    FitGridColumns();
    grid_->LockUpdate(false);
    grid_->Redraw();
}

int CPepmatchView::GridClientWidth() const {
    // A grid not yet shown keeps the viewport it was made with until it is laid out: at the
    // first fit its cells' width comes from the grid's own size.
    if (grid_->isVisible()) return grid_->viewport()->width();
    // For example, a 600-pixel grid with a 1-pixel frame and 25-pixel row headers gives 573, less
    // the scroll bar's extent when the header and rows are taller than the framed height.
    int width = grid_->width() - 2 * grid_->frameWidth() - grid_->GetColWidth(0);
    const int rowsHeight = grid_->horizontalHeader()->sizeHint().height() +
                           grid_->GetRowCount() * grid_->verticalHeader()->defaultSectionSize();
    if (grid_->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
        rowsHeight > grid_->height() - 2 * grid_->frameWidth())
        width -= grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
    return width;
}

void CPepmatchView::measureIonColumns() {
    const int columns = grid_->GetColCount();
    const QFontMetrics metrics = grid_->fontMetrics();
    // Padding is the extra width that IonMassColumnWidth allows beyond the text "00000.00".
    const int padding =
        IonMassColumnWidth(*grid_, 0) - metrics.horizontalAdvance(QStringLiteral("00000.00"));
    ionColumnNeeds_.assign(
        static_cast<std::size_t>(std::max(0, columns - kIonGridFirstIonColumn + 1)), 0);
    for (int c = kIonGridFirstIonColumn; c <= columns; ++c) {
        // The masses of a column differ in their number of digits only: the longest text is
        // the widest.
        QString widest = grid_->GetValueRowCol(0, c);
        for (int r = 1; r <= grid_->GetRowCount(); ++r) {
            const QString text = grid_->GetDisplayTextRowCol(r, c);
            if (text.size() > widest.size()) widest = text;
        }
        // Each need is at least kNarrowestIonColumn.
        ionColumnNeeds_[static_cast<std::size_t>(c - kIonGridFirstIonColumn)] =
            std::max(kNarrowestIonColumn, metrics.horizontalAdvance(widest) + padding);
    }
}

void CPepmatchView::FitGridColumns() {
    const int columns = grid_->GetColCount();
    const int ionColumns = columns - kIonGridMHColumn;  // 16
    if (ionColumns <= 0) return;
    // Measured again when the column count no longer matches the stored needs.
    if (ionColumnNeeds_.size() != static_cast<std::size_t>(ionColumns)) measureIonColumns();
    // Each ion column shows its masses whole; the width to spare is shared out among them and
    // the residues. Where there is none to spare the grid scrolls sideways: no mass is cut.
    // The row headers stand beside the cells' area whatever their width.
    int sum = kResidueColumnWidth + grid_->GetColWidth(kIonGridMHColumn);
    for (int need : ionColumnNeeds_) sum += need;
    // One pixel is held back, and free never drops below 0. For example, a 30-pixel residue
    // column, a 60-pixel M + H column and 16 needs of 50 give a sum of 890; a client width of 1000
    // leaves 109 free and a share of 6, so the residue column gets 43 and each ion column 56.
    const int free = std::max(0, GridClientWidth() - (sum + 1));
    const int share = free / ionColumns;
    grid_->SetColWidth(kIonGridResidueColumn, kResidueColumnWidth + free - ionColumns * share);
    for (int c = kIonGridFirstIonColumn; c <= columns; ++c)
        grid_->SetColWidth(
            c, ionColumnNeeds_[static_cast<std::size_t>(c - kIonGridFirstIonColumn)] + share);
}

}  // namespace zar
