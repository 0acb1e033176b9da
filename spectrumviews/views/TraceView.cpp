/*
 * Shows the current results' user traces as a column of Chro controls, at most kMaxSlots, beside a
 * vertical scroll bar with a trace count below it. The results' slotArray maps each slot to the
 * trace it shows, and the scroll bar's value is slotArray[0] + 1. Scrolling rewrites slotArray
 * with consecutive trace numbers and reloads the visible slots. Document hints rebuild the column
 * (CreateTraceControls, then LayoutControls, then LoadAllTraces), move the scan marker or redo the
 * peptide labels. Clicks pick the current trace and scan for the other views, and zooms broadcast
 * their time range to the document and other range takers.
 */
#include "spectrumviews/views/TraceView.h"

#include "databases/PepmapEngine.h"
#include "databases/PepmapOptions.h"
#include "document/UpdateHints.h"
#include "document/hub/PlotRange.h"
#include "document/hub/SpectrumText.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "frame/RangeTakers.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "platform/core/Log.h"
#include "platform/fileio/VXCore.h"
#include "spectrumviews/views/ChroDisplayOptionsDialog.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/PeptideLabels.h"
#include "spectrumviews/views/PlotFeeding.h"
#include "spectrumviews/views/SpectrumPanes.h"
#include "spectrumviews/views/UserTraceDialog.h"
#include "spectrumviews/views/UserTraces.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

