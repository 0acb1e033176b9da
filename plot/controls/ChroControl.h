/*
 * Declares the Chro control's COM surface on top of CGraphControl, which supplies Draw,
 * CopyToClipboard and the host text-label methods and sends every kind of drawing through this
 * class's DrawControl. The host's setters hand over trace points, peaks, markers, the filter,
 * chromatogram info and axis settings, and the control keeps them in its own fields. The key and
 * mouse overrides share the drag-state fields declared below: the start point, the moved and
 * grabbed flags, the initial and final values and the modified edge. The rubber-band tracker is
 * owned here alongside them.
 */
#pragma once
// The Chro control (ProgID "Zar_Plot.Chro.1"): the frame of the control with the data it has been
// given. Members that need the graph fail with E_FAIL before Initialize.

#include "platform/core/MappedBlock.h"
#include "plot/controls/GraphControl.h"
#include "plot/elements/DragTracker.h"
#include "plot/graph/ChroGraph.h"
#include "plot/graph/ScanFilter.h"

#include <array>
#include <memory>
#include <vector>

namespace zar::plot {

// The class is final, so its DrawControl and input overrides are the last ones. The graph_ and
// regions_ it relies on belong to the base and stay null until Initialize creates them.
class CChroControl final : public CGraphControl<ZAR_PLOTLib::IChro, CChroGraph> {
  public:
    CChroControl();
    ~CChroControl() override;

    HRESULT put_NoDataText(LPCWSTR newVal) override;
    HRESULT get_ShowFocusRect(std::int32_t* pVal) override;
    HRESULT put_ShowFocusRect(std::int32_t newVal) override;
    HRESULT get_IndexNumber(std::int32_t* pVal) override;
    HRESULT put_IndexNumber(std::int32_t newVal) override;
    HRESULT SetPeakData(const VXPlot_DataPeak* pVXDataPeaks, std::int32_t nNumVXDataPeaks) override;
    HRESULT get_Filter(BSTR* pVal) override;
    HRESULT SetTraceInfo(VXPlot_ChroInfo* ChroInfo, VXPlot_Filter* Filter, std::int32_t nMassRanges,
                         VXPlot_MassRange* pMassRanges) override;
    HRESULT SetChroPeakData(VXPlot_ChroPeak* pVXChroPeaks, std::int32_t nNumVXChroPeaks) override;
    // Until this has run, the base's graph_ is null, so Draw, CopyToClipboard, AddTextLabel and
    // ClearTextLabel all return E_FAIL.
    HRESULT Initialize() override;
    HRESULT ShowPositionMarker(std::int32_t bShow, double dTime) override;
    HRESULT ShowMSnScans(std::int32_t bShow) override;
    HRESULT get_InfoID(std::int32_t* pVal) override;
    HRESULT put_InfoID(std::int32_t newVal) override;
    HRESULT get_EnableManualZoom(std::int32_t* pVal) override;
    HRESULT put_EnableManualZoom(std::int32_t newVal) override;
    HRESULT ShowFocusRectImmediate(std::int32_t bShow) override;
    HRESULT get_EnableManualBaselineDrag(std::int32_t* pVal) override;
    HRESULT put_EnableManualBaselineDrag(std::int32_t newVal) override;
    HRESULT get_EnableManualAddPeakMode(std::int32_t* pVal) override;
    HRESULT put_EnableManualAddPeakMode(std::int32_t newVal) override;
    HRESULT get_ShowBorder(std::int32_t* pVal) override;
    HRESULT put_ShowBorder(std::int32_t newVal) override;
    HRESULT get_FileName(BSTR* pVal) override;
    HRESULT put_FileName(BSTR newVal) override;
    HRESULT InitializeFilter(VXPlot_Filter* pFilter) override;
    HRESULT InitializeChroInfo(VXPlot_ChroInfo* pChroInfo) override;
    HRESULT SetStyle(VXPlot_ChroStyle eStyle) override;
    HRESULT SetLabelling(VXPlot_ChroLabels* pLabelInfo) override;
    HRESULT get_EnableManualDeletePeakMode(std::int32_t* pVal) override;
    HRESULT put_EnableManualDeletePeakMode(std::int32_t newVal) override;
    HRESULT SetMarkerPeakData(VXPlot_DataPeak* pVXDataPeaks, std::int32_t nNumVXDataPeaks) override;
    HRESULT SetAxisLabels(BSTR bstrXAxis, BSTR bstrYAxisAbsolute, BSTR bstrYAxisRelative,
                          BSTR bstrZAxisAbsolute, BSTR bstrZAxisRelative) override;
    HRESULT SetDetectorLabel(BSTR bstrDetectorLabel) override;
    HRESULT SetYAxisLimits(double dNormalizationLevel, double dAbsoluteMin, double dAbsoluteMax,
                           double dRelativeMin, double dRelativeMax) override;
    HRESULT SetLeftRightAxesWidths(double dLeft, double dRight) override;
    HRESULT SetXAxisLimits(double dStart, double dEnd) override;
    HRESULT SetYAxisScaleType(VXPlot_YAxisScaleType eYAxisScaleType) override;
    HRESULT SetHeading(LPCWSTR bstrHeading) override;
    HRESULT SetForcedHeading(std::int32_t bForcedHeading) override;
    HRESULT put_ShowTextAtRight(std::int32_t newVal) override;
    HRESULT put_ShowTextAtLeft(std::int32_t newVal) override;
    HRESULT put_ShowAxisAtLeft(std::int32_t newVal) override;
    HRESULT put_ShowXAxis(std::int32_t newVal) override;
    HRESULT put_ShowXAxisLabel(std::int32_t newVal) override;
    HRESULT put_ShowHeaderText(std::int32_t newVal) override;
    HRESULT SetMarkerList(VXPlot_Marker* pMarkers, std::int32_t nNumMarkers) override;
    HRESULT ClearMarkerList() override;
    HRESULT InitializeMarker(VXPlot_Marker* pMarker) override;

