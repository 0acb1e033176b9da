/*
 * Extends the resizable bar with one tabbed sheet on its client widget. Create docks the bar,
 * deletes any earlier sheet and builds a new one that the subclass fills with pages. The sheet is
 * then fitted to the bar's inside rectangle, and ResizeContents refits it on every client resize.
 */
#include "app/infobar/SheetDlgBar.h"

#include "app/infobar/ResizableSheet.h"

namespace zar {

namespace {

// The pages belong to the bar, not to the sheet: they leave it before it goes.
void deleteSheet(CResizableSheet* sheet) {
    if (!sheet) return;
    // Blocking signals keeps the page removals below from notifying the sheet's listeners.
    sheet->blockSignals(true);
    while (sheet->GetPageCount() > 0) {
        QWidget* page = sheet->widget(sheet->GetPageCount() - 1);
        sheet->RemovePage(sheet->GetPageCount() - 1);
        // Unparented, the page survives the deletion of the sheet; pages are taken from the last
        // index down.
        page->setParent(nullptr);
    }
    delete sheet;
}

}  // namespace

CSheetDlgBar::~CSheetDlgBar() {
    DestroySheet();
}

void CSheetDlgBar::DestroySheet() {
    deleteSheet(sheet_);
    sheet_ = nullptr;
}

bool CSheetDlgBar::Create(QMainWindow* frame, QSize defaultSize, bool changeFlag) {
    if (!CResizeDlgBar::Create(frame, defaultSize, changeFlag)) return false;
    DestroySheet();
    sheet_ = new CResizableSheet(QStringLiteral("ResizableSheet"), Client(), 0);
    AddPages(*sheet_);
    sheet_->ApplyTabImages();
    ResizeContents();
    sheet_->show();
    return true;
}

void CSheetDlgBar::ResizeContents() {
    QRect inside;
    if (sheet_ && GetInsideRect(inside)) sheet_->setGeometry(inside);
}

}  // namespace zar
