#pragma once
// The result sets a load is filling: tables, look-ups and XPRESS leave such a set alone until
// its load ends.

#include <functional>

namespace zar {

class CSearchResults;

// The set is being loaded while `loading` says so, until EndResultsLoad.
void BeginResultsLoad(const CSearchResults* set, const void* loader, std::function<bool()> loading);
// The loader forgets its set (its window goes).
void EndResultsLoad(const void* loader);
bool IsResultsLoading(const CSearchResults* set);

}  // namespace zar
