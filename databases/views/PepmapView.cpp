/*
 * Shows the Pepmap engine's peptide list as a six-column table and drives the feature's buttons.
 * The constructor lays out the buttons and the grid. OnInitialUpdate sets the columns up once,
 * then takes the document's sequence and fills the table. OnUpdate sends each hint to a redraw, to
 * TakeDocumentSequence or to FillGrid. Update checks the digest size in confirmLargeDigest and
 * then replaces the status window, and FillGrid drops a status window whose run is over. Sequence
 * cells are built by Stretch and RowResidues with a per-residue function, and column widths are
 * refit whenever the view or the grid's viewport is resized.
 */
#include "databases/views/PepmapView.h"

#include "databases/views/PepmapOptionsDlg.h"
#include "databases/views/PepmapStatusDlg.h"

#include "databases/PepmapDigest.h"
#include "databases/PepmapEngine.h"
#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameServices.h"
#include "frame/TableFit.h"
#include "frame/grids/ClipboardWnd.h"
#include "frame/grids/ExcelExport.h"
#include "platform/core/MessageBox.h"
#include "platform/messages/Messages.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace zar {
namespace {

// One table column: its digest column, its title and its starting width. For Fragment and
// Sequence, the width is also the base that fitColumns hands to SpreadSpareWidth.
struct PepmapColumnInfo {
    PepmapColumn column;
    const char* title;
    int width;
};

// ColumnInfoOf indexes this table by column number, so the entries must stay in column order.
// FillGrid replaces the "Time" and "M+nH (avg)" titles to suit the options.
constexpr PepmapColumnInfo kPepmapColumnInfo[] = {{PepmapColumn::Fragment, "Fragment", 100},
                                                  {PepmapColumn::From, "From", 65},
                                                  {PepmapColumn::To, "To", 65},
                                                  {PepmapColumn::Mass, "M+nH (avg)", 100},
                                                  {PepmapColumn::Match, "Time", 75},
                                                  {PepmapColumn::Sequence, "Sequence", 200}};
// Keeps one entry per column; kColumns in the view uses the same count.
static_assert(std::size(kPepmapColumnInfo) == kPepmapColumnCount);

// The index is the column number less 1, because the code takes column numbers to start at 1.
constexpr const PepmapColumnInfo& ColumnInfoOf(PepmapColumn column) {
    return kPepmapColumnInfo[PepmapColumnNumber(column) - 1];
}

// The grid column of a digest column, for short.
constexpr int Col(PepmapColumn column) {
    return PepmapColumnNumber(column);
}
// The grid stops this far short of the view's right and bottom edges.
constexpr int kGridMargin = 8;

// The residue before or after a stretch, "-" beyond the protein's ends.
QChar Neighbour(const QString& protein, int index) {
    // A stretch that starts at 0 asks for index -1 and gets "-".
    return index >= 0 && index < protein.size() ? protein[index] : QLatin1Char('-');
}

// One peptide of a row: its residues, each bonded cysteine through `cysteine`, with its
// neighbours in brackets when asked for.
template <class Residue>
QString Stretch(const QString& protein, int start, int end, bool neighbours, Residue residue) {
    // The residue function is called with false for the neighbours, so only the stretch's own
    // residues can be marked. For example, protein "MKCL", start 1 and end 2 with neighbours gives
    // "[M]KC[L]".
    QString out;
    if (neighbours)
        out += QLatin1Char('[') + residue(Neighbour(protein, start - 1), false) + QLatin1Char(']');
    // An end beyond the protein stops at its last residue, and the loop below starts no lower than
    // 0.
    const int last = std::min(end, static_cast<int>(protein.size()) - 1);
    for (int k = std::max(start, 0); k <= last; ++k) out += residue(protein[k], true);
    if (neighbours)
        out += QLatin1Char('[') + residue(Neighbour(protein, end + 1), false) + QLatin1Char(']');
    return out;
}

// Builds a row's first peptide and, for a link between two different peptides, the second one,
// both through the same residue function.
template <class Residue>
QString RowResidues(const CPepmapPeptide& row, const QString& protein, bool neighbours,
                    Residue residue) {
    QString out = Stretch(protein, row.start, row.end, neighbours, residue);
    // A peptide bonded to itself is shown once; two bonded peptides are joined by " + ".
    if (row.isLinked() && !row.isSelfLinked())
        out += QStringLiteral(" + ") +
               Stretch(protein, row.secondStart, row.secondEnd, neighbours, residue);
    return out;
}

}  // namespace

