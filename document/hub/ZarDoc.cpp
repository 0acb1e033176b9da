#include "document/hub/ZarDoc.h"

#include "databases/PepmapEngine.h"
#include "document/EnzymeTable.h"
#include "document/MassmapResults.h"
#include "document/MultiConsensusResults.h"
#include "document/Settings.h"
#include "document/SorvexResults.h"
#include "document/TextHelpers.h"
#include "document/UpdateHints.h"
#include "document/ZarMessages.h"
#include "interpretation/DenovoEngine.h"
#include "interpretation/ZarmassDeconvolution.h"
#include "interpretation/ZarmassTransform.h"
#include "platform/core/FreedMemory.h"
#include "platform/core/Log.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "platform/messages/Messages.h"
#include "platform/rawfile/VRawfile.h"
#include "spectrumviews/PepmatchData.h"
#include "spectrumviews/XpressQuant.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace zar {
namespace {
CZarDoc* gDocument = nullptr;
}  // namespace

CZarDoc* CZarDoc::GetDoc() {
    return gDocument;
}

CZarDoc::CZarDoc() {
    // A reader that cannot be made leaves the document without one: the program runs, and
    // opening a run then says why it cannot.
    try {
        rawFile_ = std::make_unique<VRawfile>();
    } catch (const std::exception& e) {
        LogLine(QStringLiteral("raw-file reader not available: ") + QString::fromUtf8(e.what()));
    }
    const QLocale locale;
    listSeparator_ =
        locale.decimalPoint() == QStringLiteral(",") ? QLatin1Char(';') : QLatin1Char(',');
    decimalSeparator_ =
        locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().front();
    gDocument = this;

    holder_ = std::make_unique<CVXfile>();
    sorvex_ = std::make_unique<CSorvexResults>();
    massmap_ = std::make_unique<CMassmapResults>();
    multi_ = std::make_unique<CMultiConsensusResults>();
    transform_ = std::make_unique<CZarmassTransform>();
    deconvolution_ = std::make_unique<CZarmassDeconvolution>();

    const int summaryMode = GetSummaryDisplayMode();
    const int consensusMode = GetConsensusDisplayMode();
    const int entries = GetConsensusDisplayEntries();
    summaryOptions_ =
        DefaultDisplayOptions(DisplayOptionsKind::Summary, summaryMode, consensusMode, entries);
    massmapOptions_ = DefaultDisplayOptions(DisplayOptionsKind::PeptideMapping, summaryMode,
                                            consensusMode, entries);
    multiOptions_ = DefaultDisplayOptions(DisplayOptionsKind::MultiConsensus, summaryMode,
                                          consensusMode, entries);
    sorvexResultsDirectory_ = zar::GetSorvexResultsDirectory();

    denovoParams_ = DenovoParams();
    denovo_ = std::make_unique<CDenovoEngine>();
    denovo_->InitParameters(denovoParams_);
    xpressResidue_ = zar::GetXpressResidue();
    xpressDifference_ = zar::GetXpressDifference();
    xpressTolerance_ = zar::GetXpressTolerance();
    InstallXpressEngine(*sorvex_, GetXpressSettings());
    enzymes_ = std::make_unique<CEnzymeTable>();
    // The digest cuts with the enzyme table's rules.
    pepmap_ = std::make_unique<CPepmapEngine>();
    pepmap_->BuildEnzymeRules(enzymes_->GetRecords());
    pepmatch_ = std::make_unique<CPepmatchData>();
}

void CZarDoc::InstallXpressSettings() {
    xpressResidue_ = zar::GetXpressResidue();
    xpressDifference_ = zar::GetXpressDifference();
    xpressTolerance_ = zar::GetXpressTolerance();
    if (sorvex_) InstallXpressEngine(*sorvex_, GetXpressSettings());
}

void CZarDoc::SetXpressResidue(const QString& residue) {
    xpressResidue_ = residue;
    if (sorvex_) InstallXpressEngine(*sorvex_, GetXpressSettings());
}

void CZarDoc::SetXpressTolerance(double tolerance) {
    xpressTolerance_ = tolerance;
    if (sorvex_) InstallXpressEngine(*sorvex_, GetXpressSettings());
}

XpressSettings CZarDoc::GetXpressSettings() const {
    XpressSettings s;
    s.residue = xpressResidue_;
    s.tolerance = xpressTolerance_;
    s.massDifference = xpressDifference_;
    s.scanWindow = zar::GetXpressScanWindow();
    return s;
}

