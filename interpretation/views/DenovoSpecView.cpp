/*
 * Shows one spectrum in a spectrum control, with a horizontal per-cent scroll bar below it. The
 * spectrum is either a one-dimensional spectrum the de novo engine builds for the chosen mode or
 * the raw spectrum of the current scan. BuildView is the one path that refills the control. It
 * reads the spectrum for mode_, computes its sum and extremes, turns the document's selection into
 * labelled peak infos, hands everything to the control and then syncs the scroll bar. Hints, mode
 * commands and scan steps all lead to BuildView, while scrolling and zooming only change
 * display_'s limits.
 */
#include "interpretation/views/DenovoSpecView.h"

#include "document/UpdateHints.h"
#include "document/hub/PlotRange.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "interpretation/DenovoEngine.h"
#include "interpretation/views/DenovoCommands.h"
#include "platform/core/Numbers.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/PlotFeeding.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace zar {

using namespace ZAR_PLOTLib;

namespace {

constexpr char kNoProcessedData[] = "No processed spectral data available";
// Room left and right of the shown one-dimensional peaks.
constexpr double kOneDimensionalMargin = 10.0;

struct ModeItem {
    int id;
    int mode;
    const char* text;
};

// Each context-menu command maps to the mode BuildView passes to the engine. The array order is
// the menu order, and ModeOfCommand searches it.
const ModeItem kModes[] = {
    {ID_DENOVO_MS2_SPECTRUM, 7, "MS&2 Spectrum"},
    {ID_DENOVO_MS2_RED, 8, "MS2 Spectrum - &Red"},
    {ID_DENOVO_MS2_BLUE, 9, "MS2 Spectrum - &Blue"},
    {ID_DENOVO_YB_RED, 2, "Y-B &Spectrum (Red)"},
    {ID_DENOVO_YB_BLUE, 3, "Y-B S&pectrum (Blue)"},
    {ID_DENOVO_YB_RED_PLUS_BLUE, 4, "Y-B Sp&ectrum (Red + Blue)"},
    {ID_DENOVO_YB_RED_MINUS_BLUE, 6, "Y-B Spe&ctrum (Red - Blue)"},
    {ID_DENOVO_RAW_SPECTRUM, CDenovoSpecView::kRawMode, "Raw Spectrum"},
};

// The step of a per-cent scroll bar whose thumb is at `position`: a line goes to the multiple of
// 10 below or above, a page by one page; the result stays within the bar.
int PercentScrollTarget(ScrollStep step, int position, int page, int maximum) {
    switch (step) {
        case ScrollStep::LineBack:
            // Example: from 37 a line back goes to 46 / 10 * 10 - 10 = 30, and from exactly 30 it
            // goes to 20, so a thumb between multiples first snaps down to the one below.
            return std::max(0, (position + 9) / 10 * 10 - 10);
        case ScrollStep::LineForward:
            // From 37 a line forward goes to 40, and from 40 it goes to 50.
            return std::min(maximum, (position / 10 + 1) * 10);
        case ScrollStep::PageBack:
            return std::max(0, position - page);
        case ScrollStep::PageForward:
            return std::min(maximum, position + page);
        default:
            return position;
    }
}

}  // namespace

CDenovoSpecView::CDenovoSpecView(QWidget* parent)
    : CHighlightedPane(parent),
      CPlotPane(this, "De novo spectrum"),
      scrollBar_(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("CDenovoSpecView"));
    scrollBar_->setRange(0, 0);
    scrollBar_->setEnabled(false);
    ConnectScrollSteps(scrollBar_, this,
                       [this](ScrollStep step, int position) { OnHScroll(step, position); });
}

CDenovoSpecView::~CDenovoSpecView() = default;

void CDenovoSpecView::OnInitialUpdate() {
    if (initialised_) return;
    initialised_ = true;
    CreatePlotControl(QRect(15, 15, 100, 100), QString::fromLatin1(kNoProcessedData));
    layoutChildren();
    Redraw();
}

