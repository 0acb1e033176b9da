/*
 * Draws a horizontal axis of values across a button-coloured strip. Initialize builds the axis
 * with a fixed font and settings, SetRange sets the values at its ends, and SetClientRange turns
 * screen x positions into the window's own. OnDraw applies the stored range and pixel extent to
 * the axis on every paint.
 */
#include "plot/controls/XAxisControl.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace zar::plot {

using namespace ZAR_PLOTLib;

CXAxisControl::CXAxisControl() : CComControl(kCoclasses[3]) {}

CXAxisControl::~CXAxisControl() = default;

HRESULT CXAxisControl::Initialize() {
    // Each call makes the axis and its font anew; the old ones go.
    auto font = std::make_unique<PlotFont>();
    font->height = -10;
    font->weight = 550;
    font->faceName = QStringLiteral("Arial");
    CAxis::Settings s;
    s.maxDecimals = 6;
    s.fractionalMinorSteps = false;
    s.labelWidthAllowance = 3.0;
    s.verticalSpacingAllowance = 0.5;
    s.labelsAbove = false;
    s.labelsLeft = true;
    s.labelTheEnd = false;
    s.titleDistance = 4.0;
    s.minorSpacing = 0.04;
    // The old axis is replaced before the old font is released, so it never points at a freed
    // font.
    axis_ = std::make_unique<CAxis>(0, 0, 1, 1, 0.0, 30.0, s, font.get());
    font_ = std::move(font);
    Invalidate();
    return S_OK;
}

HRESULT CXAxisControl::SetRange(double dStartTime, double dEndTime) {
    // Equal ends are allowed; with a zero span CAxis draws only the line.
    if (!FiniteValues({dStartTime, dEndTime}) || dStartTime > dEndTime) return E_INVALIDARG;
    m_dStartTime = dStartTime;
    m_dEndTime = dEndTime;
    Invalidate();
    return S_OK;
}

HRESULT CXAxisControl::SetClientRange(std::int32_t nLeft, std::int32_t nRight) {
    if (nLeft >= nRight) return E_INVALIDARG;
    // Screen positions become the window's own; without a window nothing can be converted.
    QWidget* w = window();
    if (!w) return E_FAIL;
    const QPoint left = w->mapFromGlobal(QPoint(nLeft, 0));
    const QPoint right = w->mapFromGlobal(QPoint(nRight, 0));
    m_clientLeft = left.x();
    m_clientRight = right.x();
    Invalidate();
    return S_OK;
}

void CXAxisControl::OnDraw(QPainter& painter, const QRect& rect) {
    // The background is filled even before Initialize.
    painter.fillRect(rect, QApplication::palette().color(QPalette::Button));
    if (!axis_) return;
    PlotDC dc(painter, DrawTarget(painter, false, false));
    const DCFont previous = font_->CreateFontForDC(dc);
    // Both ends lie at the rectangle's top, so the axis is horizontal; with labels not above, its
    // ticks point down.
    axis_->SetEndpoints(m_clientLeft, rect.top(), m_clientRight, rect.top());
    axis_->SetRange(m_dStartTime, m_dEndTime, false);
    dc.SetPen(0);
    axis_->Draw(dc);
    dc.SelectFont(previous);
}

}  // namespace zar::plot
