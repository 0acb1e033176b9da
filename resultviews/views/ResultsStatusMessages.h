#pragma once
// What a result set has had to tell (a load that stopped, a database it could not open), shown on
// the window's thread in the program's message boxes: the set itself never shows one.

#include "platform/core/Status.h"

#include <vector>

namespace zar {

class CSearchResults;

// Shows and forgets every message the set holds, oldest first.
void ShowResultsStatuses(CSearchResults& set);
// Takes them now and shows them once the window's thread has handled what is already queued: a
// window that goes as its work ends shows them through this.
void ShowResultsStatusesLater(CSearchResults& set);
void ShowResultsStatuses(const std::vector<Status>& statuses);

}  // namespace zar
