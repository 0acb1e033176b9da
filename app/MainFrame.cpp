/*
 * Runs the program's main window around one document. It builds the central view for the
 * document's view type from a table of view classes and swaps it in for the old one. Every view of
 * the document is then told to update with that type's hint. Messages posted to the window are
 * dispatched through a message map into document selections, view updates and info bar pages, and
 * the commands are refreshed once per burst of them. Run, sequence and results files are opened
 * here too, and the recent-file list and window placement are kept in the registry under the
 * current user.
 */
#include "app/MainFrame.h"

#include "app/BitmapView.h"
#include "app/NoteStatusBar.h"
#include "app/RunOpenDlg.h"
#include "app/ZarApp.h"
#include "databases/PepmapEngine.h"
#include "document/DtaListRows.h"
#include "document/MultiConsensusResults.h"
#include "document/SearchResults.h"
#include "document/SequenceFile.h"
#include "document/Settings.h"
#include "document/SorvexResults.h"
#include "document/UpdateHints.h"
#include "document/ZarMessages.h"
#include "document/hub/ZarDoc.h"
#include "frame/LoadingResults.h"
#include "frame/RegisteredMessages.h"
#include "frame/SplitterViews.h"
#include "frame/ViewFactory.h"
#include "interpretation/DenovoEngine.h"
#include "interpretation/ZarmassTransform.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Status.h"
#include "platform/core/TextFile.h"
#include "platform/gui/Shell.h"
#include "platform/registry/RegKey.h"
#include "resultviews/SummaryColumns.h"
#include "resultviews/views/DisplayOutFileDlg.h"
#include "resultviews/views/RegisterResultViews.h"
#include "resultviews/views/ResultsWindow.h"
#include "search/views/SearchNote.h"
#include "spectrumviews/XpressWorker.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QSysInfo>
#include <QToolBar>

#include <algorithm>
#include <utility>
#include <vector>

namespace zar {
namespace {

// Holds values File1, File2 and so on up to kRecentFiles, newest first; RecentFiles and
// AddToRecentFileList both use it.
const char* const kRecentFileKey = "Software\\Korvath\\Veltrix\\ZarvikBrowser\\Recent File List";
const char* const kSettingsKey = "Software\\Korvath\\Veltrix\\ZarvikBrowser\\Settings";
// Stored under kSettingsKey as the bytes of saveGeometry and handed back to restoreGeometry.
const char* const kPlacementValue = "WindowPlacement";

// One row per view type: the class made central, the class then made active (a pane inside a
// layout), and the hint every view of the document gets after the switch.
struct ViewTypeInfo {
    const char* viewClass;  // put into the frame
    const char* activate;   // made active after the switch
    int hint;
};

// By view type: the table holds a row for every number up to the last type.
const ViewTypeInfo* viewTypeInfo(ViewType viewType) {
    const int type = ToInt(viewType);
    static const ViewTypeInfo table[] = {
        {"CBitmapView", "CBitmapView", kHintBitmapView},
        {"CPlotSplitterView", "CTraceView", kHintPlotLayout},
        {nullptr, nullptr, -1},
        {nullptr, nullptr, -1},
        {nullptr, nullptr, -1},
        {"CSummarySplitterView", "CTraceView", kHintSummaryLayout},
        {"CZarmassSplitterView", "CTraceView", kHintZarmassLayout},
        {"CDenovoSplitterView", "CTraceView", kHintDenovoLayout},
        {"CPepmatchSplitterView", "CTraceView", kHintPepmatchLayout},
        {"CPepmapSplitterView", "CTraceView", kHintPepmapLayout},
        {"CMassmapSplitterView", "CTraceView", kHintMassmapLayout},
        {"CMultiConsensusView", "CTraceView", kHintMultiConsensusLayout},
    };
    // Rows with a null class stand for types no view shows here, so callers treat them like types
    // out of range.
    if (type < 0 || type > kMaxViewType || !table[type].viewClass) return nullptr;
    return &table[type];
}

}  // namespace

int CMainFrame::HintForViewType(ViewType type) {
    const ViewTypeInfo* info = viewTypeInfo(type);
    // Gives -1 when the type has no row.
    return info ? info->hint : -1;
}

QString CMainFrame::ViewClassForType(ViewType type) {
    const ViewTypeInfo* info = viewTypeInfo(type);
    return info ? QString::fromLatin1(info->viewClass) : QString();
}

// The start-up view is always showable. Any other class needs CanMakeWholeView, the same test
// ReplaceView applies before building.
bool CMainFrame::CanShowViewType(ViewType type) {
    const ViewTypeInfo* info = viewTypeInfo(type);
    if (!info) return false;
    const QString cls = QString::fromLatin1(info->viewClass);
    // The start-up view is the frame's own.
    return cls == QLatin1String("CBitmapView") || CanMakeWholeView(cls);
}

CMainFrame::CMainFrame(CZarDoc* doc) : doc_(doc) {
    SetCurrent(this);
    setObjectName(QStringLiteral("MainFrame"));
    if (doc_) doc_->SetFrame(this);
    // This default size holds only when RestorePlacement reads no saved placement.
    resize(1200, 820);
    RestorePlacement();
    setAcceptDrops(true);
    createActions();
    createMenus();
    createToolBar();
    setStatusBar(new CNoteStatusBar(this));
    statusBar()->showMessage(QStringLiteral("Ready"));
    mapMessages();
    SetFrameTitle(doc_ ? doc_->GetTitle() : QStringLiteral("Untitled"));
    // The pane the user works in answers the view commands (printing, zoom).
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this,
                          [this](QWidget*, QWidget* now) { ActivateViewOf(now); });
}

