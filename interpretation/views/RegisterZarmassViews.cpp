/*
 * Registers the Zarmass layout's two panes with the view factory and binds the ZARMASS action to
 * ShowZarmassSheet. The spectrum pane is also registered as an annotation target, with its peak
 * picks wired through WithAnnotationPicks. ShowZarmassSheet creates the property sheet once and
 * stores it in the frame. On every call it points the sheet at the open document's raw file and
 * shows it.
 */
#include "interpretation/views/RegisterZarmassViews.h"

#include "frame/InfoBarTarget.h"
#include "interpretation/views/ZarmassDeconvView.h"
#include "interpretation/views/ZarmassPropertySheet.h"
#include "interpretation/views/ZarmassSpecView.h"

#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "frame/ViewFactory.h"
#include "spectrumviews/views/AnnotationTargets.h"

namespace zar {

namespace {

constexpr int kZarmassResultsPage = 102;

}  // namespace

void ShowZarmassSheet(CFrameServices& frame) {
    const CZarDoc* doc = CZarDoc::GetDoc();
    // With no open document the sheet is given an empty path.
    const QString path = doc ? doc->GetRawFilePath() : QString();
    // If the frame holds no sheet, or an object of another type, a new sheet is created and stored
    // in its place.
    auto* sheet = dynamic_cast<CZarmassPropertySheet*>(frame.GetZarmassSheet());
    if (!sheet) {
        sheet = new CZarmassPropertySheet(CZarmassPropertySheet::kCaptionId, frame.Window(), 0);
        sheet->Create();
        frame.SetZarmassSheet(sheet);
    }
    CInfoBarTarget* bar = frame.GetInfoBar();
    // The page makes its window when first shown: its molecular-weight text exists from then.
    if (bar) bar->ShowPage(kZarmassResultsPage);
    sheet->SetSpectrum(path, true);
    // Without an Info Bar the sheet gets no owner view.
    sheet->SetOwnerView(bar ? bar->ZarmassAverageMwText() : nullptr);
    sheet->ClearMassGrids();
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
}

void RegisterZarmassViews() {
    RegisterViewClass(QStringLiteral("CZarmassSpecView"), [](QWidget* parent) -> CZarViewWidget* {
        return WithAnnotationPicks(new CZarmassSpecView(parent), &CZarmassSpecView::peakPicked);
    });
    RegisterAnnotationTarget<CZarmassSpecView>("CZarmassSpecView", kAnnotateZarmassSpectrum);
    RegisterViewClass(QStringLiteral("CZarmassDeconvView"), [](QWidget* parent) -> CZarViewWidget* {
        return new CZarmassDeconvView(parent);
    });
    RegisterFrameCommand(ID_ACTION_ZARMASS, [](CFrameServices& frame) { ShowZarmassSheet(frame); });
}

}  // namespace zar
