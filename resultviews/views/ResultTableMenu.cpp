#include "resultviews/views/ResultTableMenu.h"

#include "platform/grid/GridWnd.h"
#include "platform/messages/Messages.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMetaObject>

namespace zar {

bool IsContextMenuRequest(QEvent* event) {
    return event->type() == MessageEvent::eventType() &&
           static_cast<MessageEvent*>(event)->message() == WM_CONTEXTMENU;
}

void ShowResultTableMenu(QWidget* view, const std::function<void()>& displayOptions,
                         const std::function<void()>& exportExcel,
                         const std::function<void()>& exportSequence) {
    std::function<void()> picked;
    {
        QMenu menu(view);
        QAction* options = menu.addAction(QStringLiteral("&Display Options..."));
        menu.addSeparator();
        QMenu* exportMenu = menu.addMenu(QStringLiteral("&Export"));
        QAction* excel = exportMenu->addAction(QStringLiteral("&Excel"));
        QAction* sequence = exportSequence
                                ? exportMenu->addAction(QStringLiteral("&Sequence (to Clipboard)"))
                                : nullptr;
        const QAction* chosen = menu.exec(QCursor::pos());
        if (chosen == options) picked = displayOptions;
        if (chosen == excel) picked = exportExcel;
        if (chosen && chosen == sequence) picked = exportSequence;
    }
    // What was picked runs once the menu has gone and the view's event has returned: a long
    // action waits in an event loop of its own, where the view (and a menu it owned) may be
    // deleted; nothing of either is then on the stack. A view gone by then runs nothing.
    if (picked) QMetaObject::invokeMethod(view, std::move(picked), Qt::QueuedConnection);
}

Status RefuseExportWhileLoading() {
    ShowStatus(
        Status::Told(QStringLiteral("The results are still being read. Export the table "
                                    "once they are read.")));
    return Status::Failed();
}

}  // namespace zar
