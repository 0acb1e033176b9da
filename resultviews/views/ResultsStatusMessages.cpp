/*
 * Turns the statuses a result set has stored into message boxes, one box for each status that
 * tells, with its icon chosen by kind; the Later variant empties the set's list at once and shows
 * the boxes from the event loop.
 */
#include "resultviews/views/ResultsStatusMessages.h"

#include "document/SearchResults.h"
#include "platform/core/MessageBox.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zar {
namespace {

// A set that could not be read at all is shown with the error icon, not the warning's.
unsigned IconOf(StatusKind kind) {
    switch (kind) {
        case StatusKind::Information:
            return MB_ICONINFORMATION;
        case StatusKind::Error:
            return MB_ICONERROR;
        case StatusKind::Ok:
        case StatusKind::Warning:
            break;
    }
    // Ok and Warning both fall through to the exclamation icon.
    return MB_ICONEXCLAMATION;
}

}  // namespace

void ShowResultsStatuses(const std::vector<Status>& statuses) {
    for (const Status& status : statuses)
        if (status.tells()) ZarMessageBox(status.text, MB_OK | IconOf(status.kind));
}

void ShowResultsStatuses(CSearchResults& set) {
    ShowResultsStatuses(set.TakeStatuses());
}

void ShowResultsStatusesLater(CSearchResults& set) {
    std::vector<Status> statuses = set.TakeStatuses();
    if (statuses.empty()) return;
    // The statuses are moved into the queued call, so the set's list is already empty when the
    // boxes appear.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [statuses = std::move(statuses)] { ShowResultsStatuses(statuses); }, Qt::QueuedConnection);
}

}  // namespace zar