// The grid gets stretch 1 so that it takes all the height below the button row, and the trailing
// stretch keeps the buttons on the left.
CPepmapView::CPepmapView(QWidget* parent) : CZarViewWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, kGridMargin, kGridMargin);
    auto* buttons = new QHBoxLayout;
    sequenceButton_ = new QPushButton(QStringLiteral("&Sequence..."), this);
    optionsButton_ = new QPushButton(QStringLiteral("&Options..."), this);
    updateButton_ = new QPushButton(QStringLiteral("&Update..."), this);
    buttons->addWidget(sequenceButton_);
    buttons->addWidget(optionsButton_);
    buttons->addWidget(updateButton_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    grid_ = new CPepmapGrid(this);
    grid_->setObjectName(QStringLiteral("PepmapGrid"));
    layout->addWidget(grid_, 1);
    connect(sequenceButton_, &QPushButton::clicked, this, &CPepmapView::OnSequence);
    connect(optionsButton_, &QPushButton::clicked, this, &CPepmapView::OnOptions);
    connect(updateButton_, &QPushButton::clicked, this, &CPepmapView::OnRunPepmap);
    // The columns follow the grid's visible width, known once it is laid out.
    grid_->viewport()->installEventFilter(this);
    // Options and Update stay off until TakeDocumentSequence finds a non-empty sequence.
    optionsButton_->setEnabled(false);
    updateButton_->setEnabled(false);
}

// The editor's parent is the main window, so the view deletes it here. The QPointer is null if the
// main window deleted it first, and then the delete does nothing.
CPepmapView::~CPepmapView() {
    delete editor_.data();
    status_.reset();  // cancels a run and waits for it
}

// Null when there is no document; every caller checks for that.
CPepmapEngine* CPepmapView::engine() const {
    CZarDoc* doc = GetDocument();
    return doc ? doc->GetPepmapEngine() : nullptr;
}

CGXGridWnd* CPepmapView::PrintableGrid() const {
    return grid_;
}

// The column setup runs only on the first call. Later calls only refit the columns, take the
// sequence again and refill the table. Row 0 holds the titles.
void CPepmapView::OnInitialUpdate() {
    if (!initialised_) {
        grid_->SetGridOwner(this);
        grid_->SetColCount(kColumns);
        grid_->SetRowCount(rows_);
        for (const PepmapColumnInfo& info : kPepmapColumnInfo) {
            grid_->SetValueRange(0, Col(info.column), QString::fromLatin1(info.title));
            grid_->SetColWidth(Col(info.column), info.width);
        }
        // Labels such as "50.60" (peptide 50, piece 60) are names, not numbers.
        grid_->SetStyleRange(
            CGXRange::cols(Col(PepmapColumn::Fragment), Col(PepmapColumn::Fragment)),
            CGXStyle().setValueType(GridValueType::Text));
        // This range covers From, To and Mass because they are consecutive columns. FillGrid
        // styles the Match column itself on every fill.
        grid_->SetStyleRange(CGXRange::cols(Col(PepmapColumn::From), Col(PepmapColumn::Mass)),
                             CGXStyle().setValueType(GridValueType::Number));
        grid_->SetStyleRange(
            CGXRange::cols(Col(PepmapColumn::Sequence), Col(PepmapColumn::Sequence)),
            CGXStyle().setControl(GridControl::RichEdit));
        initialised_ = true;
    }
    fitColumns();
    TakeDocumentSequence();
    FillGrid();
}

