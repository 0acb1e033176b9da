/*
 * Connects the result views to the main frame. It registers four view classes by name, the three
 * open-results commands and Display > Options, and gives the frame a handler that shows the
 * results window. That window is kept in a function-local QPointer, made on first request and made
 * again if it has been destroyed. The three open functions follow one pattern: refuse without a
 * document, set or folder, or while a load runs; otherwise point the set at its input, hand a new
 * status dialog to the frame, and Create it.
 */
#include "resultviews/views/RegisterResultViews.h"

#include "frame/FrameCommands.h"
#include "resultviews/views/ResultsPropertySheet.h"

#include "document/MassmapResults.h"
#include "document/MultiConsensusResults.h"
#include "document/Settings.h"
#include "document/SorvexResults.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameServices.h"
#include "frame/ViewFactory.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/gui/Shell.h"
#include "resultviews/views/ConsensusView.h"
#include "resultviews/views/MassmapView.h"
#include "resultviews/views/MultiConsensusView.h"
#include "resultviews/views/ResultsStatusDlg.h"
#include "resultviews/views/ResultsWindow.h"
#include "resultviews/views/SelectResultsDlg.h"
#include "resultviews/views/SummaryView.h"

#include <QPointer>

namespace zar {
namespace {

// A QPointer resets itself to null when its window is destroyed, so the next request makes a fresh
// window.
QPointer<CResultsWindow>& ResultsWindowPointer() {
    static QPointer<CResultsWindow> window;
    return window;
}

// Always returns true; the window is shown and raised before it is told which result to display.
bool ShowResultsWindowFor(CFrameServices& frame, const SelectedResult& result) {
    QPointer<CResultsWindow>& window = ResultsWindowPointer();
    if (!window) window = new CResultsWindow(frame.Window());
    window->show();
    window->raise();
    window->DisplayResult(result);
    return true;
}

}  // namespace

// Null before the first request and after the window has been destroyed.
CResultsWindow* GetResultsWindow() {
    return ResultsWindowPointer().data();
}

bool OpenSorvexResults(CFrameServices& frame, const QString& folder) {
    CZarDoc* doc = CZarDoc::GetDoc();
    // Without a document, its set or a folder, nothing changes.
    if (!doc || !doc->GetSorvexResults() || folder.isEmpty()) return false;
    // One load at a time: a second one would read into the set the first is filling.
    if (frame.IsLoadingResults()) return false;
    CSorvexResults* set = doc->GetSorvexResults();
    // The set is pointed at the folder and at the document's raw file before the dialog is made
    // over it.
    doc->SetSorvexResultsDirectory(folder);
    set->SetRawFilePath(doc->GetRawFilePath());
    XpressOptions xpress;
    // A nonzero stored setting turns automatic calculation on.
    xpress.autoCalculate = GetXpressAutoCalculate() != 0;
    // The residue and tolerance the XPRESS Parameters dialog may have set for this run of the
    // program.
    xpress.residue = doc->GetXpressResidue();
    xpress.tolerance = doc->GetXpressTolerance();
    set->SetXpressOptions(xpress);
    auto* dialog = new CResultsStatusDlg(set, frame.Window(), frame.Window());
    dialog->SetResultsFolder(folder);
    frame.SetResultsStatusDialog(dialog);
    dialog->Create();
    return true;
}

bool OpenMassmapResults(CFrameServices& frame, const QString& folder) {
    CZarDoc* doc = CZarDoc::GetDoc();
    CMassmapResults* set = doc ? doc->GetMassmapResults() : nullptr;
    // The same refusals as OpenSorvexResults in one test: no set, no folder, or a load already
    // running.
    if (!set || folder.isEmpty() || frame.IsLoadingResults()) return false;
    set->SetDirectory(folder);
    set->SetRawFilePath(doc->GetRawFilePath());
    auto* dialog = new CResultsStatusDlg(set, frame.Window(), frame.Window());
    dialog->SetResultsFolder(folder);
    frame.SetResultsStatusDialog(dialog);
    dialog->Create();
    return true;
}

bool OpenMultipleResults(CFrameServices& frame) {
    CZarDoc* doc = CZarDoc::GetDoc();
    CMultiConsensusResults* set = doc ? doc->GetMultiConsensusResults() : nullptr;
    if (!set || frame.IsLoadingResults()) return false;
    // An empty list only tells the user and returns false; no dialog is made.
    if (set->GetResultList().empty()) {
        ZarMessageBox(QStringLiteral("No RAW files or results directories specified"));
        return false;
    }
    auto* dialog = new CResultsStatusDlg(set, frame.Window(), frame.Window());
    frame.SetResultsStatusDialog(dialog);
    dialog->Create();
    return true;
}

void RegisterResultViews(CFrameServices& frame) {
    RegisterViewClass(QStringLiteral("CSummaryView"),
                      [](QWidget* parent) { return new CSummaryView(parent); });
    RegisterViewClass(QStringLiteral("CConsensusView"),
                      [](QWidget* parent) { return new CConsensusView(parent); });
    RegisterViewClass(QStringLiteral("CMassmapView"),
                      [](QWidget* parent) { return new CMassmapView(parent); });
    RegisterViewClass(QStringLiteral("CMultiConsensusView"),
                      [](QWidget* parent) { return new CMultiConsensusView(parent); });

    // The chooser starts in the document's last results folder, falling back to the stored
    // default; a cancelled chooser opens nothing.
    RegisterFrameCommand(ID_OPEN_SORVEX_RESULTS, [](CFrameServices& f) {
        CZarDoc* doc = CZarDoc::GetDoc();
        QString start = doc ? doc->GetSorvexResultsDirectory() : QString();
        if (start.isEmpty()) start = GetSorvexResultsDirectory();
        const QString folder =
            ChooseFolder(f.Window(), QStringLiteral("Select Results Directory"), start);
        if (!folder.isEmpty()) OpenSorvexResults(f, folder);
    });

    RegisterFrameCommand(ID_OPEN_MASSMAP_RESULTS, [](CFrameServices& f) {
        CZarDoc* doc = CZarDoc::GetDoc();
        const CMassmapResults* set = doc ? doc->GetMassmapResults() : nullptr;
        QString start = set ? set->GetDirectory() : QString();
        // The stored peptide-results folder is passed through PortablePath before it is offered.
        if (start.isEmpty()) start = PortablePath(GetPeptideResultsDirectory());
        const QString folder =
            ChooseFolder(f.Window(), QStringLiteral("Select Results Directory"), start);
        if (!folder.isEmpty()) OpenMassmapResults(f, folder);
    });

    RegisterFrameCommand(ID_OPEN_MULTIPLE_RESULTS, [](CFrameServices& f) {
        CSelectResultsDlg dialog(f.Window());
        // The set is opened only when the selection dialog is accepted.
        if (dialog.DoModal() == QDialog::Accepted) OpenMultipleResults(f);
    });

    // Display > Options... belongs to the result tables of the layout shown.
    RegisterFrameCommand(ID_DISPLAY_OPTIONS, [](CFrameServices& f) {
        // Layouts without an options sheet ignore the command.
        switch (f.CurrentViewType()) {
            case ViewType::Summary:
                RunSummaryOptionsSheet(f.Window(), true);
                break;
            case ViewType::Massmap:
                RunMassmapOptionsSheet(f.Window());
                break;
            case ViewType::MultiConsensus:
                RunMultiConsensusOptionsSheet(f.Window());
                break;
            default:
                break;
        }
    });

    // The handler lives in the frame: it goes with it.
    CFrameServices* target = &frame;
    // The handler keeps a raw pointer to the frame, so it is valid only as long as that frame
    // lives.
    frame.SetResultsWindowHandler(
        [target](const SelectedResult& result) { return ShowResultsWindowFor(*target, result); });
}

}  // namespace zar
