/*
 * Registers a factory for each of four results-window form views, keyed by that class's
 * kResultsViewType. Each factory makes the view with the results form host as its owner.
 */
#include "resultviews/views/RegisterResultFormViews.h"

#include "resultviews/views/BlastView.h"
#include "resultviews/views/ProteinView.h"
#include "resultviews/views/RetrieveView.h"
#include "resultviews/views/SearchInfoView.h"

namespace zar {

// Each lambda returns the view as its CResultsFormView base.
void RegisterResultFormViews() {
    RegisterResultsFormView(
        CBlastView::kResultsViewType,
        [](CResultsFormHost* owner) -> CResultsFormView* { return new CBlastView(owner); });
    RegisterResultsFormView(
        CRetrieveView::kResultsViewType,
        [](CResultsFormHost* owner) -> CResultsFormView* { return new CRetrieveView(owner); });
    RegisterResultsFormView(
        CProteinView::kResultsViewType,
        [](CResultsFormHost* owner) -> CResultsFormView* { return new CProteinView(owner); });
    RegisterResultsFormView(
        CSearchInfoView::kResultsViewType,
        [](CResultsFormHost* owner) -> CResultsFormView* { return new CSearchInfoView(owner); });
}

}  // namespace zar
