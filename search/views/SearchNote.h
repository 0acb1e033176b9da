#pragma once
// The status bar's note of a search or an extraction (its end, its stop, its failure). It stays
// in sight with the results, and goes when a new search or extraction starts or another run is
// opened, unless the status bar shows something else by then.

#include <QString>

namespace zar {

void ShowSearchNote(const QString& text);
// Clears the status bar's note of the last search, when the status bar still shows it.
void ClearSearchNote();

}  // namespace zar
