/*
 * Passes a grid's results-window request on to the document when one exists.
 */
#include "frame/grids/GridServices.h"

#include "document/hub/ZarDoc.h"

namespace zar {

void RequestResultsWindow(const SelectedResult& result) {
    if (CZarDoc* doc = CZarDoc::GetDoc()) doc->ShowResultsWindow(result);
}

}  // namespace zar
