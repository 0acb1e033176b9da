#include "resultviews/views/RegisterResultFormViews.h"

#include "resultviews/views/BlastView.h"
#include "resultviews/views/ProteinView.h"
#include "resultviews/views/RetrieveView.h"
#include "resultviews/views/SearchInfoView.h"

namespace zar {

void RegisterResultFormViews() {
    RegisterResultsFormView(
        CBlastView::kResultsViewType,
        [](CResultsWindow* owner) -> CResultsFormView* { return new CBlastView(owner); });
    RegisterResultsFormView(
        CRetrieveView::kResultsViewType,
        [](CResultsWindow* owner) -> CResultsFormView* { return new CRetrieveView(owner); });
    RegisterResultsFormView(
        CProteinView::kResultsViewType,
        [](CResultsWindow* owner) -> CResultsFormView* { return new CProteinView(owner); });
    RegisterResultsFormView(
        CSearchInfoView::kResultsViewType,
        [](CResultsWindow* owner) -> CResultsFormView* { return new CSearchInfoView(owner); });
}

}  // namespace zar