namespace zar {

using namespace ZAR_PLOTLib;

// The scroll range starts at 1..1 and is set from the trace counts in LayoutControls. Scroll steps
// are routed to OnVScroll.
CTraceView::CTraceView(QWidget* parent)
    : CZarViewWidget(parent),
      CChroPane(this, "Trace view"),
      scrollBar_(new QScrollBar(Qt::Vertical, this)),
      countText_(new QLabel(QStringLiteral("Number of traces: 0"), this)) {
    setObjectName(QStringLiteral("CTraceView"));
    scrollBar_->setRange(1, 1);
    countText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ConnectScrollSteps(scrollBar_, this,
                       [this](ScrollStep step, int position) { OnVScroll(step, position); });
}

CTraceView::~CTraceView() {
    // Releases every slot's control.
    destroyControls();
}

CVXResults* CTraceView::results() const {
    CZarDoc* doc = GetDocument();
    return doc ? doc->GetCurrentResults() : nullptr;
}

// Null when there are no results or the index is outside userResults. A slot whose stored trace
// number is past the end therefore shows nothing.
CVXUserResult* CTraceView::userResult(int trace) const {
    CVXResults* r = results();
    if (!r || trace < 0 || trace >= static_cast<int>(r->userResults.size())) return nullptr;
    return &r->userResults[trace];
}

CChro* CTraceView::SlotControl(int slot) const {
    // Null for an index outside 0..kMaxSlots-1 or a slot with no control.
    if (slot < 0 || slot >= kMaxSlots) return nullptr;
    return slots_[slot].get();
}

QString CTraceView::CountText() const {
    return countText_->text();
}

void CTraceView::OnInitialUpdate() {
    // Runs only once. The controls must exist before LayoutControls places them and before
    // LoadAllTraces fills them.
    if (initialised_) return;
    CZarDoc* doc = GetDocument();
    CVXResults* r = results();
    // A run just opened has no traces yet: read the user's (or the default) traces.
    if (doc && r && r->userResults.empty()) ReadUserTraces(*doc);
    CreateTraceControls(true);
    LayoutControls();
    LoadAllTraces();
    initialised_ = true;
}

void CTraceView::OnUpdate(CZarView*, int hint) {
    CVXResults* r = results();
    // Without current results every hint is ignored.
    if (!r) return;
    CZarDoc* doc = GetDocument();
    switch (hint) {
        case kHintScanRange: {
            // Only the current trace's slot gets the marker, and only when that trace is on show
            // and a scan is picked (time 0 or more). Markers in other slots are left as they are.
            CVXUserResult* u = userResult(r->currentTraceNumber);
            const double t = u ? u->currentScanPosition : -1.0;
            const int slot = GetTraceSlot(r->currentTraceNumber);
            if (t >= 0.0 && slot >= 0) moveScanMarker(slot, r->currentTraceNumber, t);
            break;
        }
        case kHintRefillResults:
        case kHintRefillResultsAgain:
        case kHintDisplaySettings:
            // New results or display settings rebuild the whole column and keep the slot mapping.
            CreateTraceControls(true);
            LayoutControls();
            LoadAllTraces();
            break;
        case kHintPepmapPeptides:
            // A Pepmap run or a new sort: the peptide labels follow.
            ReloadVisibleTraces();
            break;
        case kHintPlotLayout:
        case kHintSummaryLayout:
        case kHintZarmassLayout:
        case kHintDenovoLayout:
        case kHintPepmatchLayout:
        case kHintPepmapLayout:
        case kHintMassmapLayout:
        case kHintMultiConsensusLayout:
            // A pane kept from the last layout keeps its traces; only the peptide labels, which
            // the Pepmap layout alone shows, may change.
            if (initialised_ && doc && doc->GetViewType() != labelledFor_) relabelTraces();
            break;
        case kHintSummaryCellSelected:
        // The hit's retention time marks the current trace's slot. A negative time shows no
        // marker.
        case kHintMassmapCellSelected: {
            const double t = hint == kHintSummaryCellSelected ? doc->GetSorvexHitRetentionTime()
                                                              : doc->GetMassmapHitRetentionTime();
            const int slot = GetTraceSlot(r->currentTraceNumber);
            if (t >= 0.0 && slot >= 0) moveScanMarker(slot, r->currentTraceNumber, t);
            break;
        }
        default:
            break;
    }
}

void CTraceView::destroyControls() {
    for (auto& c : slots_) c.reset();
}

void CTraceView::CreateTraceControls(bool resetOrder) {
    // Existing controls are dropped first, so with no results or zero slots the view is left with
    // none.
    destroyControls();
    CVXResults* r = results();
    if (!r) return;
    const int n = std::clamp(r->displaySlotCount, 0, int(kMaxSlots));
    if (n == 0) return;
    // With no current trace or no current slot, slot 0 becomes the current slot.
    if (r->currentTraceNumber == -1 || r->currentTraceSlot == -1) r->currentTraceSlot = 0;
    // An empty mapping is filled with zeros. With resetOrder it shows traces 0..n-1 and makes
    // trace 0 current. A mapping that already exists is kept even when resetOrder is set; it is
    // only padded with zeros up to n.
    if (r->slotArray.empty()) {
        r->slotArray.assign(n, 0);
        if (resetOrder) {
            r->currentTraceNumber = 0;
            r->currentUserResult = 0;
            for (int k = 0; k < n; ++k) r->slotArray[k] = k;
        }
    }
    if (static_cast<int>(r->slotArray.size()) < n) r->slotArray.resize(n, 0);
    for (int k = 0; k < n; ++k) {
        CVXUserResult* u = userResult(r->slotArray[k]);
        // Every control starts at a placeholder 25 by 25 rectangle until LayoutControls places it.
        // It is named after its trace, or left unnamed when the slot's trace does not exist.
        slots_[k] =
            CreateChroControl(QRect(5, 5, 25, 25), kControlId, k, u ? u->Name() : QString());
    }
    // The focus rectangle goes on the current trace's slot when that trace is on show.
    const int current = GetTraceSlot(r->currentTraceNumber);
    if (current >= 0)
        Guarded("showing the focus", [&] { setFocusRect(SlotControl(current), true); });
}

void CTraceView::PrepareControl(CChro& control) {
    double left = 0.0;
    double right = 0.0;
    // Both axis widths stay zero when there is no document.
    if (CZarDoc* doc = GetDocument()) doc->GetChroTraceInfo(left, right);
    control.Call(&IChro::SetLeftRightAxesWidths, left, right);
}

void CTraceView::LayoutControls() {
    CVXResults* r = results();
    const int t = r ? r->tracesDefined : 0;
    const int p = r ? std::max(1, r->tracesPerPage) : 1;
    const int n = r ? std::clamp(r->displaySlotCount, 0, int(kMaxSlots)) : 0;
    // The bar's maximum is the last first-shown position, 1-based. For example, 12 traces at 5 per
    // page give a range of 1..8; 3 traces at 5 per page give 1..1 and a disabled bar.
    const int max = (t > p ? t - p : 0) + 1;
    if (scrollBar_->maximum() != max) scrollBar_->setRange(1, max);
    scrollBar_->setPageStep(p);
    {
        // Blocked so setting the value from the mapping does not come back as a scroll step into
        // OnVScroll.
        const QSignalBlocker block(scrollBar_);
        scrollBar_->setValue(r && !r->slotArray.empty() ? r->slotArray[0] + 1 : 1);
    }
    scrollBar_->setEnabled(max != 1);
    countText_->setText(QStringLiteral("Number of traces: %1").arg(t));

    constexpr int kMargin = 5;
    const int textHeight = countText_->sizeHint().height();
    const int barWidth = scrollBar_->sizeHint().width();
    const int barLeft = width() - kMargin - barWidth;
    const int barHeight = std::max(0, height() - 2 * kMargin - 2 - textHeight);
    // The bar keeps its old geometry while the view has no size or is too narrow for it. The count
    // label sits under the bar, right-aligned to it and at least 160 pixels wide.
    if (width() > 0 && height() > 0 && barLeft >= 1)
        scrollBar_->setGeometry(barLeft, kMargin, barWidth, barHeight);
    const int textWidth = std::max(countText_->sizeHint().width(), 160);
    countText_->setGeometry(scrollBar_->geometry().right() + 1 - textWidth,
                            scrollBar_->geometry().bottom() + 3, textWidth, textHeight);
    // Slot height is the bar height divided by traces per page. For example, a 400-pixel bar at 4
    // per page gives 100 pixels, with slot k at y = 5 + 100k, from x = 15 to the bar.
    const int each = scrollBar_->height() / p;
    // Slots past the number of defined traces are hidden even when their controls exist.
    const int shown = std::min(t, n);
    for (int k = 0; k < kMaxSlots; ++k) {
        if (!slots_[k]) continue;
        if (k < shown) {
            slots_[k]->setGeometry(15, kMargin + k * each, std::max(0, scrollBar_->x() - 15), each);
            slots_[k]->show();
        } else {
            slots_[k]->hide();
        }
    }
}

void CTraceView::resizeEvent(QResizeEvent* event) {
    CZarViewWidget::resizeEvent(event);
    LayoutControls();
}

void CTraceView::LoadTrace(int trace, int slot, CChro* control) {
    CVXResults* r = results();
    // Nothing is loaded without results, with no slots, or for a trace number outside userResults.
    // A given control, such as an off-screen one, takes the place of the slot's control.
    if (!r || r->displaySlotCount == 0) return;
    CVXUserResult* u = userResult(trace);
    if (!u) return;
    HandOver(control ? control : SlotControl(slot), "loading a trace", [&](CChro& c) {
        const CVXChro& chro = u->chro;
        const CVXChroDisplay& d = u->chroDisplay;
        // The trace number goes into the control's InfoID.
        c.Call(&IChro::put_InfoID, trace);
        // The trace's own points: the control takes them as they are.
        c.Call(&IChro::SetPeakData, chro.points.empty() ? nullptr : chro.points.data(),
               static_cast<std::int32_t>(chro.points.size()));
        // The filter and the trace info both start from the control's initialised defaults before
        // the trace's values are filled in.
        VXPlot_Filter filter;
        c.Call(&IChro::InitializeFilter, &filter);
        FillPlotFilter(chro.filter, filter);
        VXPlot_ChroInfo info;
        c.Call(&IChro::InitializeChroInfo, &info);
        info.eTraceType = static_cast<VXPlot_ChroTraceTypes>(chro.traceType);
        info.nSmoothingPoints = chro.smoothingPoints;
        info.eSmoothingType = static_cast<VXPlot_Smooth_Type>(1);
        std::vector<VXPlot_MassRange> ranges;
        for (const CVX_MassRange& m : chro.massRanges) ranges.push_back({m.low, m.high});
        c.Call(&IChro::SetTraceInfo, &info, &filter, static_cast<std::int32_t>(ranges.size()),
               ranges.empty() ? nullptr : ranges.data());
        BStr file(GetDocument()->GetRawFilePath());
        c.Call(&IChro::put_FileName, file.get());
        VXPlot_ChroLabels labels{};
        labels.bLabelRT = d.labelRetentionTime;
        labels.bLabelScanNumber = d.labelScanNumber;
        labels.bLabelBasePeak = d.labelBasePeak;
        labels.bLabelSignalToNoise = d.labelSignalToNoise;
        labels.bLabelFlags = d.labelFlags;
        labels.nLabelDecimals = d.labelDecimals;
        labels.dLabelThreshold = d.labelThreshold;
        c.Call(&IChro::SetLabelling, &labels);
        c.Call(&IChro::SetStyle, static_cast<VXPlot_ChroStyle>(d.plotStyle));
        c.Call(&IChro::SetYAxisScaleType, static_cast<VXPlot_YAxisScaleType>(d.yAxisScaleType));
        BStr x(d.XAxisChromatogramLabel()), yAbs(d.YAxisAbsoluteLabel()),
            yRel(d.YAxisRelativeLabel()), empty1{QString()}, empty2{QString()};
        c.Call(&IChro::SetAxisLabels, x.get(), yAbs.get(), yRel.get(), empty1.get(), empty2.get());
        QString detector;
        TranslateDetectorTypeToString(chro.detectorType, detector);
        BStr detectorText(detector);
        c.Call(&IChro::SetDetectorLabel, detectorText.get());
        // Limits are sent after the points, style and scale type, and come from the display
        // record's zoom or the trace's full time range.
        ApplyTraceXLimits(c, d, {chro.dataTimeStart, chro.dataTimeEnd});
        ApplyTraceYLimits(c, chro, d);
        // Baseline dragging is switched off and box zoom on; OnChroZoom answers the box.
        c.Call(&IChro::put_EnableManualBaselineDrag, 0);
        c.Call(&IChro::put_EnableManualZoom, 1);
        updatePeptideLabels(&c);
    });
}

void CTraceView::updatePeptideLabels(CChro* c) {
    CZarDoc* doc = GetDocument();
    // Outside the Pepmap layout the labels are cleared and nothing is added.
    if (!doc || doc->GetViewType() != ViewType::Pepmap) {
        c->Call(&IChro::ClearTextLabel);
        return;
    }
    CPepmapEngine* engine = doc->GetPepmapEngine();
    // With no engine the labels already on the control are left as they are.
    if (!engine) return;
    const int mode = engine->Options().labelMode;
    // Mode None only clears the labels and Overwrite clears them before adding. Any other mode
    // adds to the labels already there.
    if (mode == kPepmapLabelNone || mode == kPepmapLabelOverwrite) c->Call(&IChro::ClearTextLabel);
    if (mode == kPepmapLabelNone) return;
    // A copy in scan order: the engine's list keeps the order the Pepmap table shows.
    PepmapPeptideList byScan = engine->Peptides();
    SortPepmapPeptides(byScan, kPepmapSortScan, false, false);
    const std::vector<PeptideLabel> labels = GroupPeptideLabels(byScan);
    // The control's own label parameters are read first and only the text colour is changed.
    VXPlot_LabelParams params{};
    c->Call(&IChro::GetTextLabelParams, &params);
    params.crTextColor = kPeptideLabelColor;
    for (const PeptideLabel& label : labels)
        c->Call(&IChro::AddTextLabel, WideText(label.text), label.time, label.intensity, &params);
}

void CTraceView::relabelTraces() {
    CVXResults* r = results();
    if (!r) return;
    // Records which layout the labels were made for, so the layout hints in OnUpdate relabel only
    // when the layout type changes. The traces themselves are not reloaded.
    if (CZarDoc* doc = GetDocument()) labelledFor_ = doc->GetViewType();
    const int n = std::clamp(r->displaySlotCount, 0, int(kMaxSlots));
    for (int k = 0; k < n; ++k)
        HandOver(SlotControl(k), "labelling a trace", [&](CChro& c) { updatePeptideLabels(&c); });
}

void CTraceView::LoadAllTraces() {
    CVXResults* r = results();
    if (!r) return;
    if (CZarDoc* doc = GetDocument()) labelledFor_ = doc->GetViewType();
    const int n = std::clamp(r->displaySlotCount, 0, int(kMaxSlots));
    // Stops at the shorter of the slot count and the mapping. Each control gets its slot index
    // before its trace is loaded.
    for (int k = 0; k < n && k < static_cast<int>(r->slotArray.size()); ++k) {
        HandOver(SlotControl(k), "numbering a trace",
                 [&](CChro& c) { c.Call(&IChro::put_IndexNumber, k); });
        LoadTrace(r->slotArray[k], k);
    }
    // No scan picked yet (a negative time): no marker.
    CVXUserResult* u = userResult(r->currentTraceNumber);
    const double t = u ? u->currentScanPosition : -1.0;
    const int slot = GetTraceSlot(r->currentTraceNumber);
    if (t >= 0.0 && slot >= 0) moveScanMarker(slot, r->currentTraceNumber, t);
}

// Besides reloading, this resets each visible slot's focus and marker. Only the slot showing the
// current trace gets the focus, and it gets the marker only when a scan is picked. Every other
// slot loses both.
void CTraceView::ReloadVisibleTraces() {
    CVXResults* r = results();
    if (!r) return;
    const int n = std::clamp(r->displaySlotCount, 0, int(kMaxSlots));
    CVXUserResult* cu = userResult(r->currentTraceNumber);
    const double t = cu ? cu->currentScanPosition : -1.0;
    for (int k = 0; k < n && k < static_cast<int>(r->slotArray.size()); ++k) {
        const bool current = r->slotArray[k] == r->currentTraceNumber;
        HandOver(SlotControl(k), "reloading a trace", [&](CChro& c) {
            c.Call(&IChro::put_IndexNumber, k);
            LoadTrace(r->slotArray[k], k);
            setFocusRect(&c, current);
            showScanMarker(current && t >= 0.0, r->slotArray[k], t, &c);
        });
    }
}

bool CTraceView::IsTraceShown(int trace) const {
    return GetTraceSlot(trace) >= 0;
}

// -1 when the trace is not in the first min(displaySlotCount, slotArray size) entries. A trace
// listed twice is found in its first slot.
int CTraceView::GetTraceSlot(int trace) const {
    CVXResults* r = results();
    if (!r || r->slotArray.empty() || r->displaySlotCount < 1) return -1;
    const int n = std::min<int>(r->displaySlotCount, static_cast<int>(r->slotArray.size()));
    for (int k = 0; k < n; ++k)
        if (r->slotArray[k] == trace) return k;
    return -1;
}

void CTraceView::OnVScroll(ScrollStep step, int position) {
    CVXResults* r = results();
    if (!r) return;
    const int p = std::max(1, r->tracesPerPage);
    // Positions are 1-based, the first shown trace plus one. For example, 12 traces at 5 per page
    // give a last position of 8; from position 7 a PageForward gives min(8, 12) = 8.
    const int last = std::max(1, r->tracesDefined - p + 1);
    const int pos = r->slotArray.empty() ? 1 : r->slotArray[0] + 1;
    int next = pos;
    switch (step) {
        case ScrollStep::LineBack:
            next = std::max(1, pos - 1);
            break;
        case ScrollStep::LineForward:
            next = std::min(last, pos + 1);
            break;
        case ScrollStep::PageBack:
            next = std::max(1, pos - p);
            break;
        case ScrollStep::PageForward:
            next = std::min(last, pos + p);
            break;
        case ScrollStep::ThumbPosition:
        case ScrollStep::ThumbTrack:
            next = std::clamp(position, 1, last);
            break;
    }
    // A step that lands on the current position changes nothing.
    if (next == pos) return;
    const int n = std::clamp(r->displaySlotCount, 0, int(kMaxSlots));
    // The mapping is rewritten as consecutive traces starting at next - 1. For example, next = 8
    // with 5 slots shows traces 7..11, and any entries past the slot count are dropped.
    r->slotArray.resize(n);
    for (int k = 0; k < n; ++k) r->slotArray[k] = next + k - 1;
    ReloadVisibleTraces();
    // Blocked so that setting the bar's value does not come back as another scroll step.
    const QSignalBlocker block(scrollBar_);
    scrollBar_->setValue(next);
}

void CTraceView::showScanMarker(bool show, int trace, double time, CChro* c) {
    // A slot with no control, or a control with no interface, is left alone.
    if (!c || !c->Interface()) return;
    CVXUserResult* u = userResult(trace);
    if (show && u)
        c->Call(&IChro::ShowPositionMarker, 1, TraceMarkerTime(u->chro, time));
    else
        c->Call(&IChro::ShowPositionMarker, 0, 0.0);
}

void CTraceView::moveScanMarker(int slot, int trace, double time) {
    HandOver(SlotControl(slot), "moving the scan marker",
             [&](CChro& c) { showScanMarker(true, trace, time, &c); });
}

void CTraceView::setFocusRect(CChro* c, bool on) {
    if (c && c->Interface()) c->SetShowFocusRect(on);
}

void CTraceView::OnChroLButtonDown(int slot, int trace) {
    CVXResults* r = results();
    // A click on the current trace, or on a trace that does not exist, changes nothing.
    if (!r || trace == r->currentTraceNumber || !userResult(trace)) return;
    const int oldSlot = GetTraceSlot(r->currentTraceNumber);
    // The old slot loses its marker and focus only when it is a different slot from the one
    // clicked.
    if (oldSlot >= 0 && oldSlot != slot) {
        const int oldTrace = r->currentTraceNumber;
        HandOver(SlotControl(oldSlot), "changing the current trace", [&](CChro& c) {
            showScanMarker(false, oldTrace, 0.0, &c);
            setFocusRect(&c, false);
        });
    }
    // The clicked trace becomes the current trace, slot and user result at once.
    r->currentTraceNumber = trace;
    r->currentTraceSlot = slot;
    r->currentUserResult = trace;
    const double t = GetDocument()->GetCurrentRetentionTime();
    HandOver(SlotControl(slot), "showing the current trace", [&](CChro& c) {
        // With a positive current retention time the new slot gets the marker and the focus.
        // Otherwise it only gets the focus rectangle, drawn immediately.
        if (t > 0.0) {
            showScanMarker(true, trace, t, &c);
            setFocusRect(&c, true);
        } else {
            c.Call(&IChro::ShowFocusRectImmediate, 1);
        }
    });
    // The other views are told with this view as the sender; the command states follow.
    GetDocument()->UpdateAllViews(this, kHintScanRange);
    CommandStateChanged();
}

void CTraceView::OnChroLButtonUp(int slot, int, bool valid, double time, double intensity) {
    if (!valid) return;
    CVXResults* r = results();
    // The click acts on the current trace's user result; the slot is used only to place the
    // marker.
    CVXUserResult* u = r ? userResult(r->currentTraceNumber) : nullptr;
    if (u) {
        // The clicked time is snapped with TraceScanTime and stored even when it is negative,
        // which leaves no scan picked. Only a time of 0 or more moves the marker and notifies the
        // other views.
        const double scanTime = TraceScanTime(u->chro, time);
        u->currentScanPosition = scanTime;
        if (scanTime >= 0.0) {
            moveScanMarker(slot, r->currentTraceNumber, scanTime);
            GetDocument()->UpdateAllViews(this, kHintScanRange);
        }
    }
    // Emitted for every valid click, with the raw time rather than the snapped one.
    emit traceClicked(time, intensity);
}

void CTraceView::OnChroZoom(int slot, int trace, bool valid, double startTime,
                            double startIntensity, double endTime, double endIntensity) {
    if (!valid) return;
    CVXUserResult* u = userResult(trace);
    if (!u) return;
    ZoomToBox(SlotControl(slot), u->chro, u->chroDisplay,
              {u->chro.dataTimeStart, u->chro.dataTimeEnd}, startTime, startIntensity, endTime,
              endIntensity);
    // Ordered so a drag from 12.0 back to 8.5 broadcasts 8.5..12.0.
    BroadcastRange(std::min(startTime, endTime), std::max(startTime, endTime));
    CommandStateChanged();
}

void CTraceView::OnChroArrowKey(int slot, int trace, bool right) {
    CVXUserResult* u = userResult(trace);
    if (!u) return;
    const PlotRange full{u->chro.dataTimeStart, u->chro.dataTimeEnd};
    CVXChroDisplay& d = u->chroDisplay;
    // The limits are resent only when the display record actually moved.
    const bool moved = right ? ScrollTraceXRangeRight(d, full, kScrollFactor)
                             : ScrollTraceXRangeLeft(d, full, kScrollFactor);
    if (moved) applyTraceLimits(slot, trace);
}

void CTraceView::applyTraceLimits(int slot, int trace) {
    CVXUserResult* u = userResult(trace);
    if (!u) return;
    HandOver(SlotControl(slot), "showing a time range", [&](CChro& c) {
        ApplyTraceXLimits(c, u->chroDisplay, {u->chro.dataTimeStart, u->chro.dataTimeEnd});
        ApplyTraceYLimits(c, u->chro, u->chroDisplay);
    });
}

void CTraceView::BroadcastRange(double start, double end) {
    CZarDoc* doc = GetDocument();
    if (!doc) return;
    // The document's selected range and the time-range takers are always updated. After that, only
    // the Summary, Massmap and Pepmap layouts also get the range.
    doc->SetSelectedRange(start, end);
    BroadcastToTimeRangeTakers(start, end);
    switch (doc->GetViewType()) {
        case ViewType::Summary:
            doc->SetSummaryRange(start, end);
            break;
        case ViewType::Massmap:
            doc->SetMassmapRange(start, end);
            break;
        case ViewType::Pepmap:
            if (CPepmapEngine* engine = doc->GetPepmapEngine())
                engine->SetScanRangeFromTimes(start, end);
            break;
        default:
            break;
    }
    // The MSn time range is set only when frame services exist.
    if (CFrameServices* frame = CFrameServices::Get()) frame->SetMSnTimeRange(start, end);
}

void CTraceView::OnCommand(int id) {
    CVXResults* r = results();
    if (!r) return;
    const int trace = r->currentTraceNumber;
    const int slot = GetTraceSlot(trace);
    CVXUserResult* u = userResult(trace);
    // Ranges and the search and deconvolution commands do not need a current user result. They
    // return before the command states are refreshed.
    if (id == ID_PLOT_RANGES) {
        openRanges();
        return;
    }
    if (id == ID_PLOT_SORVEX_DTA || id == ID_PLOT_SORVEX_SEARCH || id == ID_PLOT_ZARMASS) {
        if (CFrameServices* frame = CFrameServices::Get()) RunFrameCommand(id, *frame);
        return;
    }
    if (!u) return;
    CVXChroDisplay& d = u->chroDisplay;
    const PlotRange xFull{u->chro.dataTimeStart, u->chro.dataTimeEnd};
    // The full Y range runs from zero to the trace's highest intensity.
    const PlotRange yFull{0.0, u->chro.dataIntensityHigh};
    switch (id) {
        case ID_PLOT_ZOOM_IN_Y:
        case ID_PLOT_ZOOM_OUT_Y:
        case ID_PLOT_NORMALIZE:
        case ID_PLOT_ZOOM_IN_X:
        case ID_PLOT_ZOOM_OUT_X:
        case ID_PLOT_DISPLAY_ALL:
        case ID_PLOT_RESET_SCALING: {
            const int changed = ZoomTrace(id, d, xFull, yFull);
            if (changed != kZoomChangedNothing) applyTraceLimits(slot, trace);
            // A new time range is everybody's.
            if (changed & kZoomChangedX) {
                const PlotRange shown = ShownTimeRange(d, xFull);
                BroadcastRange(shown.low, shown.high);
            }
            break;
        }
        case ID_PLOT_TRACE_COPY:
            // The trace is loaded into an off-screen control at slot index 0 and copied from
            // there.
            if (std::unique_ptr<CChro> offscreen = CreateOffscreenControl(0, u->Name())) {
                LoadTrace(trace, 0, offscreen.get());
                Guarded("copying", [&] { offscreen->Call(&IChro::CopyToClipboard); });
            }
            break;
        case ID_PLOT_TRACE_PRINT:
            PrintWithDialog();
            break;
        case ID_PLOT_EXPORT_CHROMATOGRAM:
            ExportChromatogramText();
            break;
        case ID_PLOT_DISPLAY_OPTIONS:
            openDisplayOptions();
            break;
        default:
            break;
    }
    // Refreshed after every command that needs a user result, even unknown ones.
    CommandStateChanged();
}

bool CTraceView::ExportChromatogramText() {
    CVXResults* r = results();
    CVXUserResult* u = r ? userResult(r->currentTraceNumber) : nullptr;
    if (!u) return false;
    // An unnamed trace gets a 1-based title; for example, trace 0 becomes "User trace 1".
    const QString title = u->Name().isEmpty()
                              ? QStringLiteral("User trace %1").arg(r->currentTraceNumber + 1)
                              : u->Name();
    const CVXChroDisplay& d = u->chroDisplay;
    // Exports the zoomed time window when there is one, otherwise the trace's full data time
    // range.
    const double start = d.xZoomed ? d.xStart : u->chro.dataTimeStart;
    const double end = d.xZoomed ? d.xEnd : u->chro.dataTimeEnd;
    return CopyTextToClipboard(
        ChromatogramText(title, u->chro, start, end, GetDocument()->ListSeparator()));
}

bool CTraceView::HasViewCommand(int id) const {
    // Every id numbered from Zoom In Y up to Reset Scaling counts, as well as Print.
    return id == ID_FILE_PRINT || (id >= ID_PLOT_ZOOM_IN_Y && id <= ID_PLOT_RESET_SCALING);
}

bool CTraceView::IsViewCommandEnabled(int id) const {
    CVXResults* r = results();
    CVXUserResult* u = r ? userResult(r->currentTraceNumber) : nullptr;
    if (!u || !HasViewCommand(id)) return false;
    // Print needs only a current user result; the zoom ids also depend on IsTraceZoomEnabled for
    // its display record.
    return id == ID_FILE_PRINT || IsTraceZoomEnabled(id, u->chroDisplay);
}

void CTraceView::OnViewCommand(int id) {
    // Checks the enabled state again, so a disabled command does nothing.
    if (!IsViewCommandEnabled(id)) return;
    if (id == ID_FILE_PRINT)
        PrintWithDialog();
    else
        OnCommand(id);
}

void CTraceView::PrintPages(QPainter& painter, QPrinter& printer) {
    const PrinterPage p = PrintablePage(printer);
    PrintPage(painter, p.page, p.dpi, p.dpi, p.landscape);
}

void CTraceView::PrintPage(QPainter& painter, const QRect& page, int dpiX, int dpiY,
                           bool landscape) {
    CVXResults* r = results();
    CVXUserResult* u = r ? userResult(r->currentTraceNumber) : nullptr;
    if (!u) return;
    // One off-screen control, loaded with the current trace, is drawn into the plot rectangle. The
    // trace name is passed twice.
    PrintThroughOffscreenControls(
        painter, page, dpiX, dpiY, landscape, u->Name(), 1, u->Name(),
        [&](int, CChro& c) { LoadTrace(r->currentTraceNumber, 0, &c); },
        [&](const QRect& plot, const std::vector<CChro*>& controls) {
            DrawChroControl(*controls.front(), painter, plot);
        });
}

void CTraceView::AddTextLabel(const QString& text, double x, double y, VXPlot_LabelParams* params) {
    // Labels are added to slot 0's control only.
    HandOver(SlotControl(0), "adding a label",
             [&](CChro& c) { c.Call(&IChro::AddTextLabel, WideText(text), x, y, params); });
}

void CTraceView::ClearTextLabels() {
    HandOver(SlotControl(0), "clearing labels", [](CChro& c) { c.Call(&IChro::ClearTextLabel); });
}

void CTraceView::openRanges() {
    CZarDoc* doc = GetDocument();
    CVXResults* r = results();
    if (!doc || !r) return;
    CUserTraceDialog dialog(this);
    dialog.SetTitle(QStringLiteral("Chromatogram Ranges"));
    dialog.SetScanFilters(doc->GetScanFilterList());
    // The dialog starts from the stored trace definitions, or from DefaultTraceDefinitions when
    // none are stored. Cancelling changes nothing.
    dialog.SetTraces(r->userTraceDefs.GetSize() > 0 ? r->userTraceDefs : DefaultTraceDefinitions());
    if (dialog.DoModal() != QDialog::Accepted) return;
    dialog.GetTraces(r->userTraceDefs);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Each read runs only after the one before it has succeeded. The column is rebuilt and the
    // other views are told whatever the reads returned.
    if (doc->ReadChromatogram(false, true) && doc->ReadChromatogramsRange(true, true, true))
        doc->ReadChromatograms(true, true, true);
    CreateTraceControls(true);
    LayoutControls();
    LoadAllTraces();
    doc->UpdateAllViews(this, kHintRefillResults);
    // Restored here, matching the wait cursor set above.
    QApplication::restoreOverrideCursor();
}

void CTraceView::openDisplayOptions() {
    CVXResults* r = results();
    CVXUserResult* u = r ? userResult(r->currentTraceNumber) : nullptr;
    if (!u) return;
    CChroDisplayOptionsDialog dialog(this);
    const CVXChroDisplay& d = u->chroDisplay;
    dialog.labelThreshold = d.labelThreshold;
    dialog.labelBasePeak = d.labelBasePeak;
    dialog.labelFlags = d.labelFlags;
    dialog.labelRetentionTime = d.labelRetentionTime;
    dialog.labelScanNumber = d.labelScanNumber;
    // The signal-to-noise option is not offered, and label decimals are not changed by this
    // dialog.
    dialog.offerSignalToNoise = 0;
    if (dialog.DoModal() != QDialog::Accepted) return;
    auto write = [&](CVXChroDisplay& t) {
        t.labelThreshold = dialog.labelThreshold;
        t.labelBasePeak = dialog.labelBasePeak;
        t.labelFlags = dialog.labelFlags;
        t.labelRetentionTime = dialog.labelRetentionTime;
        t.labelScanNumber = dialog.labelScanNumber;
    };
    // Apply to all writes the labels of every user result and sends a refill hint to all views.
    // Otherwise only the current trace changes and is reloaded, and only if it is on show.
    if (dialog.applyToAll) {
        for (CVXUserResult& each : r->userResults) write(each.chroDisplay);
        GetDocument()->UpdateAllViews(nullptr, kHintRefillResults);
    } else {
        write(u->chroDisplay);
        const int slot = GetTraceSlot(r->currentTraceNumber);
        if (slot >= 0) LoadTrace(r->currentTraceNumber, slot);
    }
}

std::unique_ptr<QMenu> CTraceView::BuildContextMenu() {
    CVXResults* r = results();
    CVXUserResult* u = r ? userResult(r->currentTraceNumber) : nullptr;
    // The menu is always built, even without a current user result. Items are then enabled by id.
    auto menu = std::make_unique<QMenu>(this);
    const auto run = [this](int command) { OnCommand(command); };
    auto add = [&run](QMenu* m, int id, const char* text) {
        return AddCommandItem(m, id, text, run);
    };
    add(menu.get(), ID_PLOT_TRACE_COPY, "&Copy");
    add(menu.get(), ID_PLOT_TRACE_PRINT, "&Print...");
    QMenu* exportMenu = menu->addMenu(QStringLiteral("&Export"));
    add(exportMenu, ID_PLOT_EXPORT_CHROMATOGRAM, "Clipboard (&Chromatogram)");
    menu->addSeparator();
    AddZoomItems(menu.get(), run);
    menu->addSeparator();
    add(menu.get(), ID_PLOT_DISPLAY_OPTIONS, "&Display Options...");
    add(menu.get(), ID_PLOT_RANGES, "&Ranges...");
    menu->addSeparator();
    AddSearchItems(menu.get(), run);
    const ViewType viewType = GetDocument() ? GetDocument()->GetViewType() : ViewType::None;
    const bool msTrace = u && u->chro.detectorType == kVXMSDevice;
    ForEachCommandItem(menu.get(), [&](QAction* a, int id) {
        switch (id) {
            // Zoom In Y and Zoom In X are not listed here, so they keep the state AddCommandItem
            // gave them.
            case ID_PLOT_ZOOM_OUT_Y:
            case ID_PLOT_NORMALIZE:
            case ID_PLOT_ZOOM_OUT_X:
            case ID_PLOT_DISPLAY_ALL:
            case ID_PLOT_RESET_SCALING:
                a->setEnabled(u && IsTraceZoomEnabled(id, u->chroDisplay));
                break;
            // The search and deconvolution items are the main window's commands: enabled only
            // when something answers them.
            case ID_PLOT_SORVEX_DTA:
            case ID_PLOT_SORVEX_SEARCH:
                a->setEnabled((viewType == ViewType::Plot || viewType == ViewType::Summary) &&
                              msTrace && HasFrameCommand(id));
                break;
            case ID_PLOT_ZARMASS:
                a->setEnabled(viewType == ViewType::Zarmass && HasFrameCommand(id));
                break;
            default:
                break;
        }
    });
    return menu;
}

}  // namespace zar
