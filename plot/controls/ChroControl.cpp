/*
 * Hosts a chromatogram graph as a COM-style control: the host supplies trace points, trace and
 * filter information, chromatographic peaks, markers, axis limits and labels, and the control
 * draws them and turns keys and mouse drags into events. Initialize creates the scan filter, the
 * graph, its region list and the drag tracker; until then most graph-facing calls return E_FAIL.
 * Axis limits, texts and the file name stay on the control in m_limits and its fields, and
 * DrawControl pushes them into the graph on every draw. The mouse handlers share one drag state
 * (m_dragging, m_boxMoved, m_baselineGrabbed, m_dragStart), and the enable flags choose among
 * delete-peak, add-peak, baseline-drag and zoom, with delete and add kept exclusive. Mouse events
 * carry the index number and info id first, and most fire only while the index number is zero or
 * more.
 */
#include "plot/controls/ChroControl.h"

#include "platform/core/Paths.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>
#include <cstring>

namespace zar::plot {

using namespace ZAR_PLOTLib;

// Index number and info id start at -1, which keeps the mouse button events quiet until the host
// numbers the control; the border is on by default.
CChroControl::CChroControl() : CGraphControl(kCoclasses[0]) {
    m_IndexNumber = -1;
    m_InfoID = -1;
    m_ShowBorder = 1;
}

CChroControl::~CChroControl() = default;

HRESULT CChroControl::get_ShowFocusRect(std::int32_t* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_ShowFocusRect;
    return S_OK;
}

HRESULT CChroControl::put_ShowFocusRect(std::int32_t newVal) {
    m_ShowFocusRect = newVal;
    Invalidate();
    return S_OK;
}

HRESULT CChroControl::get_IndexNumber(std::int32_t* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_IndexNumber;
    return S_OK;
}

HRESULT CChroControl::put_IndexNumber(std::int32_t newVal) {
    m_IndexNumber = newVal;
    Invalidate();
    return S_OK;
}

HRESULT CChroControl::get_InfoID(std::int32_t* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_InfoID;
    return S_OK;
}

HRESULT CChroControl::put_InfoID(std::int32_t newVal) {
    m_InfoID = newVal;
    Invalidate();
    return S_OK;
}

HRESULT CChroControl::get_EnableManualBaselineDrag(std::int32_t* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_EnableManualBaselineDrag;
    return S_OK;
}

HRESULT CChroControl::get_EnableManualAddPeakMode(std::int32_t* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_EnableManualAddPeakMode;
    return S_OK;
}

HRESULT CChroControl::get_ShowBorder(std::int32_t* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_ShowBorder;
    return S_OK;
}

HRESULT CChroControl::put_ShowBorder(std::int32_t newVal) {
    m_ShowBorder = newVal;
    Invalidate();
    return S_OK;
}

HRESULT CChroControl::get_EnableManualDeletePeakMode(std::int32_t* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_EnableManualDeletePeakMode;
    return S_OK;
}

HRESULT CChroControl::get_Filter(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!graph_) return E_FAIL;
    *pVal = SysAllocQString(m_filterText);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CChroControl::InitializeFilter(VXPlot_Filter* pFilter) {
    if (!pFilter) return E_POINTER;
    InitFilterRecord(pFilter);
    return S_OK;
}

HRESULT CChroControl::InitializeChroInfo(VXPlot_ChroInfo* pChroInfo) {
    if (!pChroInfo) return E_POINTER;
    // Every field is zeroed, and then the trace type is set to the TIC trace, the same default
    // that SetTraceInfo uses when it gets no info.
    std::memset(pChroInfo, 0, sizeof *pChroInfo);
    pChroInfo->eTraceType = VXPlot_ChroTICTrace;
    return S_OK;
}

HRESULT CChroControl::put_FileName(BSTR newVal) {
    m_fileName = StripExtension(FileNameOf(PortablePath(FromBstr(newVal))));
    Invalidate();
    return S_OK;
}

HRESULT CChroControl::get_FileName(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = SysAllocQString(m_fileName);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CChroControl::SetXAxisLimits(double dStart, double dEnd) {
    const HRESULT hr = m_limits.SetXAxisLimits(dStart, dEnd);
    // m_limits checks the values; the control repaints only when they were accepted.
    if (SUCCEEDED(hr)) Invalidate();
    return hr;
}

HRESULT CChroControl::SetYAxisScaleType(VXPlot_YAxisScaleType eYAxisScaleType) {
    const HRESULT hr = m_limits.SetYAxisScaleType(eYAxisScaleType);
    if (SUCCEEDED(hr)) Invalidate();
    return hr;
}

HRESULT CChroControl::InitializeMarker(VXPlot_Marker* pMarker) {
    if (!pMarker) return E_POINTER;
    *pMarker = VXPlot_Marker{};
    pMarker->style = VXPlot_MarkerStyle_Line;
    pMarker->IntensityScale = VXPlot_MarkerScale_Absolute;
    pMarker->bBehind = 1;
    pMarker->bOutline = 1;
    pMarker->bFill = 0;
    pMarker->bDrawDrop = 0;
    pMarker->lineColor = 0x02000000;
    pMarker->fillColor = 0x02000000;
    pMarker->symbol = VXPlot_MarkerSymbolType_None;
    return S_OK;
}

bool CChroControl::OnKeyDown(QKeyEvent* event) {
    // The arrow keys are reported whatever the index number.
    if (event->key() == Qt::Key_Left) {
        Fire(ChroEvents::kChroLeftKeyPressed,
             {VariantLong(m_IndexNumber), VariantLong(m_InfoID), VariantLong(1)});
        return true;
    }
    if (event->key() == Qt::Key_Right) {
        Fire(ChroEvents::kChroRightKeyPressed,
             {VariantLong(m_IndexNumber), VariantLong(m_InfoID), VariantLong(1)});
        return true;
    }
    return false;
}

// A second call keeps everything already set. Unlike the calibration control, this neither
// invalidates nor creates a tracking cursor; the y-axis starts at limits 0 to 100, 0 to 1 and 1,
// fully zoomed out.
HRESULT CChroControl::Initialize() {
    if (graph_) return S_OK;
    m_filter = std::make_unique<CScanFilter>();
    graph_ = std::make_unique<CChroGraph>();
    regions_ = std::make_unique<PlotRegionList>();
    graph_->SetRegions(regions_.get());
    rubberBand_ = std::make_unique<DragTracker>();
    graph_->Handler().SetYAxisLimits(0.0, 100.0, 0.0, 1.0, 1.0);
    graph_->Handler().ZoomFull();
    return S_OK;
}

// Stored without repainting; DrawControl hands it to the graph at the next draw.
HRESULT CChroControl::put_NoDataText(LPCWSTR newVal) {
    m_noDataText = FromWide(newVal);
    return S_OK;
}

HRESULT CChroControl::SetPeakData(const VXPlot_DataPeak* pVXDataPeaks,
                                  std::int32_t nNumVXDataPeaks) {
    if (!graph_) return E_FAIL;
    const HRESULT hr = CheckRecordArray(pVXDataPeaks, nNumVXDataPeaks);
    if (FAILED(hr)) return hr;
    // The points it shows handed again (a pane reloaded for new labels): the trace keeps them,
    // and what its drawing worked out of them.
    if (nNumVXDataPeaks > 0 && SameTracePoints(m_points.data(), m_points.size(), pVXDataPeaks,
                                               static_cast<std::size_t>(nNumVXDataPeaks)))
        return S_OK;
    // Written once each, into memory of their own (the old points' goes back whole).
    decltype(m_points) points;
    points.reserve(static_cast<std::size_t>(nNumVXDataPeaks));
    // Rebuilt with the points, so it stays the largest intensity given; it stays 0 when there are
    // no points or none is above zero.
    m_maxIntensity = 0.0;
    for (std::int32_t i = 0; i < nNumVXDataPeaks; ++i) {
        TracePoint& p = points.emplace_back();
        p.position = pVXDataPeaks[i].dPosition;
        p.intensity = pVXDataPeaks[i].dIntensity;
        p.basePeakMass = pVXDataPeaks[i].fBasePeakMass;
        p.scanNumber = pVXDataPeaks[i].nScanPosition;
        m_maxIntensity = std::max(m_maxIntensity, p.intensity);
    }
    m_points = std::move(points);
    // The graph gets the buffer of the new m_points. A count of zero therefore empties the trace,
    // because the reuse check above needs at least one point.
    graph_->SetTrace(m_points.data(), m_points.size());
    return S_OK;
}

HRESULT CChroControl::SetTraceInfo(VXPlot_ChroInfo* ChroInfo, VXPlot_Filter* Filter,
                                   std::int32_t nMassRanges, VXPlot_MassRange* pMassRanges) {
    if (!graph_) return E_FAIL;
    // The filter is checked whole before any state changes: record counts, the mass-range array,
    // then conversion into a fresh filter. A failure at any step leaves the previous filter, its
    // text and the mass ranges as they were.
    if (Filter) {
        if (!FilterRecordCountsValid(*Filter)) return E_INVALIDARG;
        const HRESULT hr = CheckRecordArray(pMassRanges, nMassRanges);
        if (FAILED(hr)) return hr;
        auto filter = std::make_unique<CScanFilter>();
        if (!ConvertFilterRecord(Filter, *filter)) return E_INVALIDARG;
        m_filter = std::move(filter);
        m_filterText = m_filter->Format(2, -1, 2);
        // A null Filter keeps the previous filter and mass ranges, so info can be replaced on its
        // own.
        m_traceMassRanges.assign(pMassRanges, pMassRanges + nMassRanges);
    }
    if (ChroInfo) {
        m_chroInfo = *ChroInfo;
    } else {
        m_chroInfo = VXPlot_ChroInfo{};
        m_chroInfo.eTraceType = VXPlot_ChroTICTrace;
    }
    graph_->SetTraceInfo(&m_chroInfo, m_traceMassRanges, m_filter.get());
    return S_OK;
}

HRESULT CChroControl::SetChroPeakData(VXPlot_ChroPeak* pVXChroPeaks, std::int32_t nNumVXChroPeaks) {
    if (!graph_) return E_FAIL;
    const HRESULT hr = CheckRecordArray(pVXChroPeaks, nNumVXChroPeaks);
    if (FAILED(hr)) return hr;
    graph_->SetPeaks(pVXChroPeaks, nNumVXChroPeaks);
    return S_OK;
}

HRESULT CChroControl::ShowPositionMarker(std::int32_t bShow, double dTime) {
    if (!graph_) return E_FAIL;
    // Remembered so that SetYAxisLimits can put the marker back over the new absolute range.
    m_positionShown = bShow != 0;
    m_positionTime = dTime;
    // The previous position marker is always removed first, so at most one exists and a hide call
    // clears it.
    graph_->Markers().RemoveById(kPositionMarkerId);
    if (bShow) {
        HandlerMarker m;
        m.kind = 1;
        m.intensityScale = VXPlot_MarkerScale_Absolute;
        m.lineColor = 255;
        // A vertical line at dTime from the absolute minimum to the absolute maximum, using the
        // limits as they are now.
        graph_->Handler().AddMarkerTime(m, dTime, m_limits.absoluteMin, dTime, m_limits.absoluteMax,
                                        0, kPositionMarkerId);
    }
    return S_OK;
}

HRESULT CChroControl::ShowMSnScans(std::int32_t bShow) {
    if (!graph_) return E_FAIL;
    graph_->Markers().RemoveById(kMSnMarkerId);
    // The old MSn markers are always removed; with bShow zero, or with no marker peaks stored,
    // none are drawn.
    if (!bShow || m_markerPeaks.empty()) return S_OK;
    graph_->Trace().GetMaxIntensity();
    HandlerMarker m;
    m.kind = 1;
    m.intensityScale = VXPlot_MarkerScale_Percent;
    m.lineColor = 0xFF0000;
    // Each stored peak gets a line at its position from 95 to 100 on the percent scale.
    for (const VXPlot_DataPeak& p : m_markerPeaks)
        graph_->Handler().AddMarkerTime(m, p.dPosition, 95.0, p.dPosition, 100.0, 0, kMSnMarkerId);
    return S_OK;
}

HRESULT CChroControl::SetMarkerPeakData(VXPlot_DataPeak* pVXDataPeaks,
                                        std::int32_t nNumVXDataPeaks) {
    if (!graph_) return E_FAIL;
    const HRESULT hr = CheckRecordArray(pVXDataPeaks, nNumVXDataPeaks);
    if (FAILED(hr)) return hr;
    // Only stored: the markers appear at the next ShowMSnScans call with bShow set.
    m_markerPeaks.assign(pVXDataPeaks, pVXDataPeaks + nNumVXDataPeaks);
    return S_OK;
}

HRESULT CChroControl::SetMarkerList(VXPlot_Marker* pMarkers, std::int32_t nNumMarkers) {
    if (!graph_) return E_FAIL;
    // A count of zero or less succeeds even with a null pointer, and it leaves the current markers
    // alone.
    if (nNumMarkers <= 0) return S_OK;
    if (!pMarkers) return E_POINTER;
    for (std::int32_t i = 0; i < nNumMarkers; ++i) {
        const VXPlot_Marker& r = pMarkers[i];
        MarkerNode m;
        m.style = r.style;
        m.intensityScale = r.IntensityScale;
        m.behind = r.bBehind != 0;
        m.outline = r.bOutline != 0;
        m.fill = r.bFill != 0;
        m.dropLines = r.bDrawDrop != 0;
        m.lineColor = r.lineColor;
        m.fillColor = r.fillColor;
        m.startIntensity = r.dStartIntensity;
        m.endIntensity = r.dEndIntensity;
        m.startPosition = r.dStartPosition;
        m.endPosition = r.dEndPosition;
        m.dropStartIntensity = r.dDropStartIntensity;
        m.dropEndIntensity = r.dDropEndIntensity;
        m.symbol = r.symbol;
        m.traceId = 0;
        m.markerId = kHostMarkerId;
        // Markers are added to those already there and are not replaced; ClearMarkerList removes
        // every marker with this id.
        graph_->Markers().Add(m);
    }
    return S_OK;
}

HRESULT CChroControl::ClearMarkerList() {
    if (!graph_) return E_FAIL;
    graph_->Markers().RemoveById(kHostMarkerId);
    return S_OK;
}

HRESULT CChroControl::get_EnableManualZoom(std::int32_t* pVal) {
    // Unlike the other flag getters, this one fails until Initialize has run.
    if (!graph_) return E_FAIL;
    if (!pVal) return E_POINTER;
    *pVal = m_EnableManualZoom;
    return S_OK;
}

void CChroControl::updateMouseMode() {
    // Delete-peak mode is left out: OnMousePress handles it before it looks at m_mouseMode, and it
    // never starts a drag.
    m_mouseMode = m_EnableManualAddPeakMode || m_EnableManualBaselineDrag || m_EnableManualZoom;
    // The modes that change peaks show it in the cursor.
    if (QWidget* w = window()) {
        if (m_EnableManualAddPeakMode)
            w->setCursor(Qt::CrossCursor);
        else if (m_EnableManualDeletePeakMode)
            w->setCursor(Qt::PointingHandCursor);
        else
            w->setCursor(Qt::ArrowCursor);
    }
}

HRESULT CChroControl::put_EnableManualZoom(std::int32_t newVal) {
    m_EnableManualZoom = newVal;
    updateMouseMode();
    return S_OK;
}

HRESULT CChroControl::put_EnableManualBaselineDrag(std::int32_t newVal) {
    m_EnableManualBaselineDrag = newVal;
    updateMouseMode();
    return S_OK;
}

HRESULT CChroControl::put_EnableManualAddPeakMode(std::int32_t newVal) {
    m_EnableManualAddPeakMode = newVal;
    // Add-peak and delete-peak modes exclude each other; turning one on turns the other off.
    if (newVal) m_EnableManualDeletePeakMode = 0;
    updateMouseMode();
    return S_OK;
}

HRESULT CChroControl::put_EnableManualDeletePeakMode(std::int32_t newVal) {
    m_EnableManualDeletePeakMode = newVal;
    if (newVal) m_EnableManualAddPeakMode = 0;
    updateMouseMode();
    return S_OK;
}

HRESULT CChroControl::SetYAxisLimits(double dNormalizationLevel, double dAbsoluteMin,
                                     double dAbsoluteMax, double dRelativeMin,
                                     double dRelativeMax) {
    const HRESULT hr = m_limits.SetYAxisLimits(dNormalizationLevel, dAbsoluteMin, dAbsoluteMax,
                                               dRelativeMin, dRelativeMax);
    // Does not repaint. A shown position marker is added again so that its line spans the new
    // absolute range.
    if (SUCCEEDED(hr) && m_positionShown) ShowPositionMarker(1, m_positionTime);
    return hr;
}

void CChroControl::DrawControl(PlotDC& dc, const QRect& rect) {
    // Without a graph nothing is drawn, not even the border.
    if (!graph_) return;
    if (m_ShowBorder) {
        if (m_ShowFocusRect)
            DrawControlFrame(dc, rect, 2, 0xFF0000);
        else
            DrawControlFrame(dc, rect, 1, 0);
    }
    graph_->m_noDataText = m_noDataText;
    graph_->m_headingTitle = m_headingText;
    graph_->m_fileName = m_fileName;
    graph_->m_dXLow = m_limits.xStart;
    graph_->m_dXHigh = m_limits.xEnd;
    // Axis limits are passed to the graph on each draw, so a change in m_limits takes effect only
    // when the control is repainted.
    graph_->Handler().SetYAxisLimits(m_limits.relativeMin, m_limits.relativeMax,
                                     m_limits.absoluteMin, m_limits.absoluteMax,
                                     m_limits.normalizationLevel);
    // The graph's y range switch is on only for the relative scale.
    graph_->m_bYRange = m_limits.scaleType == VXPlot_YAxisScaleType_Relative;
    graph_->SetRect(Shrunk(rect, kGraphInset));
    graph_->Draw(dc);
}

HRESULT CChroControl::ShowFocusRectImmediate(std::int32_t bShow) {
    m_ShowFocusRect = bShow;
    Invalidate();
    return S_OK;
}

HRESULT CChroControl::SetStyle(VXPlot_ChroStyle eStyle) {
    if (!graph_) return E_FAIL;
    graph_->SetStyle(eStyle);
    return S_OK;
}

HRESULT CChroControl::SetLabelling(VXPlot_ChroLabels* pLabelInfo) {
    // A null label record is reported as E_FAIL, like a missing graph.
    if (!graph_ || !pLabelInfo) return E_FAIL;
    ChroLabelSwitches l;
    l.retentionTime = pLabelInfo->bLabelRT != 0;
    l.decimals = pLabelInfo->nLabelDecimals;
    l.scanNumber = pLabelInfo->bLabelScanNumber != 0;
    l.basePeak = pLabelInfo->bLabelBasePeak != 0;
    l.flags = pLabelInfo->bLabelFlags != 0;
    l.peakNumber = pLabelInfo->bLabelPeakNumber != 0;
    l.area = pLabelInfo->bLabelArea != 0;
    l.signalToNoise = pLabelInfo->bLabelSignalToNoise != 0;
    l.height = pLabelInfo->bLabelHeight != 0;
    graph_->SetLabelling(l, pLabelInfo->dLabelThreshold);
    return S_OK;
}

HRESULT CChroControl::SetAxisLabels(BSTR bstrXAxis, BSTR bstrYAxisAbsolute, BSTR bstrYAxisRelative,
                                    BSTR bstrZAxisAbsolute, BSTR bstrZAxisRelative) {
    if (!graph_) return E_FAIL;
    graph_->m_axisTitles = {FromBstr(bstrXAxis), FromBstr(bstrYAxisAbsolute),
                            FromBstr(bstrYAxisRelative), FromBstr(bstrZAxisAbsolute),
                            FromBstr(bstrZAxisRelative)};
    return S_OK;
}

HRESULT CChroControl::SetDetectorLabel(BSTR bstrDetectorLabel) {
    if (!graph_) return E_FAIL;
    graph_->m_detectorLabel = FromBstr(bstrDetectorLabel);
    return S_OK;
}

HRESULT CChroControl::SetLeftRightAxesWidths(double dLeft, double dRight) {
    if (!graph_) return E_FAIL;
    if (!FiniteValues({dLeft, dRight})) return E_INVALIDARG;
    graph_->m_dLeftWidth = dLeft;
    graph_->m_dRightWidth = dRight;
    return S_OK;
}

HRESULT CChroControl::SetHeading(LPCWSTR bstrHeading) {
    m_headingText = FromWide(bstrHeading);
    // The graph's flag is set only if the graph exists at this point; the control's own flag is
    // always set.
    if (graph_) graph_->m_bForcedHeading = true;
    m_forcedHeading = true;
    return S_OK;
}

HRESULT CChroControl::SetForcedHeading(std::int32_t bForcedHeading) {
    m_forcedHeading = bForcedHeading != 0;
    if (graph_) graph_->m_bForcedHeading = m_forcedHeading;
    return S_OK;
}

// Each expansion defines put_Name, which sets the graph's m_bName from a nonzero value and fails
// until Initialize has run.
#define ZAR_CHRO_SHOW_FLAG(Name)                            \
    HRESULT CChroControl::put_##Name(std::int32_t newVal) { \
        if (!graph_) return E_FAIL;                         \
        graph_->m_b##Name = newVal != 0;                    \
        return S_OK;                                        \
    }
ZAR_CHRO_SHOW_FLAG(ShowTextAtRight)
ZAR_CHRO_SHOW_FLAG(ShowTextAtLeft)
ZAR_CHRO_SHOW_FLAG(ShowAxisAtLeft)
ZAR_CHRO_SHOW_FLAG(ShowXAxis)
ZAR_CHRO_SHOW_FLAG(ShowXAxisLabel)
ZAR_CHRO_SHOW_FLAG(ShowHeaderText)
#undef ZAR_CHRO_SHOW_FLAG

void CChroControl::fire(DISPID id, std::vector<VARIANT> more) {
    // Every event sent through here starts with the index number and info id; for example a zoom
    // with five values reaches the host as seven arguments.
    std::vector<VARIANT> args{VariantLong(m_IndexNumber), VariantLong(m_InfoID)};
    args.insert(args.end(), more.begin(), more.end());
    Fire(id, std::move(args));
}

void CChroControl::endFeedback() {
    {
        auto scope = BeginFeedback();
        QPoint a, b;
        // The corners are thrown away; the box is ended only so the drag tracker is inactive
        // before the feedback image is cleared.
        if (rubberBand_->IsActive()) rubberBand_->End(scope->dc, a, b);
    }
    Feedback().Clear();
    FeedbackChanged();
}

void CChroControl::OnMousePress(QMouseEvent* event) {
    // The mouse button events fire only for a numbered control, that is, one whose index number is
    // zero or more.
    const bool numbered = m_IndexNumber >= 0;
    if (event->button() == Qt::RightButton) {
        if (numbered) fire(ChroEvents::kChroRButtonDown);
        return;
    }
    if (event->button() != Qt::LeftButton || !graph_) return;
    if (numbered) fire(ChroEvents::kChroLButtonDown);
    const QPoint p = event->position().toPoint();
    // Delete mode fires DeletePeak at the mapped time only when the point is inside a region. It
    // never drags, and m_deleteFired makes the following moves and release ignored.
    if (m_EnableManualDeletePeakMode) {
        const MappedPoint m = MapPoint(*regions_, p, false);
        if (m.found && m.inside) {
            m_deleteFired = true;
            fire(ChroEvents::kChroDeletePeak, {VariantLong(1), VariantDouble(m.x)});
        }
        return;
    }
    m_deleteFired = false;
    // Without add, baseline or zoom mode, a press starts no drag.
    if (!m_mouseMode) return;
    m_dragging = true;
    m_boxMoved = false;
    m_baselineGrabbed = false;
    m_dragStart = p;
    const PlotRegion* region = regions_->Find(p.x(), p.y());
    if (m_EnableManualAddPeakMode) {
        // Add-peak mode needs a region and at least one trace point. Otherwise it returns with
        // m_dragging still set and no box drawn.
        if (region && graph_->Trace().PointCount() > 0) {
            auto scope = BeginFeedback();
            rubberBand_->BeginAnchored(scope->dc, *region, &graph_->Trace(), p, p,
                                       kDragAnchoredDrop, 4);
            FeedbackChanged();
        }
        return;
    }
    if (m_EnableManualBaselineDrag && region) {
        HitTestDC measure;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const int end = graph_->HitTestBaseline(measure.dc(), p.x(), p.y(), x1, y1, x2, y2);
        // HitTestBaseline returns the end that was hit: 1 for the end at x1, 2 for the end at x2,
        // and any other nonzero value for another kind of hit.
        if (end != 0) {
            m_baselineGrabbed = true;
            QPointF fixed(x1, y1);
            // The end that stays put becomes the anchor. m_modifiedEdge records whether the moving
            // end is the left (0) or right (2) one by x. For example, with x1 = 1 and x2 = 3,
            // hitting end 1 anchors the point at 3 and moves edge 0.
            if (end == 1) {
                fixed = QPointF(x2, y2);
                m_modifiedEdge = x1 < x2 ? 0 : 2;
            } else if (end == 2) {
                m_modifiedEdge = x1 > x2 ? 0 : 2;
            } else {
                m_modifiedEdge = 0;
            }
            m_initialX1 = x1;
            m_initialX2 = x2;
            // Starts as the baseline's two ends; finishBaselineDrag overwrites the end that moved.
            m_final = {x1, y1, x2, y2};
            // The fixed end is turned into screen coordinates so that the anchored line is drawn
            // from it.
            const QPoint anchor(region->XToScreen(fixed.x()), region->YToScreen(fixed.y()));
            auto scope = BeginFeedback();
            rubberBand_->BeginAnchored(scope->dc, *region, &graph_->Trace(), anchor, p,
                                       kDragAnchoredLine, 4);
            FeedbackChanged();
            return;
        }
    }
    // Reached also in baseline mode when no baseline end was hit, so zoom can still start a box.
    if (m_EnableManualZoom) {
        if (region) {
            auto scope = BeginFeedback();
            rubberBand_->Begin(scope->dc, *region, p, kDragBox);
            FeedbackChanged();
        }
        return;
    }
    m_dragging = false;
}

void CChroControl::OnMouseMove(QMouseEvent* event) {
    // Ignored in delete mode, and after a delete press until a press in another mode resets
    // m_deleteFired.
    if (m_EnableManualDeletePeakMode || m_deleteFired || !graph_) return;
    const QPoint p = event->position().toPoint();
    if (!m_dragging) {
        // Over a baseline end the cursor offers the drag.
        if (m_EnableManualBaselineDrag && window()) {
            HitTestDC measure;
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            const bool over =
                graph_->HitTestBaseline(measure.dc(), p.x(), p.y(), x1, y1, x2, y2) != 0;
            window()->setCursor(over ? Qt::CrossCursor : Qt::ArrowCursor);
        }
        return;
    }
    // The box follows only once MovedFar reports that the pointer has left the press point;
    // m_boxMoved then latches.
    if (!m_boxMoved && !MovedFar(m_dragStart, p)) return;
    m_boxMoved = true;
    if (rubberBand_->IsActive()) {
        auto scope = BeginFeedback();
        rubberBand_->Move(scope->dc, p);
        FeedbackChanged();
    }
}

bool CChroControl::finishBaselineDrag() {
    QPoint a, b;
    // The corners are read before endFeedback, because that ends the drag tracker.
    rubberBand_->GetPoints(a, b);
    endFeedback();
    if (b.x() < a.x()) std::swap(a, b);
    PlotRegionList::Values v;
    // Converted with the moving edge flagged (0 for left, 2 for right); the drag fails when the
    // corners do not map.
    if (!regions_->PointsToValues(a, b, v, false, false, m_modifiedEdge == 0, m_modifiedEdge == 2))
        return false;
    // Both ends snap to the nearest trace points in time, while the dragged intensities are kept.
    const TracePoint* first = graph_->Trace().FindNearestPoint(v.xStart);
    const TracePoint* second = graph_->Trace().FindNearestPoint(v.xEnd);
    if (!first || !second) return false;
    QPointF p1(first->position, v.yStart), p2(second->position, v.yEnd);
    if (p1.x() > p2.x()) std::swap(p1, p2);
    if (m_modifiedEdge == 0) {
        // When the moved left end lands on the original right end's time, the end was dragged past
        // the fixed end. For example, baseline 1 to 3 with its left end pulled to 4 snaps to 3 and
        // 4, so the result runs from the old right end to 4 and the edge becomes 3.
        if (p1.x() != m_initialX2) {
            m_final[0] = p1.x();
            m_final[1] = p1.y();
        } else {
            m_final = {m_final[2], m_final[3], p2.x(), p2.y()};
            m_modifiedEdge = 3;
        }
    } else {
        // Mirrors the left case: a moved right end that lands on the original left end's time
        // makes the baseline run from the new point to the old left end, and the edge becomes 3.
        if (p2.x() != m_initialX1) {
            m_final[2] = p2.x();
            m_final[3] = p2.y();
        } else {
            m_final = {p1.x(), p1.y(), m_final[0], m_final[1]};
            m_modifiedEdge = 3;
        }
    }
    return true;
}

void CChroControl::finishBox(bool addPeak) {
    QPoint a, b;
    int shape = 0;
    {
        auto scope = BeginFeedback();
        if (rubberBand_->IsActive()) shape = rubberBand_->End(scope->dc, a, b);
    }
    Feedback().Clear();
    FeedbackChanged();
    // A zero result from End means no box was made, so no event fires.
    if (!shape) return;
    // Intensities as the data has them, whichever way the axis is labelled: the panes keep
    // zoom ranges as intensities and label the axis from them.
    PlotRegionList::Values v;
    if (!MapBox(*regions_, a, b, v)) return;
    if (!addPeak) {
        fire(ChroEvents::kChroZoom,
             {VariantLong(1), VariantDouble(v.xStart), VariantDouble(v.yStart),
              VariantDouble(v.xEnd), VariantDouble(v.yEnd)});
        return;
    }
    double t1 = v.xStart, t2 = v.xEnd, i1 = v.yStart, i2 = v.yEnd;
    // For an added peak, both ends snap to the nearest trace points in time. Each intensity is
    // capped at its point's intensity, so a box drawn at 50 over a point of 30 sends 30. When
    // either point is missing, the box values are sent as they are.
    const TracePoint* s = graph_->Trace().FindNearestPoint(t1);
    const TracePoint* e = graph_->Trace().FindNearestPoint(t2);
    if (s && e) {
        t1 = s->position;
        t2 = e->position;
        i1 = std::min(v.yStart, s->intensity);
        i2 = std::min(v.yEnd, e->intensity);
    }
    fire(ChroEvents::kChroAddPeak, {VariantLong(1), VariantDouble(t1), VariantDouble(i1),
                                    VariantDouble(t2), VariantDouble(i2)});
}

void CChroControl::OnMouseRelease(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !graph_) return;
    // Delete mode and the release after a delete press fire nothing, not even LButtonUp.
    if (m_EnableManualDeletePeakMode || m_deleteFired) return;
    const QPoint p = event->position().toPoint();
    if (m_dragging) {
        m_dragging = false;
        if (rubberBand_->IsActive()) {
            auto scope = BeginFeedback();
            // Moves the box to the release point. The finishing paths that follow call
            // FeedbackChanged.
            rubberBand_->Move(scope->dc, p);
        }
        if (m_baselineGrabbed) {
            m_baselineGrabbed = false;
            // BaselineDrag sends the original end times, the edge that moved (0, 2 or 3) and the
            // four values of the final baseline; nothing fires when the drag cannot be mapped.
            if (finishBaselineDrag())
                fire(ChroEvents::kChroBaselineDrag,
                     {VariantLong(1), VariantDouble(m_initialX1), VariantDouble(m_initialX2),
                      VariantLong(m_modifiedEdge), VariantDouble(m_final[0]),
                      VariantDouble(m_final[1]), VariantDouble(m_final[2]),
                      VariantDouble(m_final[3])});
            return;
        }
        if (m_EnableManualAddPeakMode) {
            // Add-peak mode finishes the box even when it never moved; End's result then decides
            // whether AddPeak fires.
            finishBox(true);
            return;
        }
        if (!m_EnableManualZoom) return;
        if (m_boxMoved) {
            m_boxMoved = false;
            finishBox(false);
            return;
        }
        // A zoom press that never moved clears its feedback and then counts as a click.
        endFeedback();
    }
    if (m_IndexNumber < 0) return;
    const bool scale = m_limits.scaleType == VXPlot_YAxisScaleType_Relative;
    // The click is mapped on the relative scale when the axis shows relative values, and on the
    // absolute scale otherwise.
    const MappedPoint m = MapPoint(*regions_, p, scale);
    fire(ChroEvents::kChroLButtonUp,
         {VariantLong(m.found && m.inside ? 1 : 0), VariantDouble(m.x), VariantDouble(m.y)});
}

}  // namespace zar::plot
