/*
 * Implements the Denovo control. Initialize creates the graph, the region list the graph reports
 * into and the drag tracker, and after that each setter writes straight into the graph's data
 * block. Setters called before Initialize do nothing and return S_OK, whereas get_DataValid and
 * put_DataValid return E_FAIL. Painting goes through PaintControlWindow into DrawControl, which
 * draws the no-data text instead of the graph when there is no graph or its data is marked
 * invalid.
 */
#include "plot/controls/DenovoPlotControl.h"

#include <algorithm>

namespace zar::plot {

using namespace ZAR_PLOTLib;

CDenovoPlotControl::CDenovoPlotControl() : CComControl(kCoclasses[4]) {}

CDenovoPlotControl::~CDenovoPlotControl() = default;

HRESULT CDenovoPlotControl::Initialize() {
    // Calling this again keeps the existing graph and its data instead of replacing them.
    if (graph_) return S_OK;
    graph_ = std::make_unique<CDenovoGraph>();
    regions_ = std::make_unique<PlotRegionList>();
    // The graph gets a non-owning pointer. The control owns regions_ and also passes it to
    // PaintControlWindow, so both work on the same list.
    graph_->SetRegions(regions_.get());
    rubberBand_ = std::make_unique<DragTracker>();
    return S_OK;
}

HRESULT CDenovoPlotControl::ClearDataSet() {
    // This only clears the flag; values that were already set stay in the data block.
    if (graph_) graph_->Data().dataValid = false;
    return S_OK;
}

HRESULT CDenovoPlotControl::SetXMassRange(std::int32_t nXStart, std::int32_t nXEnd) {
    if (graph_) {
        graph_->Data().xStart = nXStart;
        graph_->Data().xEnd = nXEnd;
    }
    return S_OK;
}

HRESULT CDenovoPlotControl::SetNumScans(std::int32_t nNumScans) {
    // The graph's SetNumScans decides whether the count is valid, and a rejected count returns
    // E_INVALIDARG. Before Initialize the call succeeds and does nothing.
    if (graph_ && !graph_->SetNumScans(nNumScans)) return E_INVALIDARG;
    return S_OK;
}

HRESULT CDenovoPlotControl::SetYParentMasses(std::int32_t* nMasses) {
    if (!graph_) return S_OK;
    if (!nMasses) return E_POINTER;
    // One value per scan in use is read: the caller's array need not hold 64.
    auto& masses = graph_->Data().parentMasses;
    // Zeroing first means entries past numScans read 0 rather than values left from an earlier
    // call. For example, with numScans 3, entries 0 to 2 are copied and the rest stay 0. Because
    // numScans is read here, SetNumScans has to come first.
    masses.fill(0);
    std::copy(nMasses, nMasses + graph_->Data().numScans, masses.begin());
    return S_OK;
}

HRESULT CDenovoPlotControl::SetZIntensities(std::int32_t** pZIntensity,
                                            std::int32_t* pYParentMasses) {
    if (!graph_) return S_OK;
    if (!pZIntensity || !pYParentMasses) return E_POINTER;
    // Only the first parent mass is checked for a negative value.
    if (pYParentMasses[0] < 0) return E_INVALIDARG;
    graph_->SetIntensities(pZIntensity, pYParentMasses);
    return S_OK;
}

HRESULT CDenovoPlotControl::SetSign(std::int16_t* pSign) {
    if (!graph_) return S_OK;
    if (!pSign) return E_POINTER;
    auto& signs = graph_->Data().signs;
    // As with SetYParentMasses, exactly numScans values are read and the remaining entries stay 0.
    signs.fill(0);
    std::copy(pSign, pSign + graph_->Data().numScans, signs.begin());
    return S_OK;
}

HRESULT CDenovoPlotControl::SetZMaxIntensity(std::int32_t nZMaxIntensity) {
    if (graph_) graph_->Data().maxIntensity = nZMaxIntensity;
    return S_OK;
}

HRESULT CDenovoPlotControl::SetZDisplayRangeIntensity(std::int32_t nZDisplayRange) {
    if (graph_) graph_->Data().displayRange = nZDisplayRange;
    return S_OK;
}

HRESULT CDenovoPlotControl::SetNumber1DregenPoints(std::int32_t nPoints) {
    if (graph_) graph_->Data().regenPoints = nPoints;
    return S_OK;
}

HRESULT CDenovoPlotControl::get_DataValid(std::int32_t* pVal) {
    if (!graph_) return E_FAIL;
    if (!pVal) return E_POINTER;
    *pVal = graph_->Data().dataValid ? 1 : 0;
    return S_OK;
}

HRESULT CDenovoPlotControl::put_DataValid(std::int32_t newVal) {
    if (!graph_) return E_FAIL;
    graph_->Data().dataValid = newVal != 0;
    // Repaints so the switch between the graph and the no-data text shows at once.
    Invalidate();
    return S_OK;
}

HRESULT CDenovoPlotControl::put_NoDataText(LPCWSTR newVal) {
    // This works without Initialize, since DrawControl shows this text when there is no graph.
    m_noDataText = FromWide(newVal);
    Invalidate();
    return S_OK;
}

void CDenovoPlotControl::OnDraw(QPainter& painter, const QRect& rect) {
    PaintControlWindow(painter, rect, regions_.get(),
                       [this](PlotDC& dc, const QRect& r) { DrawControl(dc, r); });
}

void CDenovoPlotControl::DrawControl(PlotDC& dc, const QRect& rect) {
    if (!graph_) {
        DrawCentredText(dc, rect, m_noDataText);
        return;
    }
    // The border is drawn before the data check, so it also frames the no-data text.
    if (m_ShowBorder) DrawControlFrame(dc, rect, 1, 0);
    if (!graph_->Data().dataValid) {
        PlotFont font = graph_->Font();
        // The graph's font is selected for the text and the previous font is restored afterwards,
        // so later drawing on dc is unaffected. The no-graph path above uses whatever font dc
        // already has.
        const DCFont previous = font.CreateFontForDC(dc);
        DrawCentredText(dc, rect, m_noDataText);
        dc.SelectFont(previous);
        return;
    }
    // The graph draws inside the control's rectangle shrunk by kGraphInset, leaving room for the
    // frame.
    graph_->SetRect(Shrunk(rect, kGraphInset));
    graph_->Draw(dc);
}

}  // namespace zar::plot
