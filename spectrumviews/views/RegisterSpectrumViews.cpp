/*
 * Registers the trace and spectrum views by class name, each wrapped by WithAnnotationPicks with
 * its own pick member. It also registers the display-ions and ICAT results forms and the Xpress
 * parameters command, then the pepmatch registrations.
 */
#include "spectrumviews/views/RegisterSpectrumViews.h"

#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "frame/ResultsFormView.h"
#include "frame/ViewFactory.h"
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
        [](CResultsFormHost* owner) -> CResultsFormView* { return new CDisplayIonsView(owner); });
    RegisterResultsFormView(
        CIcatView::kResultsViewType,
        [](CResultsFormHost* owner) -> CResultsFormView* { return new CIcatView(owner); });
    RegisterFrameCommand(ID_ACTION_XPRESS, [](CFrameServices& frame) {
        CXpressParamsDlg dialog(frame.Window());
        // The dialog runs modally on the frame window, and its result is not used here.
        dialog.DoModal();
    });
    // Calling this one function therefore registers the pepmatch views and the annotation targets
    // as well.
    RegisterPepmatchViews();
}

}  // namespace zar
