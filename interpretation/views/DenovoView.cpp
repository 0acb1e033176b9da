/*
 * Shows the de novo engine's ranked candidates in a read-only grid with a header row and one
 * column per ColumnSpec entry. OnInitialUpdate styles the grid once, then fills it; OnUpdate
 * refills it on the document's result hints. FillGrid copies each candidate into a row and drops
 * the kept selection when the document has no candidate picked. A click on a sequence cell goes
 * through ParseCandidateCell and is posted to the main window. Resizes of the pane or of the
 * grid's viewport refit the Sequence column.
 */
#include "interpretation/views/DenovoView.h"

#include "document/UpdateHints.h"
#include "document/ZarMessages.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "frame/TableFit.h"
#include "interpretation/DenovoEngine.h"
#include "interpretation/DenovoSelection.h"
#include "interpretation/views/DenovoCommands.h"
#include "platform/grid/GridWnd.h"
#include "platform/messages/Messages.h"

#include <QCursor>
#include <QMenu>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace zar {

namespace {

// One grid column: its header text, starting width and the decimals of its numeric format.
struct ColumnSpec {
    DenovoColumn column;
    const char* title;
    int width;
    // The numeric-format loop in OnInitialUpdate skips entries with -1, so Sequence keeps its text
    // style.
    int decimals;  // of a numeric column; -1 for text
};

constexpr ColumnSpec kColumnSpecs[] = {
    {DenovoColumn::Mass, "M+H", 100, 4},
    {DenovoColumn::Sequence, "Sequence", CDenovoView::kSequenceWidth, -1},
    {DenovoColumn::Score, "Score", 100, 4},
    {DenovoColumn::Cs1d, "CS (1-D)", 100, 4},
    {DenovoColumn::Cs2d, "CS (2-D)", 100, 4},
    {DenovoColumn::CsMs2, "CS (MS2)", 100, 4},
};
// One entry per column, so the loops over kColumnSpecs title and size every column.
static_assert(std::size(kColumnSpecs) == kDenovoColumnCount);

}  // namespace

