/*
 * Shows the scan of the document's current retention time in a plot control, with the ions the
 * Pepmatch engine matched on that scan as labelled peaks. A toolbar sits above the control and a
 * horizontal mass scroll bar below it, both placed by layoutChildren. The first initial update
 * creates the control and, when the user result has a trace, chooses its first scan if none is
 * chosen and tells every view. Later updates with the scan-range, result, display, fragment-ion or
 * layout hints read the spectrum again, filtered as the trace was read, and hand it to the
 * control. Toolbar commands run through OnCommand, and the toolbar's enabled states are refreshed
 * after every update and command.
 */
#include "spectrumviews/views/PepmatchSpecView.h"

#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "frame/plotwrappers/SpecToolBar.h"
#include "spectrumviews/PepmatchData.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/PlotFeeding.h"
#include "spectrumviews/views/SpectrumPanes.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace zar {

using namespace ZAR_PLOTLib;

namespace {

// The no-data text after a load; the next one is shown when the first update finds no trace.
constexpr char kPepmatchClickToView[] = "Click on a chromatogram to view spectrum";
constexpr char kPepmatchClickToSelect[] = "Click on a chromatogram to select a scan.";

// Null when there is no document, no current results or no current user result.
CVXUserResult* PepmatchUserResult(CZarDoc* doc) {
    CVXResults* r = doc ? doc->GetCurrentResults() : nullptr;
    return r ? r->GetCurrentUserResult() : nullptr;
}

}  // namespace

CPepmatchSpecView::CPepmatchSpecView(QWidget* parent)
    : CZarViewWidget(parent),
      CPlotPane(this, "Pepmatch spectrum"),
      toolBar_(new CSpecToolBar(this)),
      scrollBar_(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("CPepmatchSpecView"));
    scrollBar_->setObjectName(QStringLiteral("PepmatchSpecScrollBar"));
    connect(toolBar_, &CSpecToolBar::commandTriggered, this, &CPepmatchSpecView::OnCommand);
    AttachMassScrollBar(scrollBar_);
}

CPepmatchSpecView::~CPepmatchSpecView() = default;

CPepmatchData* CPepmatchSpecView::engine() const {
    CZarDoc* doc = GetDocument();
    return doc ? doc->GetPepmatchData() : nullptr;
}

// No context menu for this pane.
std::unique_ptr<QMenu> CPepmatchSpecView::BuildContextMenu() {
    return nullptr;
}

void CPepmatchSpecView::OnPlotArrowKey(bool right) {
    if (right)
        StepToNextScan(GetDocument());
    else
        StepToPreviousScan(GetDocument());
}

// Runs only on its first call. The control's first rectangle is replaced at once by
// layoutChildren. A negative scan position means none is chosen; the trace's first point is
// chosen, and the scan-range hint makes every view, this one included, load that scan.
void CPepmatchSpecView::OnInitialUpdate() {
    if (initialised_) return;
    initialised_ = true;
    CreatePlotControl(QRect(15, 15, 100, 100), QString());
    layoutChildren();
    CVXUserResult* u = PepmatchUserResult(GetDocument());
    if (u && !u->chro.points.empty()) {
        if (u->currentScanPosition < 0) u->currentScanPosition = u->chro.points.front().dPosition;
        GetDocument()->UpdateAllViews(nullptr, kHintScanRange);
    } else {
        SetNoDataText(QString::fromLatin1(kPepmatchClickToSelect));
    }
    UpdateMassScrollBar();
    Redraw();
    updateToolBar();
}

void CPepmatchSpecView::OnUpdate(CZarView*, int hint) {
    // Without a control nothing is loaded, redrawn or refreshed.
    if (!Control() || !Control()->Interface()) return;
    Guarded("loading the spectrum", [&] {
        // A layout change first marks the old data invalid, then falls into the reload below.
        if (hint == kHintPlotLayout) SetDataValid(false);
        if (hint == kHintScanRange || hint == kHintRefillResults || hint == kHintDisplaySettings ||
            hint == kHintFragmentIons || hint == kHintPlotLayout) {
            loadSpectrum();
            SetNoDataText(QString::fromLatin1(kPepmatchClickToView));
        }
    });
    Redraw();
    updateToolBar();
}

void CPepmatchSpecView::loadSpectrum() {
    CZarDoc* doc = GetDocument();
    const double time = doc ? doc->GetCurrentRetentionTime() : -1.0;
    // Without a time or a user result the control shows no data.
    if (time < 0.0 || !PepmatchUserResult(doc)) {
        SetDataValid(false);
        return;
    }
    spectrum_.Empty();
    // The scan of that time among those the current trace was read from.
    CVXUserResult* u = PepmatchUserResult(doc);
    // An accept-all filter is passed as null, so the scan is read unfiltered.
    const CVXFilter* filter = !u->chro.filter.IsAcceptAll() ? &u->chro.filter : nullptr;
    doc->ReadSpectrum(0, 1, filter, time, &spectrum_, &spectrum_.filter);
    HandOver("loading the spectrum", [this](CSpec& c) {
        SendSpectrumToControl(c);
        c.Call(&ISpec::put_EnableManualZoom, 1);
    });
}

