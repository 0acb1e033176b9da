#include "resultviews/views/SelectResultsGrid.h"

#include <QKeyEvent>

namespace zar {

void CSelectResultsGrid::keyPressEvent(QKeyEvent* event) {
    // Enter before typing means to type, as in any table (and Enter while typing ends it): the
    // list's keys must not press the dialog's OK and close it on a list not yet written.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        state() != EditingState) {
        QModelIndex cell = currentIndex();
        if (!cell.isValid()) cell = model()->index(0, 0);
        if (cell.isValid()) {
            setCurrentIndex(cell);
            edit(cell);
        }
        event->accept();
        return;
    }
    CGXGridWnd::keyPressEvent(event);
}

}  // namespace zar