// Walks up from the focused widget to the nearest document view that is not a splitter layout. A
// view outside the current central view leaves the active view as it is, and the commands are
// refreshed only when the active view changes.
void CMainFrame::ActivateViewOf(QWidget* widget) {
    if (!currentView_) return;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        auto* view = qobject_cast<CZarViewWidget*>(w);
        // Splitter layouts only hold panes, so the walk passes over them to the view above.
        if (!view || qobject_cast<CSplitterLayoutView*>(view)) continue;
        if (view != currentView_ && !currentView_->isAncestorOf(view)) return;
        if (activeView_ != view) {
            activeView_ = view;
            UpdateCommandUI();
        }
        return;
    }
}

CMainFrame::~CMainFrame() {
    // The children go after this part of the frame: their focus changes must not reach it.
    disconnect(focusWatch_);
    // Deleting through data() does nothing when no status dialog is held.
    delete statusDialog_.data();
    // Each registration is cleared only while it still names this frame, so one made by a newer
    // frame stays.
    if (doc_ && doc_->GetFrame() == this) doc_->SetFrame(nullptr);
    if (CFrameServices::Get() == this) SetCurrent(nullptr);
}

// ---- views ----

ViewType CMainFrame::CurrentViewType() const {
    return doc_ ? doc_->GetViewType() : ViewType::None;
}

bool CMainFrame::OnChooseView(ViewType type, bool force) {
    return chooseView(type, force, false);
}

bool CMainFrame::chooseView(ViewType type, bool force, bool keepTraces) {
    if (!doc_) return false;
    // Asking for the shown type without force changes nothing and counts as success.
    if (!force && CurrentViewType() == type) return true;
    const ViewTypeInfo* info = viewTypeInfo(type);
    if (!info) return false;
    const ViewType previous = CurrentViewType();
    // The new views read the type in their first update.
    doc_->SetViewType(type);
    if (!ReplaceView(QString::fromLatin1(info->viewClass), keepTraces)) {
        // ReplaceView returns before the old view is taken out, so the old view still shows, and
        // the document's type is put back to match it.
        doc_->SetViewType(previous);
        return false;
    }
    SwitchToView(QString::fromLatin1(info->activate));
    // The hint reaches the new views only after ReplaceView has removed the old ones from the
    // document.
    doc_->UpdateAllViews(nullptr, info->hint);
    UpdateCommandUI();
    return true;
}