// The result hints and the layout hint only redraw. A new sequence resets the buttons but leaves
// the table as it is, and only the peptides hint refills it.
void CPepmapView::OnUpdate(CZarView*, int hint) {
    switch (hint) {
        case kHintRefillResults:
        case kHintRefillResultsAgain:
        case kHintPepmapLayout:
            grid_->Redraw();
            break;
        case kHintPepmapSequence:
            TakeDocumentSequence();
            break;
        case kHintPepmapPeptides:
            FillGrid();
            break;
        default:
            break;
    }
}

// Without an engine or a digest this is 0, and a negative count is also raised to 0.
int CPepmapView::PeptideCount() const {
    const CPepmapEngine* e = engine();
    return e && e->HasDigest() ? std::max(e->PeptideCount(), 0) : 0;
}

void CPepmapView::SortPeptides(int mode) {
    if (CPepmapEngine* e = engine()) e->SortPeptides(mode);
}

// With no document the sequence is empty, which disables Options and Update.
void CPepmapView::TakeDocumentSequence() {
    CZarDoc* doc = GetDocument();
    sequence_ = doc ? doc->GetSequence() : QString();
    EnableButtons(!sequence_.isEmpty());
}

// Options also stays off while the Options dialog is open.
void CPepmapView::EnableButtons(bool enable) {
    optionsButton_->setEnabled(enable && !optionsOpen_);
    updateButton_->setEnabled(enable);
}

// Update is left as it is; only Sequence and Options follow the dialog.
void CPepmapView::SetOptionsDialogOpen(bool open) {
    optionsOpen_ = open;
    sequenceButton_->setEnabled(!open);
    optionsButton_->setEnabled(!open && !sequence_.isEmpty());
}

// The editor is created once and then reused. If it has been deleted elsewhere, the QPointer is
// null and the next click creates a new one. Each click refreshes the length and weight from the
// view's copy of the sequence.
void CPepmapView::OnSequence() {
    if (!editor_) {
        editor_ =
            new CSequenceEditorDlg(this, SequenceEditorMode::kPepmap, CFrameServices::MainWindow());
        editor_->Create(this);
    }
    editor_->ShowDisulfideButton(true);
    editor_->UpdateLengthWeight(sequence_);
    editor_->show();
    editor_->raise();
}

void CPepmapView::OnOptions() {
    if (engine()) CPepmapOptionsDlg::ShowOptionsDialog(this);
}

