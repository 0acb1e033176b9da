/*
 * Implements the Spec control's interface by storing what callers pass and handing it to the graph
 * when it draws. The setters write into the graph's header and fields, the segmented peak data,
 * the scan filter and the axis limits. DrawControl pushes the segments, filter and limits into the
 * graph on every paint, so setter order does not matter until drawing. Initialize must run first:
 * it builds the graph, filter, one-segment data, region list and drag tracker. The mouse handlers
 * share the drag fields from press through move to release, which ends either in a zoom event for
 * a dragged box or in a button-up event with the clicked data point.
 */
#include "plot/controls/SpecControl.h"

#include "platform/core/Paths.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace zar::plot {

using namespace ZAR_PLOTLib;

namespace {

// The margin between the control's rectangle and its graph.
constexpr int kGraphInset = 5;

// Copies the first count peaks into records, keeping position, intensity and scan position; count
// 3 copies peaks[0..2], and a negative count gives an empty vector because the loop never runs.
std::vector<SpecPeakRecord> ToRecords(const VXPlot_DataPeak* peaks, std::int32_t count) {
    std::vector<SpecPeakRecord> out(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i)
        out[i] = {peaks[i].dPosition, peaks[i].dIntensity, peaks[i].nScanPosition};
    return out;
}

}  // namespace

CSpecControl::CSpecControl() : CGraphControl(kCoclasses[1]) {}

CSpecControl::~CSpecControl() = default;

HRESULT CSpecControl::Initialize() {
    // A graph that already exists means an earlier call did the setup, so repeating Initialize
    // keeps the current data and settings.
    if (graph_) return S_OK;
    m_filter = std::make_unique<CScanFilter>();
    graph_ = std::make_unique<CSpecGraph>();
    segments_ = std::make_unique<CSpecSegmentData>();
    // Starting with one segment lets SetScanHeader set segment 0's range before any peaks arrive.
    segments_->Reset(1);
    regions_ = std::make_unique<PlotRegionList>();
    // The graph only gets the region list's address; the control's unique_ptr keeps owning it.
    graph_->SetRegions(regions_.get());
    rubberBand_ = std::make_unique<DragTracker>();
    return S_OK;
}

HRESULT CSpecControl::put_NoDataText(LPCWSTR newVal) {
    // Kept for DrawControl, which centres this text in place of the graph while the data is marked
    // invalid.
    m_noDataText = FromWide(newVal);
    return S_OK;
}

HRESULT CSpecControl::get_DataValid(std::int32_t* pVal) {
    // The graph check comes first, so before Initialize even a null pVal yields E_FAIL.
    if (!graph_) return E_FAIL;
    if (!pVal) return E_POINTER;
    *pVal = graph_->m_bDataValid ? 1 : 0;
    return S_OK;
}

HRESULT CSpecControl::put_DataValid(std::int32_t newVal) {
    if (!graph_) return E_FAIL;
    // Any nonzero value marks the data valid.
    graph_->m_bDataValid = newVal != 0;
    return S_OK;
}

HRESULT CSpecControl::put_Filter(VXPlot_Filter* newVal) {
    if (!graph_) return E_FAIL;
    // A null filter removes the current one; DrawControl then hands the graph a null filter.
    if (!newVal) {
        m_filter.reset();
        graph_->Header().filterValid = false;
        return S_OK;
    }
    auto filter = std::make_unique<CScanFilter>();
    // Converting into a fresh object means a rejected record leaves the previous filter and the
    // header flag unchanged.
    if (!ConvertFilterRecord(newVal, *filter)) return E_INVALIDARG;
    m_filter = std::move(filter);
    graph_->Header().filterValid = true;
    return S_OK;
}