bool CMainFrame::ReplaceView(const QString& className, bool keepTraces) {
    if (!doc_) {
        ZarMessageBox(
            QStringLiteral("A problem occurred. Try to open a new file. If thatdoesn't work, "
                           "please close the application and run it again"));
        return false;
    }
    CZarViewWidget* view = nullptr;
    // A layout whose panes are not all provided is not shown by halves.
    if (className == QLatin1String("CBitmapView"))
        view = new CBitmapView;
    else if (!CanMakeWholeView(className))
        view = nullptr;
    else if (const SplitterLayout* layout = LayoutByClassName(className))
        view = new CSplitterLayoutView(
            *layout, nullptr,
            keepTraces ? qobject_cast<CSplitterLayoutView*>(currentView_) : nullptr);
    else
        view = CreateViewOfClass(className, nullptr);
    // A failed build leaves the old central view and the document's views untouched.
    if (!view) {
        ZarMessageBox(QStringLiteral("problem creating a view in CMainFrame::OnChooseView()"));
        return false;
    }
    // The old view may be the one whose click asked for the switch: it leaves the document now
    // and is deleted once control is back in the event loop.
    if (QWidget* old = takeCentralWidget()) {
        // Every view inside the old widget, panes included, leaves the document first, so no later
        // UpdateAllViews reaches a view that is about to be deleted.
        for (CZarViewWidget* v : old->findChildren<CZarViewWidget*>()) doc_->RemoveView(v);
        if (auto* v = qobject_cast<CZarViewWidget*>(old)) doc_->RemoveView(v);
        old->hide();
        old->deleteLater();
    }
    // The new view is central before OnInitialUpdate runs, and it stays the active view until
    // SwitchToView picks one of its panes.
    currentView_ = view;
    setCentralWidget(view);
    view->OnInitialUpdate();
    view->show();
    activeView_ = view;
    return true;
}

// When the wanted class is the central view's own, that view becomes active. Otherwise only a
// splitter layout is searched for a pane of that class, and a class found nowhere leaves the
// active view as ReplaceView set it.
void CMainFrame::SwitchToView(const QString& className) {
    if (!currentView_) return;
    if (className == QLatin1String(currentView_->ViewClassName())) {
        activeView_ = currentView_;
        return;
    }
    if (auto* layout = qobject_cast<CSplitterLayoutView*>(currentView_))
        if (CZarViewWidget* pane = layout->FindPane(className)) {
            activeView_ = pane;
            pane->setFocus();
        }
}

void CMainFrame::ResetView() {
    // Forced, so the start-up view is built again even when it is already shown.
    OnChooseView(ViewType::Bitmap, true);
}

bool CMainFrame::ShowPlotLayout() {
    // Unlike chooseView, this leaves the document's view type as it was, and it refreshes the
    // commands even when the layout could not be built.
    const bool ok = ReplaceView(QStringLiteral("CPlotSplitterView"));
    if (ok) {
        SwitchToView(QStringLiteral("CTraceView"));
        if (doc_) doc_->UpdateAllViews(nullptr, kHintPlotLayout);
    }
    UpdateCommandUI();
    return ok;
}

void CMainFrame::ResetInfoBar() {
    if (infoBar_) infoBar_->Reset();
}

bool CMainFrame::OpenRun(const QString& path) {
    if (!doc_) return false;
    // The run is read on a worker; a cancelled open leaves everything as it was. Results the
    // user asks for meanwhile are the document's to keep.
    doc_->BeginRunOpen();
    // A null reader skips OnOpenDocument; otherwise the reader's ownership passes to the document.
    // EndRunOpen runs in both cases, so every BeginRunOpen is matched.
    std::unique_ptr<VRawfile> reader = CRunOpenDlg::Open(path, doc_->RunOpenOptions(), this);
    const bool opened = reader && doc_->OnOpenDocument(path, std::move(reader));
    doc_->EndRunOpen();
    if (!opened) return false;
    // A search's note told of the run before.
    ClearSearchNote();
    // Work and data computed from the old run are dropped only after the new run is open; a failed
    // open keeps them.
    if (zarmassSheet_) zarmassSheet_->DropRunningWork();
    if (CZarmassTransform* transform = doc_->GetZarmassTransform()) transform->Clear();
    if (CZarmassDeconvolution* calculation = doc_->GetZarmassDeconvolution()) calculation->Clear();
    if (CDenovoEngine* denovo = doc_->GetDenovoEngine()) denovo->ClearSpectra();
    // The de novo selection goes back to zeros and an empty text.
    doc_->SetDenovoSelection(0, 0, QString());
    // The experiments picked in the old run name scans of that run.
    if (infoBar_) infoBar_->ForgetRunPicks();
    // The panes of the new run drop labels of the engines drawn meanwhile.
    doc_->UpdateAllViews(nullptr, kHintDeconvolution);
    return true;
}

void CMainFrame::SetFrameTitle(const QString& title) {
    // An empty title gives the program name alone; a title such as "run1" gives "run1 - Zarvik
    // Browser".
    setWindowTitle(title.isEmpty() ? QStringLiteral("Zarvik Browser")
                                   : title + QStringLiteral(" - Zarvik Browser"));
}

void CMainFrame::SetMSnTimeRange(double start, double end) {
    if (infoBar_) infoBar_->UpdateMSnTimeRange(start, end);
}

void CMainFrame::MSnListChanged() {
    if (infoBar_) infoBar_->UpdateMSnListPage();
}