CZarDoc::~CZarDoc() {
    gDocument = nullptr;
    if (rawFile_) rawFile_->close();
}

void CZarDoc::AddView(CZarView* view) {
    if (view && std::find(views_.begin(), views_.end(), view) == views_.end())
        views_.push_back(view);
}

void CZarDoc::RemoveView(CZarView* view) {
    std::erase(views_, view);
}

void CZarDoc::UpdateAllViews(CZarView* sender, int hint) {
    // A view may go away while others are told (a layout switch): tell a copy of the list,
    // skipping views that left meanwhile.
    const std::vector<CZarView*> views = views_;
    for (CZarView* v : views) {
        if (v == sender) continue;
        if (std::find(views_.begin(), views_.end(), v) == views_.end()) continue;
        v->OnUpdate(sender, hint);
    }
}

QString CZarDoc::GetTitle() const {
    const QString path = GetRawFilePath();
    if (path.isEmpty()) return QStringLiteral("Untitled");
    // The name as the file system has it: on a case-sensitive one "run.mzml" is another file.
    return FileNameOf(path);
}

bool CZarDoc::OnNewDocument() {
    modified_ = false;
    pathName_.clear();
    rawFilePath_.clear();
    if (rawFile_) rawFile_->close();
    // What was read of the run (its traces and parent spectra, megabytes after a long run) and
    // its MSn list go on the thread that gives memory back, as the reader's own data does: freed
    // here, they held the window for tens of milliseconds.
    GiveFreedMemoryBackSoon(
        std::shared_ptr<CVXfile>(std::exchange(holder_, std::make_unique<CVXfile>())));
    if (msnList_) GiveFreedMemoryBackSoon(std::shared_ptr<CMSnPrecursorList>(std::move(msnList_)));
    SetSelectedRange(0.0, 0.0);
    if (frame_) {
        frame_->ResetView();
        // The Dta list names the files of the results that go below.
        frame_->ResetInfoBar();
        frame_->SetFrameTitle(GetTitle());
    }
    // A new document starts with nothing of the last one: the results of its run go with it,
    // and so does the memory they held (a search of a large run holds hundreds of megabytes).
    // A set being loaded is left to its worker, which is told to stop.
    if (frame_ && frame_->IsLoadingResults()) {
        for (CSearchResults* set :
             {GetResultsOfKind(ResultKind::Sorvex), GetResultsOfKind(ResultKind::Massmap),
              GetResultsOfKind(ResultKind::MultiConsensus)})
            if (set) set->Cancel();
    } else {
        if (sorvex_) sorvex_->FreeResults();
        if (massmap_) massmap_->FreeResults();
        if (multi_) multi_->FreeResults();
    }
    if (pepmap_) pepmap_->FreePeptides();
    ReleaseFreedMemory(true);
    return true;
}

void CZarDoc::ReleaseFreedMemory(bool everyHeap) {
    // On a thread of its own: the window answers meanwhile.
    GiveFreedMemoryBackSoon();
    // The views a layout switch replaced go when the window's loop deletes them: their tables'
    // memory is given back after that, and after a New every heap's.
    QTimer::singleShot(0, [everyHeap] {
        if (everyHeap)
            GiveEveryHeapBackSoon();
        else
            GiveFreedMemoryBackSoon();
    });
}

bool CZarDoc::OnOpenDocument(const QString& path) {
    return OnOpenDocument(path, nullptr);
}

