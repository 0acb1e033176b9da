/*
 * Owns one Spec plotting control per pane and drives it from the pane's spectrum and zoom state.
 * CreatePlotControl builds the control and routes its clicks, zoom box and arrow keys to virtual
 * handlers. Every change passes through HandOver, which runs a step on the control when one exists
 * and then redraws. The zoom commands, the zoom box and the mass scroll bar all edit the same
 * display record from ZoomDisplay() (xZoomed/xStart/xEnd, yZoomed) and then push X and Y limits
 * again. The scroll bar works in per cent of FullMassRange. Copy and print fill another control
 * through SendSpectrumToControl.
 */
#include "spectrumviews/views/PlotPane.h"

#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "spectrumviews/views/PlotFeeding.h"
#include "spectrumviews/views/SpectrumPanes.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QCursor>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace zar {

using namespace ZAR_PLOTLib;

void KeepContextMenuEventsIn(QWidget* child) {
    // The child asks for its menu itself; Qt's own request after the same click stops here.
    if (child) child->setContextMenuPolicy(Qt::PreventContextMenu);
}

CPlotPane::CPlotPane(QWidget* host, const char* paneName) : CPaneBase(host, paneName) {}

CPlotPane::~CPlotPane() = default;

bool CPlotPane::CreatePlotControl(const QRect& rect, const QString& noDataText) {
    // Dropped first, so a failed Create below leaves the pane without a control, and DataValid,
    // HandOver and SetDataValid then do nothing.
    control_.reset();
    noDataText_ = noDataText;
    auto control = std::make_unique<CSpec>();
    if (!control->Create(Host(), rect, 0)) return false;
    // An empty no-data text is never sent, so the control keeps whatever text it had.
    Guarded("initialising the control", [&] {
        control->Call(&ISpec::Initialize);
        if (!noDataText.isEmpty()) control->Call(&ISpec::put_NoDataText, WideText(noDataText));
    });
    // The menu opens at the screen cursor, not at a position carried by the event.
    control->OnEvent(SpecEvents::kSpecRButtonDown,
                     [this](const DispArgs&) { ShowContextMenu(QCursor::pos()); });
    control->OnEvent(SpecEvents::kSpecLButtonUp, [this](const DispArgs& a) {
        // Event arguments: 0 is the validity flag, 1 the mass and 2 the intensity of the release
        // point.
        OnSpecLButtonUp(a.longAt(0) != 0, a.doubleAt(1), a.doubleAt(2));
    });
    control->OnEvent(SpecEvents::kSpecZoom, [this](const DispArgs& a) {
        // Event arguments: the validity flag, then the start mass and intensity, then the end mass
        // and intensity of the box.
        OnSpecZoom(a.longAt(0) != 0, a.doubleAt(1), a.doubleAt(2), a.doubleAt(3), a.doubleAt(4));
    });
    control->OnEvent(SpecEvents::kSpecLeftKeyPressed,
                     [this](const DispArgs&) { OnPlotArrowKey(false); });
    control->OnEvent(SpecEvents::kSpecRightKeyPressed,
                     [this](const DispArgs&) { OnPlotArrowKey(true); });
    // The control's right-click event opens the menu: the context-menu event of the same click
    // must not open it a second time from the pane around it.
    KeepContextMenuEventsIn(control.get());
    KeepContextMenuEventsIn(control->ControlWindow());
    // Stored only after all handlers are wired, so control_ is either null or fully set up.
    control_ = std::move(control);
    return true;
}

bool CPlotPane::DataValid() const {
    if (!control_ || !control_->Interface()) return false;
    std::int32_t valid = 0;
    // False also when the query itself fails, not only when the control reports no data.
    return SUCCEEDED(control_->Interface()->get_DataValid(&valid)) && valid != 0;
}

void CPlotPane::HandOver(const char* what, const std::function<void(CSpec&)>& step) {
    if (control_ && control_->Interface()) Guarded(what, [&] { step(*control_); });
    // Redraw runs even when the step was skipped for lack of an interface, because Redraw checks
    // only that a control exists.
    Redraw();
}

void CPlotPane::Redraw() {
    if (control_) control_->RedrawControl();
}

