#include "spectrumviews/views/RegisterSpectrumViews.h"

#include "app/FrameCommands.h"
#include "app/MainFrame.h"
#include "app/ViewFactory.h"
#include "resultviews/ResultsFormView.h"
#include "spectrumviews/views/AnnotationTargets.h"
#include "spectrumviews/views/DisplayIonsView.h"
#include "spectrumviews/views/IcatView.h"
#include "spectrumviews/views/RegisterPepmatchViews.h"
#include "spectrumviews/views/SpecView.h"
#include "spectrumviews/views/TraceView.h"
#include "spectrumviews/views/XpressParamsDlg.h"

namespace zar {

void RegisterSpectrumViews() {
    RegisterViewClass(QStringLiteral("CTraceView"), [](QWidget* parent) -> CZarViewWidget* {
        return WithAnnotationPicks(new CTraceView(parent), &CTraceView::traceClicked);
    });
    RegisterViewClass(QStringLiteral("CSpecView"), [](QWidget* parent) -> CZarViewWidget* {
        return WithAnnotationPicks(new CSpecView(parent), &CSpecView::peakPicked);
    });
    RegisterResultsFormView(
        CDisplayIonsView::kResultsViewType,
        [](CResultsWindow* owner) -> CResultsFormView* { return new CDisplayIonsView(owner); });
    RegisterResultsFormView(
        CIcatView::kResultsViewType,
        [](CResultsWindow* owner) -> CResultsFormView* { return new CIcatView(owner); });
    RegisterFrameCommand(ID_ACTION_XPRESS, [](CMainFrame& frame) {
        CXpressParamsDlg dialog(&frame);
        dialog.DoModal();
    });
    RegisterPepmatchViews();
}

}  // namespace zar