bool CZarDoc::OnOpenDocument(const QString& path, std::unique_ptr<VRawfile> opened) {
    // The new run is tried with a reader of its own; one that does not open leaves the open run,
    // its reader, what was read of it and every view of it as they were.
    std::unique_ptr<VRawfile> previousReader;
    const bool preopened = opened != nullptr;
    try {
        previousReader =
            std::exchange(rawFile_, preopened ? std::move(opened) : std::make_unique<VRawfile>());
    } catch (const std::exception& e) {
        LogLine(QStringLiteral("raw-file reader not available: ") + QString::fromUtf8(e.what()));
    }
    CVXResults* results = GetCurrentResults();
    // What was read of the open run is set aside whole, moved, not copied (its traces are
    // megabytes), and the new run starts from what ResetContents keeps of it.
    std::shared_ptr<CVXResults> previousResults;
    if (results) {
        previousResults = std::make_shared<CVXResults>(std::move(*results));
        *results = CVXResults();
        results->SetRawFilePath(previousResults->RawFilePath());
        results->fileValue = previousResults->fileValue;
        results->userTraceDefs = previousResults->userTraceDefs;
        results->generalChro = previousResults->generalChro;
        results->scanFilters = previousResults->scanFilters;
    }
    const QString previousPath = rawFilePath_;
    modified_ = false;
    ResetContents();
    rawFilePath_ = path;
    if (!OpenRawFile(true, true, preopened)) {
        rawFilePath_ = previousPath;
        if (previousReader) rawFile_ = std::move(previousReader);
        if (results && previousResults) *results = std::move(*previousResults);
        return false;
    }
    // The old run's reader (its scan table, peaks and traces) and what was read of it go on the
    // thread that gives memory back.
    if (previousReader)
        GiveFreedMemoryBackSoon(std::shared_ptr<VRawfile>(std::move(previousReader)));
    if (previousResults) GiveFreedMemoryBackSoon(std::move(previousResults));
    // A range chosen on the old run's trace would limit the next search's scans.
    SetSelectedRange(0.0, 0.0);
    const ViewType shown = DropOldRunsResults();
    if (pepmap_) pepmap_->FreePeptides();
    ReleaseFreedMemory(false);
    SetViewType(shown);
    if (frame_) {
        frame_->ResetInfoBar();
        if (shown == ViewType::Plot || !frame_->ShowLayout(shown)) {
            SetViewType(ViewType::Plot);
            frame_->ShowPlotLayout();
        }
        frame_->SetFrameTitle(GetTitle());
        frame_->SetMSnTimeRange(GetStartTime(), GetEndTime());
        frame_->AddToRecentFileList(path);
    }
    pathName_ = path;
    return true;
}

void CZarDoc::BeginRunOpen() {
    runOpening_ = true;
    loadBegunWhileOpening_ = false;
    shownWhileOpening_ = ViewType::None;
}

void CZarDoc::EndRunOpen() {
    runOpening_ = false;
    loadBegunWhileOpening_ = false;
    shownWhileOpening_ = ViewType::None;
}

void CZarDoc::NoteResultsLoadBegun() {
    if (runOpening_) loadBegunWhileOpening_ = true;
    holdLoadedView_ = false;
}

bool CZarDoc::NoteResultsViewShown(ViewType type) {
    if (std::exchange(holdLoadedView_, false)) return false;
    if (runOpening_ && SetOfView(type)) shownWhileOpening_ = type;
    return true;
}

CSearchResults* CZarDoc::SetOfView(ViewType type) const {
    constexpr std::pair<ViewType, ResultKind> kViewsOfSets[] = {
        {ViewType::Summary, ResultKind::Sorvex},
        {ViewType::Massmap, ResultKind::Massmap},
        {ViewType::MultiConsensus, ResultKind::MultiConsensus}};
    for (const auto& [view, kind] : kViewsOfSets)
        if (view == type) return GetResultsOfKind(kind);
    return nullptr;
}

ViewType CZarDoc::DropOldRunsResults() {
    // The view shown is the one asked for last. A load begun while the run opened was asked for
    // after the open: its set stays, and its view shows (now, or at its end). One begun before
    // the open was asked for before it: the run's own view shows, whichever ended first.
    const bool loadAskedLater = runOpening_ && loadBegunWhileOpening_;
    bool loading = false;
    for (const ViewType type : {ViewType::Summary, ViewType::Massmap}) {
        CSearchResults* set = SetOfView(type);
        if (!set) continue;
        if (frame_ && frame_->IsLoadingResultsOf(set)) {
            loading = true;
            // Filled by its worker: it goes with that load's end. A load begun before the run's
            // open was of the old run.
            if (!loadAskedLater) set->Cancel();
            continue;
        }
        // A set of the old run goes, though its load ended while the run opened.
        if (loadAskedLater && shownWhileOpening_ == type) continue;
        set->FreeResults();
    }
    // A load whose end the frame has not taken yet (its set may be filled already): one asked for
    // later shows its own view at its end; one asked for before leaves the run's view shown
    // (combined results, of any run, load on, and their table is there to be chosen).
    if (frame_ && frame_->IsLoadingResults()) {
        loading = true;
        if (!loadAskedLater) holdLoadedView_ = true;
    }
    // A load still running that was asked for later shows its own view when it ends.
    if (!loadAskedLater || loading || shownWhileOpening_ == ViewType::None) return ViewType::Plot;
    return shownWhileOpening_;
}

bool CZarDoc::OnSaveDocument(const QString&) {
    ZarMessageBox(QStringLiteral("Code under construction..."));
    return true;
}