CDisplayOutFileDlg* CMainFrame::OutFileDialog() const {
    return outFileDlg_.data();
}

void CMainFrame::ShowOutFileDialog(const QString& folder, const QString& fileName) {
    // The dialog is made on first use as a child of the frame and reused after that. raise brings
    // it forward when it is already shown.
    if (!outFileDlg_) outFileDlg_ = new CDisplayOutFileDlg(this);
    outFileDlg_->LoadFile(folder, fileName);
    outFileDlg_->show();
    outFileDlg_->raise();
}

void CMainFrame::ReleaseZarmassSheet() {
    CZarmassSheetTarget* sheet = zarmassSheet_;
    // The member is cleared before the sheet goes, so a call made meanwhile finds none. The sheet
    // is deleted here only when DestroySheetWindow returns false.
    zarmassSheet_ = nullptr;
    if (sheet && !sheet->DestroySheetWindow()) delete sheet;
}

bool CMainFrame::ShowResultsWindow(const SelectedResult& result) {
    // With no results window handler set, nothing opens and false comes back.
    return resultsWindow_ ? resultsWindow_(result) : false;
}

// ---- recent files ----

QStringList CMainFrame::RecentFiles() const {
    QStringList files;
    // The key is opened without being created. Missing or empty values are skipped, so the
    // returned list has no gaps.
    const RegKey key(RegRoot::CurrentUser, QString::fromLatin1(kRecentFileKey), false);
    for (int i = 1; i <= kRecentFiles; ++i) {
        QString path;
        if (key.readString(QStringLiteral("File%1").arg(i), path) && !path.isEmpty())
            files.append(path);
    }
    return files;
}

void CMainFrame::AddToRecentFileList(const QString& path) {
    QStringList files = RecentFiles();
    // Moves the path to the front without a duplicate: A, B, C with B added gives B, A, C. Past
    // kRecentFiles, the oldest entries drop off.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFiles) files.removeLast();
    RegKey key(RegRoot::CurrentUser, QString::fromLatin1(kRecentFileKey), true);
    for (int i = 0; i < files.size(); ++i)
        key.writeString(QStringLiteral("File%1").arg(i + 1), files[i]);
    // The menu is rebuilt from what was just written to the registry.
    rebuildRecentMenu();
}

void CMainFrame::rebuildRecentMenu() {
    if (!recentMenu_) return;
    recentMenu_->clear();
    const QStringList files = RecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        QAction* a =
            recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(FileNameOf(files[i])));
        a->setToolTip(files[i]);
        const QString path = files[i];
        connect(a, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    recentMenu_->setEnabled(!files.isEmpty());
}

void CMainFrame::openRecent(const QString& path) {
    // Commands are refreshed whether or not the run opened.
    OpenRun(path);
    UpdateCommandUI();
}

// ---- sequence files ----

bool CMainFrame::OpenSequenceFile(const QString& path) {
    QString sequence;
    // A read failure is shown, and nothing in the document changes.
    if (const Status read = ReadSequenceFile(path, sequence); !read.ok()) {
        ShowStatus(read);
        return false;
    }
    if (!doc_) return false;
    doc_->SetSequence(sequence);
    // The digest and its bond markers were made of the old sequence.
    if (CPepmapEngine* pepmap = doc_->GetPepmapEngine()) pepmap->DropDigest();
    switch (CurrentViewType()) {
        case ViewType::Pepmap:
            // Both are posted, so the Pepmap views take the sequence and the peptides later from
            // the event loop rather than here; other view types get no update.
            PostMessage(this, kMsgSequenceChanged);
            PostMessage(this, kMsgPepmapChanged);
            break;
        case ViewType::Pepmatch:
            // Pepmatch takes the new sequence as the Pepmap layout does.
            doc_->UpdateAllViews(nullptr, kHintPepmapSequence);
            break;
        default:
            break;
    }
    UpdateCommandUI();
    return true;
}

bool CMainFrame::SaveSequenceFile(const QString& path) {
    QString error;
    // A missing document is reported with the same message as a failed write, with no error text
    // added.
    if (!doc_ || !WriteTextFileAtomically(path, doc_->GetSequence(), &error)) {
        QString text = QStringLiteral("Unable to save the sequence file\n") + path;
        if (!error.isEmpty()) text += QStringLiteral("\n\n") + error;
        ShowStatus(Status::Failed(text));
        return false;
    }
    return true;
}

// ---- results window request ----

