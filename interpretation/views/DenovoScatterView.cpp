/*
 * Shows the de novo engine's evidence in a DenovoPlot control that fills the pane inside a frame
 * inset. OnInitialUpdate creates the control once. Document hints then call RefreshPlot, which
 * clears the control, refills it through SetPlotData and marks the data valid by its result.
 * SetPlotData copies each slot's parent mass, sign and evidence row into 32-bit buffers the
 * control reads. Printing builds a second, hidden control, fills it the same way and renders it
 * onto the page.
 */
#include "interpretation/views/DenovoScatterView.h"

#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "interpretation/DenovoEngine.h"
#include "spectrumviews/views/PaneSupport.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <vector>

namespace zar {

using namespace ZAR_PLOTLib;

namespace {

constexpr char kPaneName[] = "De novo plot";
constexpr char kNoDenovoData[] = "No denovo data available";

}  // namespace

CDenovoScatterView::CDenovoScatterView(QWidget* parent)
    : CHighlightedPane(parent), CPaneBase(this, kPaneName) {
    setObjectName(QStringLiteral("CDenovoScatterView"));
}

CDenovoScatterView::~CDenovoScatterView() = default;

void CDenovoScatterView::OnInitialUpdate() {
    // Later initial updates do not create a second control.
    if (initialised_) return;
    initialised_ = true;
    auto control = std::make_unique<CDenovoPlot>();
    // A control whose initialisation failed (logged) stays, as an empty plot.
    CreatePaneControl(*control, this, QRect(15, 15, 100, 100), 1, PaneName(),
                      QString::fromLatin1(kNoDenovoData));
    // When the control has no interface, control_ stays empty and the local control is destroyed
    // on return.
    if (!control->Interface()) return;
    control_ = std::move(control);
    layoutControl();
    control_->RedrawControl();
}

void CDenovoScatterView::OnUpdate(CZarView*, int hint) {
    switch (hint) {
        case kHintPlotLayout:
            // A layout change first marks the data invalid, then falls through to the same refresh
            // as the other hints.
            setDataValid(false);
            [[fallthrough]];
        case kHintScanRange:
        case kHintRefillResults:
        case kHintDisplaySettings:
        case kHintDenovoLayout:
            RefreshPlot();
            CommandStateChanged();
            break;
        default:
            break;
    }
}

bool CDenovoScatterView::SetPlotData(CDenovoPlot& plot) {
    CZarDoc* doc = GetDocument();
    const CDenovoEngine* engine = doc ? doc->GetDenovoEngine() : nullptr;
    // With no engine, no loaded spectra or an empty mass range, nothing is handed and the caller
    // marks the plot invalid.
    if (!engine || engine->SpectraLoaded() <= 0 || engine->MassRangeEnd() <= 0) return false;
    // At most kMaxSlots rows are sent, however many spectra the engine has loaded.
    const int scans = std::min(engine->SpectraLoaded(), CDenovoEngine::kMaxSlots);
    const int P = engine->MassRangeEnd();
    // The control reads P + 1 values of each slot (P: the first slot's parent mass) as 32-bit
    // numbers; the engine keeps wider ones, never above its stated maximum.
    std::vector<std::int32_t> parents(static_cast<size_t>(CDenovoEngine::kMaxSlots), 0);
    // The parent and sign buffers are always kMaxSlots long and zero-filled, so slots past `scans`
    // read as 0.
    std::vector<std::int16_t> signs(static_cast<size_t>(CDenovoEngine::kMaxSlots), 0);
    std::vector<std::vector<std::int32_t>> rows(static_cast<size_t>(scans));
    std::vector<std::int32_t*> rowPointers(static_cast<size_t>(scans), nullptr);
    for (int k = 0; k < scans; ++k) {
        parents[static_cast<size_t>(k)] = engine->SlotParent(k);
        signs[static_cast<size_t>(k)] = static_cast<std::int16_t>(engine->SlotSign(k));
        const std::vector<CDenovoEngine::Evidence>& evidence = engine->SlotEvidence(k);
        std::vector<std::int32_t>& row = rows[static_cast<size_t>(k)];
        // Every row holds P + 1 values, indices 0 to P. For example, P = 2000 gives 2001 entries,
        // with zeros wherever the engine's evidence is shorter.
        row.assign(static_cast<size_t>(P) + 1, 0);
        const size_t n = std::min(row.size(), evidence.size());
        for (size_t j = 0; j < n; ++j)
            row[j] = static_cast<std::int32_t>(
                std::clamp<CDenovoEngine::Evidence>(evidence[j], INT32_MIN, INT32_MAX));
        // rowPointers point into rows, which stay alive until the control calls below have run.
        rowPointers[static_cast<size_t>(k)] = row.data();
    }
    plot.Call(&IDenovoPlot::SetXMassRange, engine->MassRangeStart(), P);
    plot.Call(&IDenovoPlot::SetNumScans, scans);
    plot.Call(&IDenovoPlot::SetYParentMasses, parents.data());
    plot.Call(&IDenovoPlot::SetZIntensities, rowPointers.data(), parents.data());
    plot.Call(&IDenovoPlot::SetSign, signs.data());
    plot.Call(&IDenovoPlot::SetZMaxIntensity, engine->MaximumEvidence());
    plot.Call(&IDenovoPlot::SetZDisplayRangeIntensity, engine->DisplayRange());
    int points = 0;
    // Only the point count is used here. It tells the control how many one-dimensional points
    // there are.
    engine->GetOneDimensionalSpectrum(&points);
    plot.Call(&IDenovoPlot::SetNumber1DregenPoints, points);
    plot.Call(&IDenovoPlot::put_DataValid, 1);
    return true;
}

void CDenovoScatterView::RefreshPlot() {
    HandOverTo<CDenovoPlot>(control_.get(), PaneName(), "showing the de novo data",
                            [this](CDenovoPlot& c) {
                                c.Call(&IDenovoPlot::ClearDataSet);
                                const bool valid = SetPlotData(c);
                                // When SetPlotData returns false, the control is left cleared and
                                // marked invalid.
                                c.Call(&IDenovoPlot::put_DataValid, valid ? 1 : 0);
                            });
}

bool CDenovoScatterView::DataValid() const {
    return ControlHoldsData(control_.get());
}

void CDenovoScatterView::setDataValid(bool valid) {
    HandOverTo<CDenovoPlot>(
        control_.get(), PaneName(), "clearing the plot",
        [valid](CDenovoPlot& c) { c.Call(&IDenovoPlot::put_DataValid, valid ? 1 : 0); });
}

bool CDenovoScatterView::HasViewCommand(int id) const {
    return id == ID_FILE_PRINT;
}

bool CDenovoScatterView::IsViewCommandEnabled(int id) const {
    // Printing is offered only while the control holds data.
    return HasViewCommand(id) && DataValid();
}

void CDenovoScatterView::OnViewCommand(int id) {
    if (IsViewCommandEnabled(id)) PrintWithDialog();
}

void CDenovoScatterView::PrintPages(QPainter& painter, QPrinter& printer) {
    const PrinterPage p = PrintablePage(printer);
    PrintPage(painter, p.page, p.dpi, p.dpi, p.landscape);
}

void CDenovoScatterView::PrintPage(QPainter& painter, const QRect& page, int dpiX, int dpiY,
                                   bool landscape) {
    CDenovoPlot offscreen;
    // The print control is made at a position outside the pane. If it cannot be created, nothing
    // is printed.
    if (!CreatePaneControl(offscreen, this, QRect(-50, -50, 25, 25), 1, PaneName(),
                           QString::fromLatin1(kNoDenovoData), false))
        return;
    Guarded("printing", [&] {
        // With no engine data the page is left without a plot.
        if (!SetPlotData(offscreen)) return;
        // The control draws into its window: the hidden window takes the plot's size on the
        // page and is rendered there.
        PrintPlotPage(painter, page, dpiX, dpiY, landscape, [&](const QRect& plot) {
            QWidget* window = offscreen.ControlWindow();
            if (!window) return;
            // Both the wrapper and its control window take the plot's size, so the render fills
            // the rectangle given on the page.
            offscreen.resize(plot.size());
            window->resize(plot.size());
            window->render(&painter, plot.topLeft(), QRegion(), QWidget::DrawChildren);
        });
    });
}

void CDenovoScatterView::resizeEvent(QResizeEvent* event) {
    CHighlightedPane::resizeEvent(event);
    layoutControl();
}

void CDenovoScatterView::layoutControl() {
    // The control fills the pane minus kFrameInset on every side, and the size never goes below
    // zero.
    if (control_)
        control_->setGeometry(kFrameInset, kFrameInset, std::max(0, width() - 2 * kFrameInset),
                              std::max(0, height() - 2 * kFrameInset));
}

}  // namespace zar