void CPlotPane::SetNoDataText(const QString& text) {
    // Kept even without a control. Unlike HandOver, this setter and SetDataValid do not redraw.
    noDataText_ = text;
    if (control_ && control_->Interface()) control_->Interface()->put_NoDataText(WideText(text));
}

void CPlotPane::SetDataValid(bool valid) {
    if (control_ && control_->Interface()) control_->Call(&ISpec::put_DataValid, valid ? 1 : 0);
}

void CPlotPane::AddTextLabel(const QString& text, double x, double y, VXPlot_LabelParams* params) {
    HandOver("adding a label",
             [&](CSpec& c) { c.Call(&ISpec::AddTextLabel, WideText(text), x, y, params); });
}

void CPlotPane::ClearTextLabels() {
    HandOver("clearing labels", [](CSpec& c) { c.Call(&ISpec::ClearTextLabel); });
}

int CPlotPane::PickedPeak(double mass) const {
    return PickSpectrumPeak(PlotSpectrum(), mass);
}

void CPlotPane::OnSpecLButtonUp(bool valid, double mass, double intensity) {
    // A click beside the data rectangle (on the axis under a peak) still maps to a mass and
    // picks. One in no plot region comes as 0.0, 0.0: it names no mass, and a pick there would
    // hand the lowest peaks to the Zarmass sheet and the Annotate dialog.
    if (!valid && mass == 0.0 && intensity == 0.0) return;
    // The index refers to PlotSpectrum().peaks, the same vector PickSpectrumPeak searched.
    const int i = PickedPeak(mass);
    if (i < 0) return;
    const CVXDataPeak& p = PlotSpectrum().peaks[static_cast<std::size_t>(i)];
    OnPeakPicked(p.dPosition, p.dIntensity);
}

PlotRange CPlotPane::FullMassRange() const {
    const CVXSpectrumHeaderData& h = PlotSpectrum().header.data;
    return {h.dLowMass, h.dHighMass};
}

PlotRange CPlotPane::FullIntensityRange() const {
    const CVXSpectrumHeaderData& h = PlotSpectrum().header.data;
    return {h.dMinPeakIntensity, h.dBasePeakIntensity};
}

// Order of the hand-over: peaks, annotations, header, style, axis titles, scale type, heading,
// then the X and Y limits. Data is marked valid last. Without a zoom display, a default
// CVXSpecDisplay supplies the style and scale type.
void CPlotPane::SendPlotSpectrum(CSpec& c, const SpectrumLook& look) {
    const CVXSpec& spectrum = PlotSpectrum();
    const CVXSpecDisplay* zoom = ZoomDisplay();
    const CVXSpecDisplay display = zoom ? *zoom : CVXSpecDisplay();
    SendSpectrumPeaks(c, spectrum, -1);
    if (look.infos) SendSpectrumPeakInfos(c, *look.infos, look.colours, look.colourCount);
    const CZarDoc* doc = CZarDoc::GetDoc();
    SendSpectrumHeader(c, spectrum, doc ? doc->GetRawFilePath() : QString(), look.filter);
    SendSpectrumPlotStyle(c, display, look.style);
    // Only the X and both Y titles are given; the last two title slots stay null.
    c.Call(&ISpec::SetAxisLabels, WideText(look.titles.x), WideText(look.titles.yAbsolute),
           WideText(look.titles.yRelative), static_cast<LPCWSTR>(nullptr),
           static_cast<LPCWSTR>(nullptr));
    c.Call(&ISpec::SetYAxisScaleType, static_cast<VXPlot_YAxisScaleType>(display.yAxisScaleType));
    // A heading is forced only when the look names one; otherwise the control's own heading stays.
    if (!look.heading.isEmpty()) {
        c.Call(&ISpec::SetForcedHeading, 1);
        c.Call(&ISpec::SetHeading, WideText(look.heading));
    }
    ApplyXLimits(c);
    ApplyYLimits(c);
    c.Call(&ISpec::put_DataValid, 1);
}

