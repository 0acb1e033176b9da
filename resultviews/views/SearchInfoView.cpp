/*
 * Shows the search settings and ".dta" spectrum of one selected search hit, read from its result
 * files on a worker thread. ShowSearchInfo builds a Request from the hit and either starts a load
 * or parks the request in pending_ while another load runs. The worker posts a SearchInfoLoad to
 * receiver_, whose handler calls takeLoad, and takeLoad then starts a pending request or fills the
 * seven statics and the spectrum. loadSpectrum feeds the plot control and the m/z scroll bar, and
 * PrintPage draws the statics and the spectrum on one printed page.
 */
#include "resultviews/views/SearchInfoView.h"

#include "document/SearchResults.h"
#include "document/TextHelpers.h"
#include "document/hub/PlotRange.h"
#include "document/hub/ZarDoc.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "platform/core/Paths.h"
#include "resultviews/views/LookupFormView.h"
#include "resultviews/views/ResultsStatusDlg.h"
#include "resultviews/views/ResultsWindow.h"
#include "resultviews/views/RunNote.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/PlotFeeding.h"
#include "spectrumviews/views/SpectrumPanes.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QShortcut>
#include "platform/gui/PrintJob.h"
#include "platform/messages/WindowWorker.h"

#include <algorithm>
#include <cstring>

