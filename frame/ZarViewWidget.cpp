/*
 * Provides the base view's link to the single document, its command routing and its printing. A
 * view registers with the document when it is built and unregisters when it is destroyed. Only
 * views that return a printable grid answer the printing commands, and they answer them through
 * that grid. A dialog-less printout goes through PrintTo; a printout with a dialog goes through
 * PrintWithDialog, which hands a grid's print to a worker.
 */
#include "frame/ZarViewWidget.h"

#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "frame/ProgramPrinter.h"
#include "platform/grid/GridPrinter.h"
#include "platform/grid/GridWnd.h"
#include "platform/gui/PrintJob.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

namespace zar {

CZarViewWidget::CZarViewWidget(QWidget* parent) : QWidget(parent) {
    // A view made while no document exists is never added and gets no update hints.
    if (CZarDoc* doc = CZarDoc::GetDoc()) doc->AddView(this);
}

CZarViewWidget::~CZarViewWidget() {
    if (CZarDoc* doc = CZarDoc::GetDoc()) doc->RemoveView(this);
}

CZarDoc* CZarViewWidget::GetDocument() const {
    return CZarDoc::GetDoc();
}

void CZarViewWidget::OnUpdate(CZarView*, int) {
    // By default a hint only schedules a repaint.
    update();
}

void CZarViewWidget::CommandStateChanged() {
    // Only the active view changes the frame's commands; an inactive view's change waits until it
    // becomes active.
    if (CFrameServices* frame = CFrameServices::Get(); frame && frame->ActiveView() == this)
        frame->UpdateCommandUI();
}

bool CZarViewWidget::HasViewCommand(int id) const {
    if (!PrintableGrid()) return false;
    return id == ID_FILE_PRINT || id == ID_FILE_PAGE_SETUP || id == ID_FILE_PAGE_HEADER_FOOTER;
}

void CZarViewWidget::OnViewCommand(int id) {
    CGXGridWnd* grid = PrintableGrid();
    switch (id) {
        case ID_FILE_PRINT:
            if (HasViewCommand(id)) PrintWithDialog();
            break;
        case ID_FILE_PAGE_SETUP:
            // Page set-up works on the program-wide printer, so its paper and margins hold for
            // later printouts of any view.
            if (grid) grid->OnPageSetup(ProgramPrinter(), this);
            break;
        case ID_FILE_PAGE_HEADER_FOOTER:
            if (grid) grid->OnPageHeaderFooter(this);
            break;
        default:
            break;
    }
}

void CZarViewWidget::PrintPages(QPainter& painter, QPrinter& printer) {
    if (CGXGridWnd* grid = PrintableGrid()) grid->PrintPages(painter, printer);
}

QString CZarViewWidget::PrintName() const {
    CZarDoc* doc = GetDocument();
    // Example: a run file "run1.raw" with title "Peptides" gives "run1 - Peptides"; with no
    // document or an empty run name, only the title is used.
    const QString run = doc ? QFileInfo(doc->GetRawFilePath()).completeBaseName() : QString();
    const QString what = PrintTitle();
    if (run.isEmpty()) return what;
    return what.isEmpty() ? run : run + QStringLiteral(" - ") + what;
}

bool CZarViewWidget::PrintTo(QPrinter& printer) {
    if (CGXGridWnd* grid = PrintableGrid()) grid->PrepareForPrinting(printer);
    return PrintOnPrinter(printer,
                          [this](QPainter& painter, QPrinter& p) { PrintPages(painter, p); });
}

bool CZarViewWidget::PrintWithDialog() {
    QPrinter& printer = ProgramPrinter();
    PrintDialogOptions options;
    options.pageRanges = PrintsPageRanges();
    if (CGXGridWnd* grid = PrintableGrid()) {
        // The table as it is now, laid out and printed on a worker while the window answers:
        // the dialog shows at once whatever the table's size, and the printout may be cancelled.
        const GridPrintSource source = TakePrintSource(*grid);
        PrepareGridPrinter(source, printer);
        if (!ShowPrintDialog(printer, this, PrintName(), options)) return false;
        return PrintGridInBackground(source, printer, this);
    }
    return RunPrintDialog(printer, this, PrintName(), options,
                          [this](QPainter& painter, QPrinter& p) { PrintPages(painter, p); });
}

}  // namespace zar
