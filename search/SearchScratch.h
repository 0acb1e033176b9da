#pragma once
// The scratch folders ("sorvex27-XXXXXX") that the search program makes in the folder it
// searches and removes as it ends, also when asked to stop. A search ended by a signal (killed
// after its grace time, or one that did not take SIGTERM) leaves its folder behind: whoever
// ended it removes it.

#include <QDateTime>
#include <QString>

namespace zar {

// Removes the scratch folders of resultsFolder changed since `since` (a second of slack for
// coarse file times; an invalid time: all of them). Returns how many were removed.
int RemoveSearchScratch(const QString& resultsFolder, const QDateTime& since);

}  // namespace zar