namespace zar {

using namespace ZAR_PLOTLib;

namespace {

// The loader's result, posted to the view's own receiver.
constexpr unsigned kMsgSearchInfoLoaded = WM_USER + 0x310;
// Print command ids; IsCommandEnabled always enables them, and OnCommand sends both to
// OnFilePrint.
constexpr int kCmdPrint = 57607;
constexpr int kCmdPrintDirect = 57608;
// The control's place on the form (left, top, right, bottom).
const QRect kControlRect(QPoint(10, 80), QPoint(850, 420));

// The statics' first texts, by position in kStaticIds.
const char* const kCaptions[] = {
    "Database:",           "Enzyme:",    "Precursor mass:",    "Charge:",
    "Fragment tolerance:", "Mass type:", "Search information:"};

}  // namespace

// The receiver is created here and captured by the worker task, so the worker posts its result to
// it rather than touching the view's members.
CSearchInfoView::CSearchInfoView(CResultsFormHost* owner, QWidget* parent)
    : CResultsFormView(owner, parent),
      CPlotPane(this, "Search information"),
      scrollBar_(new QScrollBar(Qt::Horizontal, this)),
      receiver_(new MessageReceiver(this)) {
    setObjectName(QStringLiteral("CSearchInfoView"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    // statics_[i] pairs with kCaptions[i] and kStaticIds[i], so all three arrays must keep the
    // same order and length.
    for (std::size_t i = 0; i < statics_.size(); ++i) {
        statics_[i] = new QLabel(QString::fromLatin1(kCaptions[i]), this);
        statics_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // Database, enzyme and mass type on the left; precursor, charge and tolerance on the right;
    // the search line across.
    layout->addWidget(statics_[0], 0, 0);
    layout->addWidget(statics_[1], 1, 0);
    layout->addWidget(statics_[5], 2, 0);
    layout->addWidget(statics_[2], 0, 1);
    layout->addWidget(statics_[3], 1, 1);
    layout->addWidget(statics_[4], 2, 1);
    layout->addWidget(statics_[6], 3, 0, 1, 2);
    // Row 4 takes the plot control in OnInitialUpdate; it gets the spare height, and at least
    // kControlRect's height of 341 pixels (80 to 420 inclusive).
    layout->setRowStretch(4, 1);
    layout->addWidget(scrollBar_, 5, 0, 1, 2);
    layout->setRowMinimumHeight(4, kControlRect.height());
    AttachMassScrollBar(scrollBar_);
    // Only a SearchInfoLoad payload reaches takeLoad; a message with no payload or with another
    // type is ignored.
    receiver_->messageMap().on(kMsgSearchInfoLoaded, [this](const Message& m) -> LRESULT {
        if (m.payload)
            if (auto* load = std::any_cast<SearchInfoLoad>(m.payload)) takeLoad(std::move(*load));
        return 0;
    });
    // The load's end comes after its result was taken (a waiting request has started by then).
    connect(&loader_, &CWindowWorker::ended, this, [this] {
        if (!IsWorking()) emit workEnded();
    });
    auto* print = new QShortcut(QKeySequence::Print, this, [this] { OnFilePrint(); });
    print->setContext(Qt::WidgetWithChildrenShortcut);
    // New views draw the spectrum as sticks; SendSpectrumToControl turns any style other than
    // profile into sticks as well.
    display_.style = CVXSpecDisplay::kStick;
}

// Runs before the members go, so the worker cannot post to a receiver that is being torn down.
CSearchInfoView::~CSearchInfoView() {
    // The loader's result goes with the receiver.
    loader_.Wait();
    // startLoad set a wait cursor that only takeLoad restores; without this it would stay after
    // the view closes mid-load.
    if (loading_) QApplication::restoreOverrideCursor();
}

// The plot control is created only on the first call, but the scroll bar is brought up to date on
// every call.
void CSearchInfoView::OnInitialUpdate() {
    if (!initialised_) {
        initialised_ = true;
        // If creation fails, nothing is placed in row 4 and the view shows only the statics and
        // the scroll bar.
        if (CreatePlotControl(kControlRect, QStringLiteral("No spectral data available"))) {
            Control()->setMinimumSize(300, 200);
            static_cast<QGridLayout*>(layout())->addWidget(Control(), 4, 0, 1, 2);
            Redraw();
        }
    }
    UpdateMassScrollBar();
}

// Finds the static by its id's position in kStaticIds; an unknown id gives an empty string.
QString CSearchInfoView::StaticText(int id) const {
    for (std::size_t i = 0; i < kStaticIds.size(); ++i)
        if (kStaticIds[i] == id) return statics_[i]->text();
    return QString();
}

// Sets each static back to its caption, so values of the previous hit do not show while the next
// one loads.
void CSearchInfoView::clearStatics() {
    for (std::size_t i = 0; i < statics_.size(); ++i)
        statics_[i]->setText(QString::fromLatin1(kCaptions[i]));
}

// With no ready result set or no matching hit, hit_ becomes an empty HitNumber and the statics and
// spectrum stay as they were.
void CSearchInfoView::ShowSearchInfo(const SelectedResult& item) {
    kind_ = item.kind;
    const CSearchResults* set = ReadyResultsOfKind(item.kind);
    const SearchHitRecord* hit = set ? TargetOfResult(*set, item) : nullptr;
    hit_ = hit ? hit->hitNumber() : HitNumber();
    if (!hit) return;
    if (Owner())
        Owner()->SetTitle(QStringLiteral("SearchParameters - ") + hit->fileInformation.trimmed());
    Request request;
    request.kind = item.kind;
    request.hit = hit_;
    request.fileInformation = hit->fileInformation;
    request.monoisotopic = hit->monoisotopicPrecursor != 0;
    // Without a stored path, the file name comes from the hit's file information with a ".out"
    // ending removed in any case, e.g. "x.OUT" becomes "x", in the set's directory.
    if (!hit->path.isEmpty()) {
        request.folder = FolderOf(hit->path);
        request.file = FileNameOf(hit->path);
    } else {
        QString name = hit->fileInformation.trimmed();
        if (name.endsWith(QLatin1String(".out"), Qt::CaseInsensitive)) name.chop(4);
        request.folder = set->GetDirectory();
        request.file = name;
    }
    // Only one request waits: a later one replaces an earlier pending one.
    if (loading_) {
        // The newest request runs once the running load has ended.
        pending_ = request;
        return;
    }
    startLoad(request);
}

// Waits for the previous worker to finish so that only one load runs at a time.
void CSearchInfoView::startLoad(const Request& request) {
    loader_.Wait();
    loading_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    clearStatics();
    // The request is copied into the task, and an empty folder is read as the current directory
    // ".".
    loader_.Start([request, receiver = receiver_](WorkerTask&) {
        CDatabaseSearch search(QString(),
                               request.folder.isEmpty() ? QStringLiteral(".") : request.folder);
        SearchInfoLoad load;
        load.fileInformation = request.fileInformation;
        // Massmap results use ReadSearchInfo; every other kind uses ReadSearchInfo2.
        const bool massmap = request.kind == ResultKind::Massmap;
        load.info = massmap ? search.ReadSearchInfo(request.file, request.monoisotopic)
                            : search.ReadSearchInfo2(request.file, request.monoisotopic);
        load.messages = search.Messages();
        // A spectrum that cannot be read still leaves the search's settings to show.
        SearchInfoText text;
        // The ".out" header is read only when the full read gave nothing, and lies in the search's
        // results directory.
        if (!load.info &&
            ReadSearchInfoText(
                JoinPath(search.resultsDirectory(), request.file + QStringLiteral(".out")),
                massmap ? OutHeaderLayout::PeptideMapping : OutHeaderLayout::SearchEngine, text))
            load.header = text;
        PostMessage(receiver, kMsgSearchInfoLoaded, 0, 0, std::move(load));
    });
}

// The worker posted this result before it ended, so Wait makes sure its thread has finished before
// another load starts.
void CSearchInfoView::takeLoad(SearchInfoLoad load) {
    loader_.Wait();
    loading_ = false;
    QApplication::restoreOverrideCursor();
    if (pending_) {
        // A newer request came meanwhile: this file is no longer the one to show.
        const Request next = *pending_;
        pending_.reset();
        startLoad(next);
        return;
    }
    // Status messages from the read are shown even when nothing could be read.
    for (const Status& message : load.messages) ShowStatus(message);
    // With neither the full result nor the header, the statics keep their captions and the
    // spectrum is cleared.
    if (!load.info && !load.header) {
        loadSpectrum({});
        return;
    }
    const SearchInfoText& t = load.info ? load.info->text : *load.header;
    // The order matches kCaptions, so each text lands in the static whose caption it replaces.
    const QString texts[] = {t.database, t.enzyme,   t.precursor, t.charge,
                             t.fragment, t.massType, t.search};
    for (std::size_t i = 0; i < statics_.size(); ++i) statics_[i]->setText(texts[i]);
    // The scans and the charge after the base name: "base.first.last.charge".
    const QStringList parts = GetTextAfterDot(load.fileInformation).split(QLatin1Char('.'));
    // A missing or non-numeric first part gives 0, and a first scan of 0 also makes the retention
    // time 0.0.
    firstScan_ = parts.value(0).trimmed().toInt();
    // The open run's time only for a spectrum of that run.
    const RunTimes run = OpenRunTimes(CZarDoc::GetDoc());
    retentionTime_ =
        firstScan_ > 0 && run.Covers(load.fileInformation) ? run.scanToTime(firstScan_) : 0.0;
    loadSpectrum(load.info ? load.info->spectrum : std::vector<DtaPeak>());
}

// Each new spectrum starts unzoomed on both axes.
void CSearchInfoView::loadSpectrum(const std::vector<DtaPeak>& dta) {
    display_.xZoomed = 0;
    display_.yZoomed = 0;
    // An empty spectrum resets the m/z range to the default 0 to 100 and marks the control's data
    // as not valid.
    if (dta.empty()) {
        spectrum_.Empty();
        fullLow_ = 0.0;
        fullHigh_ = 100.0;
        HandOver("clearing the spectrum", [](CSpec& c) { c.Call(&ISpec::put_DataValid, 0); });
        UpdateMassScrollBar();
        OnZoomChanged();
        return;
    }
    // Sorts a copy by m/z so the first and last peaks bound the range; peaks at 500, 200, 800 give
    // 200 to 800.
    std::vector<DtaPeak> peaks = dta;
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const DtaPeak& a, const DtaPeak& b) { return a.mz < b.mz; });
    fullLow_ = peaks.front().mz;
    fullHigh_ = peaks.back().mz;
    // The spectrum is one scan: the first scan and the retention time are used as both the start
    // and the end of its ranges.
    FillDtaSpectrum(spectrum_, peaks, {fullLow_, fullHigh_},
                    {firstScan_, firstScan_, retentionTime_, retentionTime_});
    HandOver("showing the spectrum", [this](CSpec& c) {
        SendSpectrumToControl(c);
        c.Call(&ISpec::put_EnableManualZoom, 1);
    });
    UpdateMassScrollBar();
    OnZoomChanged();
}

// Used both for the on-screen control and for the hidden control that PrintPage creates.
void CSearchInfoView::SendSpectrumToControl(CSpec& c) {
    // The axis titles of the open run, else the program's own.
    const CZarDoc* doc = CZarDoc::GetDoc();
    CVXResults* results = doc ? doc->GetCurrentResults() : nullptr;
    const CVXUserResult* user = results ? results->GetCurrentUserResult() : nullptr;
    // Without a document, results or user result, a default-built CVXChroDisplay supplies the axis
    // titles.
    const CVXChroDisplay titles = user ? user->chroDisplay : CVXChroDisplay();
    SpectrumLook look;
    look.style = display_.style == CVXSpecDisplay::kProfile ? CVXSpecDisplay::kProfile
                                                            : CVXSpecDisplay::kStick;
    look.titles = {titles.XAxisSpectraLabel(), titles.YAxisAbsoluteLabel(),
                   titles.YAxisRelativeLabel()};
    // A ".dta" spectrum has no scan filter: the heading shows none, not an empty one.
    look.filter = SpectrumFilterPass::Null;
    UpdateMassScrollBar();
    SendPlotSpectrum(c, look);
}

// The y range spans the spectrum's minimum to its base peak intensity, narrowed to the stored y
// window only when the y axis is zoomed.
void CSearchInfoView::ApplyYLimits(CSpec& c) {
    const CVXSpectrumHeaderData& h = spectrum_.header.data;
    const VisibleRange v =
        ComputeVisibleRange(display_.yZoomed != 0, display_.yStart, display_.yEnd,
                            PlotRange{h.dMinPeakIntensity, h.dBasePeakIntensity});
    c.Call(&ISpec::SetYAxisLimits, h.dBasePeakIntensity, v.start, v.end, v.startPercent,
           v.endPercent);
}

// Converts the shown m/z window into per cent of the full range; e.g. full 100 to 1100 and shown
// 300 to 550 give page 25 + 1 = 26 and position 20.
CSearchInfoView::ScrollBox CSearchInfoView::ScrollBoxFor(double fullLow, double fullHigh,
                                                         double shownLow, double shownHigh) {
    ScrollBox box;
    const double width = fullHigh - fullLow;
    // A zero, negative or NaN width keeps the default box: position 0, page 100.
    if (!(width > 0.0)) return box;  // nothing to scroll
    // The shown range equal to the full one gives 100 + 1 = 101, which is clamped to 100.
    box.page = std::clamp(static_cast<int>((shownHigh - shownLow) * 100.0 / width) + 1, 1, 100);
    box.position = std::clamp(static_cast<int>((shownLow - fullLow) * 100.0 / width), 0, 100);
    return box;
}

int CSearchInfoView::LineLeft(int position) {
    return PercentScrollTarget(PercentScroll::LineBack, position, 0, 0, 100);
}

int CSearchInfoView::LineRight(int position, int page) {
    // The target is never below 0.
    return std::max(0, PercentScrollTarget(PercentScroll::LineForward, position, page, 0, 100));
}

bool CSearchInfoView::HasData() const {
    return DataValid();
}

// Zoom in and printing are always available; zoom out, normalise, display all and reset scaling
// depend on the current zoom; every other id is disabled.
bool CSearchInfoView::IsCommandEnabled(int id) const {
    switch (id) {
        case ID_PLOT_ZOOM_IN_Y:
        case ID_PLOT_ZOOM_IN_X:
        case kCmdPrint:
        case kCmdPrintDirect:
            return true;
        case ID_PLOT_ZOOM_OUT_Y:
        case ID_PLOT_NORMALIZE:
        case ID_PLOT_ZOOM_OUT_X:
        case ID_PLOT_DISPLAY_ALL:
        case ID_PLOT_RESET_SCALING:
            return IsZoomCommandEnabled(id);
        default:
            return false;
    }
}

// Every id other than the print ids goes to the zoom handler.
void CSearchInfoView::OnCommand(int id) {
    if (id == kCmdPrint || id == kCmdPrintDirect) {
        OnFilePrint();
        return;
    }
    RunZoomCommand(id);
}

void CSearchInfoView::OnZoomChanged() {
    // What the window's zoom commands may do follows the zoom and the data.
    if (Owner()) Owner()->UpdateCommandUI();
}

std::unique_ptr<QMenu> CSearchInfoView::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    AddZoomItems(menu.get(), [this](int id) { OnCommand(id); });
    menu->addSeparator();
    // The print item gets its command id as data so that the enabling pass below handles it like
    // the zoom items.
    QAction* print = menu->addAction(QStringLiteral("&Print...\tCtrl+P"), this,
                                     [this] { OnCommand(kCmdPrint); });
    print->setData(kCmdPrint);
    ForEachCommandItem(menu.get(),
                       [this](QAction* a, int id) { a->setEnabled(IsCommandEnabled(id)); });
    return menu;
}

void CSearchInfoView::contextMenuEvent(QContextMenuEvent* e) {
    ShowContextMenu(e->globalPos());
}

void CSearchInfoView::OnFilePrint() {
    QPrinter printer;
    if (ChooseReportPrinter(printer, this, Title())) PrintReport(printer);
}

// Ending the print job runs even when the page failed, and the result is true only if both
// succeeded.
bool CSearchInfoView::PrintReport(QPrinter& printer) {
    QPainter painter;
    if (!BeginPrinting(painter, printer)) return false;
    const int dpi = printer.resolution();
    const bool drawn = PrintPage(
        painter, QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(dpi).size()), dpi);
    return EndPrinting(painter, printer) && drawn;
}