HRESULT CSpecControl::SetPeakData(std::int32_t* pnSegmentSizes, VXPlot_MassRange* pMassRanges,
                                  std::int32_t nMassRanges, const VXPlot_DataPeak* pVXDataPeaks,
                                  std::int32_t nNumVXDataPeaks) {
    if (!graph_) return E_FAIL;
    // The sizes and the ranges are both checked against nMassRanges, since each range has exactly
    // one size.
    HRESULT hr = CheckRecordArray(pnSegmentSizes, nMassRanges);
    if (SUCCEEDED(hr)) hr = CheckRecordArray(pMassRanges, nMassRanges);
    if (SUCCEEDED(hr)) hr = CheckRecordArray(pVXDataPeaks, nNumVXDataPeaks);
    if (FAILED(hr)) return hr;
    // The segments must share out no more peaks than were passed.
    std::int64_t total = 0;
    // Summed in 64 bits so many large int32 sizes cannot overflow before the comparison; any
    // negative size rejects the whole call before segments_ changes.
    for (std::int32_t i = 0; i < nMassRanges; ++i) {
        if (pnSegmentSizes[i] < 0) return E_INVALIDARG;
        total += pnSegmentSizes[i];
    }
    if (total > nNumVXDataPeaks) return E_INVALIDARG;
    if (nMassRanges > 0) {
        segments_->Reset(nMassRanges);
        // Segments take consecutive slices: sizes {2, 3} over 6 peaks give segment 0 peaks 0–1 and
        // segment 1 peaks 2–4, and peak 5 goes unused.
        const VXPlot_DataPeak* next = pVXDataPeaks;
        for (std::int32_t i = 0; i < nMassRanges; ++i) {
            segments_->SetSegment(i, ToRecords(next, pnSegmentSizes[i]));
            // The segment's range reaches past its high mass, for the isotopes of its last peak.
            segments_->SetRange(i, pMassRanges[i].dLowMass, pMassRanges[i].dHighMass + 250.0);
            next += pnSegmentSizes[i];
        }
    } else {
        // Without mass ranges, all peaks go into one segment and no range is set here;
        // SetScanHeader can set it when bSetSegmentMassRange is nonzero.
        segments_->Reset(1);
        segments_->SetSegment(0, ToRecords(pVXDataPeaks, nNumVXDataPeaks));
    }
    return S_OK;
}

HRESULT CSpecControl::SetScanHeader(VXPlot_SpectrumHeader* pSpectrumHeader,
                                    std::int32_t bSetSegmentMassRange) {
    if (!graph_) return E_FAIL;
    if (!pSpectrumHeader) return E_POINTER;
    const VXPlot_SpectrumHeader& h = *pSpectrumHeader;
    // Non-finite masses are rejected before any state changes.
    if (!FiniteValues({h.dLowMass, h.dHighMass})) return E_INVALIDARG;
    // SetScanHeader and SetXAxisLimits both write the x range in m_limits, so the later call
    // decides what is drawn.
    m_limits.xStart = h.dLowMass;
    m_limits.xEnd = h.dHighMass;
    if (bSetSegmentMassRange && segments_->SegmentCount() > 0)
        segments_->SetRange(0, h.dLowMass, h.dHighMass);
    // Always through the segment data: a new set of segments replaces the summary.
    if (SpecScanSummary* summary = segments_->ScanSummary()) {
        summary->scanNumber = h.nScanNumber;
        summary->centroid = h.bIsCentroid != 0;
        summary->retentionTime = h.dRT;
        summary->tic = h.dTIC;
        summary->basePeakIntensity = h.dBasePeakIntensity;
        summary->basePeakMass = h.dBasePeakMass;
        summary->lowMass = m_limits.xStart;
        summary->highMass = m_limits.xEnd;
    }
    CSpecHeaderInfo& header = graph_->Header();
    // Averaged only when more than one scan went into the spectrum.
    header.averaged = h.nNumScansAveraged > 1;
    header.scansAveraged = h.nNumScansAveraged;
    if (h.bScanRangeValid) {
        header.rtStart = h.dStartRT;
        header.rtEnd = h.dEndRT;
        header.firstScan = h.nFirstScanNumber;
        header.lastScan = h.nLastScanNumber;
    } else {
        // Without a valid scan range, the single scan stands for both ends: scan 57 at RT 3.2
        // gives first = last = 57 and rtStart = rtEnd = 3.2.
        header.rtStart = header.rtEnd = h.dRT;
        header.firstScan = header.lastScan = h.nScanNumber;
    }
    // Marked subtracted when either background range is valid; each background range's times are
    // copied even when its flag is off.
    header.subtracted = h.bSubRange1Valid || h.bSubRange2Valid;
    header.scansSubtracted = h.nNumScansSubtracted;
    header.background1 = h.bSubRange1Valid != 0;
    header.bkg1Start = h.dStartBkg1RT;
    header.bkg1End = h.dEndBkg1RT;
    header.background2 = h.bSubRange2Valid != 0;
    header.bkg2Start = h.dStartBkg2RT;
    header.bkg2End = h.dEndBkg2RT;
    return S_OK;
}