SelectedResult CMainFrame::ResultsWindowRequest() const {
    SelectedResult r;
    const CSorvexResults* set = doc_ ? doc_->GetSorvexResults() : nullptr;
    // A request names Sorvex results only when some hits exist and the summary table is shown; any
    // other case asks for nothing with display 0.
    if (set && set->GetHitCount() > 0 && CurrentViewType() == ViewType::Summary) {
        r.kind = ResultKind::Sorvex;
        // The page of the summary column last clicked; a column that opens none asks for the
        // ions to select.
        r.viewType = SummaryColumnView(summaryColumn_).value_or(ResultsViewType::SelectIons);
        r.display = 1;
        // The stored cell names its hit; one that names no hit copies nothing.
        if (const SearchHitRecord* hit = set->FindHit(summaryCell_.second)) {
            r.hit = hit->hitNumber();
            r.column = summaryCell_.first;
            // The row is the hit's number, whatever row the summary cell was in.
            r.row = hit->hitNumber().value();
            r.furtherReferences = hit->furtherReferences;
            r.peptide = hit->peptide;
            r.reference = hit->reference;
        }
        return r;
    }
    r.kind = ResultKind::None;
    r.viewType = ResultsViewType::SelectIons;
    r.display = 0;
    return r;
}

bool CMainFrame::OpenResults(ResultKind kind, const QString& folder) {
    switch (kind) {
        case ResultKind::Sorvex:
            // Only Sorvex and Massmap results have an opener here; any other kind returns false.
            return OpenSorvexResults(*this, folder);
        case ResultKind::Massmap:
            return OpenMassmapResults(*this, folder);
        default:
            return false;
    }
}

void CMainFrame::ResultsRemoved(ResultKind kind, const QString& folder) {
    if (!doc_ || folder.isEmpty()) return;
    // Folders are compared after PortablePath and cleanPath, so a trailing slash or a doubled
    // separator still matches. An empty folder matches nothing.
    const QString removed = QDir::cleanPath(PortablePath(folder));
    const auto isRemoved = [&removed](const QString& f) {
        return !f.isEmpty() && QDir::cleanPath(PortablePath(f)) == removed;
    };
    // The sets that read the folder's files, with the layout that shows each. The multiple-file
    // table reads the ".out" and ".dta" files of every folder it lists, whichever search
    // removed them.
    std::vector<std::pair<CSearchResults*, ViewType>> gone;
    const auto take = [&](ResultKind k, ViewType view, bool readsFolder) {
        CSearchResults* set = doc_->GetResultsOfKind(k);
        // A set with no hits has nothing to free and so never moves the view.
        if (set && set->GetHitCount() > 0 && readsFolder) gone.emplace_back(set, view);
    };
    // The search's own set counts only when its directory is the removed folder.
    if (kind == ResultKind::Sorvex || kind == ResultKind::Massmap) {
        const CSearchResults* set = doc_->GetResultsOfKind(kind);
        take(kind, kind == ResultKind::Sorvex ? ViewType::Summary : ViewType::Massmap,
             set && isRemoved(set->GetDirectory()));
    }
    if (const CMultiConsensusResults* multi = doc_->GetMultiConsensusResults()) {
        const auto& listed = multi->GetResultList();
        // The multiple-results table counts when any folder it lists was removed.
        take(ResultKind::MultiConsensus, ViewType::MultiConsensus,
             std::any_of(listed.begin(), listed.end(),
                         [&](const ResultsListEntry& e) { return isRemoved(e.resultsDirectory); }));
    }
    if (gone.empty()) return;
    // The tables go first, then the hits they show.
    const ViewType shown = CurrentViewType();
    if (std::any_of(gone.begin(), gone.end(), [shown](const auto& g) { return g.second == shown; }))
        OnChooseView(doc_->GetRawFilePath().isEmpty() ? ViewType::Bitmap : ViewType::Plot, true);
    if (CResultsWindow* window = GetResultsWindow()) window->close();
    for (const auto& g : gone) g.first->FreeResults();
    UpdateCommandUI();
    SetStatusText(QStringLiteral("The results in %1 were removed for a new search; their tables "
                                 "are closed.")
                      .arg(QDir::toNativeSeparators(folder)));
}

// ---- messages ----

void CMainFrame::typeOrHint(ViewType type, int hint, bool keepTraces) {
    // The layout already shown only gets the hint. Another type is switched to without force, with
    // keepTraces passed on to ReplaceView.
    if (CurrentViewType() == type) {
        if (doc_) doc_->UpdateAllViews(nullptr, hint);
    } else {
        chooseView(type, false, keepTraces);
    }
}