  protected:
    bool OnKeyDown(QKeyEvent* event) override;
    void OnMousePress(QMouseEvent* event) override;
    void OnMouseMove(QMouseEvent* event) override;
    void OnMouseRelease(QMouseEvent* event) override;

  private:
    // Marker ids: the position marker, the MSn scan marks and the host's markers.
    static constexpr std::int32_t kPositionMarkerId = 1;
    // The three ids are separate constants, so each kind of marker can be told apart from the
    // other two.
    static constexpr std::int32_t kMSnMarkerId = 2;
    static constexpr std::int32_t kHostMarkerId = 3;
    // The margin between the control's rectangle and its graph.
    static constexpr int kGraphInset = 4;

    // This overrides the base's pure virtual. The base routes window painting, the host's Draw and
    // CopyToClipboard all through it, so any change here shows up in all three.
    void DrawControl(PlotDC& dc, const QRect& rect) override;
    void updateMouseMode();
    // The extra values default to an empty vector, so a call that gives only an id passes no
    // further arguments.
    void fire(DISPID id, std::vector<VARIANT> more = {});
    void endFeedback();
    bool finishBaselineDrag();
    void finishBox(bool addPeak);

    QString m_noDataText;
    std::unique_ptr<DragTracker> rubberBand_;
    // A run's trace holds a point for each of its scans: megabytes, mapped on their own.
    std::vector<TracePoint, MappedAllocator<TracePoint>> m_points;
    // Starts at 0.0 and holds a single value kept beside the mapped point vector.
    double m_maxIntensity = 0.0;
    std::vector<VXPlot_DataPeak> m_markerPeaks;
    std::vector<VXPlot_MassRange> m_traceMassRanges;
    VXPlot_ChroInfo m_chroInfo{};
    std::unique_ptr<CScanFilter> m_filter;
    QString m_filterText;
    QString m_fileName;
    QString m_headingText;
    bool m_forcedHeading = false;
    AxisLimits m_limits{0.0, 10.0};
    bool m_positionShown = false;
    // Starts at -1.0 together with m_positionShown set to false, before any time has been stored.
    double m_positionTime = -1.0;
    bool m_mouseMode = false;
    bool m_dragging = false;
    bool m_boxMoved = false;
    bool m_baselineGrabbed = false;
    bool m_deleteFired = false;
    QPoint m_dragStart;
    double m_initialX1 = 0.0, m_initialX2 = 0.0;
    // The braces zero-initialise the array, so all four values read 0.0 before any drag stores
    // into them.
    std::array<double, 4> m_final{};
    std::int32_t m_modifiedEdge = 0;
    std::int32_t m_EnableManualAddPeakMode = 0;
    std::int32_t m_EnableManualBaselineDrag = 0;
    std::int32_t m_EnableManualDeletePeakMode = 0;
    std::int32_t m_EnableManualZoom = 0;
    // Both of these start at -1 rather than 0, unlike the Enable and ShowFocusRect flags above
    // them.
    std::int32_t m_IndexNumber = -1;
    std::int32_t m_InfoID = -1;
    std::int32_t m_ShowFocusRect = 0;
};

}  // namespace zar::plot
