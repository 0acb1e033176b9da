/*
 * Shows the light and heavy forms of one search hit: each form's mass, its ratio text and its
 * editable time range, plus two chromatograms with marked peak ranges. SetXpressEntry fills sides_
 * from the hit and starts a background job tagged with serial_. The worker posts its result back
 * to receiver_ as kMsgIcatReady, and takeResult discards results with an older serial, starts any
 * pending entry and loads the traces, markers and plot window. Calculate ratio reads the edits
 * through exchange(true) and re-runs the job on a copy of the hit that carries the edited scan
 * ranges. Update table posts the measured hit to the main window, while zoom, scrolling and
 * printing all work on the display state kept in traces_.
 */
#include "spectrumviews/views/IcatView.h"

#include "document/SorvexResults.h"
#include "document/ZarMessages.h"
#include "document/hub/PlotRange.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "frame/LoadingResults.h"
#include "frame/ProgramPrinter.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "platform/controls/DialogBase.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/core/Status.h"
#include "platform/gui/PrintJob.h"
#include "platform/messages/WindowWorker.h"
#include "platform/rawfile/VRawfile.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/PlotFeeding.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zar {

using namespace ZAR_PLOTLib;

namespace {

// The worker's result, posted to the page's own receiver: wParam the entry's number, lParam
// the kind of job.
constexpr unsigned kMsgIcatReady = WM_USER + 0x302;

// The ratio texts of the two forms from their areas: the light form's to 1 and 1 to the heavy
// form's.
void RatioTexts(double lightArea, double heavyArea, QString& lightText, QString& heavyText) {
    // For example, a light area of 200 and a heavy area of 500 give a heavy text of "1 : 2.50" and
    // a light text of "0.40 : 1". A zero light area leaves both texts empty, and a zero heavy area
    // leaves the light text empty.
    heavyText = lightArea != 0.0 ? QCFormat("1 : %.2lf", heavyArea / lightArea) : QString();
    const double lightToHeavy = heavyArea != 0.0 ? lightArea / heavyArea : 0.0;
    lightText = lightToHeavy != 0.0 ? QCFormat("%.2lf : 1", lightToHeavy) : QString();
}

// Time limits of the edits, wide enough for the run's ends as the edits show them.
double LowerLimit(double time) {
    // The time is rounded down to hundredths, so 12.347 becomes 12.34 and an edit showing two
    // decimals still admits the run's first time; UpperLimit rounds up the same way, so 12.341
    // becomes 12.35.
    return std::floor(time * 100.0) / 100.0;
}
double UpperLimit(double time) {
    return std::ceil(time * 100.0) / 100.0;
}

// The height of a trace at a scan as its line is drawn: the scan's own point, or between the
// points of the full-MS scans around it.
double IntensityAtScan(const CVXChro& chro, int scan, double time) {
    const auto& points = chro.points;
    // The binary search assumes the points are sorted by scan number, and loadTracePoints pushes
    // them in rising scan order.
    const auto after =
        std::lower_bound(points.begin(), points.end(), scan,
                         [](const CVXDataPeak& p, int s) { return p.nScanPosition < s; });
    if (after != points.end() && after->nScanPosition == scan) return after->dIntensity;
    // A scan before the first point or after the last one gives 0, because the code does not
    // extrapolate.
    if (after == points.begin() || after == points.end()) return 0.0;
    const CVXDataPeak& a = *(after - 1);
    const CVXDataPeak& b = *after;
    // When the two neighbours share a time, or their times run backwards, the earlier point's
    // height is used and no division by zero occurs.
    if (!(b.dPosition > a.dPosition)) return a.dIntensity;
    // For example, a at 10.0 with 100 and b at 10.2 with 300, at time 10.05, give f = 0.25 and a
    // height of 150. The clamp keeps a time outside a..b on the line's ends.
    const double f = std::clamp((time - a.dPosition) / (b.dPosition - a.dPosition), 0.0, 1.0);
    return a.dIntensity + f * (b.dIntensity - a.dIntensity);
}

}  // namespace