void CDenovoSpecView::OnUpdate(CZarView*, int hint) {
    // Hints numbered above kHintDenovoSelection are ignored outright, so this relies on the order
    // of the hint values.
    if (hint > kHintDenovoSelection) return;
    switch (hint) {
        case kHintPlotLayout:
            Guarded("marking the data", [this] { SetDataValid(false); });
            [[fallthrough]];
        case kHintScanRange:
        case kHintRefillResults:
        case kHintDisplaySettings:
        case kHintDenovoLayout:
        case kHintDenovoSelection:
            BuildView();
            break;
        default:
            break;
    }
}

int CDenovoSpecView::ModeOfCommand(int id) {
    for (const ModeItem& m : kModes)
        if (m.id == id) return m.mode;
    // 0 marks an id that is not a mode command, and OnModeCommand ignores it.
    return 0;
}

void CDenovoSpecView::OnModeCommand(int id) {
    const int mode = ModeOfCommand(id);
    if (mode == 0) return;
    // The data is marked valid before the rebuild. BuildView marks it invalid again if the read
    // fails.
    Guarded("marking the data", [this] { SetDataValid(true); });
    mode_ = mode;
    BuildView();
}

CVXUserResult* CDenovoSpecView::currentUserResult() const {
    CZarDoc* doc = GetDocument();
    CVXResults* r = doc ? doc->GetCurrentResults() : nullptr;
    return r ? r->GetCurrentUserResult() : nullptr;
}

void CDenovoSpecView::takeSelectionLabels(DenovoIonScale scale) {
    labels_.clear();
    CZarDoc* doc = GetDocument();
    if (!doc) return;
    // The document fills selection_'s two values and its text.
    doc->GetDenovoSelection(selection_.first, selection_.second, selection_.text);
    // Labels are built only when the document reports a non-empty selection text.
    if (!selection_.text.isEmpty()) labels_ = DenovoSelectionLabels(selection_, scale);
}

bool CDenovoSpecView::readOneDimensional() {
    CZarDoc* doc = GetDocument();
    const CDenovoEngine* engine = doc ? doc->GetDenovoEngine() : nullptr;
    if (!engine || engine->SpectraLoaded() <= 0 || engine->MassRangeEnd() <= 0) return false;
    // The one-dimensional spectrum is indexed by whole masses, so its labels take the nominal
    // scale. The raw spectrum takes the monoisotopic one.
    takeSelectionLabels(DenovoIonScale::Nominal);
    // The spectra are built on a copy: the document's engine keeps the state its candidate
    // table was ranked in.
    CDenovoEngine work = *engine;
    work.AssignSigns();
    work.BuildSpectrum(mode_);
    int count = 0;
    const std::vector<CDenovoEngine::Evidence>& points = work.GetOneDimensionalSpectrum(&count);
    // The count is held to the vector's size, so indexing below never runs past the points.
    count = std::min(count, static_cast<int>(points.size()));
    // Below the mass range start the engine neither sums nor sequences: what lies there (the
    // mirror images of the precursor's neighbours) is left out, as it would set the scale.
    for (int j = work.MassRangeStart(); j < count; ++j) {
        // Zero and negative evidence is not shown.
        if (points[static_cast<size_t>(j)] <= 0) continue;
        CVXDataPeak p;
        p.dPosition = j;
        p.dIntensity = static_cast<double>(points[static_cast<size_t>(j)]);
        spectrum_.peaks.push_back(p);
    }
    if (spectrum_.peaks.empty()) return false;
    CVXSpectrumHeaderData& h = spectrum_.header.data;
    h.bIsCentroid = 1;
    // Example: a first peak at 57 gives a low mass of 47, while a first peak at 5 gives 0, never a
    // negative mass.
    h.dLowMass = std::max(0.0, spectrum_.peaks.front().dPosition - kOneDimensionalMargin);
    h.dHighMass = spectrum_.peaks.back().dPosition + kOneDimensionalMargin;
    // The whole spectrum is one segment spanning all its peaks.
    spectrum_.massRanges = {{h.dLowMass, h.dHighMass}};
    spectrum_.segmentSizes = {static_cast<int>(spectrum_.peaks.size())};
    return true;
}

