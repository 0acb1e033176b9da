/*
 * Builds the page's window lazily and at most once, running OnInitDialog on the first call. A
 * WM_CONTEXTMENU message event is turned into OnContextMenu at the cursor's screen position. The
 * page watches the grid's viewport and refits the columns whenever it resizes.
 */
#include "app/infobar/SheetPage.h"

#include "platform/grid/GridWnd.h"

#include <QAbstractScrollArea>
#include <QCursor>

namespace zar {

void CSheetPage::CreatePageWindow() {
    if (hasWindow_) return;
    hasWindow_ = true;
    OnInitDialog();
}

void CSheetPage::FitColumnsOf(QAbstractScrollArea* grid) {
    fitted_ = grid->viewport();
    fitted_->installEventFilter(this);
}

bool CSheetPage::event(QEvent* e) {
    if (e->type() == MessageEvent::eventType() &&
        static_cast<MessageEvent*>(e)->message() == WM_CONTEXTMENU) {
        // The menu opens at the cursor's position at handling time, not at a point carried by the
        // message.
        OnContextMenu(QCursor::pos());
        return true;
    }
    return CPropertyPageBase::event(e);
}

bool CSheetPage::eventFilter(QObject* watched, QEvent* e) {
    // The event still goes on to the base filter.
    if (watched == fitted_ && e->type() == QEvent::Resize) FitColumns();
    return CPropertyPageBase::eventFilter(watched, e);
}

}  // namespace zar