CSearchResults* CZarDoc::GetResultsOfKind(ResultKind kind) const {
    switch (kind) {
        case ResultKind::Sorvex:
            return sorvex_.get();
        case ResultKind::Massmap:
            return massmap_.get();
        case ResultKind::MultiConsensus:
            return multi_.get();
        default:
            return nullptr;
    }
}

bool CZarDoc::ShowResultsWindow(const SelectedResult& item) {
    if (!frame_ || !frame_->ShowResultsWindow(item)) {
        ZarMessageBox(QStringLiteral("Unable to display the Sorvex Results window"));
        return false;
    }
    return true;
}

QString CZarDoc::GetRawFilePath() const {
    const CVXResults* r = GetCurrentResults();
    return r ? r->RawFilePath() : QString();
}

double CZarDoc::GetCurrentRetentionTime() const {
    CVXResults* r = GetCurrentResults();
    if (!r) return 0.0;
    const CVXUserResult* u = r->GetCurrentUserResult();
    if (!u || u->currentScanPosition < 0) return 0.0;
    return u->currentScanPosition;
}

void CZarDoc::SetCurrentScanRange(int first, int last) {
    currentScanFirst_ = first;
    currentScanLast_ = last;
}

int CZarDoc::GetCurrentResultType() const {
    const CVXResults* r = GetCurrentResults();
    if (!r || r->currentUserResult < 0 ||
        r->currentUserResult >= static_cast<int>(r->userResults.size()))
        return -1;
    return r->userResults[static_cast<std::size_t>(r->currentUserResult)].chro.detectorType;
}

ViewType CZarDoc::GetViewType() const {
    const CVXResults* r = GetCurrentResults();
    // A number that names no layout is none, never taken for one.
    return r ? ViewTypeOf(r->viewType).value_or(ViewType::None) : ViewType::None;
}

void CZarDoc::SetViewType(ViewType type) {
    if (!ViewTypeOf(ToInt(type))) {
        LogLine(QStringLiteral("view type %1 names no layout: the layout shown is kept")
                    .arg(ToInt(type)));
        return;
    }
    if (CVXResults* r = GetCurrentResults()) r->viewType = ToInt(type);
}

int CZarDoc::GetEntryCount() const {
    if (!rawFile_ || !rawFile_->isOpen() || GetRawFilePath().isEmpty()) return 0;
    return rawFile_->numSpectra();
}

void CZarDoc::SetDisplayFlags(int summaryMode, int consensusMode, int entries) {
    for (ResultsDisplayOptions* o : {&summaryOptions_, &massmapOptions_, &multiOptions_}) {
        o->showTimes = summaryMode ? 1 : 0;
        if (consensusMode) {
            o->filterMode = 1;
            o->consensusRowLimit = entries;
        } else {
            o->consensusRowLimit = 0;
        }
    }
}

void CZarDoc::SetSummaryRange(double low, double high) {
    summaryOptions_.retentionTimeMin = low;
    summaryOptions_.retentionTimeMax = high;
    if (summaryOptions_.filterMode == ResultsDisplayOptions::kFilterDisplayRange &&
        GetViewType() == ViewType::Summary)
        UpdateAllViews(nullptr, kHintSummaryLayout);
}

void CZarDoc::SetMassmapRange(double low, double high) {
    massmapOptions_.retentionTimeMin = low;
    massmapOptions_.retentionTimeMax = high;
    if (massmapOptions_.filterMode == ResultsDisplayOptions::kFilterDisplayRange &&
        GetViewType() == ViewType::Massmap)
        UpdateAllViews(nullptr, kHintMassmapLayout);
}

void CZarDoc::GetDenovoSelection(int& a, int& b, QString& text) const {
    a = denovoSelectionA_;
    b = denovoSelectionB_;
    text = denovoSelectionText_;
}

void CZarDoc::SetDenovoSelection(int a, int b, const QString& text) {
    denovoSelectionA_ = a;
    denovoSelectionB_ = b;
    denovoSelectionText_ = text.left(kMaxDenovoSelectionText);
}