CDenovoView::CDenovoView(QWidget* parent) : CHighlightedPane(parent), grid_(new CDenovoGrid(this)) {
    setObjectName(QStringLiteral("CDenovoView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kFrameInset, kFrameInset, kFrameInset, kFrameInset);
    grid_->setObjectName(QStringLiteral("DenovoGrid"));
    layout->addWidget(grid_);
    // The Sequence column takes the width the grid has to spare, known once it is laid out.
    grid_->viewport()->installEventFilter(this);
}

void CDenovoView::OnInitialUpdate() {
    // Styling and headers are set up only once, but every call refills and refits the grid.
    if (!initialised_) {
        initialised_ = true;
        grid_->SetGridOwner(this);
        grid_->SetRowCount(rows_);
        grid_->SetColCount(kColumns);
        for (const ColumnSpec& spec : kColumnSpecs) {
            grid_->SetValueRange(0, DenovoColumnNumber(spec.column),
                                 QString::fromLatin1(spec.title));
            grid_->SetColWidth(DenovoColumnNumber(spec.column), spec.width);
        }
        // Row 0 is the header row, so columns 1 to kColumns of that row are bolded and centred.
        grid_->SetStyleRange(CGXRange::cells(0, 1, 0, kColumns),
                             CGXStyle().setBold(true).setAlignment(Qt::AlignCenter));
        // The whole table is made read-only before the column styles, which set only the value
        // type, format and alignment.
        grid_->SetStyleRange(CGXRange::table(), CGXStyle().setReadOnly(true));
        grid_->SetStyleRange(CGXRange::cols(kSequenceColumn, kSequenceColumn),
                             CGXStyle()
                                 .setValueType(GridValueType::Text)
                                 .setAlignment(Qt::AlignLeft | Qt::AlignVCenter));
        for (const ColumnSpec& spec : kColumnSpecs) {
            if (spec.decimals < 0) continue;
            const int c = DenovoColumnNumber(spec.column);
            grid_->SetStyleRange(CGXRange::cols(c, c),
                                 CGXStyle()
                                     .setValueType(GridValueType::Number)
                                     .setFormat(GridNumberFormat::Fixed, spec.decimals)
                                     .setAlignment(Qt::AlignRight | Qt::AlignVCenter));
        }
        grid_->SetPrintMargins(kResultListPrintMargins);
    }
    FillGrid();
    FitColumns();
}

void CDenovoView::OnUpdate(CZarView*, int hint) {
    switch (hint) {
        // All three hints rebuild the rows; IsFilling reports true while this refill and redraw
        // run.
        case kHintRefillResults:
        case kHintRefillResultsAgain:
        case kHintDenovoLayout:
            filling_ = true;
            FillGrid();
            grid_->Redraw();
            filling_ = false;
            break;
        case kHintRedrawResults:
            RedrawGrid();
            break;
        default:
            break;
    }
}

int CDenovoView::FillGrid() {
    CZarDoc* doc = GetDocument();
    CDenovoEngine* engine = doc ? doc->GetDenovoEngine() : nullptr;
    if (!engine) return 0;
    // The engine formats its table first, and its count bounds the rows read back through
    // GetCandidate.
    const int count = engine->FormatSequenceTable();
    // The grid never shrinks below kInitialRows: 12 candidates give 50 rows with rows 13 to 50
    // left blank, and 80 candidates give 80 rows.
    rows_ = std::max(count, kInitialRows);
    grid_->LockUpdate(true);
    grid_->SetRowCount(rows_);
    // Row 0 is not cleared, so the headers stay; old values in rows beyond the new count are
    // wiped.
    grid_->ClearCells(CGXRange::cells(1, 1, rows_, kColumns));
    for (int r = 1; r <= count; ++r) {
        const DenovoCandidate* c = engine->GetCandidate(r - 1);
        // A missing candidate ends the copy early, and the rows after it stay blank.
        if (!c) break;
        grid_->SetValueRange(r, DenovoColumnNumber(DenovoColumn::Mass), c->mh);
        grid_->SetValueRange(r, DenovoColumnNumber(DenovoColumn::Sequence), c->sequence);
        grid_->SetValueRange(r, DenovoColumnNumber(DenovoColumn::Score), c->s0);
        grid_->SetValueRange(r, DenovoColumnNumber(DenovoColumn::Cs1d), c->cs1d);
        grid_->SetValueRange(r, DenovoColumnNumber(DenovoColumn::Cs2d), c->cs2d);
        grid_->SetValueRange(r, DenovoColumnNumber(DenovoColumn::CsMs2), c->csMS2);
    }
    grid_->LockUpdate(false);
    // New candidates start with none picked: no row stays marked for a candidate of the last.
    int first = 0, second = 0;
    QString picked;
    doc->GetDenovoSelection(first, second, picked);
    // The stored selection is kept when the document still names a picked candidate.
    if (picked.isEmpty()) {
        selection_ = DenovoSelectionRecord();
        grid_->clearSelection();
        grid_->setCurrentIndex(QModelIndex());
    }
    return count;
}

void CDenovoView::RedrawGrid() {
    grid_->Redraw();
}

void CDenovoView::ParseCandidateCell(int row) {
    // The record is taken from the text of the row's Sequence cell, and the same record goes with
    // the message to the main window.
    selection_ = ParseDenovoCandidate(grid_->GetValueRowCol(row, kSequenceColumn));
    if (CFrameServices* frame = CFrameServices::Get())
        PostMessage(frame->Window(), kMsgDenovoCandidateSelected, 0, 0, selection_);
}

void CDenovoView::OnDeNovo() {
    // Runs through the frame's command table, where RegisterDenovoViews maps this command to the
    // settings dialog.
    if (CFrameServices* frame = CFrameServices::Get()) RunFrameCommand(ID_ACTION_DENOVO, *frame);
}

std::unique_ptr<QMenu> CDenovoView::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    // The de novo command goes to OnDeNovo; page setup, header and footer and printing go to
    // OnViewCommand.
    const auto run = [this](int id) {
        if (id == ID_ACTION_DENOVO)
            OnDeNovo();
        else
            OnViewCommand(id);
    };
    QAction* denovo =
        AddDenovoCommandItem(menu.get(), ID_ACTION_DENOVO, QStringLiteral("De&Novo..."), run);
    // The item is disabled when no frame command is registered for ID_ACTION_DENOVO.
    denovo->setEnabled(HasFrameCommand(ID_ACTION_DENOVO));
    menu->addSeparator();
    AddDenovoCommandItem(menu.get(), ID_FILE_PAGE_SETUP, QStringLiteral("Pa&ge Setup..."), run);
    AddDenovoCommandItem(menu.get(), ID_FILE_PAGE_HEADER_FOOTER,
                         QStringLiteral("Page &Header and Footer..."), run);
    AddDenovoCommandItem(menu.get(), ID_FILE_PRINT, QStringLiteral("&Print..."), run);
    ShowMenuPrompts(menu.get());
    return menu;
}

bool CDenovoView::event(QEvent* e) {
    if (e->type() == MessageEvent::eventType() &&
        static_cast<MessageEvent*>(e)->message() == WM_CONTEXTMENU) {
        // The menu is built fresh for each request so its enabled states are current, and it is
        // destroyed once the modal exec returns.
        BuildContextMenu()->exec(QCursor::pos());
        return true;
    }
    return CHighlightedPane::event(e);
}

bool CDenovoView::eventFilter(QObject* watched, QEvent* e) {
    // The viewport's size is what the columns must fit, and it can change without the pane being
    // resized, for instance when a scroll bar appears.
    if (watched == grid_->viewport() && e->type() == QEvent::Resize) FitColumns();
    return CHighlightedPane::eventFilter(watched, e);
}

void CDenovoView::resizeEvent(QResizeEvent* e) {
    CHighlightedPane::resizeEvent(e);
    FitColumns();
}

void CDenovoView::FitColumns() {
    // The columns do not exist before OnInitialUpdate, so early resize events are ignored.
    if (!initialised_) return;
    SpreadSpareWidth(*grid_, {{kSequenceColumn, kSequenceWidth}});
}

}  // namespace zar