void CSpecControl::DrawControl(PlotDC& dc, const QRect& rect) {
    if (!graph_) return;
    if (m_ShowBorder) DrawControlFrame(dc, rect, 1, 0);
    // With invalid data, only the frame and the no-data text are drawn, in the graph's font; the
    // DC's previous font is restored afterwards.
    if (!graph_->m_bDataValid) {
        PlotFont font = graph_->Font();
        const DCFont previous = font.CreateFontForDC(dc);
        DrawCentredText(dc, rect, m_noDataText);
        dc.SelectFont(previous);
        return;
    }
    // These values are set again on every paint, so x auto-scaling stays off and the graph always
    // shows the stored limits.
    graph_->SetData(segments_.get(), m_filter.get());
    graph_->m_dXLow = m_limits.xStart;
    graph_->m_dXHigh = m_limits.xEnd;
    graph_->m_bLowAuto = graph_->m_bHighAuto = false;
    graph_->Handler().SetYAxisLimits(m_limits.relativeMin, m_limits.relativeMax,
                                     m_limits.absoluteMin, m_limits.absoluteMax,
                                     m_limits.normalizationLevel);
    graph_->SetYAxisScaleType(m_limits.scaleType);
    // The graph sits kGraphInset pixels inside the control's rectangle, clear of the frame.
    graph_->SetRect(Shrunk(rect, kGraphInset));
    graph_->Draw(dc);
}

HRESULT CSpecControl::get_ShowBorder(std::int32_t* pVal) {
    // The border flag needs no graph, so it can be read before Initialize.
    if (!pVal) return E_POINTER;
    *pVal = m_ShowBorder;
    return S_OK;
}

HRESULT CSpecControl::put_ShowBorder(std::int32_t newVal) {
    m_ShowBorder = newVal;
    return S_OK;
}

HRESULT CSpecControl::get_EnableManualZoom(std::int32_t* pVal) {
    // Reading the zoom flag needs the graph, but setting it does not.
    if (!graph_) return E_FAIL;
    if (!pVal) return E_POINTER;
    *pVal = m_EnableManualZoom;
    return S_OK;
}

HRESULT CSpecControl::put_EnableManualZoom(std::int32_t newVal) {
    m_EnableManualZoom = newVal;
    return S_OK;
}

HRESULT CSpecControl::put_FileName(LPCWSTR newVal) {
    if (!graph_) return E_FAIL;
    // Only what StripExtension leaves of the path's file-name part reaches the header.
    graph_->Header().fileName = StripExtension(FileNameOf(PortablePath(FromWide(newVal))));
    return S_OK;
}

HRESULT CSpecControl::InitializeFilter(VXPlot_Filter* pFilter) {
    // Fills the caller's record through InitFilterRecord; it does not touch this control's filter
    // and works before Initialize.
    if (!pFilter) return E_POINTER;
    InitFilterRecord(pFilter);
    return S_OK;
}

// The detector type is ignored; the call always succeeds.
HRESULT CSpecControl::SetDetectorType(VXPlot_DetectorTypes) {
    return S_OK;
}

HRESULT CSpecControl::SetStyle(VXPlot_SpecStyle* pStyle) {
    if (!graph_) return E_FAIL;
    if (!pStyle) return E_POINTER;
    // Each int flag becomes true when nonzero.
    graph_->m_nPlotStyle = pStyle->eStyle;
    graph_->m_bShowLabels = pStyle->bShowLabels != 0;
    graph_->m_dLabelThreshold = pStyle->dLabelThreshold;
    graph_->m_bOffsetLabels = pStyle->bOffsetLabels != 0;
    graph_->m_dLabelOffset = pStyle->fLabelOffset;
    graph_->m_bRotateLabels = pStyle->bRotateLabels != 0;
    return S_OK;
}