bool CDenovoSpecView::readRawSpectrum() {
    CZarDoc* doc = GetDocument();
    CVXUserResult* u = currentUserResult();
    // A negative scan position means there is no current scan, so there is nothing to read.
    if (!doc || !u || u->currentScanPosition < 0.0) return false;
    // An accept-all filter is passed as null rather than as a filter.
    const CVXFilter* filter = u->chro.filter.IsAcceptAll() ? nullptr : &u->chro.filter;
    if (!doc->ReadSpectrum(0, 1, filter, u->currentScanPosition, &spectrum_, &spectrum_.filter))
        return false;
    takeSelectionLabels(DenovoIonScale::Monoisotopic);
    return !spectrum_.peaks.empty();
}

void CDenovoSpecView::BuildView() {
    // The previous range is kept so that the zoom survives a rebuild that keeps the same range.
    const double oldLow = spectrum_.header.data.dLowMass;
    const double oldHigh = spectrum_.header.data.dHighMass;
    spectrum_.Empty();
    labels_.clear();
    infos_.clear();
    heading_.clear();
    const bool read = mode_ == kRawMode ? readRawSpectrum() : readOneDimensional();
    if (!read) {
        // A reader may have filled part of the spectrum before it failed, so it is emptied again.
        spectrum_.Empty();
        labels_.clear();
        display_.xZoomed = display_.yZoomed = 0;
        HandOver("marking the data", [](CSpec& c) { c.Call(&ISpec::put_DataValid, 0); });
        updateScrollBar();
        CommandStateChanged();
        return;
    }
    // The shown peaks: their ends, sum and extremes.
    firstMz_ = spectrum_.peaks.front().dPosition;
    lastMz_ = spectrum_.peaks.back().dPosition;
    summed_ = 0.0;
    largest_ = 0.0;
    // The minimum starts from the first peak's intensity, not from 0, so it is a real peak value.
    smallest_ = spectrum_.peaks.front().dIntensity;
    double basePeakMass = firstMz_;
    for (const CVXDataPeak& p : spectrum_.peaks) {
        summed_ += p.dIntensity;
        if (p.dIntensity > largest_) {
            largest_ = p.dIntensity;
            basePeakMass = p.dPosition;
        }
        smallest_ = std::min(smallest_, p.dIntensity);
    }
    CVXSpectrumHeaderData& h = spectrum_.header.data;
    // A raw spectrum keeps the header read with it. Only the engine's spectrum has its header
    // figures set here.
    if (mode_ != kRawMode) {
        h.dTIC = summed_;
        h.dBasePeakIntensity = largest_;
        h.dBasePeakMass = basePeakMass;
        h.dMinPeakIntensity = smallest_;
    }
    // A zoom stays while the spectrum keeps its range (a new selection, another 1-D spectrum).
    if (h.dLowMass != oldLow || h.dHighMass != oldHigh) display_.xZoomed = display_.yZoomed = 0;

    const QString name = mode_ == kRawMode ? QStringLiteral("Raw Spectrum")
                                           : CDenovoEngine::GetSpectrumTypeName(mode_);
    // The heading is the spectrum's name followed by its largest intensity in printf-style
    // exponent form.
    heading_ = QStringLiteral("%1  NL: %2").arg(name, QCFormat("%9.2E", largest_));

    // The marks, matched to their most intense peaks.
    for (const DenovoIonLabel& label : labels_)
        infos_.push_back(
            MakePeakInfo(label.low, label.mz, label.high, label.colourSet, 1, label.text));
    // The infos are put in mass order before apex matching, and stable_sort keeps the labels' own
    // order among equal masses.
    std::stable_sort(infos_.begin(), infos_.end(),
                     [](const VXPlot_PeakInfo& a, const VXPlot_PeakInfo& b) {
                         return a.apex.dMass < b.apex.dMass;
                     });
    MatchPeakInfoApexes(infos_, spectrum_.peaks);

    HandOver("showing the spectrum", [this](CSpec& c) {
        SendSpectrumToControl(c);
        c.Call(&ISpec::put_EnableManualZoom, 1);
    });
    updateScrollBar();
    CommandStateChanged();
}