void CMainFrame::SetResultsStatusDialog(QWidget* dialog) {
    // Any dialog held before is deleted first. A non-null dialog starts a load and clears
    // resultsLoaded_, so the end message can tell whether anything was shown. A null one only ends
    // the load.
    delete statusDialog_.data();
    statusDialog_ = dialog;
    if (dialog) {
        resultsLoaded_ = false;
        if (doc_) doc_->NoteResultsLoadBegun();
    }
    UpdateCommandUI();
}

bool CMainFrame::IsLoadingResultsOf(const CSearchResults* set) const {
    // True only while a load runs and that load is of this set.
    return IsLoadingResults() && IsResultsLoading(set);
}

void CMainFrame::showLoadedResults(ViewType type, int hint) {
    // Set first, so the load-ended message that follows does not refresh the tables a second time.
    resultsLoaded_ = true;
    // Results asked for before a run that opened meanwhile: the run's view stays.
    if (doc_ && !doc_->NoteResultsViewShown(type)) {
        // When the document says the results view is not to be shown, only a layout of that type
        // already on screen gets the hint.
        if (CurrentViewType() == type) doc_->UpdateAllViews(nullptr, hint);
        UpdateCommandUI();
        return;
    }
    // Results of the open run: its traces are shown already.
    typeOrHint(type, hint, true);
}

void CMainFrame::mapMessages() {
    mapLauncherMessages();
    mapResultsLoadMessages();
    mapSelectionMessages();
    mapEngineMessages();
    mapZarmassMessages();
    mapDtaListMessages();
}

void CMainFrame::mapLauncherMessages() {
    MessageMap& m = messages_;
    // Launchers report through these; a message whose launcher is gone is dropped.
    for (unsigned msg : {kMsgMassmapReshowSheet, kMsgSorvexReshowSheet, kMsgMassmapLauncherEnded,
                         kMsgSorvexLauncherEnded})
        m.on(msg, [](const Message&) { return 0; });
    // This one alone answers 1; the launcher messages above answer 0.
    m.on(kMsgSheetIgnored, [](const Message&) { return 1; });
    // The outside programs' progress is dropped until the launchers map it over these.
    const RegisteredMessages& r = ProgramMessages();
    for (unsigned msg : {r.databaseSize, r.dravelMSProgress, r.dravelMSnProgress, r.massmapProgress,
                         r.sorvexProgress})
        m.on(msg, [](const Message&) { return 0; });
}

void CMainFrame::mapResultsLoadMessages() {
    MessageMap& m = messages_;
    m.on(kMsgSorvexResultsLoaded, [this](const Message&) {
        showLoadedResults(ViewType::Summary, kHintSummaryLayout);
        return 0;
    });
    m.on(kMsgMassmapResultsLoaded, [this](const Message&) {
        showLoadedResults(ViewType::Massmap, kHintMassmapLayout);
        return 0;
    });
    m.on(kMsgDenovoSpectraLoaded, [this](const Message&) {
        typeOrHint(ViewType::Denovo, kHintDenovoLayout);
        return 0;
    });
    m.on(kMsgMultipleResultsLoaded, [this](const Message&) {
        showLoadedResults(ViewType::MultiConsensus, kHintMultiConsensusLayout);
        return 0;
    });
    m.on(kMsgResultsLoadEnded, [this](const Message&) {
        SetResultsStatusDialog(nullptr);
        // A load that failed has emptied its set: the result tables drop the rows they show.
        const ViewType type = CurrentViewType();
        // Only when no loaded message came for this load and a results table is shown. For
        // example, a failed Massmap load while the Massmap table is shown sends
        // kHintMassmapLayout.
        if (!resultsLoaded_ && doc_ &&
            (type == ViewType::Summary || type == ViewType::Massmap ||
             type == ViewType::MultiConsensus))
            doc_->UpdateAllViews(nullptr, HintForViewType(type));
        resultsLoaded_ = false;
        return 0;
    });
}

