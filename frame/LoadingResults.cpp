/*
 * Records which result sets are being filled, each entry keyed by its loader, and answers whether
 * a set is still loading by asking that entry's callback.
 */
#include "frame/LoadingResults.h"

#include <algorithm>
#include <vector>

namespace zar {
namespace {

struct Load {
    const CSearchResults* set;
    const void* loader;
    std::function<bool()> loading;
};

// Only the window thread adds, removes and asks.
std::vector<Load>& Loads() {
    static std::vector<Load> loads;
    return loads;
}

}  // namespace

void BeginResultsLoad(const CSearchResults* set, const void* loader,
                      std::function<bool()> loading) {
    // A loader holds at most one entry, so beginning again first drops its earlier one.
    EndResultsLoad(loader);
    Loads().push_back({set, loader, std::move(loading)});
}

void EndResultsLoad(const void* loader) {
    auto& loads = Loads();
    loads.erase(std::remove_if(loads.begin(), loads.end(),
                               [loader](const Load& l) { return l.loader == loader; }),
                loads.end());
}

bool IsResultsLoading(const CSearchResults* set) {
    if (!set) return false;
    // An entry with an empty callback never counts as loading.
    for (const Load& l : Loads())
        if (l.set == set && l.loading && l.loading()) return true;
    return false;
}

}  // namespace zar
