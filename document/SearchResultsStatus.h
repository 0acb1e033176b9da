#pragma once
// What a result set has to tell the user: a load that stopped and why, a database that could not
// be opened. The set keeps it and never shows it (it runs on the loading thread); the window that
// started the work takes it and shows it.

#include <QString>

namespace zar {

enum class SearchResultsStatusKind {
    Information,
    Warning,  // the work went on, or kept what it had done
    Error,    // the work could not be done
};

struct SearchResultsStatus {
    QString text;
    SearchResultsStatusKind kind = SearchResultsStatusKind::Warning;
    bool operator==(const SearchResultsStatus&) const = default;
};

}  // namespace zar