bool CSearchInfoView::PrintPage(QPainter& painter, const QRect& paper, int dpi) {
    QFont font(QStringLiteral("Arial"));
    // 10 points at the printer's resolution, e.g. 10 × 600 / 72 = 83 pixels at 600 dpi, and never
    // below 1.
    font.setPixelSize(std::max(1, 10 * dpi / 72));
    painter.setFont(font);
    const int line = painter.fontMetrics().height();
    // The bands stand where the coverage report has them: the header at the top of the page,
    // the footer at its bottom.
    const ReportPage p = LayOutReportPage(paper, dpi, 3 * line);
    const CZarDoc* doc = CZarDoc::GetDoc();
    if (doc) {
        doc->PrintPageHeader(painter, p.header, dpi, dpi);
        // The footer carries the text of the search information static.
        doc->PrintPageFooter(painter, StaticText(8942), QString(), 1, 1, p.footer, dpi, dpi);
    }
    // The font and pen are set again so that the body text does not depend on what header and
    // footer drawing left on the painter.
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = p.body.top() + painter.fontMetrics().ascent();
    // The statics print one per line, in the order of kStaticIds.
    for (int id : kStaticIds) {
        painter.drawText(p.body.left(), y, StaticText(id));
        y += line;
    }
    bool drawn = true;
    // Without peaks only the text prints, and the page counts as drawn.
    if (!spectrum_.peaks.empty()) {
        // A hidden control of its own draws the spectrum into the rest of the page.
        CSpec offscreen;
        // The control is placed off the visible area at -50,-50 and is only 25 by 25 pixels; if it
        // cannot be created, the page reports false.
        drawn = offscreen.Create(this, QRect(-50, -50, 25, 25), 0, false);
        if (drawn) {
            Guarded("printing", [&] {
                offscreen.Call(&ISpec::Initialize);
                SendSpectrumToControl(offscreen);
                std::uintptr_t dc = reinterpret_cast<std::uintptr_t>(&painter);
                // The spectrum fills the body from one line below the last static to the bottom;
                // tagRECT's right and bottom are exclusive, hence the + 1.
                tagRECT target{p.body.left(), y + line, p.body.right() + 1, p.body.bottom() + 1};
                offscreen.Call(&ISpec::Draw, &dc, &dc, 1, &target, 0);
            });
        }
    }
    return drawn;
}

}  // namespace zar