void CMainFrame::mapSelectionMessages() {
    MessageMap& m = messages_;
    m.on(kMsgSummaryCellSelected, [this](const Message& msg) {
        // wParam carries the hit number and lParam the clicked column.
        const HitNumber hit(static_cast<int>(msg.wParam));
        summaryCell_ = {static_cast<int>(msg.lParam), hit};
        // The column is looked up in the layout that the single-score option selects, so one
        // column number can name different columns in the two layouts.
        summaryColumn_ =
            doc_ ? SummaryColumnAt(SummaryLayoutOf(doc_->SummaryOptions().singleScore != 0),
                                   summaryCell_.first)
                 : SummaryColumn::None;
        if (doc_) {
            doc_->SetSorvexSelection(hit, static_cast<int>(msg.lParam));
            doc_->UpdateAllViews(nullptr, kHintSummaryCellSelected);
        }
        return 0;
    });
    m.on(kMsgMassmapCellSelected, [this](const Message& msg) {
        const HitNumber hit(static_cast<int>(msg.wParam));
        selectionB_ = {static_cast<int>(msg.lParam), hit};
        if (doc_) {
            doc_->SetMassmapSelection(hit, static_cast<int>(msg.lParam));
            doc_->UpdateAllViews(nullptr, kHintMassmapCellSelected);
        }
        return 0;
    });
    m.on(kMsgDenovoCandidateSelected, [this](const Message& msg) {
        const auto* record = msg.payloadAs<DenovoSelectionRecord>();
        // A message without its record changes nothing.
        if (!record || !doc_) return 0;
        doc_->SetDenovoSelection(record->first, record->second, record->text);
        doc_->UpdateAllViews(nullptr, kHintDenovoSelection);
        return 0;
    });
}

void CMainFrame::mapEngineMessages() {
    MessageMap& m = messages_;
    m.on(kMsgPepmatchDone, [this](const Message&) {
        if (doc_) doc_->UpdateAllViews(nullptr, kHintFragmentIons);
        return 0;
    });
    m.on(kMsgXpressUpdated, [this](const Message& msg) {
        // A finished XPRESS pass brings its ratios; they are written into the records here, on
        // this thread, so no table reads a record while it changes.
        if (const auto* result = msg.payloadAs<XpressJobResult>()) {
            // Ratios are applied even when the summary is not shown; the views are told only when
            // it is.
            if (doc_ && doc_->GetSorvexResults())
                ApplyXpressResult(*result, *doc_->GetSorvexResults());
            ShowStatus(result->status);
        }
        if (CurrentViewType() != ViewType::Summary || !doc_) return 0;
        // An lParam of 1 names a single hit in wParam, whose cell is refreshed; any other value
        // refreshes the whole XPRESS column.
        if (msg.lParam == 1) {
            doc_->SetXpressEntry(HitNumber(static_cast<int>(msg.wParam)));
            doc_->UpdateAllViews(nullptr, kHintSummaryCell);
        } else {
            doc_->UpdateAllViews(nullptr, kHintXpressColumn);
        }
        return 0;
    });
    m.on(kMsgSequenceChanged, [this](const Message&) {
        if (CurrentViewType() == ViewType::Pepmap && doc_)
            doc_->UpdateAllViews(nullptr, kHintPepmapSequence);
        return 0;
    });
    m.on(kMsgPepmapChanged, [this](const Message&) {
        if (CurrentViewType() == ViewType::Pepmap && doc_)
            doc_->UpdateAllViews(nullptr, kHintPepmapPeptides);
        return 0;
    });
    m.on(kMsgUserTracesChanged, [this](const Message&) {
        ResetInfoBar();
        // Not forced, so a plot layout already shown is kept; the Sorvex hits are freed after the
        // switch.
        OnChooseView(ViewType::Plot, false);
        if (doc_ && doc_->GetSorvexResults()) doc_->GetSorvexResults()->FreeResults();
        return 0;
    });
}

void CMainFrame::mapZarmassMessages() {
    MessageMap& m = messages_;
    m.on(kMsgZarmassCalculated, [this](const Message&) {
        if (infoBar_) infoBar_->ShowPage(102);
        typeOrHint(ViewType::Plot, kHintPlotLayout);
        return 0;
    });
    m.on(kMsgZarmassUpdated, [this](const Message& msg) {
        if (infoBar_) infoBar_->ShowPage(102);
        if (CurrentViewType() == ViewType::Zarmass) {
            if (doc_)
                doc_->UpdateAllViews(nullptr,
                                     msg.lParam != 0 ? kHintZarmassLayout : kHintDeconvolution);
        } else {
            // When another type is shown, the switch to the Zarmass layout takes the place of the
            // hint.
            OnChooseView(ViewType::Zarmass, false);
        }
        // The title is refreshed from the document in both cases.
        SetFrameTitle(doc_ ? doc_->GetTitle() : QString());
        return 0;
    });
    m.on(kMsgZarmassInfo, [this](const Message& msg) {
        // wParam carries hundredths, so 12345 gives 123.45.
        const double value = static_cast<double>(static_cast<std::uint64_t>(msg.wParam)) * 0.01;
        if (infoBar_) infoBar_->SetZarmassInfo(static_cast<int>(msg.lParam), value);
        return 0;
    });
    m.on(kMsgZarmassResults, [this](const Message& msg) {
        if (infoBar_)
            infoBar_->SetZarmassResults(static_cast<int>(msg.lParam), static_cast<int>(msg.wParam));
        return 0;
    });
    m.on(kMsgZarmassClear, [this](const Message&) {
        if (infoBar_) infoBar_->ClearZarmassPage();
        return 0;
    });
}

