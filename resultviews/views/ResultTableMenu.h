#pragma once
// The context menu of the result tables, which their grids ask for by posting WM_CONTEXTMENU to
// the view: "&Display Options...", a separator, "&Export" > "&Excel" and, where the table
// offers it, "&Sequence (to Clipboard)".

#include "platform/core/Status.h"

#include <QEvent>

#include <functional>

class QWidget;

namespace zar {

// Whether the event is the grid's request for the menu.
bool IsContextMenuRequest(QEvent* event);

// Shows the menu at the mouse pointer. What the user picks runs later, from the view's queue:
// once the menu has gone and the event that asked for it has returned.
void ShowResultTableMenu(QWidget* view, const std::function<void()>& displayOptions,
                         const std::function<void()>& exportExcel,
                         const std::function<void()>& exportSequence = {});

// An export asked for while the table's set is still being read: the user is told to export
// once it is read. Returns an export that did not run, with nothing more to tell.
Status RefuseExportWhileLoading();

}  // namespace zar
