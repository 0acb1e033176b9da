/*
 * Plot pane that shows the spectrum at the current scan of the current user result. Document
 * update hints decide when to reload. For a mass spectrometer trace the spectrum is read at the
 * scan time; for a PDA trace an emptied spectrum is sent; any other detector shows a no-data text.
 * SendSpectrumToControl pushes segments, labels, peaks, header, style and axes to the plot control
 * and then marks the data valid. Toolbar, context menu and arrow keys all go through OnCommand and
 * IsCommandEnabled. The state is held in spectrum_, in detectorType_ from the last update, and in
 * the scan position stored on the user result.
 */
#include "spectrumviews/views/SpecView.h"

#include "document/ChildProcess.h"
#include "document/UpdateHints.h"
#include "document/hub/PlotRange.h"
#include "document/hub/SpectrumText.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "frame/ZarmassSheetTarget.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "frame/plotwrappers/SpecToolBar.h"
#include "interpretation/ZarmassDeconvolution.h"
#include "platform/core/Log.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/rawfile/VRawfile.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/PlotFeeding.h"
#include "spectrumviews/views/SpecDisplayOptionsDialog.h"
#include "spectrumviews/views/SpectrumPanes.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include <cstring>

namespace zar {

using namespace ZAR_PLOTLib;

namespace {

constexpr char kClickToSelect[] = "Click on a chromatogram to select a scan.";
constexpr char kClickToView[] = "Click on a chromatogram to view spectrum";
constexpr char kNoSpectralData[] = "No spectral data available";

}  // namespace

CSpecView::CSpecView(QWidget* parent)
    : CZarViewWidget(parent), CPlotPane(this, "Spectrum view"), toolBar_(new CSpecToolBar(this)) {
    setObjectName(QStringLiteral("CSpecView"));
    connect(toolBar_, &CSpecToolBar::commandTriggered, this, &CSpecView::OnCommand);
}

CSpecView::~CSpecView() = default;

// Null if there is no document, no current results or no current user result. Every accessor below
// inherits that null.
CVXUserResult* CSpecView::currentUserResult() const {
    CZarDoc* doc = GetDocument();
    CVXResults* r = doc ? doc->GetCurrentResults() : nullptr;
    return r ? r->GetCurrentUserResult() : nullptr;
}

CVXSpecDisplay* CSpecView::GetSpecDisplay() const {
    CVXUserResult* u = currentUserResult();
    return u ? &u->specDisplay : nullptr;
}

double CSpecView::currentScanTime() const {
    CVXUserResult* u = currentUserResult();
    // -1 stands for no chosen scan, and the loaders treat any negative time as no data.
    return u ? u->currentScanPosition : -1.0;
}

void CSpecView::setCurrentScanTime(double time) {
    if (CVXUserResult* u = currentUserResult()) u->currentScanPosition = time;
}

void CSpecView::OnInitialUpdate() {
    // Runs only once; later calls return at once.
    if (initialised_) return;
    initialised_ = true;
    // The initial rectangle is only a placeholder; layoutChildren sets the real geometry straight
    // after.
    CreatePlotControl(QRect(15, 15, 100, 100), QString());
    layoutChildren();
    // The first point of the current trace becomes the current scan.
    CVXUserResult* u = currentUserResult();
    if (u && !u->chro.points.empty()) {
        // The first point is used only if no scan has been chosen yet. The kHintScanRange
        // broadcast then reaches this view's OnUpdate, which loads the spectrum.
        if (u->currentScanPosition < 0) u->currentScanPosition = u->chro.points.front().dPosition;
        GetDocument()->UpdateAllViews(nullptr, kHintScanRange);
    } else {
        SetNoDataText(QString::fromLatin1(kClickToSelect));
    }
    Redraw();
    updateToolBar();
}

void CSpecView::OnPlotArrowKey(bool right) {
    if (right)
        ShowNextScan();
    else
        ShowPreviousScan();
}

void CSpecView::OnUpdate(CZarView*, int hint) {
    CVXUserResult* u = currentUserResult();
    if (!u) return;
    // detectorType_ is refreshed on every update because SendSpectrumToControl and applyStyle read
    // it later.
    detectorType_ = u->chro.detectorType;
    Guarded("loading the spectrum", [&] {
        if (detectorType_ == kVXMSDevice) {
            // A plot layout hint first invalidates the data and then falls into the reload below.
            if (hint == kHintPlotLayout) SetDataValid(false);
            // Only a mass spectrometer trace also reloads on the deconvolution hints; the PDA
            // branch leaves them out.
            if (hint == kHintScanRange || hint == kHintRefillResults ||
                hint == kHintDisplaySettings || hint == kHintZarmassLayout ||
                hint == kHintDeconvolution || hint == kHintPlotLayout) {
                loadMsSpectrum();
                SetNoDataText(QString::fromLatin1(kClickToView));
                Redraw();
            }
        } else if (detectorType_ == kVXPDADevice) {
            if (hint == kHintPlotLayout) SetDataValid(false);
            if (hint == kHintScanRange || hint == kHintRefillResults ||
                hint == kHintDisplaySettings || hint == kHintPlotLayout) {
                loadPdaSpectrum();
                SetNoDataText(QString::fromLatin1(kClickToSelect));
                Redraw();
            }
        } else {
            SetNoDataText(QString::fromLatin1(kNoSpectralData));
            SetDataValid(false);
            Redraw();
        }
    });
    updateToolBar();
}

bool CSpecView::readSpectrumAt(double time) {
    CZarDoc* doc = GetDocument();
    if (!doc) return false;
    // The scan of that time among those the trace was read from.
    CVXUserResult* u = currentUserResult();
    // An accept-all filter is passed as null rather than as a filter.
    const CVXFilter* filter = u && !u->chro.filter.IsAcceptAll() ? &u->chro.filter : nullptr;
    // The spectrum and its filter are read into spectrum_. loadMsSpectrum ignores the return
    // value.
    return doc->ReadSpectrum(0, 1, filter, time, &spectrum_, &spectrum_.filter);
}

double CSpecView::spectrumTime() const {
    // While the deconvolution works on a scan of a deconvolution run, that scan is shown.
    const CZarmassSheetTarget* sheet = OpenZarmassSheet();
    CZarDoc* doc = GetDocument();
    const CVXResults* r = doc ? doc->GetCurrentResults() : nullptr;
    // The deconvolution scan time is used only when the sheet is open on its deconvolution page, a
    // deconvolution exists, and the current results are of the deconvolution type. Otherwise the
    // user result's scan time is used.
    if (sheet && sheet->IsDeconvolutionPageActive() && doc->GetZarmassDeconvolution() && r &&
        r->typeCode == kZarmassResultsType)
        return doc->GetZarmassDeconvolution()->GetScanTime();
    return currentScanTime();
}

void CSpecView::loadMsSpectrum() {
    const double time = spectrumTime();
    // With no scan time nothing is read and the data is marked invalid; OnUpdate redraws
    // afterwards.
    if (time < 0.0) {
        SetDataValid(false);
        return;
    }
    // Emptying first means a failed read shows an empty spectrum instead of the previous one.
    spectrum_.Empty();
    readSpectrumAt(time);
    HandOver("loading the spectrum", [this](CSpec& c) {
        SendSpectrumToControl(c);
        c.Call(&ISpec::put_EnableManualZoom, 1);
    });
}

void CSpecView::loadPdaSpectrum() {
    // The run reader holds the mass spectrometer only: a PDA trace has no spectra to read.
    if (currentScanTime() < 0.0) {
        SetDataValid(false);
        Redraw();
        return;
    }
    // Nothing is read, so the control receives the emptied spectrum.
    spectrum_.Empty();
    HandOver("loading the spectrum", [this](CSpec& c) {
        SendSpectrumToControl(c);
        c.Call(&ISpec::put_EnableManualZoom, 1);
    });
}

void CSpecView::SendSpectrumToControl(CSpec& c) {
    // Without a user result, a default record stands in, so the steps below always have a display
    // record.
    CVXSpecDisplay scratch;
    CVXSpecDisplay* d = GetSpecDisplay();
    if (!d) d = &scratch;
    // 1. The segment the zoom window falls in.
    const int selected = SelectDisplaySegment(spectrum_, *d);
    // 2-3. The deconvolution's ion labels.
    SendZarmassLabels(c, GetDocument(), spectrum_.peaks);
    // 4-5. Segment sizes and peaks: all segments, or the selected one alone.
    SendSpectrumPeaks(c, spectrum_, selected);
    // 6-8. File name, header, filter.
    CZarDoc* doc = GetDocument();
    // The filter is passed in three ways: the recorded filter for a mass spectrometer, a null
    // filter for PDA, and skipped for any other detector.
    const SpectrumFilterPass filter = detectorType_ == kVXMSDevice    ? SpectrumFilterPass::Record
                                      : detectorType_ == kVXPDADevice ? SpectrumFilterPass::Null
                                                                      : SpectrumFilterPass::Skip;
    SendSpectrumHeader(c, spectrum_, doc ? doc->GetRawFilePath() : QString(), filter);
    // 9-12. Style, axis titles, scale type, axis limits.
    applyStyle(c);
    CVXUserResult* u = currentUserResult();
    // The axis titles come from the user result's chromatogram display, or from a default one if
    // there is no user result.
    const CVXChroDisplay titles = u ? u->chroDisplay : CVXChroDisplay();
    SendSpectrumAxes(
        c, spectrum_, *d,
        {titles.XAxisSpectraLabel(), titles.YAxisAbsoluteLabel(), titles.YAxisRelativeLabel()});
    // 13.
    c.Call(&ISpec::put_DataValid, 1);
}

void CSpecView::OnMassRangeShown(double low, double high) {
    // The shown mass range is forwarded only while the deconvolution sheet is open.
    if (CZarmassSheetTarget* sheet = OpenZarmassSheet()) sheet->SetTrackedMassRange(low, high);
}

void CSpecView::applyStyle(CSpec& c) {
    const CVXSpecDisplay* d = GetSpecDisplay();
    SendSpectrumStyle(c, spectrum_, d ? *d : CVXSpecDisplay(), detectorType_);
}

// Without a display record, no limits are sent.
void CSpecView::ApplyXLimits(CSpec& c) {
    CVXSpecDisplay* d = GetSpecDisplay();
    if (!d) return;
    // A window in another segment, or zoomed into one segment before (the other segments were
    // left out of the control): the spectrum goes to the control again.
    if ((d->xZoomed && spectrum_.segmentSizes.size() > 1) ||
        (!d->xZoomed && d->selectedSegment >= 0))
        SendSpectrumToControl(c);
    SendSpectrumXLimits(c, spectrum_, *d);
}

void CSpecView::ShowPreviousScan() {
    StepToPreviousScan(GetDocument());
}

void CSpecView::ShowNextScan() {
    StepToNextScan(GetDocument());
}

void CSpecView::OnPeakPicked(double mass, double intensity) {
    // The picked mass goes to the sheet only when its calculation page is active. The signal is
    // emitted in every case.
    if (CZarmassSheetTarget* sheet = OpenZarmassSheet(); sheet && sheet->IsCalculationPageActive())
        sheet->SetSelectedMass(mass);
    emit peakPicked(mass, intensity);
}

bool CSpecView::IsCommandEnabled(int id) const {
    // Zoom commands have their own enabling rules, checked before anything else.
    if (IsZoomCommand(id)) return IsZoomCommandEnabled(id);
    const bool valid = DataValid();
    switch (id) {
        case ID_PLOT_SPEC_PRINT:
        case ID_PLOT_SPEC_COPY:
        case ID_PLOT_EXPORT_EXACT_MASS:
        case ID_PLOT_EXPORT_NOMINAL_MASS:
        case ID_PLOT_EXPORT_PALLISADE:
            return valid;
        case ID_PLOT_PREVIOUS_SCAN:
        case ID_PLOT_NEXT_SCAN:
            // Stepping depends on the document, on valid data and on whether a plot control
            // exists.
            return IsScanStepEnabled(id, GetDocument(), valid, Control() != nullptr);
        default:
            // Every other id, including display options, is always enabled here.
            return true;
    }
}

void CSpecView::OnCommand(int id) {
    // A zoom command returns here, outside the guard and without the redraw and toolbar refresh
    // below.
    if (RunZoomCommand(id)) return;
    Guarded("a command", [&] {
        if (RunScanStepCommand(id, GetDocument())) return;
        switch (id) {
            case ID_PLOT_SPEC_COPY:
                CopyPicture();
                break;
            case ID_PLOT_SPEC_PRINT:
                PrintWithDialog();
                break;
            case ID_PLOT_DISPLAY_OPTIONS:
                OnDisplayOptions();
                break;
            case ID_PLOT_EXPORT_EXACT_MASS:
                ExportSpectrumText(true, QString());
                break;
            case ID_PLOT_EXPORT_NOMINAL_MASS:
                ExportSpectrumText(false, QString());
                break;
            case ID_PLOT_EXPORT_PALLISADE: {
                if (IsPallisadeInstalled()) {
                    // One copy of the program is started and kept for the session.
                    static QPointer<CChildProcess> running;
                    if (!running || !running->IsRunning()) {
                        // A previous child that has finished is deleted before a new one is made;
                        // when running is null this deletes nothing.
                        delete running.data();
                        ProgramStart start;
                        start.program = JoinPath(GetPallisadePath(), QStringLiteral("Pallisade"));
                        start.workingDirectory = GetPallisadePath();
                        // The child is parented to the application, so it outlives this view.
                        auto* child = new CChildProcess(qApp);
                        const QString failed = QStringLiteral(
                            "Pallisade 2.0 failed to start.\nPlease verify that your "
                            "installation is correct.");
                        // A start that fails as the program runs is told when it is known.
                        connect(child, &CChildProcess::Finished, child, [child, failed] {
                            if (!child->StartError().isEmpty())
                                ZarMessageBox(failed, MB_OK | MB_ICONEXCLAMATION);
                        });
                        // If the start fails at once, the child is deleted and a message shown,
                        // and the break leaves the switch, so no text is exported.
                        if (!child->Start(start, nullptr)) {
                            delete child;
                            ZarMessageBox(failed, MB_OK | MB_ICONEXCLAMATION);
                            break;
                        }
                        running = child;
                    }
                }
                // The text export with the "PX" tag also runs when the external program is not
                // installed.
                ExportSpectrumText(true, QStringLiteral("PX"));
                break;
            }
            case ID_PLOT_ZARMASS:
            case ID_PLOT_SORVEX_SEARCH:
            case ID_PLOT_SORVEX_DTA:
                // These ids are run by the frame and do nothing when no frame services exist.
                if (CFrameServices* frame = CFrameServices::Get()) RunFrameCommand(id, *frame);
                break;
            default:
                break;
        }
    });
    // The view is redrawn and the toolbar refreshed after every non-zoom command, including ones
    // that did nothing.
    Redraw();
    updateToolBar();
}

void CSpecView::OnDisplayOptions() {
    CVXSpecDisplay* d = GetSpecDisplay();
    if (!d) return;
    CSpecDisplayOptionsDialog dialog(this);
    // The dialog edits a copy, so the record changes only when the dialog is accepted.
    dialog.display.copy_object(*d);
    if (dialog.DoModal() != QDialog::Accepted) return;
    CZarDoc* doc = GetDocument();
    ApplySpecDisplayOptions(dialog, *d, doc ? doc->GetCurrentResults() : nullptr);
    // Only the style is sent to the control again; the peaks are not re-sent.
    HandOver("styling", [this](CSpec& c) { applyStyle(c); });
}

bool CSpecView::ExportSpectrumText(bool exact, const QString& tag) {
    // A spectrum with no peaks and scan number 0 counts as nothing to export and returns false.
    if (spectrum_.peaks.empty() && spectrum_.header.data.nScanNumber == 0) return false;
    CZarDoc* doc = GetDocument();
    SpectrumTextHeader header;
    header.scan = spectrum_.header.data.nScanNumber;
    header.retentionTime = spectrum_.header.data.dRT;
    // Without a file holder, a default mass defect is used.
    const CVXMassDefect defect =
        doc && doc->GetFileHolder() ? doc->GetFileHolder()->massDefect : CVXMassDefect();
    return SpectrumToText(tag, doc ? doc->GetRawFilePath() : QString(), &spectrum_.filter, header,
                          spectrum_.peaks, exact, defect);
}

void CSpecView::PrintPage(QPainter& painter, const QRect& page, int dpiX, int dpiY,
                          bool landscape) {
    PrintSpectrum(painter, page, dpiX, dpiY, landscape);
}

std::unique_ptr<QMenu> CSpecView::BuildContextMenu() {
    CVXSpecDisplay* d = GetSpecDisplay();
    // Without a display record no menu is built.
    if (!d) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    const auto run = [this](int command) { OnCommand(command); };
    auto add = [&run](QMenu* m, int id, const char* text) {
        return AddCommandItem(m, id, text, run);
    };
    add(menu.get(), ID_PLOT_SPEC_COPY, "&Copy");
    add(menu.get(), ID_PLOT_SPEC_PRINT, "&Print...");
    QMenu* exportMenu = menu->addMenu(QStringLiteral("&Export"));
    add(exportMenu, ID_PLOT_EXPORT_EXACT_MASS, "Clipboard (&Exact Mass)");
    add(exportMenu, ID_PLOT_EXPORT_NOMINAL_MASS, "Clipboard (&Nominal Mass)");
    if (IsPallisadeInstalled()) add(exportMenu, ID_PLOT_EXPORT_PALLISADE, "&Pallisade");
    menu->addSeparator();
    AddZoomItems(menu.get(), run);
    menu->addSeparator();
    add(menu.get(), ID_PLOT_DISPLAY_OPTIONS, "&Display Options...");
    menu->addSeparator();
    AddSearchItems(menu.get(), run);

    const bool valid = DataValid();
    CZarDoc* doc = GetDocument();
    // The type code is 0 when there are no current results, which disables the search and
    // deconvolution items.
    const int type = doc && doc->GetCurrentResults() ? doc->GetCurrentResults()->typeCode : 0;
    // The enabled state of each item is fixed when the menu is built, from the data and zoom state
    // at that moment.
    ForEachCommandItem(menu.get(), [&](QAction* a, int id) {
        bool on = true;
        switch (id) {
            case ID_PLOT_ZOOM_OUT_X:
            case ID_PLOT_DISPLAY_ALL:
                on = valid && d->xZoomed;
                break;
            case ID_PLOT_ZOOM_OUT_Y:
            case ID_PLOT_NORMALIZE:
                on = valid && d->yZoomed;
                break;
            case ID_PLOT_RESET_SCALING:
                on = valid && (d->xZoomed || d->yZoomed);
                break;
            case ID_PLOT_SPEC_COPY:
            case ID_PLOT_SPEC_PRINT:
            case ID_PLOT_EXPORT_EXACT_MASS:
            case ID_PLOT_EXPORT_NOMINAL_MASS:
            case ID_PLOT_EXPORT_PALLISADE:
            case ID_PLOT_ZOOM_IN_X:
            case ID_PLOT_ZOOM_IN_Y:
                on = valid;
                break;
            case ID_PLOT_DISPLAY_OPTIONS:
                on = valid;
                break;
            // The search and deconvolution items are the main window's commands: enabled only
            // when something answers them.
            case ID_PLOT_SORVEX_DTA:
            case ID_PLOT_SORVEX_SEARCH:
                on = type == 1 && HasFrameCommand(id);
                break;
            case ID_PLOT_ZARMASS:
                on = (type == 1 || type == 6) && HasFrameCommand(id);
                break;
            default:
                break;
        }
        a->setEnabled(on);
    });
    return menu;
}

void CSpecView::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->globalPos());
}

void CSpecView::resizeEvent(QResizeEvent* event) {
    CZarViewWidget::resizeEvent(event);
    layoutChildren();
}

void CSpecView::layoutChildren() {
    // The toolbar takes the top strip at full width, and the plot control fills the rest with a 2
    // px margin. std::max keeps the plot's size from going negative in a tiny window.
    const int barHeight = toolBar_->sizeHint().height();
    toolBar_->setGeometry(0, 0, width(), barHeight);
    barHeight_ = barHeight;
    if (Control())
        Control()->setGeometry(2, barHeight + 2, std::max(0, width() - 4),
                               std::max(0, height() - barHeight - 4));
}

void CSpecView::updateToolBar() {
    // Each toolbar command is enabled by asking IsCommandEnabled, so the toolbar and the context
    // menu use the same rules.
    toolBar_->OnIdleUpdateCmdUI([this](int id) { return IsCommandEnabled(id); });
    CommandStateChanged();
}

}  // namespace zar