HRESULT CSpecControl::SetAxisLabels(LPCWSTR szXAxis, LPCWSTR szYAxisAbsolute,
                                    LPCWSTR szYAxisRelative, LPCWSTR szZAxisAbsolute,
                                    LPCWSTR szZAxisRelative) {
    if (!graph_) return E_FAIL;
    // Titles are kept in this order: x, absolute y, relative y, absolute z, relative z.
    graph_->m_axisTitles = {FromWide(szXAxis), FromWide(szYAxisAbsolute), FromWide(szYAxisRelative),
                            FromWide(szZAxisAbsolute), FromWide(szZAxisRelative)};
    return S_OK;
}

HRESULT CSpecControl::SetYAxisLimits(double dNormalizationLevel, double dAbsoluteMin,
                                     double dAbsoluteMax, double dRelativeMin,
                                     double dRelativeMax) {
    // Stored only in m_limits, which needs no graph; the values reach the graph at the next
    // DrawControl.
    return m_limits.SetYAxisLimits(dNormalizationLevel, dAbsoluteMin, dAbsoluteMax, dRelativeMin,
                                   dRelativeMax);
}

HRESULT CSpecControl::SetXAxisLimits(double dStart, double dEnd) {
    return m_limits.SetXAxisLimits(dStart, dEnd);
}

HRESULT CSpecControl::SetYAxisScaleType(VXPlot_YAxisScaleType eYAxisScaleType) {
    return m_limits.SetYAxisScaleType(eYAxisScaleType);
}

HRESULT CSpecControl::SetHeaderExtra(LPCWSTR newVal) {
    if (!graph_) return E_FAIL;
    graph_->Header().extraText = FromWide(newVal);
    return S_OK;
}

HRESULT CSpecControl::SetHeading(LPCWSTR bstrHeading) {
    // Before Initialize the heading is dropped but S_OK is still returned; setting a heading also
    // forces it, and SetForcedHeading can undo that.
    if (graph_) {
        graph_->Header().headingText = FromWide(bstrHeading);
        graph_->Header().forcedHeading = true;
    }
    return S_OK;
}

HRESULT CSpecControl::SetForcedHeading(std::int32_t bForcedHeading) {
    if (graph_) graph_->Header().forcedHeading = bForcedHeading != 0;
    return S_OK;
}

HRESULT CSpecControl::SetPeakInfo(VXPlot_PeakInfo* pPeakInfo, std::int32_t nNumber) {
    // The arrays are checked even when no graph exists yet, in which case valid data is dropped
    // silently.
    const HRESULT hr = CheckRecordArray(pPeakInfo, nNumber);
    if (FAILED(hr)) return hr;
    if (graph_) graph_->SetPeakInfo(pPeakInfo, nNumber);
    return S_OK;
}

HRESULT CSpecControl::SetPeakInfoColors(std::uint32_t* pColors, std::int32_t nNumber) {
    const HRESULT hr = CheckRecordArray(pColors, nNumber);
    if (FAILED(hr)) return hr;
    if (graph_) graph_->SetPeakInfoColors(pColors, nNumber);
    return S_OK;
}

HRESULT CSpecControl::SetSmoothingParams(std::int32_t bSmooth, std::int32_t nMode,
                                         std::int32_t nPoints) {
    if (graph_) {
        // The mode and point count are passed on unchecked.
        graph_->m_bSmooth = bSmooth != 0;
        graph_->m_nSmoothType = nMode;
        graph_->m_nSmoothPoints = nPoints;
    }
    return S_OK;
}

bool CSpecControl::OnKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) {
        Fire(SpecEvents::kSpecLeftKeyPressed);
        return true;
    }
    if (event->key() == Qt::Key_Right) {
        Fire(SpecEvents::kSpecRightKeyPressed);
        return true;
    }
    // Keys other than the left and right arrows are reported as unhandled.
    return false;
}