// Builds the label peaks for the shown scan: empty without an ion list or when the engine matched
// another scan. Only present ions are taken, in list order, at most labelledIonCount of them. Each
// peak spans the match window around its mass: an ion at 500.25 with a half window of 0.5 spans
// 499.75 to 500.75. Labels are cut to kMaxIonLabelLength and copied as 16-bit code units.
std::vector<VXPlot_PeakInfo> CPepmatchSpecView::PeakInfos() const {
    std::vector<VXPlot_PeakInfo> infos;
    const CPepmatchData* e = engine();
    const CPepmatchIonList* list = e ? e->GetIonList() : nullptr;
    // Ions matched on another scan than the one shown are not drawn.
    if (!list || e->GetCurrentScan() != spectrum_.header.data.nScanNumber) return infos;
    infos.reserve(static_cast<std::size_t>(list->labelledIonCount()));
    const double half = list->matchHalfWindow();
    for (const PepmatchIon& ion : list->ions()) {
        if (!ion.present) continue;
        if (static_cast<int>(infos.size()) >= list->labelledIonCount()) break;
        VXPlot_PeakInfo info{};
        info.apex = {ion.mass, ion.intensity, 0.0};
        info.left = {ion.mass - half, 0.0, 0.0};
        info.right = {ion.mass + half, 0.0, 0.0};
        info.iPenIndex = ion.colorSet;
        info.bShowCharge = 0;
        info.bShowText = 1;
        const QString text = ion.label.left(kMaxIonLabelLength);
        for (qsizetype k = 0; k < text.size(); ++k)
            info.cLabelText[k] = static_cast<std::int16_t>(text[k].unicode());
        infos.push_back(info);
    }
    // Sorted by mass; the stable sort keeps list order among ions of equal mass.
    std::stable_sort(infos.begin(), infos.end(),
                     [](const VXPlot_PeakInfo& a, const VXPlot_PeakInfo& b) {
                         return a.apex.dMass < b.apex.dMass;
                     });
    return infos;
}

// Sends the label peaks and their colours before the spectrum's peaks, header and style, then the
// axes, and marks the data valid last.
void CPepmatchSpecView::SendSpectrumToControl(CSpec& c) {
    const int selected = SelectDisplaySegment(spectrum_, display_);
    const std::vector<VXPlot_PeakInfo> infos = PeakInfos();
    const CPepmatchData* e = engine();
    SendSpectrumPeakInfos(c, infos, e ? e->GetLabelColors().data() : nullptr,
                          e ? e->GetLabelColorCount() : 0);
    SendSpectrumPeaks(c, spectrum_, selected);
    CZarDoc* doc = GetDocument();
    SendSpectrumHeader(c, spectrum_, doc ? doc->GetRawFilePath() : QString(),
                       SpectrumFilterPass::Record);
    SendSpectrumStyle(c, spectrum_, display_, kVXMSDevice);
    CVXUserResult* u = PepmatchUserResult(doc);
    const CVXChroDisplay titles = u ? u->chroDisplay : CVXChroDisplay();
    // The scale type of spectra follows the display settings, as in the other spectrum pane.
    if (u) display_.yAxisScaleType = u->specDisplay.yAxisScaleType;
    UpdateMassScrollBar();
    SendSpectrumAxes(
        c, spectrum_, display_,
        {titles.XAxisSpectraLabel(), titles.YAxisAbsoluteLabel(), titles.YAxisRelativeLabel()});
    c.Call(&ISpec::put_DataValid, 1);
}

void CPepmatchSpecView::ApplyXLimits(CSpec& c) {
    // Zoomed into one segment before, or a window in another segment now: the control gets the
    // segment (or all segments) again.
    if ((display_.xZoomed && spectrum_.segmentSizes.size() > 1) ||
        (!display_.xZoomed && display_.selectedSegment >= 0))
        SendSpectrumToControl(c);
    SendSpectrumXLimits(c, spectrum_, display_);
}

// Zoom and scan-step commands have their own rules; printing needs valid data; every other id is
// disabled.
bool CPepmatchSpecView::IsCommandEnabled(int id) const {
    if (IsZoomCommand(id)) return IsZoomCommandEnabled(id);
    if (IsScanStepCommand(id))
        return IsScanStepEnabled(id, GetDocument(), DataValid(), Control() != nullptr);
    return id == ID_PLOT_SPEC_PRINT && DataValid();
}

void CPepmatchSpecView::OnCommand(int id) {
    // Zoom commands run outside the guard; the rest are ended and logged by a failing control
    // call.
    if (RunZoomCommand(id)) return;
    Guarded("a command", [&] {
        if (RunScanStepCommand(id, GetDocument())) return;
        if (id == ID_PLOT_SPEC_PRINT) PrintWithDialog();
    });
    updateToolBar();
}

void CPepmatchSpecView::PrintPage(QPainter& painter, const QRect& page, int dpiX, int dpiY,
                                  bool landscape) {
    PrintSpectrum(painter, page, dpiX, dpiY, landscape);
}

void CPepmatchSpecView::resizeEvent(QResizeEvent* event) {
    CZarViewWidget::resizeEvent(event);
    layoutChildren();
}

// With a 600×400 pane, a 30-high toolbar and a 16-high scroll bar, the scroll bar goes to y 382
// and the control to (2, 32) at 596×348, leaving a 2-pixel gap above the scroll bar. The max(0, …)
// terms keep sizes non-negative in a tiny pane.
void CPepmatchSpecView::layoutChildren() {
    const int barHeight = toolBar_->sizeHint().height();
    const int scrollHeight = scrollBar_->sizeHint().height();
    toolBar_->setGeometry(0, 0, width(), barHeight);
    barHeight_ = barHeight;
    scrollBar_->setGeometry(2, std::max(0, height() - scrollHeight - 2), std::max(0, width() - 4),
                            scrollHeight);
    if (Control())
        Control()->setGeometry(2, barHeight + 2, std::max(0, width() - 4),
                               std::max(0, height() - barHeight - scrollHeight - 6));
}

void CPepmatchSpecView::updateToolBar() {
    // Each toolbar command is enabled by IsCommandEnabled, then listeners are told the command
    // states may have changed.
    toolBar_->OnIdleUpdateCmdUI([this](int id) { return IsCommandEnabled(id); });
    CommandStateChanged();
}

}  // namespace zar
