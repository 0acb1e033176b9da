/*
 * Registers the pepmatch views with the view factory by class name, along with the select-ions
 * results form. It also registers the three spectrum and trace classes as annotation targets, and
 * adds the annotate and display-settings frame commands. Each factory lambda creates its view with
 * new on the given parent.
 */
#include "spectrumviews/views/RegisterPepmatchViews.h"

#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "frame/ViewFactory.h"
#include "spectrumviews/views/AnnotateDialog.h"
#include "spectrumviews/views/AnnotationTargets.h"
#include "spectrumviews/views/DisplaySettingsPropertySheet.h"
#include "spectrumviews/views/PepmatchSpecView.h"
#include "spectrumviews/views/PepmatchView.h"
#include "spectrumviews/views/SelectIonsView.h"
#include "spectrumviews/views/SpecView.h"
#include "spectrumviews/views/TraceView.h"

namespace zar {

void RegisterPepmatchViews() {
    RegisterViewClass(QStringLiteral("CPepmatchView"),
                      [](QWidget* parent) -> CZarViewWidget* { return new CPepmatchView(parent); });
    RegisterViewClass(QStringLiteral("CPepmatchSpecView"), [](QWidget* parent) -> CZarViewWidget* {
        // The spectrum view is wrapped by WithAnnotationPicks, together with its peakPicked
        // member.
        return WithAnnotationPicks(new CPepmatchSpecView(parent), &CPepmatchSpecView::peakPicked);
    });
    RegisterResultsFormView(
        CSelectIonsView::kResultsViewType,
        [](CResultsFormHost* owner) -> CResultsFormView* { return new CSelectIonsView(owner); });

    RegisterAnnotationTarget<CTraceView>("CTraceView", kAnnotateTrace);
    RegisterAnnotationTarget<CSpecView>("CSpecView", kAnnotateSpectrum);
    // Registers all three annotation targets here, including CTraceView and CSpecView, which
    // RegisterSpectrumViews creates.
    RegisterAnnotationTarget<CPepmatchSpecView>("CPepmatchSpecView", kAnnotatePepmatchSpectrum);

    RegisterFrameCommand(ID_ANNOTATE_ADD_TEXT,
                         [](CFrameServices& frame) { OpenAnnotateDialog(frame); });
    RegisterFrameCommand(ID_ANNOTATE_CLEAR_ALL, [](CFrameServices& frame) {
        // Clears the annotations of the active view only; nothing happens when no view is active.
        if (CZarViewWidget* view = frame.ActiveView()) ClearAnnotations(*view);
    });
    RegisterFrameCommand(ID_OPTIONS_DISPLAY, [](CFrameServices& frame) {
        // Display settings open only while a document exists.
        if (CZarDoc* doc = CZarDoc::GetDoc()) RunDisplaySettings(frame.Window(), *doc);
    });
}

}  // namespace zar
