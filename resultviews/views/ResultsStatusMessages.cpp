#include "resultviews/views/ResultsStatusMessages.h"

#include "document/SearchResults.h"
#include "platform/core/MessageBox.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zar {
namespace {

unsigned IconOf(SearchResultsStatusKind kind) {
    switch (kind) {
        case SearchResultsStatusKind::Information:
            return MB_ICONINFORMATION;
        case SearchResultsStatusKind::Error:
            return MB_ICONERROR;
        case SearchResultsStatusKind::Warning:
            break;
    }
    return MB_ICONEXCLAMATION;
}

}  // namespace

void ShowResultsStatuses(const std::vector<SearchResultsStatus>& statuses) {
    for (const SearchResultsStatus& status : statuses)
        ZarMessageBox(status.text, MB_OK | IconOf(status.kind));
}

void ShowResultsStatuses(CSearchResults& set) {
    ShowResultsStatuses(set.TakeStatuses());
}

void ShowResultsStatusesLater(CSearchResults& set) {
    std::vector<SearchResultsStatus> statuses = set.TakeStatuses();
    if (statuses.empty()) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [statuses = std::move(statuses)] { ShowResultsStatuses(statuses); }, Qt::QueuedConnection);
}

}  // namespace zar