double CZarDoc::hitRetentionTime(const CSearchResults* set, HitNumber selected) const {
    if (!set) return 0.0;
    const SearchHitRecord* hit = set->FindHit(selected);
    if (!hit) return 0.0;
    // A hit of another run than the open one has no time in it: its scans are not the run's.
    const QString run = StripAtDot(GetFileNamePart(GetRawFilePath()));
    const QStringView name = QStringView(hit->fileInformation).trimmed();
    if (run.isEmpty() || !name.startsWith(run, Qt::CaseInsensitive) ||
        (name.size() > run.size() && name[run.size()] != QLatin1Char('.')))
        return -1.0;
    // "name.first.last.charge": the scans after the first '.'.
    const QStringList parts = GetTextAfterDot(hit->fileInformation).split(QLatin1Char('.'));
    if (parts.size() < 2) return 0.0;
    const int first = static_cast<int>(LeadingInt(parts[0]));
    const int last = static_cast<int>(LeadingInt(parts[1]));
    if (first < 1 || last < 1) return 0.0;
    const int scan = first == last ? first : (first + last) / 2;
    return ScanToRetentionTime(scan);
}

double CZarDoc::GetMassmapHitRetentionTime() const {
    return hitRetentionTime(massmap_.get(), massmapSelection_.second);
}
double CZarDoc::GetSorvexHitRetentionTime() const {
    return hitRetentionTime(sorvex_.get(), sorvexSelection_.second);
}

int CZarDoc::LoadDenovoSpectra(const std::vector<int>& scans) {
    if (!denovo_ || !rawFile_) return 0;
    std::vector<DenovoScan> loaded;
    for (int scan : scans) {
        if (static_cast<int>(loaded.size()) >= kMaxDenovoSpectra) break;
        QString filter;
        if (!rawFile_->filterForScan(scan, filter)) continue;
        DenovoScan s;
        if (!ParseDenovoScanFilter(filter, &s.kind, &s.precursor)) continue;
        std::vector<CVXDataPeak> peaks;
        RawScanHeader header;
        if (!rawFile_->spectrum(scan, peaks, &header)) continue;
        // The filter names no charge; the run's own record of the MS2 precursor does (an MS3
        // record's first precursor is another ion).
        if (s.kind == kDenovoKindMS2) s.charge = header.precursorCharge;
        s.points.reserve(peaks.size());
        for (const CVXDataPeak& p : peaks) s.points.push_back({p.dPosition, p.dIntensity});
        loaded.push_back(std::move(s));
    }
    // The engine loads the alphabet before preparing the spectra, so a reload ranks the same.
    const int count = denovo_->LoadSpectra(loaded, denovoParams_);
    // The candidates are new: none is picked, and no labels of the last ones stay drawn.
    SetDenovoSelection(0, 0, QString());
    if (frame_) PostMessage(frame_->MessageTarget(), kMsgDenovoSpectraLoaded, 0, 0);
    return count;
}

bool CZarDoc::PrintPageHeader(QPainter& painter, const QRect& rect, int, int dpiY) const {
    painter.save();
    painter.setPen(QPen(Qt::black, std::max(1, dpiY / 60)));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    painter.setFont(font);
    const int lineY = rect.top() + dpiY / 120;
    painter.drawLine(rect.left(), lineY, rect.right(), lineY);
    const QRect textRect(rect.left(), rect.top() + dpiY / 16, rect.width(),
                         painter.fontMetrics().height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("ZarvikBrowser rev. %1").arg(GetVersionString()));
    painter.drawText(textRect, Qt::AlignRight | Qt::AlignTop,
                     QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    painter.restore();
    return true;
}

bool CZarDoc::PrintPageFooter(QPainter& painter, const QString& leftUpper, const QString& leftLower,
                              int page, int pages, const QRect& rect, int, int dpiY) const {
    painter.save();
    painter.setPen(QPen(Qt::black, std::max(1, dpiY / 60)));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    painter.setFont(font);
    const int lineY = rect.bottom() - dpiY / 60;
    painter.drawLine(rect.left(), lineY, rect.right(), lineY);
    const int h = painter.fontMetrics().height();
    const QRect lower(rect.left(), rect.bottom() - dpiY / 16 - h, rect.width(), h);
    const QRect upper = lower.translated(0, -h);
    if (!leftUpper.isEmpty()) painter.drawText(upper, Qt::AlignLeft | Qt::AlignBottom, leftUpper);
    painter.drawText(upper, Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("Page %1 of %2").arg(page).arg(pages));
    if (!leftLower.isEmpty()) painter.drawText(lower, Qt::AlignLeft | Qt::AlignBottom, leftLower);
    const QString file = FileNameOf(GetRawFilePath());
    Qt::Alignment fileAlign = Qt::AlignLeft;
    if (!leftLower.isEmpty())
        fileAlign = Qt::AlignRight;
    else if (!leftUpper.isEmpty())
        fileAlign = Qt::AlignHCenter;
    painter.drawText(lower, fileAlign | Qt::AlignBottom, file);
    painter.restore();
    return true;
}

}  // namespace zar