void CPlotPane::ApplyXLimits(CSpec& c) {
    const CVXSpecDisplay* d = ZoomDisplay();
    const PlotRange full = FullMassRange();
    // Shows xStart..xEnd only while xZoomed is set; otherwise it shows the header's full mass
    // range.
    double low = d && d->xZoomed ? d->xStart : full.low;
    double high = d && d->xZoomed ? d->xEnd : full.high;
    // A spectrum of one peak has no width: a little around it is shown.
    if (high <= low) {
        // Example: a single peak at 500 gives 500..500, which becomes 499.5..500.5. A reversed
        // range such as 600..550 likewise becomes 599.5..600.5.
        low -= 0.5;
        high = low + 1.0;
    }
    c.Call(&ISpec::SetXAxisLimits, low, high);
}

void CPlotPane::ApplyYLimits(CSpec& c) {
    const CVXSpecDisplay* d = ZoomDisplay();
    // Without a zoom display the Y limits come from a default display record.
    SendSpectrumYLimits(c, PlotSpectrum(), d ? *d : CVXSpecDisplay());
}

bool CPlotPane::IsZoomCommand(int id) {
    // Any id numerically between the two bounds counts as a zoom command, so the zoom ids must
    // stay contiguous.
    return id >= ID_PLOT_ZOOM_IN_Y && id <= ID_PLOT_RESET_SCALING;
}

bool CPlotPane::IsCommandEnabled(int id) const {
    return IsZoomCommandEnabled(id);
}

void CPlotPane::OnCommand(int id) {
    RunZoomCommand(id);
}

bool CPlotPane::IsPaneViewCommand(int id) {
    return id == ID_FILE_PRINT || IsZoomCommand(id);
}

bool CPlotPane::IsPaneViewCommandEnabled(int id) const {
    // Base IsCommandEnabled answers only zoom ids, so Print stays disabled unless a derived pane
    // enables ID_PLOT_SPEC_PRINT.
    if (id == ID_FILE_PRINT) return IsCommandEnabled(ID_PLOT_SPEC_PRINT);
    return IsZoomCommand(id) && IsCommandEnabled(id);
}

void CPlotPane::RunPaneViewCommand(int id) {
    if (!IsPaneViewCommandEnabled(id)) return;
    // File > Print is run as the pane's own print command.
    OnCommand(id == ID_FILE_PRINT ? int(ID_PLOT_SPEC_PRINT) : id);
}

void CPlotPane::PrintOnPrinter(QPainter& painter, QPrinter& printer) {
    const PrinterPage p = PrintablePage(printer);
    PrintSpectrum(painter, p.page, p.dpi, p.dpi, p.landscape);
}

bool CPlotPane::IsZoomCommandEnabled(int id) const {
    const CVXSpecDisplay* d = ZoomDisplay();
    const bool valid = DataValid();
    switch (id) {
        case ID_PLOT_ZOOM_IN_Y:
        case ID_PLOT_ZOOM_IN_X:
            return valid;
        case ID_PLOT_ZOOM_OUT_Y:
        case ID_PLOT_NORMALIZE:
            // Zoom out and Normalize need a Y zoom to undo; zoom out X and Display All need an X
            // zoom; Reset needs either.
            return valid && d && d->yZoomed;
        case ID_PLOT_ZOOM_OUT_X:
        case ID_PLOT_DISPLAY_ALL:
            return valid && d && d->xZoomed;
        case ID_PLOT_RESET_SCALING:
            return valid && d && (d->xZoomed || d->yZoomed);
        default:
            return false;
    }
}

