/*
 * Shows a deconvolution spectrum in an embedded plot control and provides its copy, print, export,
 * zoom and display-option commands. Rebuild empties spectrum_, lets FillSpectrum refill it, then
 * sends it to the control through HandOver, or marks the control's data invalid when nothing was
 * filled. spectrum_ is the shared state behind the plot, the text export and
 * MostIntensePeakWithin. TakePeaks turns peak records into that spectrum, with header statistics.
 * The context menu and OnCommand both go through IsCommandEnabled, so the menu and the commands
 * agree on what can run.
 */
#include "interpretation/views/ZarmassPlotView.h"

#include "document/UpdateHints.h"
#include "document/hub/PlotRange.h"
#include "document/hub/SpectrumText.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/PlotFeeding.h"
#include "spectrumviews/views/SpecDisplayOptionsDialog.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cstring>

namespace zar {

using namespace ZAR_PLOTLib;

namespace {

const QString kMassAxis = QStringLiteral("mass");

}  // namespace

CZarmassPlotView::CZarmassPlotView(const QString& noDataText, QWidget* parent)
    : CZarViewWidget(parent), CPlotPane(this, "Zarmass spectrum"), noDataText_(noDataText) {
    // The deconvolution spectra are drawn point to point until the user picks another style.
    display_.style = CVXSpecDisplay::kProfile;
}

CZarmassPlotView::~CZarmassPlotView() = default;

void CZarmassPlotView::OnInitialUpdate() {
    // The control is created once; later initial updates do nothing.
    if (initialised_) return;
    initialised_ = true;
    CreatePlotControl(QRect(15, 15, 100, 100), noDataText_);
    // A null event skips the base handler and only fits the new control to the widget.
    resizeEvent(nullptr);
    // A layout shown again after a deconvolution shows what the engines hold.
    Rebuild();
}

void CZarmassPlotView::OnUpdate(CZarView*, int hint) {
    if (hint == kHintPlotLayout) {
        // A layout change invalidates the shown data without rebuilding.
        HandOver("clearing the plot", [](CSpec& c) { c.Call(&ISpec::put_DataValid, 0); });
        return;
    }
    if (RebuildsOn(hint)) Rebuild();
}

void CZarmassPlotView::Rebuild() {
    // Without a created control there is nothing to send to, and spectrum_ keeps its contents.
    if (!Control() || !Control()->Interface()) return;
    spectrum_.Empty();
    HandOver("loading the spectrum", [this](CSpec& c) {
        if (!FillSpectrum(spectrum_)) {
            spectrum_.Empty();
            c.Call(&ISpec::put_DataValid, 0);
            return;
        }
        SendSpectrumToControl(c);
        c.Call(&ISpec::put_EnableManualZoom, 1);
    });
    CommandStateChanged();
}

void CZarmassPlotView::TakePeaks(CVXSpec& spectrum, std::span<const PeakRecord> peaks) {
    CVXSpectrumHeaderData& h = spectrum.header.data;
    spectrum.peaks.clear();
    spectrum.peaks.reserve(peaks.size());
    double total = 0.0;
    for (const PeakRecord& p : peaks) {
        // The total is summed in input order; with peaks 500/10, 600/40, 700/5 the TIC is 55.
        spectrum.peaks.push_back({p.mass, p.intensity, p.extra, p.flags});
        total += p.intensity;
    }
    // With no peaks the list is emptied but the header keeps its earlier values.
    if (peaks.empty()) return;
    const auto lowest =
        std::min_element(peaks.begin(), peaks.end(),
                         [](const auto& a, const auto& b) { return a.intensity < b.intensity; });
    const auto base =
        std::max_element(peaks.begin(), peaks.end(),
                         [](const auto& a, const auto& b) { return a.intensity < b.intensity; });
    // The limits come from the first and last records, so the peaks must arrive in ascending mass
    // order; the example gives 500 to 700.
    h.dLowMass = peaks.front().mass;
    h.dHighMass = peaks.back().mass;
    h.dMinPeakIntensity = lowest->intensity;
    h.dMinPeakMass = lowest->mass;
    h.dBasePeakIntensity = base->intensity;
    h.dBasePeakMass = base->mass;
    h.dTIC = total;
    spectrum.massRanges = {CVX_MassRange{h.dLowMass, h.dHighMass}};
    spectrum.segmentSizes = {static_cast<int>(peaks.size())};
}

void CZarmassPlotView::SendLabels(CSpec& c) {
    // A null array with count 0 clears any labels the control still shows.
    c.Call(&ISpec::SetPeakInfo, static_cast<VXPlot_PeakInfo*>(nullptr), 0);
    c.Call(&ISpec::SetPeakInfoColors, static_cast<std::uint32_t*>(nullptr), 0);
}

void CZarmassPlotView::SendSpectrumToControl(CSpec& c) {
    SendLabels(c);
    // The document's smoothing, as the heading shows it.
    const CZarDoc* doc = GetDocument();
    const SmoothingRecord smoothing = doc ? doc->GetSmoothing() : SmoothingRecord();
    // A negative type means no smoothing, sent as disabled with zero parameters.
    if (smoothing.type >= 0)
        c.Call(&ISpec::SetSmoothingParams, 1, smoothing.type, smoothing.points);
    else
        c.Call(&ISpec::SetSmoothingParams, 0, 0, 0);

    SpectrumLook look;
    look.style = display_.style;
    look.filter = SpectrumFilterPass::Record;
    look.titles = {kMassAxis, QString::fromLatin1(kDefaultYAxisAbsolute),
                   QString::fromLatin1(kDefaultYAxisRelative)};
    SendPlotSpectrum(c, look);
}

int CZarmassPlotView::MostIntensePeakWithin(double mass, double halfWidth) const {
    const std::vector<CVXDataPeak>& peaks = spectrum_.peaks;
    // The binary search needs spectrum_.peaks sorted by position. For mass 600 and half-width 0.5,
    // the window is 599.5 to 600.5, both ends included.
    auto it = std::lower_bound(peaks.begin(), peaks.end(), mass - halfWidth,
                               [](const CVXDataPeak& p, double m) { return p.dPosition < m; });
    int best = -1;
    for (; it != peaks.end() && it->dPosition <= mass + halfWidth; ++it) {
        const int i = static_cast<int>(it - peaks.begin());
        // Strictly greater keeps the first of equally intense peaks. The result is -1 when the
        // window holds no peak.
        if (best < 0 || it->dIntensity > peaks[best].dIntensity) best = i;
    }
    return best;
}

// ---- commands ----------------------------------------------------------------------------

bool CZarmassPlotView::IsCommandEnabled(int id) const {
    if (IsZoomCommand(id)) return IsZoomCommandEnabled(id);
    switch (id) {
        case ID_PLOT_SPEC_COPY:
        case ID_PLOT_SPEC_PRINT:
        case ID_PLOT_EXPORT_EXACT_MASS:
        case ID_PLOT_EXPORT_NOMINAL_MASS:
            // These need a spectrum the control holds as valid.
            return DataValid();
        // The style and labels can be chosen before there is anything to draw.
        case ID_PLOT_DISPLAY_OPTIONS:
            return true;
        default:
            return false;
    }
}

void CZarmassPlotView::OnCommand(int id) {
    // A disabled command does nothing, even when it arrives from a shortcut rather than the menu.
    if (!IsCommandEnabled(id)) return;
    // Zoom commands are handled there and skip the guarded switch.
    if (RunZoomCommand(id)) return;
    Guarded("a command", [&] {
        switch (id) {
            case ID_PLOT_SPEC_COPY:
                CopyPicture();
                break;
            case ID_PLOT_SPEC_PRINT:
                PrintWithDialog();
                break;
            case ID_PLOT_EXPORT_EXACT_MASS:
                ExportSpectrumText(true);
                break;
            case ID_PLOT_EXPORT_NOMINAL_MASS:
                ExportSpectrumText(false);
                break;
            case ID_PLOT_DISPLAY_OPTIONS:
                OnDisplayOptions();
                break;
            default:
                break;
        }
    });
    // The control is redrawn and the command states refreshed, even after a command that did
    // nothing.
    Redraw();
    CommandStateChanged();
}

void CZarmassPlotView::OnDisplayOptions() {
    CSpecDisplayOptionsDialog dialog(this);
    dialog.display.copy_object(display_);
    if (dialog.DoModal() != QDialog::Accepted) return;
    CZarDoc* doc = GetDocument();
    ApplySpecDisplayOptions(dialog, display_, doc ? doc->GetCurrentResults() : nullptr);
    // With no valid data, the new style is only stored and is applied at the next Rebuild.
    if (DataValid()) HandOver("styling", [this](CSpec& c) { SendSpectrumToControl(c); });
}

bool CZarmassPlotView::ExportSpectrumText(bool exact) {
    // An empty spectrum exports nothing and returns false.
    if (spectrum_.peaks.empty()) return false;
    CZarDoc* doc = GetDocument();
    SpectrumTextHeader header;
    const CVXSpectrumHeaderData& h = spectrum_.header.data;
    header.scan = h.nScanNumber;
    header.retentionTime = h.dRT;
    // The averaging fields are filled only when the header says the spectrum spans a scan range.
    if (h.bScanRangeValid) {
        header.averaged = true;
        header.firstScan = h.nFirstScanNumber;
        header.lastScan = h.nLastScanNumber;
        header.firstTime = h.dStartRT;
        header.lastTime = h.dEndRT;
        header.scansAveraged = h.nNumScansAveraged;
    }
    const CVXMassDefect defect =
        doc && doc->GetFileHolder() ? doc->GetFileHolder()->massDefect : CVXMassDefect();
    return SpectrumToText(QString(), doc ? doc->GetRawFilePath() : QString(), &spectrum_.filter,
                          header, spectrum_.peaks, exact, defect);
}

// ---- the main window's commands and printing -------------------------------------------

void CZarmassPlotView::PrintPage(QPainter& painter, const QRect& page, int dpiX, int dpiY,
                                 bool landscape) {
    PrintSpectrum(painter, page, dpiX, dpiY, landscape);
}

// ---- context menu -----------------------------------------------------------------------

std::unique_ptr<QMenu> CZarmassPlotView::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    const auto run = [this](int command) { OnCommand(command); };
    AddCommandItem(menu.get(), ID_PLOT_SPEC_COPY, "&Copy", run);
    AddCommandItem(menu.get(), ID_PLOT_SPEC_PRINT, "&Print...", run);
    QMenu* exportMenu = menu->addMenu(QStringLiteral("&Export"));
    AddCommandItem(exportMenu, ID_PLOT_EXPORT_EXACT_MASS, "Clipboard (&Exact Mass)", run);
    AddCommandItem(exportMenu, ID_PLOT_EXPORT_NOMINAL_MASS, "Clipboard (&Nominal Mass)", run);
    menu->addSeparator();
    AddZoomItems(menu.get(), run);
    menu->addSeparator();
    AddCommandItem(menu.get(), ID_PLOT_DISPLAY_OPTIONS, "&Display Options...", run);
    // Enabling is set after all items exist, from the same test OnCommand uses.
    ForEachCommandItem(menu.get(),
                       [this](QAction* a, int id) { a->setEnabled(IsCommandEnabled(id)); });
    return menu;
}

void CZarmassPlotView::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->globalPos());
}

void CZarmassPlotView::resizeEvent(QResizeEvent* event) {
    if (event) CZarViewWidget::resizeEvent(event);
    if (Control())
        Control()->setGeometry(2, 2, std::max(0, width() - 4), std::max(0, height() - 4));
}

}  // namespace zar