void CMainFrame::mapDtaListMessages() {
    MessageMap& m = messages_;
    m.on(kMsgDtaCount, [this](const Message& msg) {
        if (infoBar_) infoBar_->SetDtaCount(static_cast<int>(msg.wParam));
        return 0;
    });
    m.on(kMsgDtaListClear, [this](const Message&) {
        if (infoBar_) infoBar_->ClearDtaListPage();
        return 0;
    });
    m.on(kMsgDtaFileName, [this](const Message& msg) {
        const auto* name = msg.payloadAs<QString>();
        if (name && infoBar_) infoBar_->SetDtaList(static_cast<int>(msg.lParam), *name);
        return 0;
    });
    m.on(kMsgDtaSearchTime, [this](const Message& msg) {
        if (infoBar_)
            infoBar_->SetDtaInfo(static_cast<int>(msg.lParam), static_cast<double>(msg.wParam));
        return 0;
    });
    m.on(kMsgDtaRows, [this](const Message& msg) {
        const auto* batch = msg.payloadAs<DtaListRows>();
        if (!batch || !infoBar_) return 0;
        infoBar_->SetDtaRows(*batch);
        return 0;
    });
}

bool CMainFrame::event(QEvent* e) {
    // Messages the map handles are answered here; every other event goes on to QMainWindow.
    if (messages_.handleEvent(e)) {
        // The Dta files page's rows (one by one from a search, in batches from a results load)
        // change no command. Other messages come in bursts too: the commands are updated once
        // after those queued with this one, not once a message.
        const unsigned message = static_cast<MessageEvent*>(e)->message();
        const bool dtaRow =
            message == kMsgDtaFileName || message == kMsgDtaSearchTime || message == kMsgDtaRows;
        // The flag lets one queued update stand for a burst: three messages already in the queue
        // give one UpdateCommandUI after all three.
        if (!dtaRow && !commandUpdateQueued_) {
            commandUpdateQueued_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the update, so a message arriving during or after it queues
                    // another.
                    commandUpdateQueued_ = false;
                    UpdateCommandUI();
                },
                Qt::QueuedConnection);
        }
        return true;
    }
    return QMainWindow::event(e);
}

namespace {

// The first local file among dropped items; empty when none is one.
QString droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) return url.toLocalFile();
    return QString();
}

}  // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* e) {
    // Without such a file the drag is not accepted, so no drop follows.
    if (!droppedFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e) {
    // One run at a time: the first file dropped is opened.
    const QString path = droppedFile(e->mimeData());
    // Without a document, the drop is left unaccepted and nothing opens.
    if (path.isEmpty() || !doc_) return;
    e->acceptProposedAction();
    // The frame comes forward before the run is opened.
    activateWindow();
    OpenRun(path);
    UpdateCommandUI();
}

bool CMainFrame::RestorePlacement() {
    const RegKey key(RegRoot::CurrentUser, QString::fromLatin1(kSettingsKey), false);
    QByteArray placement;
    // False when the key or value is missing; otherwise restoreGeometry's own result is returned.
    if (!key.isValid() || !key.readBinary(QString::fromLatin1(kPlacementValue), placement))
        return false;
    // Qt moves a window whose screen has gone back onto one that is there.
    return restoreGeometry(placement);
}

void CMainFrame::SavePlacement() const {
    // Opened with creation, so the first save makes the key.
    RegKey key(RegRoot::CurrentUser, QString::fromLatin1(kSettingsKey), true);
    if (key.isValid()) key.writeBinary(QString::fromLatin1(kPlacementValue), saveGeometry());
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    // The placement is saved, and the results status dialog deleted, before the close goes on.
    SavePlacement();
    delete statusDialog_.data();
    QMainWindow::closeEvent(e);
}

}  // namespace zar
