/*
 * Declares the Spec control as a CGraphControl over ISpec and CSpecGraph, which implements the
 * interface's getters and setters and overrides the key and mouse handlers. The private fields
 * hold what callers have supplied (no-data text, segmented peaks, scan filter, axis limits and the
 * zoom flag). The drag fields let the mouse handlers pass the state of a zoom box from press to
 * release.
 */
#pragma once
// The Spec control (ProgID "Zar_Plot.Spec.1"): the frame of the control with the data it has been
// given. Members that need the graph fail with E_FAIL before Initialize.

#include "plot/controls/GraphControl.h"
#include "plot/elements/DragTracker.h"
#include "plot/graph/ScanFilter.h"
#include "plot/graph/SpecGraph.h"

#include <memory>
#include <vector>

namespace zar::plot {

class CSpecControl final : public CGraphControl<ZAR_PLOTLib::ISpec, CSpecGraph> {
  public:
    CSpecControl();
    ~CSpecControl() override;

    HRESULT put_NoDataText(LPCWSTR newVal) override;
    HRESULT get_DataValid(std::int32_t* pVal) override;
    HRESULT put_DataValid(std::int32_t newVal) override;
    HRESULT put_Filter(VXPlot_Filter* newVal) override;
    HRESULT SetPeakData(std::int32_t* pnSegmentSizes, VXPlot_MassRange* pMassRanges,
                        std::int32_t nMassRanges, const VXPlot_DataPeak* pVXDataPeaks,
                        std::int32_t nNumVXDataPeaks) override;
    HRESULT SetScanHeader(VXPlot_SpectrumHeader* pSpectrumHeader,
                          std::int32_t bSetSegmentMassRange) override;
    HRESULT Initialize() override;
    HRESULT get_ShowBorder(std::int32_t* pVal) override;
    HRESULT put_ShowBorder(std::int32_t newVal) override;
    HRESULT get_EnableManualZoom(std::int32_t* pVal) override;
    HRESULT put_EnableManualZoom(std::int32_t newVal) override;
    HRESULT put_FileName(LPCWSTR newVal) override;
    HRESULT InitializeFilter(VXPlot_Filter* pFilter) override;
    HRESULT SetDetectorType(VXPlot_DetectorTypes eDetectorType) override;
    HRESULT SetStyle(VXPlot_SpecStyle* pStyle) override;
    HRESULT SetAxisLabels(LPCWSTR szXAxis, LPCWSTR szYAxisAbsolute, LPCWSTR szYAxisRelative,
                          LPCWSTR szZAxisAbsolute, LPCWSTR szZAxisRelative) override;
    HRESULT SetYAxisLimits(double dNormalizationLevel, double dAbsoluteMin, double dAbsoluteMax,
                           double dRelativeMin, double dRelativeMax) override;
    HRESULT SetXAxisLimits(double dStart, double dEnd) override;
    HRESULT SetYAxisScaleType(VXPlot_YAxisScaleType eYAxisScaleType) override;
    HRESULT SetHeaderExtra(LPCWSTR newVal) override;
    HRESULT SetHeading(LPCWSTR bstrHeading) override;
    HRESULT SetForcedHeading(std::int32_t bForcedHeading) override;
    HRESULT SetPeakInfo(VXPlot_PeakInfo* pPeakInfo, std::int32_t nNumber) override;
    HRESULT SetPeakInfoColors(std::uint32_t* pColors, std::int32_t nNumber) override;
    HRESULT SetSmoothingParams(std::int32_t bSmooth, std::int32_t nMode,
                               std::int32_t nPoints) override;

  protected:
    bool OnKeyDown(QKeyEvent* event) override;
    void OnMousePress(QMouseEvent* event) override;
    void OnMouseMove(QMouseEvent* event) override;
    void OnMouseRelease(QMouseEvent* event) override;

  private:
    // The one drawing of painting, Draw and CopyToClipboard.
    void DrawControl(PlotDC& dc, const QRect& rect) override;
    void FinishZoom();

    QString m_noDataText;
    // Owned here; the graph receives only its address, on each DrawControl.
    std::unique_ptr<CSpecSegmentData> segments_;
    // Null after put_Filter receives null, and DrawControl then passes null to the graph.
    std::unique_ptr<CScanFilter> m_filter;
    // Draws and tracks the zoom box in the feedback layer; it is active only when the press landed
    // in a region.
    std::unique_ptr<DragTracker> rubberBand_;
    // The two values seed the limits; SetScanHeader and SetXAxisLimits later replace the x range
    // that is drawn.
    AxisLimits m_limits{50.0, 2000.0};
    // Zero disables the zoom drag; any nonzero value enables it.
    std::int32_t m_EnableManualZoom = 0;
    // True from a left press that may become a zoom until the left release.
    bool dragging_ = false;
    // Set by the first far-enough move; after that the release counts as a zoom, not a click.
    bool boxMoved_ = false;
    // The press point, measured against by MovedFar.
    QPoint dragStart_;
};

}  // namespace zar::plot