// The left panel holds the charge and tolerance fields, one group box per form and the two
// buttons. The chromatogram controls are inserted into plotLayout_ later, by createControls.
CIcatView::CIcatView(CResultsFormHost* owner, QWidget* parent)
    : CResultsFormView(owner, parent),
      CChroPane(this, "XPRESS"),
      calculate_(new QPushButton(QStringLiteral("&Calculate ratio"), this)),
      update_(new QPushButton(QStringLiteral("&Update table"), this)),
      charges_(new QComboBox(this)),
      toleranceEdit_(new CDoubleEditCtrl(this)),
      plotLayout_(new QVBoxLayout),
      receiver_(new MessageReceiver(this)) {
    setObjectName(QStringLiteral("CIcatView"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* top = new QFormLayout;
    auto* chargeLabel = new QLabel(QStringLiteral("C&harge:"), this);
    chargeLabel->setBuddy(charges_);
    top->addRow(chargeLabel, charges_);
    auto* toleranceLabel = new QLabel(QStringLiteral("&Mass tolerance:"), this);
    toleranceLabel->setBuddy(toleranceEdit_);
    top->addRow(toleranceLabel, toleranceEdit_);
    left->addLayout(top);
    struct GroupText {
        const char* title;
        const char* start;
        const char* end;
    };
    // The titles are chosen by array index, while loadControl picks its heading by kLight, so the
    // order of the form indices must match this array.
    const GroupText groups[kFormCount] = {{"Light (D0)", "&Start time:", "&End time:"},
                                          {"Heavy (D8)", "Sta&rt time:", "E&nd time:"}};
    for (int form = 0; form < kFormCount; ++form) {
        auto* box = new QGroupBox(QString::fromLatin1(groups[form].title), this);
        auto* rows = new QFormLayout(box);
        SideWidgets& w = widgets_[form];
        w.ratio = new QLineEdit(box);
        w.ratio->setReadOnly(true);
        w.mass = new CDoubleEditCtrl(box);
        // The mass is never typed: it comes only from the hit or from a calculation result.
        w.mass->setReadOnly(true);
        w.start = new CDoubleEditCtrl(box);
        w.end = new CDoubleEditCtrl(box);
        rows->addRow(QStringLiteral("Ratio:"), w.ratio);
        rows->addRow(QStringLiteral("Mass:"), w.mass);
        // Both forms have a start and an end time: a message names the form too.
        const QLatin1String title(groups[form].title);
        w.start->setAccessibleName(QStringLiteral("%1 start time").arg(title));
        w.end->setAccessibleName(QStringLiteral("%1 end time").arg(title));
        auto* startLabel = new QLabel(QString::fromLatin1(groups[form].start), box);
        startLabel->setBuddy(w.start);
        rows->addRow(startLabel, w.start);
        auto* endLabel = new QLabel(QString::fromLatin1(groups[form].end), box);
        endLabel->setBuddy(w.end);
        rows->addRow(endLabel, w.end);
        left->addWidget(box);
    }
    left->addWidget(calculate_);
    left->addWidget(update_);
    left->addStretch(1);
    auto* leftPanel = new QWidget(this);
    leftPanel->setLayout(left);
    leftPanel->setFixedWidth(210);
    layout->addWidget(leftPanel);
    auto* scrollBar = new QScrollBar(Qt::Horizontal, this);
    // The scroll bar goes in first; createControls inserts each control at its form index, so both
    // plots sit above the scroll bar.
    plotLayout_->addWidget(scrollBar);
    layout->addLayout(plotLayout_, 1);

    // Both buttons stay disabled until an entry has been quantified (calculate) or a measured
    // ratio exists (update).
    calculate_->setEnabled(false);
    update_->setEnabled(false);
    AttachTimeScrollBar(scrollBar);
    connect(calculate_, &QPushButton::clicked, this, &CIcatView::OnCalculateRatio);
    connect(update_, &QPushButton::clicked, this, &CIcatView::OnUpdateTable);
    // The worker posts its result here, so takeResult runs on the GUI thread.
    receiver_->messageMap().on(kMsgIcatReady, [this](const Message& m) -> LRESULT {
        takeResult(m);
        return 0;
    });
    // The worker's end comes after its result was taken (a waiting entry has started by then).
    connect(&worker_.Worker(), &CWindowWorker::ended, this, [this] {
        // workEnded is therefore emitted only once no job is running, including a pending entry's
        // job started by takeResult.
        if (!IsWorking()) emit workEnded();
    });
}

CIcatView::~CIcatView() {
    // Any running job is cancelled and waited for before the members go away, because the job
    // names receiver_ as its target.
    worker_.Cancel();
    worker_.Wait();
    // startJob sets the wait cursor and only takeResult clears it, so a view destroyed during a
    // job restores the cursor here.
    if (busy_) QApplication::restoreOverrideCursor();
}

void CIcatView::OnInitialUpdate() {
    // Runs once, even if the host calls it again.
    if (initialised_) return;
    initialised_ = true;
    createControls();
    // Without an entry the edits take the defaults; with an entry already set, SetXpressEntry has
    // filled them.
    if (!entry_.isValid()) {
        followDocumentTolerance();
        initialiseEdits();
        exchange(false);
        calculate_->setEnabled(false);
        update_->setEnabled(false);
    }
    SetScrollRange(fullStart_, fullEnd_);
    // A charge list filled from an entry's charge is kept; otherwise the list gets kInitialCharges
    // items.
    if (chargeCount_ == 0) SetChargeList(kInitialCharges);
}

void CIcatView::createControls() {
    for (int form = 0; form < kFormCount; ++form) {
        TraceState& t = traces_[form];
        // Only missing controls are created, so a repeated call keeps existing plots.
        if (t.control) continue;
        std::unique_ptr<CChro> control =
            CreateChroControl(QRect(145, 40 + form * 195, 705, 190), 0, form, QString());
        // When creation fails, t.control stays null; later code checks the control or passes the
        // null pointer to HandOver.
        if (!control) continue;
        HandOver(control.get(), "initialising a chromatogram",
                 [&](CChro& c) { c.Call(&IChro::InitializeMarker, &t.marker); });
        control->setMinimumSize(200, 120);
        plotLayout_->insertWidget(form, control.get(), 1);
        t.control = std::move(control);
    }
}

void CIcatView::initialiseEdits() {
    CZarDoc* doc = CZarDoc::GetDoc();
    // The time edits are bounded by the run's start and end, rounded outward; with no document
    // both bounds are 0.
    const double start = doc ? LowerLimit(doc->GetStartTime()) : 0.0;
    const double end = doc ? UpperLimit(doc->GetEndTime()) : 0.0;
    toleranceEdit_->Initialize(tolerance_, kMinTolerance, kMaxTolerance, 6, 2, 1, 0);
    for (int form = 0; form < kFormCount; ++form) {
        const Side& s = sides_[form];
        SideWidgets& w = widgets_[form];
        w.mass->Initialize(s.mass, 0.0, kMaxMass, 11, 2, 1, 0);
        w.start->Initialize(s.startTime, start, end, 6, 2, 1, 0);
        w.end->Initialize(s.endTime, start, end, 6, 2, 1, 0);
    }
}

// With save false, tolerance_ and sides_ are written into the widgets. With save true, the
// modified edits are read into copies and checked, and the copies are committed only when every
// check passes, so a failure changes nothing.
bool CIcatView::exchange(bool save) {
    if (!save) {
        toleranceEdit_->SetValue(tolerance_);
        for (int form = 0; form < kFormCount; ++form) {
            const Side& s = sides_[form];
            SideWidgets& w = widgets_[form];
            w.ratio->setText(s.ratioText);
            w.mass->SetValue(s.mass);
            w.start->SetValue(s.startTime);
            w.end->SetValue(s.endTime);
        }
        return true;
    }
    // Only what the user changed is read back: an edit left as shown keeps the exact value
    // (and the scan) behind its rounded text.
    CDataExchange dx(true);
    double tolerance = tolerance_;
    if (toleranceEdit_->isModified()) DDX_Double(dx, toleranceEdit_, tolerance);
    std::array<Side, kFormCount> sides = sides_;
    // typed[form][0] marks a typed start time and typed[form][1] a typed end time.
    std::array<std::array<bool, 2>, kFormCount> typed{};
    for (int form = 0; form < kFormCount; ++form) {
        SideWidgets& w = widgets_[form];
        if (w.start->isModified()) {
            DDX_Double(dx, w.start, sides[form].startTime);
            typed[form][0] = true;
        }
        if (w.end->isModified()) {
            DDX_Double(dx, w.end, sides[form].endTime);
            typed[form][1] = true;
        }
    }
    // A range that ends before it starts holds no scan: it would measure nothing.
    for (int form = 0; form < kFormCount && !dx.Failed(); ++form) {
        const Side& s = sides[form];
        if (s.startTime <= s.endTime) continue;
        if (typed[form][0])
            dx.Fail(widgets_[form].start,
                    QCFormat("Please enter a start time not later than the end time (%.2lf).",
                             s.endTime));
        else
            dx.Fail(widgets_[form].end,
                    QCFormat("Please enter an end time not earlier than the start time (%.2lf).",
                             s.startTime));
    }
    if (dx.Failed()) return false;
    CZarDoc* doc = CZarDoc::GetDoc();
    for (int form = 0; form < kFormCount; ++form) {
        // Scans are recomputed only for typed times; an untouched edit keeps the hit's scan, which
        // its rounded time might not map back to.
        if (typed[form][0] && doc)
            sides[form].firstScan = doc->RetentionTimeToScan(sides[form].startTime);
        if (typed[form][1] && doc)
            sides[form].lastScan = doc->RetentionTimeToScan(sides[form].endTime);
    }
    // The new values are committed only after every check has passed.
    tolerance_ = tolerance;
    sides_ = sides;
    return true;
}

void CIcatView::followDocumentTolerance() {
    const CZarDoc* doc = CZarDoc::GetDoc();
    // The document's tolerance is taken only when it changed since it was last followed, so a
    // tolerance the user typed survives entry changes while the document's value stays the same.
    if (!doc || doc->GetXpressTolerance() == documentTolerance_) return;
    documentTolerance_ = doc->GetXpressTolerance();
    tolerance_ = documentTolerance_;
}

const SearchHitRecord* CIcatView::entryHit() const {
    CZarDoc* doc = CZarDoc::GetDoc();
    CSorvexResults* set = doc ? doc->GetSorvexResults() : nullptr;
    // There is no hit while the results are loading or absent.
    if (!set || IsResultsLoading(set)) return nullptr;
    return set->FindHit(entry_);
}

double CIcatView::timeOfScan(int scan) const {
    CZarDoc* doc = CZarDoc::GetDoc();
    return doc ? doc->ScanToRetentionTime(scan) : 0.0;
}

int CIcatView::clampScan(int scan) const {
    int first = runFirstScan_;
    int last = runLastScan_;
    // Before any result has arrived (last is 0, or the range is reversed), the raw file's scan
    // range is used; with no raw file the scan is returned unchanged.
    if (last < first || last == 0) {
        CZarDoc* doc = CZarDoc::GetDoc();
        VRawfile* raw = doc ? doc->GetRawFile() : nullptr;
        if (!raw) return scan;
        first = raw->firstScan();
        last = raw->lastScan();
    }
    return last < first ? scan : std::clamp(scan, first, last);
}

void CIcatView::Display(const SelectedResult& item) {
    // The page quantifies hits of the search-engine results only.
    if (item.kind != ResultKind::Sorvex) {
        // Bumping the serial makes takeResult drop the result of any job still running.
        ++serial_;
        entry_ = HitNumber();
        clearEntry();
        return;
    }
    SetXpressEntry(item.hit, item.row);
}

void CIcatView::clearEntry() {
    SetTitle(QString());
    calculated_.reset();
    tableRatioText_.clear();
    for (Side& s : sides_) s = Side();
    exchange(false);
    calculate_->setEnabled(false);
    update_->setEnabled(false);
    clearTraces();
}

void CIcatView::clearTraces() {
    for (TraceState& t : traces_) {
        t.chro = CVXChro();
        t.display.xZoomed = 0;
        t.display.yZoomed = 0;
        HandOver(t.control.get(), "clearing a chromatogram", [](CChro& c) {
            c.Call(&IChro::SetPeakData, static_cast<VXPlot_DataPeak*>(nullptr), 0);
            c.Call(&IChro::ClearMarkerList);
        });
    }
    redraw();
}

void CIcatView::SetXpressEntry(HitNumber entry, int second) {
    // Each entry gets a new serial, and results tagged with an older one are dropped.
    ++serial_;
    entry_ = entry;
    second_ = second;
    calculated_.reset();
    tableRatioText_.clear();
    calculate_->setEnabled(false);
    update_->setEnabled(false);
    const SearchHitRecord* hit = entryHit();
    // When the hit is missing, or the results are still loading, the page is cleared and any
    // pending entry is dropped.
    if (!hit) {
        entryPending_ = false;
        clearEntry();
        return;
    }
    SetTitle(QStringLiteral("XPRESS - ") + hit->fileInformation.trimmed());
    int first = 0;
    int last = 0;
    int charge = 0;
    // The list is sized to the charge so that its last item, the charge itself, is selected: a
    // charge of 3 gives the items 1, 2 and 3 with 3 current. When parsing fails, charge_ becomes
    // 0.
    if (ParseSpectrumScans(hit->fileInformation, first, last, charge) && charge > 0)
        SetChargeList(charge);
    charge_ = charge;
    followDocumentTolerance();

    Side& light = sides_[kLight];
    Side& heavy = sides_[kHeavy];
    light.mass = hit->lightMass;
    heavy.mass = hit->heavyMass;
    light.firstScan = hit->lightPeakStart;
    light.lastScan = hit->lightPeakEnd;
    heavy.firstScan = hit->heavyPeakStart;
    heavy.lastScan = hit->heavyPeakEnd;
    // The times are derived from the scans; the scans are the values sent to the worker.
    for (Side& s : sides_) {
        s.startTime = timeOfScan(s.firstScan);
        s.endTime = timeOfScan(s.lastScan);
    }
    RatioTexts(hit->lightArea, hit->heavyArea, light.ratioText, heavy.ratioText);
    initialiseEdits();
    exchange(false);

    // The chromatograms of another entry are not shown beside this one's values.
    clearTraces();
    // A hit without a ratio starts no job: its traces stay empty and Calculate stays disabled.
    if (hit->quantitationRatio == 0.0) {
        entryPending_ = false;
        return;
    }
    // A worker still runs: the newest entry is quantified as soon as it ends.
    if (busy_)
        entryPending_ = true;
    else
        startJob(kEntryJob, *hit);
}

void CIcatView::SetChargeList(int count) {
    chargeCount_ = count;
    // The list is rebuilt only when its size changes; the last item is selected either way.
    if (charges_->count() != count) {
        charges_->clear();
        for (int z = 1; z <= count; ++z) charges_->addItem(QString::number(z));
    }
    if (count > 0) charges_->setCurrentIndex(count - 1);
}

void CIcatView::startJob(JobKind kind, const SearchHitRecord& hit) {
    CZarDoc* doc = CZarDoc::GetDoc();
    if (!doc) return;
    XpressJob job;
    // An entry job quantifies the hit with its own ranges, and a calculate job uses the ranges
    // carried by the copy.
    job.kind = kind == kEntryJob ? XpressJobKind::kPeptide : XpressJobKind::kInRanges;
    job.rawFilePath = doc->GetRawFilePath();
    job.settings = doc->GetXpressSettings();
    job.settings.tolerance = tolerance_;
    job.hits.push_back(hit);
    job.target = receiver_;
    job.message = kMsgIcatReady;
    // The serial comes back as wParam and the job kind as lParam, which takeResult checks.
    job.wParam = serial_;
    job.lParam = kind;
    // When the worker does not start, busy_ stays false and no wait cursor is set.
    if (!worker_.Start(std::move(job))) return;
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CIcatView::OnCalculateRatio() {
    // Invalid edits stop here, after their message; a click while a job runs is ignored.
    if (!exchange(true) || busy_) return;
    const SearchHitRecord* hit = entryHit();
    if (!hit) return;
    // The stored hit stays unchanged: only this copy carries the edited scan ranges.
    SearchHitRecord copy = *hit;
    copy.lightPeakStart = sides_[kLight].firstScan;
    copy.lightPeakEnd = sides_[kLight].lastScan;
    copy.heavyPeakStart = sides_[kHeavy].firstScan;
    copy.heavyPeakEnd = sides_[kHeavy].lastScan;
    startJob(kCalculateJob, copy);
}

void CIcatView::takeResult(const Message& message) {
    // The code waits for the worker to finish before reading its result and before starting
    // another job.
    worker_.Wait();
    if (busy_) {
        busy_ = false;
        QApplication::restoreOverrideCursor();
    }
    // A stale result is ignored, but it frees the worker, so a pending entry's job starts now.
    if (message.wParam != serial_) {
        // The result of an entry no longer shown.
        if (entryPending_) {
            entryPending_ = false;
            if (const SearchHitRecord* hit = entryHit(); hit && hit->quantitationRatio != 0.0)
                startJob(kEntryJob, *hit);
        }
        return;
    }
    const auto* result = message.payloadAs<XpressJobResult>();
    const bool calculation = message.lParam == kCalculateJob;
    // A failed or empty result disables Update only after a calculation, leaving an entry's
    // earlier state as it was.
    if (!result || !result->opened || result->hits.empty()) {
        if (calculation) update_->setEnabled(false);
        if (result) ShowStatus(result->status);
        return;
    }
    CZarDoc* doc = CZarDoc::GetDoc();
    if (calculation) {
        const SearchHitRecord& copy = result->hits.front();
        RatioTexts(copy.lightArea, copy.heavyArea, sides_[kLight].ratioText,
                   sides_[kHeavy].ratioText);
        // tableRatioText_ keeps the new ratio's table text, even when the ratio is 0.
        tableRatioText_ = XpressRatioText(copy.quantitationRatio);
        sides_[kLight].mass = copy.lightMass;
        sides_[kHeavy].mass = copy.heavyMass;
        // No ratio is no result: the summary table keeps the ratio it has.
        const bool measured = copy.quantitationRatio != 0.0;
        // calculated_ holds only a measured hit, and OnUpdateTable requires one.
        if (measured)
            calculated_ = copy;
        else
            calculated_.reset();
        update_->setEnabled(measured);
        exchange(false);
        if (!measured)
            ZarMessageBox(QStringLiteral("No ratio could be calculated within these time ranges: "
                                         "one form or both show no signal there. The summary "
                                         "table keeps the entry's ratio."),
                          MB_OK | MB_ICONEXCLAMATION);
    }
    loadTracePoints(*result);
    setMarkers();
    const int scanWindow = doc ? doc->GetXpressSettings().scanWindow : 0;
    // An entry job's window is widened by the settings' scan window as well as the margin; a
    // calculation adds only the margin.
    loadControls(calculation ? kWindowMargin : scanWindow + kWindowMargin);
    // Calculate becomes available after any successful result for the shown entry.
    calculate_->setEnabled(true);
}

void CIcatView::loadTracePoints(const XpressJobResult& result) {
    // The run's scan range is kept for clampScan.
    runFirstScan_ = result.firstScan;
    runLastScan_ = result.lastScan;
    CZarDoc* doc = CZarDoc::GetDoc();
    VRawfile* raw = doc ? doc->GetRawFile() : nullptr;
    for (int form = 0; form < kFormCount; ++form) {
        const std::vector<double>& trace = form == kLight ? result.lightTrace : result.heavyTrace;
        CVXChro& chro = traces_[form].chro;
        chro = CVXChro();
        chro.detectorType = kVXMSDevice;
        chro.traceType = kVXTICTrace;
        chro.smoothingPoints = 0;
        // Every full-MS scan of the run, the last one included: the traces are read from those
        // scans only, and the MS/MS scans between them would draw as gaps down to nothing.
        const int count =
            std::min<int>(static_cast<int>(trace.size()), result.lastScan - result.firstScan + 1);
        chro.points.reserve(static_cast<size_t>(std::max(count, 0)));
        double highest = 0.0;
        QString filter;
        for (int i = 0; i < count; ++i) {
            const int scan = result.firstScan + i;
            double time = 0.0;
            if (!raw || !raw->scanToRetentionTime(scan, time)) continue;  // no such scan
            if (!raw->filterForScan(scan, filter) || !IsFullScanFilter(filter)) continue;
            double value = trace[static_cast<size_t>(i)];
            if (!(value > 0.0)) value = kLeastIntensity;  // also for a value that is no number
            // The points are pushed in rising scan order, which IntensityAtScan's binary search
            // needs.
            chro.points.push_back({time, value, 0.0f, scan});
            highest = std::max(highest, value);
        }
        // An empty trace leaves a height of 0 and the default time range.
        chro.normalizationLevel = highest;
        chro.dataIntensityLow = 0.0;
        chro.dataIntensityHigh = highest;
        if (!chro.points.empty()) {
            chro.dataTimeStart = chro.points.front().dPosition;
            chro.dataTimeEnd = chro.points.back().dPosition;
        }
    }
    double first = 0.0;
    double last = 0.0;
    // The full range changes only when both ends map to times.
    if (raw && raw->scanToRetentionTime(result.firstScan, first) &&
        raw->scanToRetentionTime(result.lastScan, last)) {
        fullStart_ = first;
        fullEnd_ = last;
    }
}

void CIcatView::setMarkers() {
    for (int form = 0; form < kFormCount; ++form) {
        VXPlot_Marker& m = traces_[form].marker;
        m.dStartPosition = timeOfScan(sides_[form].firstScan);
        m.dEndPosition = timeOfScan(sides_[form].lastScan);
        m.dStartIntensity = 0.0;
        m.dEndIntensity = 0.0;
    }
}

void CIcatView::loadControls(int margin) {
    // For example, a light range of scans 120 to 140, a heavy range of 125 to 150 and a margin of
    // 10 give scans 110 to 160, clamped to the run.
    const int low = std::min(sides_[kLight].firstScan, sides_[kHeavy].firstScan);
    const int high = std::max(sides_[kLight].lastScan, sides_[kHeavy].lastScan);
    double start = timeOfScan(clampScan(low - margin));
    double end = timeOfScan(clampScan(high + margin));
    // A window with no width, such as one where both ends clamp to the same scan, falls back to
    // the full range.
    if (end <= start) {
        start = fullStart_;
        end = fullEnd_;
    }
    for (int form = 0; form < kFormCount; ++form) {
        TraceState& t = traces_[form];
        // An empty trace keeps its display state and its control is not loaded.
        if (t.chro.points.empty()) continue;
        // The window counts as a zoomed view of the full range.
        t.display.xZoomed = 1;
        t.display.xStart = start;
        t.display.xEnd = end;
        t.display.yZoomed = 0;
        t.marker.lineColor = kMarkerColor;
        t.marker.fillColor = kMarkerColor;
        t.marker.bFill = 1;
        t.marker.symbol = VXPlot_MarkerSymbolType_Triangle;
        // Each marker triangle sits on the drawn line at its scan, found by IntensityAtScan.
        t.marker.dStartIntensity =
            IntensityAtScan(t.chro, sides_[form].firstScan, t.marker.dStartPosition);
        t.marker.dEndIntensity =
            IntensityAtScan(t.chro, sides_[form].lastScan, t.marker.dEndPosition);
        if (t.control) loadControl(form, *t.control, start, end);
    }
    redraw();
    // The scroll bar follows the new window.
    SetScrollRange(start, end);
}

void CIcatView::loadControl(int form, CChro& control, double start, double end) {
    const TraceState& t = traces_[form];
    HandOver(&control, "loading a chromatogram", [&](CChro& c) {
        // An empty trace passes null with a count of 0.
        c.Call(&IChro::SetPeakData, t.chro.points.empty() ? nullptr : t.chro.points.data(),
               static_cast<std::int32_t>(t.chro.points.size()));
        VXPlot_Filter filter;
        c.Call(&IChro::InitializeFilter, &filter);
        VXPlot_ChroInfo info;
        c.Call(&IChro::InitializeChroInfo, &info);
        info.eDetectorType = static_cast<decltype(info.eDetectorType)>(0);
        info.eTraceType = static_cast<VXPlot_ChroTraceTypes>(1);
        info.nSmoothingPoints = 0;
        info.eSmoothingType = static_cast<VXPlot_Smooth_Type>(1);
        c.Call(&IChro::SetTraceInfo, &info, &filter, 0, static_cast<VXPlot_MassRange*>(nullptr));

        VXPlot_Marker marker = t.marker;
        c.Call(&IChro::ClearMarkerList);
        c.Call(&IChro::SetMarkerList, &marker, 1);

        CZarDoc* doc = CZarDoc::GetDoc();
        BStr file(doc ? doc->GetRawFilePath() : QString());
        c.Call(&IChro::put_FileName, file.get());
        VXPlot_ChroLabels labels{};
        labels.bLabelRT = 1;
        labels.nLabelDecimals = 2;
        labels.dLabelThreshold = 0.0;
        c.Call(&IChro::SetLabelling, &labels);
        c.Call(&IChro::SetStyle, static_cast<VXPlot_ChroStyle>(t.display.plotStyle));
        c.Call(&IChro::SetXAxisLimits, start, end);
        c.Call(&IChro::SetYAxisLimits, t.chro.normalizationLevel, t.chro.dataIntensityLow,
               t.chro.dataIntensityHigh, 0.0, 100.0);
        c.Call(&IChro::put_EnableManualBaselineDrag, 0);
        c.Call(&IChro::put_EnableManualZoom, 1);
        // Which form a chromatogram shows, and at which m/z.
        QString heading = QString::fromLatin1(form == kLight ? "Light (D0)" : "Heavy (D8)");
        double mz = 0.0;
        // The m/z is added only for a positive mass when XpressMassToMz succeeds with the entry's
        // charge_.
        if (sides_[form].mass > 0.0 && XpressMassToMz(sides_[form].mass, charge_, mz))
            heading += QCFormat("  m/z %.2f", mz);
        c.Call(&IChro::SetHeading, WideText(heading));
    });
}

void CIcatView::applyLimits() {
    for (TraceState& t : traces_) {
        HandOver(t.control.get(), "showing the ranges", [&](CChro& c) {
            ApplyTraceXLimits(c, t.display, FullTimeRange());
            ApplyTraceYLimits(c, t.chro, t.display);
        });
    }
}

void CIcatView::followShownRange() {
    // Zoom and scrolling are applied to both traces alike, so the light trace's display stands for
    // both.
    const PlotRange shown = ShownTimeRange(traces_[kLight].display, FullTimeRange());
    SetScrollRange(shown.low, shown.high);
}

void CIcatView::redraw() {
    for (TraceState& t : traces_)
        if (t.control) t.control->RedrawControl();
    // What the window's print and zoom commands may do follows the zoom and the data.
    if (Owner()) Owner()->UpdateCommandUI();
}

QString CIcatView::RatioText(int form) const {
    return sides_[form].ratioText;
}

// ---- zoom and scrolling ----

bool CIcatView::IsCommandEnabled(int id) const {
    // Print and zoom both require points in both traces.
    const bool data = !traces_[kLight].chro.points.empty() && !traces_[kHeavy].chro.points.empty();
    if (!data) return false;
    if (id == ID_PLOT_TRACE_PRINT || id == ID_FILE_PRINT) return true;
    // A zoom command is enabled only when both traces allow it.
    return IsTraceZoomEnabled(id, traces_[kLight].display) &&
           IsTraceZoomEnabled(id, traces_[kHeavy].display);
}

std::unique_ptr<QMenu> CIcatView::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    // Each menu item goes through OnCommand, which checks the command again.
    const auto run = [this](int command) { OnCommand(command); };
    AddCommandItem(menu.get(), ID_PLOT_TRACE_PRINT, "&Print...", run);
    menu->addSeparator();
    AddZoomItems(menu.get(), run);
    ForEachCommandItem(menu.get(),
                       [this](QAction* a, int id) { a->setEnabled(IsCommandEnabled(id)); });
    return menu;
}

void CIcatView::OnCommand(int id) {
    // The check is repeated because commands can also come from the window's own menu.
    if (!IsCommandEnabled(id)) return;
    // The results window's Print prints the page as its own Print... does.
    if (id == ID_PLOT_TRACE_PRINT || id == ID_FILE_PRINT) {
        PrintWithDialog();
        return;
    }
    for (TraceState& t : traces_)
        ZoomTrace(id, t.display, FullTimeRange(), {0.0, t.chro.dataIntensityHigh});
    applyLimits();
    followShownRange();
    redraw();
}

void CIcatView::OnChroZoom(int, int, bool valid, double startTime, double startIntensity,
                           double endTime, double endIntensity) {
    // An invalid box is ignored; a valid box zooms both traces, so their time axes stay aligned.
    if (!valid) return;
    for (TraceState& t : traces_)
        ZoomToBox(t.control.get(), t.chro, t.display, FullTimeRange(), startTime, startIntensity,
                  endTime, endIntensity);
    redraw();
    followShownRange();
}

void CIcatView::ShowTimePercent(int position, int page) {
    // Without a full time range to take a percentage of, scrolling does nothing.
    if (!(FullTimeRange().span() > 0.0)) return;
    const PlotRange window = TimeWindowOfPercent(position, page);
    for (TraceState& t : traces_) {
        t.display.xZoomed = 1;
        t.display.xStart = window.low;
        t.display.xEnd = window.high;
    }
    applyLimits();
    redraw();
}

// ---- Update table ----

void CIcatView::OnUpdateTable() {
    // The update requires a measured result and a valid entry.
    if (!calculated_ || calculated_->quantitationRatio == 0.0 || !entry_.isValid()) return;
    CZarDoc* doc = CZarDoc::GetDoc();
    CFrameServices* frame = CFrameServices::Get();
    // Nothing is posted while the results are loading.
    if (!doc || !frame || IsResultsLoading(doc->GetSorvexResults())) return;
    // The main window writes the hit's new XPRESS block on its own thread; it gets a copy.
    XpressJobResult record;
    record.kind = XpressJobKind::kInRanges;
    record.opened = true;
    record.finished = true;
    record.processed = 1;
    record.hits.push_back(*calculated_);
    // wParam carries the entry's number. calculated_ is kept, so the same result can be posted
    // again.
    PostMessage(frame->Window(), kMsgXpressUpdated, static_cast<WPARAM>(entry_.value()), 1,
                std::move(record));
}

// ---- printing ----

bool CIcatView::PrintWithDialog() {
    CZarDoc* doc = CZarDoc::GetDoc();
    const QString run = doc ? QFileInfo(doc->GetRawFilePath()).completeBaseName() : QString();
    const QString name =
        run.isEmpty() ? QStringLiteral("XPRESS") : run + QStringLiteral(" - XPRESS");
    PrintDialogOptions options;
    // Page ranges are turned off in the print dialog.
    options.pageRanges = false;
    return RunPrintDialog(ProgramPrinter(), this, name, options,
                          [this](QPainter& painter, QPrinter& printer) {
                              const PrinterPage p = PrintablePage(printer);
                              PrintPage(painter, p.page, p.dpi, p.dpi, p.landscape);
                          });
}

void CIcatView::PrintPage(QPainter& painter, const QRect& page, int dpiX, int dpiY,
                          bool landscape) {
    const auto load = [this](int form, CChro& c) {
        const PlotRange shown = ShownTimeRange(traces_[form].display, FullTimeRange());
        // Printed controls are loaded with the shown time range, so the printout matches the
        // screen's zoom.
        loadControl(form, c, shown.low, shown.high);
    };
    const auto draw = [&](const QRect& r, const std::vector<CChro*>& printed) {
        QFont font(QStringLiteral("Courier"));
        // The font is 10 points at the printer's resolution: at 600 dpi that is 83 pixels.
        font.setPixelSize(std::max(1, 10 * dpiY / 72));
        painter.setFont(font);
        // Lines are spaced at 1.2 times the font height.
        const int step = painter.fontMetrics().height() * 12 / 10;
        int y = r.top() + painter.fontMetrics().ascent();
        const char* headings[kFormCount] = {"Light - D0", "Heavy - D8"};
        for (int form = 0; form < kFormCount; ++form) {
            const Side& s = sides_[form];
            const QString lines[] = {QString::fromLatin1(headings[form]),
                                     QStringLiteral("----------"),
                                     QStringLiteral("Ratio:  ") + s.ratioText,
                                     QCFormat("Mass:  %.1lf", s.mass),
                                     QCFormat("Start time:  %.2lf", s.startTime),
                                     QCFormat("End time:  %.2lf", s.endTime)};
            for (const QString& line : lines) {
                painter.drawText(r.left(), y, line);
                y += step;
            }
            y += step;
        }
        // The values take the left fifth; the light trace is drawn above the heavy one.
        const int left = r.left() + r.width() / 5;
        const int middle = r.top() + r.height() / 2;
        DrawChroControl(*printed[kLight], painter,
                        QRect(QPoint(left, r.top()), QPoint(r.right(), middle - 1)));
        DrawChroControl(*printed[kHeavy], painter,
                        QRect(QPoint(left, middle), QPoint(r.right(), r.bottom())));
    };
    // kFormCount offscreen controls are loaded through load and drawn through draw.
    PrintThroughOffscreenControls(painter, page, dpiX, dpiY, landscape, Title(), kFormCount,
                                  QString(), load, draw);
}

}  // namespace zar