void CDenovoSpecView::SendSpectrumToControl(CSpec& c) {
    const CVXUserResult* u = currentUserResult();
    const CVXChroDisplay titles = u ? u->chroDisplay : CVXChroDisplay();
    const CZarDoc* doc = GetDocument();
    // Without a document the y axis is relative.
    display_.yAxisScaleType = doc ? doc->GetSpectrumDisplay(0, false, true) : kVXScaleRelative;
    SpectrumLook look;
    look.infos = &infos_;
    look.colours = kLabelPens;
    look.colourCount = 3;
    look.style = CVXSpecDisplay::kStick;
    // Only the raw spectrum carries the filter record to the control.
    look.filter = mode_ == kRawMode ? SpectrumFilterPass::Record : SpectrumFilterPass::Blank;
    look.titles = {titles.XAxisSpectraLabel(), titles.YAxisAbsoluteLabel(),
                   titles.YAxisRelativeLabel()};
    look.heading = heading_;
    SendPlotSpectrum(c, look);
}

PlotRange CDenovoSpecView::FullIntensityRange() const {
    // The full intensity range runs from 0 to the base peak intensity.
    return {0.0, spectrum_.header.data.dBasePeakIntensity};
}

bool CDenovoSpecView::StepScan(int direction) {
    // Stepping applies only in raw mode.
    if (mode_ != kRawMode) return false;
    CZarDoc* doc = GetDocument();
    CVXUserResult* u = currentUserResult();
    if (!doc || !u || u->currentScanPosition < 0.0) return false;
    const int i = NearestPointIndex(u->chro.points, u->currentScanPosition);
    const int next = i + direction;
    // A step past either end of the chromatogram, or a position with no nearest point, returns
    // false and changes nothing.
    if (i < 0 || next < 0 || next >= static_cast<int>(u->chro.points.size())) return false;
    u->currentScanPosition = u->chro.points[static_cast<size_t>(next)].dPosition;
    const int scan = doc->RetentionTimeToScan(u->currentScanPosition);
    // The current scan range becomes the single scan, and the scan-range hint then rebuilds this
    // view along with the others.
    doc->SetCurrentScanRange(scan, scan);
    doc->UpdateAllViews(nullptr, kHintScanRange);
    return true;
}

void CDenovoSpecView::OnSpecZoom(bool valid, double startMass, double startIntensity,
                                 double endMass, double endIntensity) {
    // Zoom boxes are ignored while no data is shown.
    if (!DataValid()) return;
    ZoomToBox(valid, startMass, startIntensity, endMass, endIntensity);
}

void CDenovoSpecView::updateScrollBar() {
    const CVXSpectrumHeaderData& h = spectrum_.header.data;
    // Unless zoomed, the thumb spans the whole mass range.
    SetPercentScrollBar(scrollBar_, h.dLowMass, h.dHighMass,
                        display_.xZoomed ? display_.xStart : h.dLowMass,
                        display_.xZoomed ? display_.xEnd : h.dHighMass);
}