void CSpecControl::OnMousePress(QMouseEvent* event) {
    // A right press only fires its event and starts no drag.
    if (event->button() == Qt::RightButton) {
        Fire(SpecEvents::kSpecRButtonDown);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    Fire(SpecEvents::kSpecLButtonDown);
    // LButtonDown fires on every left press; a zoom drag starts only with a graph, valid data and
    // manual zoom on.
    if (!graph_ || !graph_->m_bDataValid || !m_EnableManualZoom) return;
    const QPoint p = event->position().toPoint();
    dragging_ = true;
    boxMoved_ = false;
    dragStart_ = p;
    // dragging_ is set even when the press hits no region; the tracker then stays inactive, and
    // release treats the press as a click.
    if (const PlotRegion* region = regions_->Find(p.x(), p.y())) {
        auto scope = BeginFeedback();
        rubberBand_->Begin(scope->dc, *region, p, kDragBox);
        FeedbackChanged();
    }
}

void CSpecControl::OnMouseMove(QMouseEvent* event) {
    if (!dragging_) return;
    const QPoint p = event->position().toPoint();
    // Moves are ignored until MovedFar first reports one from the press point; after that, every
    // move updates the box, even one back near the start.
    if (!boxMoved_ && !MovedFar(dragStart_, p)) return;
    boxMoved_ = true;
    if (rubberBand_->IsActive()) {
        auto scope = BeginFeedback();
        rubberBand_->Move(scope->dc, p);
        FeedbackChanged();
    }
}

void CSpecControl::FinishZoom() {
    QPoint start, end;
    {
        auto scope = BeginFeedback();
        // End removes the box and gives its corners; if it returns false, no zoom event is fired.
        if (!rubberBand_->End(scope->dc, start, end)) return;
    }
    // The feedback scope has already closed here, so the layer is cleared after drawing has
    // finished.
    Feedback().Clear();
    FeedbackChanged();
    // Intensities as the data has them, whichever way the axis is labelled (as the chromatogram).
    PlotRegionList::Values v;
    // If MapBox cannot map the corners to data values, the drag ends without an event.
    if (!MapBox(*regions_, start, end, v)) return;
    Fire(SpecEvents::kSpecZoom, {VariantLong(1), VariantDouble(v.xStart), VariantDouble(v.yStart),
                                 VariantDouble(v.xEnd), VariantDouble(v.yEnd)});
}

void CSpecControl::OnMouseRelease(QMouseEvent* event) {
    // Only the left button ends a drag or reports a click.
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    if (dragging_) {
        dragging_ = false;
        // A drag needs zoom to be on at press time; if zoom was turned off since, the release
        // fires nothing.
        if (!m_EnableManualZoom) return;
        if (boxMoved_) {
            boxMoved_ = false;
            if (rubberBand_->IsActive()) {
                // The box is moved to the release point first, so the zoom covers exactly where
                // the button came up.
                auto scope = BeginFeedback();
                rubberBand_->Move(scope->dc, p);
            }
            FinishZoom();
            return;
        }
        // A box that never moved is a click; its feedback goes.
        if (rubberBand_->IsActive()) {
            QPoint a, b;
            {
                auto scope = BeginFeedback();
                rubberBand_->End(scope->dc, a, b);
            }
            Feedback().Clear();
            FeedbackChanged();
        }
    }
    // A click also reaches here when no drag started, for example with zoom disabled.
    if (!graph_ || !graph_->m_bDataValid) return;
    // Tells MapPoint whether the y axis uses the relative scale type.
    const bool scale = m_limits.scaleType == VXPlot_YAxisScaleType_Relative;
    const MappedPoint m = MapPoint(*regions_, p, scale);
    // The first argument is 1 only when the point was found in a region and lies inside it.
    Fire(SpecEvents::kSpecLButtonUp,
         {VariantLong(m.found && m.inside ? 1 : 0), VariantDouble(m.x), VariantDouble(m.y)});
}

}  // namespace zar::plot
