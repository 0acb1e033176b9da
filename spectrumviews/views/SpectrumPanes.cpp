/*
 * Free functions the spectrum panes use to hand a scan to a Spec control and to change the scan's
 * display record. A pane holds a CVXSpec, or builds one from .dta peaks with FillDtaSpectrum, then
 * lets SelectDisplaySegment choose the zoomed segment. It then pushes peaks, annotations, header
 * and filter, style and axes through the control's Call wrapper. Zoom commands edit the display
 * record and return a bit mask of the axes they changed. The scan-step functions move the current
 * user result's scan position to a neighbouring point of its trace and notify the views with the
 * scan-range hint.
 */
#include "spectrumviews/views/SpectrumPanes.h"

#include "databases/DtaSpectrum.h"
#include "document/UpdateHints.h"
#include "document/hub/PlotRange.h"
#include "document/hub/ZarDoc.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/PlotFeeding.h"
#include "spectrumviews/views/ViewCommands.h"

#include <algorithm>
#include <cstring>

namespace zar {

using namespace ZAR_PLOTLib;

// Empties the spectrum first, so no peaks or header values from an earlier scan remain. Every peak
// is stored with a zero third field and the span's first scan. With no peaks the result has one
// segment of size zero, and the least and most intense fields keep whatever Empty left.
void FillDtaSpectrum(CVXSpec& spectrum, const std::vector<DtaPeak>& peaks, const PlotRange& masses,
                     const ScanSpan& scans) {
    spectrum.Empty();
    CVXSpectrumHeaderData& h = spectrum.header.data;
    spectrum.peaks.reserve(peaks.size());
    for (const DtaPeak& p : peaks) {
        spectrum.peaks.push_back({p.mz, p.intensity, 0.0f, scans.first});
        h.dTIC += p.intensity;
        // The first peak seeds both the least and the most intense entries, and later peaks
        // replace them only when strictly lower or higher. With intensities 5, 9, 5, 9 the least
        // is the first peak and the base peak is the second.
        if (spectrum.peaks.size() == 1 || p.intensity < h.dMinPeakIntensity) {
            h.dMinPeakIntensity = p.intensity;
            h.dMinPeakMass = p.mz;
        }
        if (spectrum.peaks.size() == 1 || p.intensity > h.dBasePeakIntensity) {
            h.dBasePeakIntensity = p.intensity;
            h.dBasePeakMass = p.mz;
        }
    }
    // Scan number and retention time come from the first scan of the span; the scan range runs
    // from the first scan to the last.
    h.nScanNumber = scans.first;
    h.bIsCentroid = 1;
    h.dRT = scans.firstTime;
    h.dLowMass = masses.low;
    h.dHighMass = masses.high;
    h.bScanRangeValid = 1;
    h.nFirstScanNumber = scans.first;
    h.nLastScanNumber = scans.last;
    h.dStartRT = scans.firstTime;
    h.dEndRT = scans.lastTime;
    // A single mass range and a single segment that holds every peak.
    spectrum.massRanges = {CVX_MassRange{masses.low, masses.high}};
    spectrum.segmentSizes = {static_cast<int>(peaks.size())};
}

// An unzoomed display always gets -1. A zoomed one takes ChooseZoomSegment's answer only when it
// names an existing segment. For example, with two segments, an answer of 2 or -1 gives -1 and
// switches the X zoom off, so the full range is shown.
int SelectDisplaySegment(const CVXSpec& spectrum, CVXSpecDisplay& display) {
    const int segments = static_cast<int>(spectrum.segmentSizes.size());
    int selected = -1;
    if (display.xZoomed) {
        selected = ChooseZoomSegment(spectrum.massRanges, display.xStart, display.xEnd);
        if (selected < 0 || selected >= segments) {
            selected = -1;
            display.xZoomed = 0;
        }
    }
    display.selectedSegment = selected;
    return selected;
}

// An empty list sends null pointers with count 0 for both the infos and the colours. A negative
// colourCount gives an empty palette, which is also sent as null with count 0.
void SendSpectrumPeakInfos(CSpec& c, const std::vector<VXPlot_PeakInfo>& infos,
                           const std::uint32_t* colours, int colourCount) {
    if (infos.empty()) {
        c.Call(&ISpec::SetPeakInfo, static_cast<VXPlot_PeakInfo*>(nullptr), 0);
        c.Call(&ISpec::SetPeakInfoColors, static_cast<std::uint32_t*>(nullptr), 0);
        return;
    }
    // The control copies what it is given.
    std::vector<VXPlot_PeakInfo> copy = infos;
    std::vector<std::uint32_t> palette(colours, colours + std::max(colourCount, 0));
    c.Call(&ISpec::SetPeakInfo, copy.data(), static_cast<std::int32_t>(copy.size()));
    c.Call(&ISpec::SetPeakInfoColors, palette.empty() ? nullptr : palette.data(),
           static_cast<std::int32_t>(palette.size()));
}

// The selection is used only when it indexes both the sizes and the ranges. Otherwise, including
// -1, every segment goes to the control with every peak, and empty vectors are sent as null.
void SendSpectrumPeaks(CSpec& c, const CVXSpec& spectrum, int selected) {
    std::vector<VXPlot_MassRange> ranges;
    for (const CVX_MassRange& r : spectrum.massRanges) ranges.push_back({r.low, r.high});
    std::vector<std::int32_t> sizes(spectrum.segmentSizes.begin(), spectrum.segmentSizes.end());
    if (selected < 0 || selected >= static_cast<int>(sizes.size()) ||
        selected >= static_cast<int>(ranges.size())) {
        const std::vector<CVXDataPeak>& peaks = spectrum.peaks;
        c.Call(&ISpec::SetPeakData, sizes.empty() ? nullptr : sizes.data(),
               ranges.empty() ? nullptr : ranges.data(), static_cast<std::int32_t>(ranges.size()),
               peaks.empty() ? nullptr : peaks.data(), static_cast<std::int32_t>(peaks.size()));
        return;
    }
    // Clamped so the peak pointer never passes the end of the list. If PeaksBeforeSegment gives 3
    // for a list of 7 peaks, the control gets the segment's size and range, a pointer to peak 3
    // and a count of 4. The count always runs to the end of the list.
    const int before = std::min(PeaksBeforeSegment(spectrum.segmentSizes, selected),
                                static_cast<int>(spectrum.peaks.size()));
    const int count = std::max(0, static_cast<int>(spectrum.peaks.size()) - before);
    c.Call(&ISpec::SetPeakData, &sizes[static_cast<std::size_t>(selected)],
           &ranges[static_cast<std::size_t>(selected)], 1,
           count == 0 ? nullptr : spectrum.peaks.data() + before, count);
}

void SendSpectrumHeader(CSpec& c, const CVXSpec& spectrum, const QString& rawFilePath,
                        SpectrumFilterPass filterPass) {
    c.Call(&ISpec::put_FileName, WideText(rawFilePath));
    VXPlot_SpectrumHeader header;
    // The control's header and the spectrum's header are copied byte for byte, so the assert ties
    // their layouts to the same size.
    static_assert(sizeof(header) == sizeof(spectrum.header.data));
    std::memcpy(&header, &spectrum.header.data, sizeof(header));
    // The second argument is 1 only when the spectrum has no segment sizes.
    c.Call(&ISpec::SetScanHeader, &header, spectrum.segmentSizes.empty() ? 1 : 0);
    // Record fills an initialised filter from the scan's filter, and Blank sends it initialised
    // only. Null passes a null pointer, and Skip makes no filter call at all.
    if (filterPass == SpectrumFilterPass::Record) {
        VXPlot_Filter filter;
        c.Call(&ISpec::InitializeFilter, &filter);
        FillPlotFilter(spectrum.filter, filter);
        c.Call(&ISpec::put_Filter, &filter);
    } else if (filterPass == SpectrumFilterPass::Blank) {
        VXPlot_Filter filter;
        c.Call(&ISpec::InitializeFilter, &filter);
        c.Call(&ISpec::put_Filter, &filter);
    } else if (filterPass == SpectrumFilterPass::Null) {
        c.Call(&ISpec::put_Filter, static_cast<VXPlot_Filter*>(nullptr));
    }
}

void SendSpectrumStyle(CSpec& c, const CVXSpec& spectrum, const CVXSpecDisplay& d,
                       int detectorType) {
    int kind = d.style;
    // Only the automatic style is resolved here. For example, a centroid scan from the mass
    // spectrometer becomes stick and a profile scan becomes profile. A PDA spectrum is always
    // profile, and any other detector is stick.
    if (kind == CVXSpecDisplay::kAutomatic) {
        if (detectorType == kVXMSDevice)
            kind = spectrum.header.data.bIsCentroid ? CVXSpecDisplay::kStick
                                                    : CVXSpecDisplay::kProfile;
        else if (detectorType == kVXPDADevice)
            kind = CVXSpecDisplay::kProfile;
        else
            kind = CVXSpecDisplay::kStick;
    }
    SendSpectrumPlotStyle(c, d, kind);
}

void SendSpectrumPlotStyle(CSpec& c, const CVXSpecDisplay& d, int kind) {
    // Value-initialised, so fields not set below are zero. The style number is cast straight to
    // the control's enum, so the display record's numbering has to match the control's.
    VXPlot_SpecStyle style{};
    style.eStyle = static_cast<VXPlot_SpecPlotStyle>(kind);
    style.bShowLabels = d.showLabels;
    style.dLabelThreshold = d.labelThreshold;
    style.bOffsetLabels = d.offsetLabels;
    style.fLabelOffset = d.labelOffset;
    style.bRotateLabels = d.rotateLabels;
    c.Call(&ISpec::SetStyle, &style);
}

void SendSpectrumXLimits(CSpec& c, const CVXSpec& spectrum, const CVXSpecDisplay& d) {
    // The zoom window when X is zoomed, otherwise the header's full mass range.
    if (d.xZoomed)
        c.Call(&ISpec::SetXAxisLimits, d.xStart, d.xEnd);
    else
        c.Call(&ISpec::SetXAxisLimits, spectrum.header.data.dLowMass,
               spectrum.header.data.dHighMass);
}

void SendSpectrumYLimits(CSpec& c, const CVXSpec& spectrum, const CVXSpecDisplay& d) {
    const YAxisLimits y = SpectrumYLimits(spectrum, d);
    c.Call(&ISpec::SetYAxisLimits, y.normalization, y.absoluteMin, y.absoluteMax, y.relativeMin,
           y.relativeMax);
}

void SendSpectrumAxes(CSpec& c, const CVXSpec& spectrum, const CVXSpecDisplay& d,
                      const SpectrumAxisTitles& titles) {
    // The fourth and fifth axis titles are always sent as null. The scale type goes before the
    // limits, X before Y.
    c.Call(&ISpec::SetAxisLabels, WideText(titles.x), WideText(titles.yAbsolute),
           WideText(titles.yRelative), static_cast<LPCWSTR>(nullptr),
           static_cast<LPCWSTR>(nullptr));
    c.Call(&ISpec::SetYAxisScaleType, static_cast<VXPlot_YAxisScaleType>(d.yAxisScaleType));
    SendSpectrumXLimits(c, spectrum, d);
    SendSpectrumYLimits(c, spectrum, d);
}

int ApplySpectrumZoomCommand(int id, CVXSpecDisplay& d, const CVXSpec& spectrum, double factor) {
    // The full Y range runs from the least to the most intense peak, and the full X range is the
    // header's mass range.
    const PlotRange yFull{spectrum.header.data.dMinPeakIntensity,
                          spectrum.header.data.dBasePeakIntensity};
    const PlotRange xFull{spectrum.header.data.dLowMass, spectrum.header.data.dHighMass};
    switch (id) {
        case ID_PLOT_ZOOM_IN_Y:
            return ZoomInSpectrumYRange(d, yFull, factor) ? kZoomChangedY : kZoomChangedNothing;
        case ID_PLOT_ZOOM_OUT_Y:
            return ZoomOutSpectrumYRange(d, yFull, factor) ? kZoomChangedY : kZoomChangedNothing;
        // Normalize clears only the Y zoom, Display All only the X zoom, and Reset Scaling both.
        // These three always report a change.
        case ID_PLOT_NORMALIZE:
            d.yZoomed = 0;
            return kZoomChangedY;
        // An X zoom reports a Y change too, so the caller refreshes both axes; the result is then
        // 3.
        case ID_PLOT_ZOOM_IN_X:
            return ZoomInSpectrumXRange(d, xFull, factor) ? kZoomChangedX | kZoomChangedY
                                                          : kZoomChangedNothing;
        case ID_PLOT_ZOOM_OUT_X:
            return ZoomOutSpectrumXRange(d, xFull, factor) ? kZoomChangedX | kZoomChangedY
                                                           : kZoomChangedNothing;
        case ID_PLOT_DISPLAY_ALL:
            d.xZoomed = 0;
            return kZoomChangedX | kZoomChangedY;
        case ID_PLOT_RESET_SCALING:
            d.xZoomed = 0;
            d.yZoomed = 0;
            return kZoomChangedX | kZoomChangedY;
        default:
            return kZoomChangedNothing;
    }
}

int PercentScrollTarget(PercentScroll step, int position, int page, int minimum, int maximum) {
    switch (step) {
        // Line steps snap to multiples of 10. At position 37 with a page of 20, LineBack gives
        // max(0, 30 - 10) = 20 and LineForward gives min(80, 40) = 40. At 40, LineBack gives 30.
        case PercentScroll::LineBack:
            return std::max(0, (position / 10) * 10 - 10);
        case PercentScroll::LineForward:
            return std::min(100 - page, (position / 10 + 1) * 10);
        // Page steps move by the page and are clamped to the bar's own minimum and maximum rather
        // than to 0 and 100 - page.
        case PercentScroll::PageBack:
            return std::max(minimum, position - page);
        case PercentScroll::PageForward:
            return std::min(maximum, position + page);
    }
    return position;
}

namespace {

CVXUserResult* CurrentUserResult(CZarDoc* doc) {
    // Null when there is no document, no current results or no current user result.
    CVXResults* r = doc ? doc->GetCurrentResults() : nullptr;
    return r ? r->GetCurrentUserResult() : nullptr;
}

// The point of the current trace a step goes to; -1 when the step does not move.
int ScanStepTarget(const CVXUserResult& u, bool previous) {
    const double t = u.currentScanPosition;
    const int last = static_cast<int>(u.chro.points.size()) - 1;
    // An empty trace has no target in either direction.
    if (last < 0) return -1;
    // A negative position means no scan is picked: Next starts at point 0 and Previous does not
    // move.
    if (t < 0.0) return previous ? -1 : 0;
    // The step is taken from the point nearest the current time. That point's own index is never
    // returned, so a step always moves by one point.
    const int i = NearestPointIndex(u.chro.points, t);
    if (i < 0) return -1;
    if (previous) return i > 0 ? i - 1 : -1;
    return i < last ? i + 1 : -1;
}

bool StepToScan(CZarDoc* doc, bool previous) {
    CVXUserResult* u = CurrentUserResult(doc);
    const int target = u ? ScanStepTarget(*u, previous) : -1;
    if (target < 0) return false;
    // The new position is the target point's own time, so the next step again starts exactly on a
    // point.
    u->currentScanPosition = u->chro.points[static_cast<std::size_t>(target)].dPosition;
    // Sent with no sending view.
    doc->UpdateAllViews(nullptr, kHintScanRange);
    return true;
}

// Works out the same target as StepToScan without moving anything, so an enabled command always
// moves.
bool CanStepToScan(CZarDoc* doc, bool previous) {
    const CVXUserResult* u = CurrentUserResult(doc);
    return u && ScanStepTarget(*u, previous) >= 0;
}

}  // namespace

bool StepToPreviousScan(CZarDoc* doc) {
    return StepToScan(doc, true);
}

bool StepToNextScan(CZarDoc* doc) {
    return StepToScan(doc, false);
}

bool CanStepToPreviousScan(CZarDoc* doc) {
    return CanStepToScan(doc, true);
}

bool CanStepToNextScan(CZarDoc* doc) {
    return CanStepToScan(doc, false);
}

bool IsScanStepCommand(int id) {
    return id == ID_PLOT_PREVIOUS_SCAN || id == ID_PLOT_NEXT_SCAN;
}

// Previous needs data on show and Next needs a control; both also need a point to move to. Any
// other id is disabled.
bool IsScanStepEnabled(int id, CZarDoc* doc, bool dataShown, bool hasControl) {
    if (id == ID_PLOT_PREVIOUS_SCAN) return dataShown && CanStepToPreviousScan(doc);
    if (id == ID_PLOT_NEXT_SCAN) return hasControl && CanStepToNextScan(doc);
    return false;
}

// True for either scan command even when the step did not move; false only for ids that are not
// scan commands.
bool RunScanStepCommand(int id, CZarDoc* doc) {
    if (id == ID_PLOT_PREVIOUS_SCAN) {
        StepToPreviousScan(doc);
        return true;
    }
    if (id == ID_PLOT_NEXT_SCAN) {
        StepToNextScan(doc);
        return true;
    }
    return false;
}

}  // namespace zar