void CDenovoSpecView::OnHScroll(ScrollStep step, int position) {
    const int page = scrollBar_->pageStep();
    int next = scrollBar_->value();
    switch (step) {
        case ScrollStep::ThumbPosition:
            // Releasing the thumb only settles the bar, because tracking has already moved the
            // view.
            scrollBar_->setValue(position);
            return;
        case ScrollStep::ThumbTrack:
            next = position;
            scrollBar_->setValue(next);
            break;
        default:
            next = PercentScrollTarget(step, next, page, scrollBar_->maximum());
            scrollBar_->setValue(next);
            break;
    }
    const CVXSpectrumHeaderData& h = spectrum_.header.data;
    const double span = h.dHighMass - h.dLowMass;
    if (span <= 0.0) return;
    display_.xZoomed = 1;
    // Example: low 100, high 1100, so the span is 1000. A value of 30 and a page of 20 show 400 to
    // min(1100, 600) = 600.
    display_.xStart = h.dLowMass + next * 0.01 * span;
    display_.xEnd = std::min(h.dHighMass, display_.xStart + page * 0.01 * span);
    // The y limits are applied again with the x limits.
    HandOver("scrolling", [this](CSpec& c) {
        ApplyXLimits(c);
        ApplyYLimits(c);
    });
}

void CDenovoSpecView::OnSpecLButtonUp(bool valid, double mass, double intensity) {
    if (DataValid()) CPlotPane::OnSpecLButtonUp(valid, mass, intensity);
}

std::unique_ptr<QMenu> CDenovoSpecView::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    auto* group = new QActionGroup(menu.get());
    const auto runMode = [this](int id) { OnModeCommand(id); };
    for (const ModeItem& m : kModes) {
        QAction* a = AddDenovoCommandItem(menu.get(), m.id, QString::fromLatin1(m.text), runMode);
        a->setCheckable(true);
        // The checked item is the current mode, and the action group keeps that check exclusive.
        a->setChecked(m.mode == mode_);
        group->addAction(a);
    }
    menu->addSeparator();
    AddZoomItems(menu.get(), [this](int id) { RunZoomCommand(id); });
    menu->addSeparator();
    AddDenovoCommandItem(menu.get(), ID_FILE_PRINT, QStringLiteral("&Print..."),
                         [this](int id) { OnViewCommand(id); });
    ForEachCommandItem(menu.get(), [this](QAction* a, int id) {
        // Zoom items are recognised by their ids lying between ID_PLOT_ZOOM_IN_Y and
        // ID_PLOT_RESET_SCALING.
        if (id >= ID_PLOT_ZOOM_IN_Y && id <= ID_PLOT_RESET_SCALING)
            a->setEnabled(IsZoomCommandEnabled(id));
        else if (id == ID_FILE_PRINT)
            a->setEnabled(DataValid());
    });
    ShowMenuPrompts(menu.get());
    return menu;
}

bool CDenovoSpecView::IsCommandEnabled(int id) const {
    // The pane's own print command needs data. Every other command goes to the plot pane.
    if (id == ID_PLOT_SPEC_PRINT) return DataValid();
    return CPlotPane::IsCommandEnabled(id);
}

void CDenovoSpecView::OnCommand(int id) {
    if (id != ID_PLOT_SPEC_PRINT) {
        CPlotPane::OnCommand(id);
    } else if (DataValid()) {
        PrintWithDialog();
    }
}

void CDenovoSpecView::PrintPage(QPainter& painter, const QRect& page, int dpiX, int dpiY,
                                bool landscape) {
    PrintSpectrum(painter, page, dpiX, dpiY, landscape);
}

void CDenovoSpecView::resizeEvent(QResizeEvent* event) {
    CHighlightedPane::resizeEvent(event);
    layoutChildren();
}

void CDenovoSpecView::layoutChildren() {
    const int bar = scrollBar_->sizeHint().height();
    const int w = std::max(0, width() - 2 * kFrameInset);
    // The control's height leaves room for the scroll bar, which sits directly under the control
    // at the same width.
    const int h = std::max(0, height() - 2 * kFrameInset - bar);
    if (Control()) Control()->setGeometry(kFrameInset, kFrameInset, w, h);
    scrollBar_->setGeometry(kFrameInset, kFrameInset + h, w, bar);
}

}  // namespace zar