// The estimate uses the document's current sequence, or the view's copy when there is no document.
// At or below kPepmapLargeDigestRows the run goes ahead without a question.
bool CPepmapView::confirmLargeDigest(CPepmapEngine& e) {
    CZarDoc* doc = GetDocument();
    PepmapDigestInput in = e.MakeRunRequest(doc ? doc->GetSequence() : sequence_, QString()).digest;
    const long long rows = EstimatePepmapDigest(in).total();
    if (rows <= kPepmapLargeDigestRows) return true;
    const PepmapOptions& o = e.Options();
    const QString size = QStringLiteral(
                             "This digest makes about %1 peptides: matching them all against the "
                             "run takes long and much memory.")
                             .arg(rows);
    // The digest counts as already bounded only when the limit is on and lies between 1 and the
    // offered cap.
    const bool capped = o.limitFragments && o.undigestedSitesMax > 0 &&
                        o.undigestedSitesMax <= kPepmapOfferedUndigestedSites;
    // An incomplete digest without such a bound gets a three-way question. Yes stores the bounded
    // options in the engine, so the run and later runs use them. No runs with the options
    // unchanged, and Cancel stops.
    if (o.incompleteDigest && !capped) {
        const PepmapOptions bounded = WithUndigestedSitesCap(o, kPepmapOfferedUndigestedSites);
        in.options = bounded;
        // The smaller estimate uses the same request with only the options changed, and it is
        // quoted in the question.
        const long long fewer = EstimatePepmapDigest(in).total();
        const int answer = ZarMessageBox(
            size + QStringLiteral("\n\nKeep only the incomplete-digest peptides with at most %1 "
                                  "undigested sites (about %2 peptides in all)? The limit stays in "
                                  "the Pepmap options.\n\nYes: keep those.   No: make every "
                                  "peptide.   Cancel: do not run.")
                       .arg(kPepmapOfferedUndigestedSites)
                       .arg(fewer),
            MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return false;
        if (answer == IDYES) e.SetOptions(bounded);
        return true;
    }
    // Every other large digest gets a plain OK or Cancel choice.
    return ZarMessageBox(size + QStringLiteral("\n\nRun it anyway?"),
                         MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// The old status window is destroyed first, which cancels its run and waits for it, so only one
// run goes on at a time.
void CPepmapView::OnRunPepmap() {
    CPepmapEngine* e = engine();
    if (!e || !confirmLargeDigest(*e)) return;
    status_.reset();
    status_ = std::make_unique<CPepmapStatusDlg>(this);
    status_->Create();
}

// Cysteines in a peptide with a disulfide kind of 1 or more are wrapped in colour 1, but their
// bracketed neighbours are not. Backslash and braces are escaped because they are RTF control
// characters. For example, "AC" with a bond gives "A\cf1 C\cf0 ".
QString CPepmapView::SequenceCellRichText(const CPepmapPeptide& row, const QString& protein,
                                          bool neighbours) {
    const bool blue = row.disulfideKind >= 1;
    const QString body = RowResidues(row, protein, neighbours, [blue](QChar c, bool residue) {
        if (residue && blue && c == u'C') return QStringLiteral("\\cf1 C\\cf0 ");
        if (c == u'\\' || c == u'{' || c == u'}') return QStringLiteral("\\") + c;
        return QString(c);
    });
    // Courier New; colour 0 the cell's own, colour 1 the bonded cysteines' blue.
    return QStringLiteral(
               "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}"
               "{\\colortbl;\\red0\\green0\\blue255;}\\f0 ") +
           body + QLatin1Char('}');
}

// The same layout as the rich text, with no colour and no escaping.
QString CPepmapView::SequenceCellText(const CPepmapPeptide& row, const QString& protein,
                                      bool neighbours) {
    return RowResidues(row, protein, neighbours, [](QChar c, bool) { return QString(c); });
}

// Does nothing before the first OnInitialUpdate, because the columns do not exist yet. The column
// titles follow the mass type and the time-or-scan option.
void CPepmapView::FillGrid() {
    // The window of the last run goes once the run is over.
    if (status_ && !status_->IsRunning()) status_.reset();
    CPepmapEngine* e = engine();
    if (!e || !initialised_) return;
    const PepmapOptions& o = e->Options();
    const bool mono = o.monoisotopic != 0;
    const bool neighbours = o.showNeighbours != 0;
    const bool times = o.showTimes != 0;
    const double h = e->GetHydrogenMass(mono);
    grid_->SetValueRange(0, Col(PepmapColumn::Match),
                         times ? QStringLiteral("Time") : QStringLiteral("Scan"));
    grid_->SetValueRange(0, Col(PepmapColumn::Mass),
                         mono ? QStringLiteral("M+nH (mono)") : QStringLiteral("M+nH (avg)"));

    const PepmapPeptideList& list = e->Peptides();
    // Without a digest the table shows no peptides, even if the list is not empty.
    const int count = e->HasDigest() ? static_cast<int>(list.size()) : 0;
    // The table keeps at least kMinRows rows: 12 peptides give 50 rows, the last 38 of them empty.
    rows_ = std::max(count, static_cast<int>(kMinRows));
    // Updates are locked while the table is cleared and rewritten, so the grid is drawn once, at
    // the Redraw below.
    grid_->LockUpdate(true);
    grid_->SetRowCount(rows_);
    grid_->ClearCells(CGXRange::table());
    // The bold from matched rows of an earlier fill is cleared before the new matches are marked.
    grid_->SetStyleRange(CGXRange::cells(1, 1, rows_, kColumns), CGXStyle().setBold(false));
    // Times are shown fixed with 2 decimals, and scan numbers in the general format.
    grid_->SetStyleRange(
        CGXRange::cols(Col(PepmapColumn::Match), Col(PepmapColumn::Match)),
        CGXStyle()
            .setValueType(GridValueType::Number)
            .setFormat(times ? GridNumberFormat::Fixed : GridNumberFormat::General, 2));
    const QString& protein = list.sequence();
    for (int i = 0; i < count; ++i) {
        const CPepmapPeptide& p = list[static_cast<std::size_t>(i)];
        const int row = i + 1;
        grid_->SetValueRange(row, Col(PepmapColumn::Fragment), p.label());
        // Positions are stored from 0 and shown from 1: a start of 0 shows as 1.
        grid_->SetValueRange(row, Col(PepmapColumn::From), static_cast<double>(p.start + 1));
        grid_->SetValueRange(row, Col(PepmapColumn::To), static_cast<double>(p.end + 1));
        // M+nH adds kCharge hydrogen masses of the chosen mass type to the peptide mass.
        grid_->SetValueRange(row, Col(PepmapColumn::Mass), list.mass(p, mono) + kCharge * h);
        if (p.isMatched()) {
            grid_->SetValueRange(row, Col(PepmapColumn::Match),
                                 times ? p.matchedTime : static_cast<double>(p.matchedScan));
            grid_->SetStyleRange(CGXRange::cell(row, Col(PepmapColumn::Fragment)),
                                 CGXStyle().setBold(true));
            grid_->SetStyleRange(CGXRange::cell(row, Col(PepmapColumn::Match)),
                                 CGXStyle().setBold(true));
        }
        grid_->SetValueRange(row, Col(PepmapColumn::Sequence),
                             SequenceCellRichText(p, protein, neighbours));
    }
    grid_->LockUpdate(false);
    grid_->Redraw();
}

// The export is given the document's raw file path, or an empty path when there is no document.
Status CPepmapView::OnExportExcel(QString* outputPath) {
    CZarDoc* doc = GetDocument();
    CClipboardWnd guard(nullptr);
    return ExportToExcel(*grid_, doc ? doc->GetRawFilePath() : QString(),
                         QStringLiteral("Pepmap.xlt"), QStringLiteral("Pepmap"), outputPath);
}

void CPepmapView::showContextMenu() {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Export to Excel"), this, [this] { OnExportExcel(); });
    // No XML layout of the table is defined: the item answers nothing.
    menu.addAction(QStringLiteral("Export to XML"))->setEnabled(false);
    menu.exec(QCursor::pos());
}

// A context-menu message opens the menu and is consumed; every other event goes to the base class.
bool CPepmapView::event(QEvent* e) {
    if (e->type() == MessageEvent::eventType() &&
        static_cast<MessageEvent*>(e)->message() == WM_CONTEXTMENU) {
        showContextMenu();
        return true;
    }
    return CZarViewWidget::event(e);
}

// A resize of the grid's viewport refits the columns, and the event still goes on to the base
// class.
bool CPepmapView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == grid_->viewport() && e->type() == QEvent::Resize) fitColumns();
    return CZarViewWidget::eventFilter(watched, e);
}

void CPepmapView::resizeEvent(QResizeEvent* e) {
    CZarViewWidget::resizeEvent(e);
    fitColumns();
}

// Before the columns exist there is nothing to fit. Spare width goes to Fragment and Sequence,
// starting from their table widths.
void CPepmapView::fitColumns() {
    if (!initialised_) return;
    SpreadSpareWidth(*grid_,
                     {{Col(PepmapColumn::Fragment), ColumnInfoOf(PepmapColumn::Fragment).width},
                      {Col(PepmapColumn::Sequence), ColumnInfoOf(PepmapColumn::Sequence).width}});
}

}  // namespace zar
