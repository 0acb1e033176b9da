#pragma once
// The base of the controls that draw one graph (the Chro and Spec controls): the graph (null
// before Initialize) and the regions its last painting left for the mouse; painting the window,
// Draw into a host's painter and CopyToClipboard are one drawing, the control's DrawControl. The
// host's text labels are the same on both: set one parameter at a time, added to the graph's user
// labels (which need the graph).

#include "plot/server/ComControl.h"
#include "plot/server/ControlDrawing.h"

#include <QPainter>
#include <QRect>

#include <cstdint>
#include <memory>

namespace zar::plot {

template <class Interface, class GraphType>
class CGraphControl : public CComControl<Interface> {
  public:
    using CComControl<Interface>::CComControl;

    HRESULT Draw(std::uintptr_t* phDC, std::uintptr_t*, std::int32_t bIsPrinting, tagRECT* pcRect,
                 std::int32_t bShowBorder) override {
        if (!graph_) return E_FAIL;
        return DrawForHost(phDC, bIsPrinting != 0, pcRect, bShowBorder != 0, regions_.get(),
                           m_ShowBorder, Drawing());
    }
    HRESULT CopyToClipboard() override {
        if (!graph_) return E_FAIL;
        return CopyForHost(regions_.get(), m_ShowBorder, Drawing());
    }

    HRESULT AddTextLabel(LPCWSTR text, double x, double y,
                         ZAR_PLOTLib::VXPlot_LabelParams* params) override {
        if (!graph_) return E_FAIL;
        labels_.Add(*graph_, text, x, y, params);
        return S_OK;
    }
    HRESULT ClearTextLabel() override {
        if (!graph_) return E_FAIL;
        graph_->UserLabels().Clear();
        return S_OK;
    }
    HRESULT SetTextAnchor(ZAR_PLOTLib::VXXAnchor x, ZAR_PLOTLib::VXYAnchor y) override {
        labels_.SetAnchor(x, y);
        return S_OK;
    }
    HRESULT SetTextAboveGraph(std::int32_t above) override {
        labels_.SetAboveGraph(above);
        return S_OK;
    }
    HRESULT SetTextAlign(ZAR_PLOTLib::VXTextAlign align) override {
        labels_.SetAlign(align);
        return S_OK;
    }
    HRESULT SetTextPointer(std::int32_t pointer, double, double) override {
        labels_.SetPointer(pointer);
        return S_OK;
    }
    HRESULT SetTextPriority(double priority) override {
        labels_.SetPriority(priority);
        return S_OK;
    }
    HRESULT SetTextRotate(std::int32_t rotate) override {
        labels_.SetRotate(rotate);
        return S_OK;
    }
    HRESULT SetTextBoxed(std::int32_t boxed) override {
        labels_.SetBoxed(boxed);
        return S_OK;
    }
    HRESULT GetTextLabelParams(ZAR_PLOTLib::VXPlot_LabelParams* params) override {
        return labels_.Get(params);
    }

    // The graph, for the server's own tests of drawing.
    GraphType* Graph() const { return graph_.get(); }

  protected:
    void OnDraw(QPainter& painter, const QRect& rect) override {
        PaintControlWindow(painter, rect, regions_.get(), Drawing());
    }
    virtual void DrawControl(PlotDC& dc, const QRect& rect) = 0;

    std::unique_ptr<GraphType> graph_;
    std::unique_ptr<PlotRegionList> regions_;
    std::int32_t m_ShowBorder = 1;
    HostTextLabels labels_;

  private:
    ControlDrawFn Drawing() {
        return [this](PlotDC& dc, const QRect& r) { DrawControl(dc, r); };
    }
};

}  // namespace zar::plot
