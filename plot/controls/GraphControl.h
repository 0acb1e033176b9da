#pragma once
// The base of the controls that draw one graph (the Chro and Spec controls): the graph (null
// before Initialize) and the regions its last painting left for the mouse; painting the window,
// Draw into a host's painter and CopyToClipboard are one drawing, the control's DrawControl.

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

  private:
    ControlDrawFn Drawing() {
        return [this](PlotDC& dc, const QRect& r) { DrawControl(dc, r); };
    }
};

}  // namespace zar::plot