bool CPlotPane::RunZoomCommand(int id) {
    // False only for ids outside the zoom range. A zoom id counts as handled even when nothing
    // changes below.
    if (id < ID_PLOT_ZOOM_IN_Y || id > ID_PLOT_RESET_SCALING) return false;
    CVXSpecDisplay* d = ZoomDisplay();
    // With no display record or no peaks, the command is consumed without any change.
    if (!d || PlotSpectrum().peaks.empty()) return true;
    const PlotRange xFull = FullMassRange();
    const PlotRange yFull = FullIntensityRange();
    int changed = kZoomChangedNothing;
    switch (id) {
        case ID_PLOT_ZOOM_IN_Y:
            if (ZoomInSpectrumYRange(*d, yFull, kZoomFactor)) changed = kZoomChangedY;
            break;
        case ID_PLOT_ZOOM_OUT_Y:
            if (ZoomOutSpectrumYRange(*d, yFull, kZoomFactor)) changed = kZoomChangedY;
            break;
        case ID_PLOT_NORMALIZE:
            // Clearing yZoomed makes ApplyYLimits fall back to the unzoomed intensity range.
            d->yZoomed = 0;
            changed = kZoomChangedY;
            break;
        case ID_PLOT_ZOOM_IN_X:
            if (ZoomInSpectrumXRange(*d, xFull, kZoomFactor)) changed = kZoomChangedX;
            break;
        case ID_PLOT_ZOOM_OUT_X:
            if (ZoomOutSpectrumXRange(*d, xFull, kZoomFactor)) {
                // Never wider than the spectrum.
                d->xStart = std::max(d->xStart, xFull.low);
                d->xEnd = std::min(d->xEnd, xFull.high);
                changed = kZoomChangedX;
            }
            break;
        case ID_PLOT_DISPLAY_ALL:
            d->xZoomed = 0;
            changed = kZoomChangedX;
            break;
        case ID_PLOT_RESET_SCALING:
            d->xZoomed = 0;
            d->yZoomed = 0;
            // Only X is flagged, because the X path below also reapplies the Y limits.
            changed = kZoomChangedX;
            break;
        default:
            break;
    }
    if (changed & kZoomChangedX) {
        // A new mass range shows other peaks: the intensity axis follows it.
        afterMassChange();
    } else if (changed & kZoomChangedY) {
        HandOver("zooming", [this](CSpec& c) { ApplyYLimits(c); });
    }
    Redraw();
    OnZoomChanged();
    return true;
}

void CPlotPane::afterMassChange() {
    // Read before the hand-over, so the range reported below reflects the limits just applied.
    const CVXSpecDisplay* d = ZoomDisplay();
    HandOver("zooming", [this](CSpec& c) {
        ApplyXLimits(c);
        ApplyYLimits(c);
    });
    UpdateMassScrollBar();
    const PlotRange full = FullMassRange();
    OnMassRangeShown(d && d->xZoomed ? d->xStart : full.low, d && d->xZoomed ? d->xEnd : full.high);
}

void CPlotPane::ZoomToBox(bool valid, double startMass, double startIntensity, double endMass,
                          double endIntensity) {
    CVXSpecDisplay* d = ZoomDisplay();
    // An invalid box or a pane without a display record leaves the zoom untouched.
    if (!valid || !d) return;
    const ZoomBoxChange change =
        ZoomSpectrumToBox(*d, startMass, startIntensity, endMass, endIntensity);
    if (change.x) {
        HandOver("zooming", [this](CSpec& c) { ApplyXLimits(c); });
        UpdateMassScrollBar();
        // A zoom of the intensity alone names no mass range.
        OnMassRangeShown(d->xStart, d->xEnd);
    }
    // A box that changed only the intensity reapplies Y alone and reports no mass range.
    if (change.y) HandOver("zooming", [this](CSpec& c) { ApplyYLimits(c); });
    Redraw();
    OnZoomChanged();
}

void CPlotPane::OnSpecZoom(bool valid, double startMass, double startIntensity, double endMass,
                           double endIntensity) {
    ZoomToBox(valid, startMass, startIntensity, endMass, endIntensity);
}

void CPlotPane::AttachMassScrollBar(QScrollBar* bar) {
    scrollBar_ = bar;
    if (!bar) return;
    // One line step is 10 per cent of the full mass range.
    bar->setSingleStep(10);
    ConnectScrollSteps(bar, Host(),
                       [this](ScrollStep step, int position) { OnMassScroll(step, position); });
    UpdateMassScrollBar();
}

