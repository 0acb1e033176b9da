/*
 * Shared plumbing for the plot panes: creating and drawing plot controls, guarding their calls,
 * building the panes' context menus, sending ZARMASS peak labels to a spectrum, laying out printed
 * pages and mapping scroll bars to percentages of a range. Control calls run through
 * RunPaneOperation, which turns a CComError into a log line instead of letting it leave the pane.
 * Menu actions carry their command id as data, which ForEachCommandItem walks to set enabled
 * states. Copying and printing a spectrum use a short-lived off-screen control that the caller's
 * `send` fills first.
 */
#include "spectrumviews/views/PaneSupport.h"

#include "document/hub/ZarDoc.h"
#include "frame/FrameServices.h"
#include "frame/ZarmassSheetTarget.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "interpretation/ZarmassTransform.h"
#include "platform/com/ComError.h"
#include "platform/core/Log.h"
#include "spectrumviews/views/PlotFeeding.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>

namespace zar {

void RunPaneOperation(const char* pane, const char* what, const std::function<void()>& action) {
    // Only CComError is caught; any other exception propagates to the caller. A failure logs, for
    // example, "<pane>: copying failed: <message>".
    try {
        action();
    } catch (const CComError& e) {
        LogLine(QStringLiteral("%1: %2 failed: %3")
                    .arg(QLatin1String(pane), QLatin1String(what), e.ErrorMessage()));
    }
}

namespace {

template <class I, class Control>
bool CreateControlOf(Control& control, QWidget* host, const QRect& rect, int id, const char* pane,
                     const QString& noDataText, bool visible) {
    // A failed Create returns false without a log line. If Initialize or put_NoDataText throws,
    // `ready` stays false and the caller gets false even though the control was created.
    if (!control.Create(host, rect, id, visible)) return false;
    bool ready = false;
    RunPaneOperation(pane, "initialising the control", [&] {
        control.Call(&I::Initialize);
        // An empty text leaves the control's own no-data text in place.
        if (!noDataText.isEmpty()) control.Call(&I::put_NoDataText, WideText(noDataText));
        ready = true;
    });
    return ready;
}

template <class I, class Control>
void DrawControlOf(Control& control, QPainter& painter, const QRect& rect) {
    // The painter's address is handed to Draw as the device handle, in both handle arguments.
    std::uintptr_t dc = reinterpret_cast<std::uintptr_t>(&painter);
    // QRect's right and bottom are inclusive, while the target takes exclusive edges: QRect(0, 0,
    // 100, 50) becomes {0, 0, 100, 50}.
    ZAR_PLOTLib::tagRECT target{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    control.Call(&I::Draw, &dc, &dc, 1, &target, 0);
}

}  // namespace

bool CreatePaneControl(CSpec& control, QWidget* host, const QRect& rect, int id, const char* pane,
                       const QString& noDataText, bool visible) {
    return CreateControlOf<ZAR_PLOTLib::ISpec>(control, host, rect, id, pane, noDataText, visible);
}

bool CreatePaneControl(CChro& control, QWidget* host, const QRect& rect, int id, const char* pane,
                       const QString& noDataText, bool visible) {
    return CreateControlOf<ZAR_PLOTLib::IChro>(control, host, rect, id, pane, noDataText, visible);
}

bool CreatePaneControl(CDenovoPlot& control, QWidget* host, const QRect& rect, int id,
                       const char* pane, const QString& noDataText, bool visible) {
    return CreateControlOf<ZAR_PLOTLib::IDenovoPlot>(control, host, rect, id, pane, noDataText,
                                                     visible);
}

CPaneBase::~CPaneBase() = default;

std::unique_ptr<QMenu> CPaneBase::BuildContextMenu() {
    // The base pane has no menu, so ShowContextMenu shows nothing unless a pane overrides this.
    return nullptr;
}

void CPaneBase::ShowContextMenu(const QPoint& global) {
    // exec runs a nested event loop, and this flag stops a second menu from opening while one is
    // up.
    if (menuShown_) return;
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    if (!menu) return;
    menuShown_ = true;
    const QPointer<QWidget> alive(host_);
    const QPointer<QMenu> open(menu.get());
    menu->exec(global);
    // The host went (and the pane with it), or took the menu along.
    if (!alive || !open) {
        (void)menu.release();
        return;
    }
    menuShown_ = false;
}

void CPaneBase::Guarded(const char* what, const std::function<void()>& action) const {
    RunPaneOperation(paneName_, what, action);
}

QAction* AddCommandItem(QMenu* menu, int id, const char* text,
                        const std::function<void(int)>& run) {
    QAction* a = menu->addAction(QString::fromLatin1(text));
    // The id kept in the action's data is what ForEachCommandItem reads back. The menu is the
    // connection's context, so the connection ends with the menu.
    a->setData(id);
    a->setStatusTip(CommandPrompt(id));
    QObject::connect(a, &QAction::triggered, menu, [run, id] { run(id); });
    return a;
}

void AddZoomItems(QMenu* menu, const std::function<void(int)>& run) {
    QMenu* zoom = menu->addMenu(QStringLiteral("&Zoom"));
    AddCommandItem(zoom, ID_PLOT_ZOOM_IN_Y, "&Zoom In Y", run);
    AddCommandItem(zoom, ID_PLOT_ZOOM_OUT_Y, "Zoom &Out Y", run);
    AddCommandItem(zoom, ID_PLOT_NORMALIZE, "&Normalize", run);
    zoom->addSeparator();
    AddCommandItem(zoom, ID_PLOT_ZOOM_IN_X, "Zoom In &X", run);
    AddCommandItem(zoom, ID_PLOT_ZOOM_OUT_X, "Zoo&m Out X", run);
    AddCommandItem(zoom, ID_PLOT_DISPLAY_ALL, "&Display All", run);
    // Reset Scaling goes into the outer menu, not the Zoom submenu.
    AddCommandItem(menu, ID_PLOT_RESET_SCALING, "Reset &Scaling", run);
}

void AddSearchItems(QMenu* menu, const std::function<void(int)>& run) {
    AddCommandItem(menu, ID_PLOT_ZARMASS, "&ZARMASS Calculation and Deconvolution...", run);
    menu->addSeparator();
    AddCommandItem(menu, ID_PLOT_SORVEX_DTA, "TurboSORVEX &Dta...", run);
    AddCommandItem(menu, ID_PLOT_SORVEX_SEARCH, "TurboSORVEX &Search...", run);
}

void ForEachCommandItem(QMenu* menu, const std::function<void(QAction*, int)>& fn) {
    for (QAction* a : menu->actions()) {
        // Submenu entries are handled by recursing into them, and separators are skipped.
        if (a->menu())
            ForEachCommandItem(a->menu(), fn);
        else if (!a->isSeparator())
            fn(a, a->data().toInt());
    }
}

CZarmassSheetTarget* OpenZarmassSheet() {
    CFrameServices* frame = CFrameServices::Get();
    // Without frame services there is no sheet, and the ZARMASS helpers below fall back to no
    // labels.
    return frame ? frame->GetZarmassSheet() : nullptr;
}

const CZarmassDeconvolution* ActiveZarmassEngine(const CZarDoc* doc) {
    const CZarmassSheetTarget* sheet = OpenZarmassSheet();
    if (!sheet || !doc) return nullptr;
    // The calculation page uses the document's deconvolution, and the deconvolution page uses its
    // transform. Any other page, or a missing sheet or document, gives null.
    if (sheet->IsCalculationPageActive()) return doc->GetZarmassDeconvolution();
    if (sheet->IsDeconvolutionPageActive()) return doc->GetZarmassTransform();
    return nullptr;
}

void SendZarmassLabels(CSpec& c, const CZarDoc* doc, const std::vector<CVXDataPeak>& peaks) {
    using namespace ZAR_PLOTLib;
    const CZarmassDeconvolution* engine = ActiveZarmassEngine(doc);
    std::vector<VXPlot_PeakInfo> infos;
    if (engine) infos = ZarmassPeakInfos(engine->GetIdentifiedPeaks(), peaks);
    // With no engine, or no identified peaks matched to `peaks`, both the labels and their colours
    // are cleared with a null pointer and a zero count.
    if (infos.empty()) {
        c.Call(&ISpec::SetPeakInfo, static_cast<VXPlot_PeakInfo*>(nullptr), 0);
        c.Call(&ISpec::SetPeakInfoColors, static_cast<std::uint32_t*>(nullptr), 0);
        return;
    }
    // The colour count sent is the smaller of the component count and the colour table: 3
    // components with 8 colours sends 3.
    std::vector<std::uint32_t> colours(engine->GetColours().begin(), engine->GetColours().end());
    c.Call(&ISpec::SetPeakInfo, infos.data(), static_cast<std::int32_t>(infos.size()));
    c.Call(&ISpec::SetPeakInfoColors, colours.data(),
           static_cast<std::int32_t>(
               std::min<std::size_t>(engine->GetComponentCount(), colours.size())));
}

void CopySpectrumPicture(QWidget* host, const char* pane, const std::function<void(CSpec&)>& send) {
    CSpec offscreen;
    // The control is created off-screen at (-50, -50), 25 by 25, and goes away when this function
    // returns.
    if (!CreatePaneControl(offscreen, host, QRect(-50, -50, 25, 25), 0, pane, QString())) return;
    RunPaneOperation(pane, "copying", [&] {
        send(offscreen);
        offscreen.Call(&ZAR_PLOTLib::ISpec::CopyToClipboard);
    });
}

void PrintSpectrumPage(QWidget* host, const char* pane, const std::function<void(CSpec&)>& send,
                       QPainter& painter, const QRect& page, int dpiX, int dpiY, bool landscape) {
    CSpec offscreen;
    if (!CreatePaneControl(offscreen, host, QRect(-50, -50, 25, 25), 0, pane, QString())) return;
    RunPaneOperation(pane, "printing", [&] {
        send(offscreen);
        PrintPlotPage(painter, page, dpiX, dpiY, landscape,
                      [&](const QRect& plot) { DrawSpecControl(offscreen, painter, plot); });
    });
}

PrintedPage LayOutPrintedPage(const QRect& page, int dpiX, int dpiY, bool landscape) {
    // Margins are a quarter inch in device pixels: at 600 dpi, qx and qy are 150.
    const int qx = dpiX / 4;
    const int qy = dpiY / 4;
    // Insets a quarter inch on every side, then another quarter at the top and the bottom for the
    // bands.
    QRect r = page.adjusted(qx, qy, -qx, -qy).adjusted(0, qy, 0, -qy);
    // Landscape takes one more quarter off the top; portrait takes one more off the left.
    if (landscape)
        r.adjust(0, qy, 0, 0);
    else
        r.adjust(qx, 0, 0, 0);
    PrintedPage p;
    p.plot = r;
    // Portrait, 600 dpi, page 4800 by 6000: the plot runs from (300, 300) to (4649, 5699), the
    // footer band occupies rows 150 to 299 and the header band occupies rows 5700 to 5849.
    p.footer = QRect(r.left(), r.top() - qy, r.width(), qy);
    p.header = QRect(r.left(), r.bottom() + 1, r.width(), qy);
    return p;
}

PrinterPage PrintablePage(QPrinter& printer) {
    PrinterPage p;
    p.dpi = printer.resolution();
    // The page is the paintable area's size, placed at the origin, in printer pixels at its
    // resolution.
    p.page = QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(p.dpi).size());
    p.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return p;
}

void DrawSpecControl(CSpec& control, QPainter& painter, const QRect& rect) {
    DrawControlOf<ZAR_PLOTLib::ISpec>(control, painter, rect);
}

void DrawChroControl(CChro& control, QPainter& painter, const QRect& rect) {
    DrawControlOf<ZAR_PLOTLib::IChro>(control, painter, rect);
}

void PrintPlotPage(QPainter& painter, const QRect& page, int dpiX, int dpiY, bool landscape,
                   const std::function<void(const QRect& plot)>& drawPlot, const QString& title) {
    const PrintedPage p = LayOutPrintedPage(page, dpiX, dpiY, landscape);
    CZarDoc* doc = CZarDoc::GetDoc();
    // Without a document, only the plot is drawn.
    if (doc)
        doc->PrintPageFooter(painter, doc->GetRawFilePath(), title, 1, 1, p.footer, dpiX, dpiY);
    drawPlot(p.plot);
    if (doc) doc->PrintPageHeader(painter, p.header, dpiX, dpiY);
}

void ConnectScrollSteps(QScrollBar* bar, QObject* context,
                        const std::function<void(ScrollStep, int)>& onStep) {
    // Steps report the bar's value. A drag reports sliderPosition, which can differ from value
    // while the thumb is still moving.
    QObject::connect(bar, &QScrollBar::actionTriggered, context, [bar, onStep](int action) {
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                onStep(ScrollStep::LineBack, bar->value());
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                onStep(ScrollStep::LineForward, bar->value());
                break;
            case QAbstractSlider::SliderPageStepSub:
                onStep(ScrollStep::PageBack, bar->value());
                break;
            case QAbstractSlider::SliderPageStepAdd:
                onStep(ScrollStep::PageForward, bar->value());
                break;
            case QAbstractSlider::SliderMove:
                onStep(ScrollStep::ThumbTrack, bar->sliderPosition());
                break;
            default:
                // Other actions, such as jumping to the minimum or maximum, are ignored and leave
                // the slider as it is.
                return;
        }
        // The bar's own move would follow the signal: keep the position the pane set.
        bar->setSliderPosition(bar->value());
    });
    QObject::connect(bar, &QScrollBar::sliderReleased, context,
                     [bar, onStep] { onStep(ScrollStep::ThumbPosition, bar->sliderPosition()); });
}

void SetPercentScrollBar(QScrollBar* bar, double fullLow, double fullHigh, double shownLow,
                         double shownHigh) {
    const double span = fullHigh - fullLow;
    // Signals are blocked, so setting the range, page and value below does not call back into the
    // pane.
    const QSignalBlocker block(bar);
    // A spectrum without span (no peaks, or all at one m/z) has nothing to scroll.
    if (span <= 0.0) {
        bar->setRange(0, 0);
        bar->setPageStep(100);
        bar->setEnabled(false);
        return;
    }
    // Full range 0 to 200 with 50 to 100 shown gives position 25 and page 25, so the range becomes
    // 0 to 75. Showing everything gives page 100, range 0 to 0, and a disabled bar. The page is
    // held between 1 and 100.
    const int position = static_cast<int>((shownLow - fullLow) * 100.0 / span);
    const int page = std::clamp(static_cast<int>((shownHigh - shownLow) * 100.0 / span), 1, 100);
    bar->setRange(0, 100 - page);
    bar->setPageStep(page);
    bar->setValue(position);
    bar->setEnabled(page < 100);
}

}  // namespace zar
