/*
 * Registers the three de novo panes with the view factory under their class names and hooks the
 * spectrum pane into annotation picking. The spectrum pane's peakPicked signal is handed to
 * WithAnnotationPicks, and the pane is registered as the kAnnotateDenovoSpectrum target. The de
 * novo frame command opens a settings dialog filled from the document's current parameters.
 */
#include "interpretation/views/RegisterDenovoViews.h"

#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "frame/ViewFactory.h"
#include "interpretation/views/DenovoParamsDlg.h"
#include "interpretation/views/DenovoScatterView.h"
#include "interpretation/views/DenovoSpecView.h"
#include "interpretation/views/DenovoView.h"
#include "spectrumviews/views/AnnotationTargets.h"

namespace zar {

namespace {

// The frame's one settings dialog, made on first use and kept while the frame lives.
void ShowDeNovoParameters(CFrameServices& frame) {
    // Only direct children of the main window are searched, so the dialog made below is found
    // again on later calls.
    auto* dialog =
        frame.Window()->findChild<CDenovoParamsDlg*>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog) {
        dialog = new CDenovoParamsDlg(frame.Window());
        dialog->Create(frame.Window());
    }
    // Without a document the dialog keeps the values it last showed.
    if (CZarDoc* doc = CZarDoc::GetDoc()) {
        const DenovoParams p = doc->GetDenovoParameters();
        dialog->SetParameters(p.daTolerance, p.minimumPrimaryScore, p.ppmTolerance,
                              p.noiseThreshold, p.maximumPartialSequences, p.maximumCandidates,
                              p.percentOfHighestScore, p.expandPartialSequences);
    }
    // Raising and activating bring an already open dialog to the front instead of leaving it
    // behind the main window.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace

void RegisterDenovoViews() {
    RegisterViewClass(QString::fromLatin1(CDenovoView::kClassName),
                      [](QWidget* parent) -> CZarViewWidget* { return new CDenovoView(parent); });
    RegisterViewClass(
        QString::fromLatin1(CDenovoScatterView::kClassName),
        [](QWidget* parent) -> CZarViewWidget* { return new CDenovoScatterView(parent); });
    RegisterViewClass(
        QString::fromLatin1(CDenovoSpecView::kClassName), [](QWidget* parent) -> CZarViewWidget* {
            // The new pane is passed through WithAnnotationPicks together with its peakPicked
            // signal, so picks from any created instance reach the annotation code.
            return WithAnnotationPicks(new CDenovoSpecView(parent), &CDenovoSpecView::peakPicked);
        });
    RegisterAnnotationTarget<CDenovoSpecView>(CDenovoSpecView::kClassName, kAnnotateDenovoSpectrum);
    // CDenovoView::OnDeNovo and its context menu run this command, and the menu item is enabled
    // only once this registration exists.
    RegisterFrameCommand(ID_ACTION_DENOVO, ShowDeNovoParameters);
}

}  // namespace zar