void CPlotPane::UpdateMassScrollBar() {
    const PlotRange full = FullMassRange();
    const CVXSpecDisplay* d = ZoomDisplay();
    const bool zoomed = d && d->xZoomed;
    const double shownLow = zoomed ? d->xStart : full.low;
    const double shownHigh = zoomed ? d->xEnd : full.high;
    const double width = full.span();
    scrollPage_ = 100;
    scrollPosition_ = 0;
    // A spectrum without a span (none, or one peak) has nothing to scroll.
    if (width > 0.0) {
        // Example: full range 0..1000 shown as 200..400 gives page int(200*100/1000)+1 = 21 and
        // position 20, so the bar runs 0..79. An unzoomed view gives 101, clamped to 100, which
        // disables the bar.
        scrollPage_ =
            std::clamp(static_cast<int>((shownHigh - shownLow) * 100.0 / width) + 1, 1, 100);
        scrollPosition_ =
            std::clamp(static_cast<int>((shownLow - full.low) * 100.0 / width), 0, 100);
    }
    if (!scrollBar_) return;
    // Blocks the bar's signals while it is set, so these values do not come back as scroll steps
    // through OnMassScroll.
    const QSignalBlocker block(scrollBar_);
    scrollBar_->setRange(0, std::max(0, 100 - scrollPage_));
    scrollBar_->setPageStep(scrollPage_);
    scrollBar_->setValue(scrollPosition_);
    scrollBar_->setEnabled(width > 0.0 && scrollPage_ < 100);
}

void CPlotPane::OnMassScroll(ScrollStep step, int position) {
    // The bar may have been moved by hand: its value is where the step starts.
    const int page = scrollPage_;
    int p = scrollBar_ ? scrollBar_->value() : scrollPosition_;
    switch (step) {
        case ScrollStep::LineBack:
            // Each step target stays within 0..100-page, the highest start that still fits one
            // page.
            p = PercentScrollTarget(PercentScroll::LineBack, p, page, 0, 100 - page);
            break;
        case ScrollStep::LineForward:
            // A forward line step is additionally kept from going below 0.
            p = std::max(0,
                         PercentScrollTarget(PercentScroll::LineForward, p, page, 0, 100 - page));
            break;
        case ScrollStep::PageBack:
            p = PercentScrollTarget(PercentScroll::PageBack, p, page, 0, 100 - page);
            break;
        case ScrollStep::PageForward:
            p = PercentScrollTarget(PercentScroll::PageForward, p, page, 0, 100 - page);
            break;
        case ScrollStep::ThumbTrack:
            // Shown while dragged; the thumb stays where the user holds it.
            ShowMassPercent(position, page);
            return;
        case ScrollStep::ThumbPosition:
            // Only records the release position. The range was already shown while tracking, so
            // nothing is redrawn here.
            scrollPosition_ = position;
            if (scrollBar_) {
                const QSignalBlocker block(scrollBar_);
                scrollBar_->setValue(position);
            }
            return;
    }
    // Shows the range first, then stores the position and sets the bar silently.
    ShowMassPercent(p, page);
    scrollPosition_ = p;
    if (scrollBar_) {
        const QSignalBlocker block(scrollBar_);
        scrollBar_->setValue(p);
    }
}

void CPlotPane::ShowMassPercent(int position, int page) {
    CVXSpecDisplay* d = ZoomDisplay();
    const PlotRange full = FullMassRange();
    const double width = full.span();
    // Nothing happens without a display record, a positive span or peaks.
    if (!d || !(width > 0.0) || PlotSpectrum().peaks.empty()) return;
    // Example: full range 0..1000 with position 20 and page 21 shows 200..410; the end is cut at
    // the full high mass.
    const double start = std::max(full.low, full.low + position * 0.01 * width);
    const double end = std::min(full.high, start + page * 0.01 * width);
    // Always marks X as zoomed, even when the per cent range covers the whole spectrum.
    d->xZoomed = 1;
    d->xStart = start;
    d->xEnd = end;
    HandOver("scrolling", [this](CSpec& c) {
        ApplyXLimits(c);
        ApplyYLimits(c);
    });
    // The scroll bar is not recomputed here; the caller sets its value.
    OnMassRangeShown(start, end);
    OnZoomChanged();
}

void CPlotPane::CopyPicture() {
    // Needs a live control, although the picture is drawn by the control CopySpectrumPicture
    // passes to SendSpectrumToControl.
    if (!control_ || !control_->Interface()) return;
    CopySpectrumPicture(Host(), PaneName(), [this](CSpec& c) { SendSpectrumToControl(c); });
}

void CPlotPane::PrintSpectrum(QPainter& painter, const QRect& page, int dpiX, int dpiY,
                              bool landscape) {
    PrintSpectrumPage(
        Host(), PaneName(), [this](CSpec& c) { SendSpectrumToControl(c); }, painter, page, dpiX,
        dpiY, landscape);
}

}  // namespace zar
