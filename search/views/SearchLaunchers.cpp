/*
 * Keeps the main window's Sorvex and Massmap launchers and its Dta dialog, and starts, ends or
 * sets aside launchers as frame commands, frame messages and window events require.
 * RegisterSearchLaunchers makes the single instance, which Instance() records so the frame
 * commands can find it through Of. A launcher whose processes still run after its search moves
 * from its slot into setAside_, and is dropped when a StopEnded finds it no longer busy. The event
 * filter watches the window for title changes, which drive OnRunChanged. It also watches for
 * close, which asks first and may defer the close until CloseWhenStopped finds nothing running.
 */
#include "search/views/SearchLaunchers.h"

#include "search/views/DtaCreateDialog.h"
#include "search/views/MassmapLauncher.h"
#include "search/views/SorvexLauncher.h"

#include "document/MassmapResults.h"
#include "document/ZarMessages.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/FrameServices.h"
#include "frame/InfoBarTarget.h"
#include "frame/RegisteredMessages.h"
#include "frame/ZarViewWidget.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/gui/Shell.h"
#include "platform/messages/WindowWorker.h"
#include "search/SearchScratch.h"
#include "search/SorvexQueueClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QSysInfo>
#include <QUrl>

namespace zar {

namespace {

// Single slot for the live instance. The constructor sets it, the destructor clears it only while
// it still names that object, and Of checks the frame before handing it out.
CSearchLaunchers*& Instance() {
    static CSearchLaunchers* instance = nullptr;
    return instance;
}

}  // namespace

// Picks one of three texts. With no named processes the plain running-search question is used,
// whatever searchRuns says. Otherwise searchRuns chooses between the text naming only the left
// processes and the one naming both.
QString ExitQuestionText(bool searchRuns, const QString& leftProcesses) {
    if (leftProcesses.isEmpty()) return QString::fromLatin1(kSearchRunningOnExitText);
    if (!searchRuns)
        return QStringLiteral(
                   "A search has ended, but processes it started still run: %1.\nEnd them and "
                   "exit?")
            .arg(leftProcesses);
    return QStringLiteral(
               "A search is running, and processes a finished search started still run: %1.\nEnd "
               "them all and exit?")
        .arg(leftProcesses);
}

// Parented to the frame's window, so Qt deletes it with that window. The instance slot and the
// message handlers are in place from construction on.
CSearchLaunchers::CSearchLaunchers(CFrameServices& frame)
    : QObject(frame.Window()), frame_(frame), window_(frame.Window()) {
    Instance() = this;
    MapMessages();
    // Closing the main window while a search runs asks first.
    window_->installEventFilter(this);
}

// Set-aside launchers count too, so a search whose slot was emptied still holds the close back.
// The Dta dialog counts while it is busy.
bool CSearchLaunchers::IsSearchRunning() const {
    const auto running = [](const CSearchLauncherBase* l) { return l && l->IsBusy(); };
    for (const auto& kept : setAside_)
        if (running(kept.get())) return true;
    return running(sorvex_.get()) || running(massmap_.get()) || (dta_ && dta_->IsBusy());
}

// Gathers lingering processes from the Sorvex slot, then the Massmap slot, then each set-aside
// launcher. The Dta dialog adds none.
std::vector<RunProcess> CSearchLaunchers::LeftRunning() const {
    std::vector<RunProcess> left;
    const auto add = [&left](const CSearchLauncherBase* l) {
        if (!l || !l->IsLingering()) return;
        left.insert(left.end(), l->Lingering().begin(), l->Lingering().end());
    };
    add(sorvex_.get());
    add(massmap_.get());
    for (const auto& kept : setAside_) add(kept.get());
    return left;
}

// Unlike IsSearchRunning, this does not look at set-aside launchers, and a busy Dta dialog counts
// as stopping.
bool CSearchLaunchers::IsStopping() const {
    const auto stopping = [](const CSearchLauncherBase* l) { return l && l->IsStopping(); };
    return stopping(sorvex_.get()) || stopping(massmap_.get()) || (dta_ && dta_->IsBusy());
}

// Connected, queued, to StopEnded and RunEnded. It acts only after a close was deferred and once
// nothing runs. The flag is cleared first, and the resulting Close passes through eventFilter
// because IsSearchRunning is then false.
void CSearchLaunchers::CloseWhenStopped() {
    if (!closeWhenStopped_ || IsSearchRunning()) return;
    closeWhenStopped_ = false;
    window_->close();
}

bool CSearchLaunchers::eventFilter(QObject* watched, QEvent* event) {
    // A title change is taken as a possible change of the shown run, so the open sheets are
    // checked on every one.
    if (watched == window_ && event->type() == QEvent::WindowTitleChange) OnRunChanged();
    // Only a Close of the main window while a search runs is intercepted; every other event goes
    // to the base filter.
    if (watched != window_ || event->type() != QEvent::Close || !IsSearchRunning())
        return QObject::eventFilter(watched, event);
    // Asked already: the window closes once the search has ended.
    if (closeWhenStopped_) {
        // A repeated close while waiting is swallowed. The window stays open, and the pending
        // CloseWhenStopped still closes it later.
        event->ignore();
        return true;
    }
    // What a finished search left running is named: the user may be working in it.
    const std::vector<RunProcess> left = LeftRunning();
    // Lingering launchers are left out here. searchRuns is therefore true only while a real search
    // or a busy Dta dialog goes on, and it picks the question's wording.
    const auto runs = [](const CSearchLauncherBase* l) {
        return l && l->IsBusy() && !l->IsLingering();
    };
    bool searchRuns = runs(sorvex_.get()) || runs(massmap_.get()) || (dta_ && dta_->IsBusy());
    for (const auto& kept : setAside_) searchRuns = searchRuns || runs(kept.get());
    const QString question =
        ExitQuestionText(searchRuns, left.empty() ? QString() : RunProcessesText(left));
    if (ZarMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // The search goes on and so does the program.
        event->ignore();
        return true;
    }
    // The outside programs are ended with every process they started, and what they leave is
    // removed once they have all gone; the window stays, answering, until then.
    std::vector<CSearchLauncherBase*> all = {sorvex_.get(), massmap_.get()};
    for (const auto& kept : setAside_) all.push_back(kept.get());
    // Null slots are skipped, and a launcher already stopping is not terminated a second time.
    for (CSearchLauncherBase* l : all)
        if (l && l->IsBusy() && !l->IsStopping()) l->TerminateDtaProcess();
    if (dta_ && dta_->IsBusy()) dta_->Stop();
    // If nothing reports running after these calls, the close goes ahead now without waiting.
    if (!IsSearchRunning()) return QObject::eventFilter(watched, event);
    // The close is deferred: a queued StopEnded or RunEnded later calls CloseWhenStopped, which
    // closes the window once all has ended.
    closeWhenStopped_ = true;
    frame_.SetStatusText(QStringLiteral("Ending the search before the program closes..."));
    event->ignore();
    return true;
}

// Launchers are destroyed before the other members go. The dialog is deleted through its QPointer,
// which is null if the dialog is already gone.
CSearchLaunchers::~CSearchLaunchers() {
    sorvex_.reset();
    massmap_.reset();
    setAside_.clear();
    delete dta_.data();
    if (Instance() == this) Instance() = nullptr;
}

// Hands out the instance only for the frame it was made with, so a command run for another frame
// gets null and does nothing.
CSearchLaunchers* CSearchLaunchers::Of(const CFrameServices& frame) {
    CSearchLaunchers* launchers = Instance();
    return launchers && &launchers->frame_ == &frame ? launchers : nullptr;
}

// Null when there is no info bar or the cast fails. The result is passed to each new launcher as
// its second constructor argument.
QObject* CSearchLaunchers::DtaListWindow() const {
    return dynamic_cast<QObject*>(frame_.GetInfoBar());
}

// Looks only at what is visible, not at what is running: a launcher with a hidden monitor does not
// block a new search here.
bool CSearchLaunchers::IsSearchBusy() const {
    return (sorvex_ && sorvex_->IsMonitorVisible()) || (massmap_ && massmap_->IsMonitorVisible()) ||
           (dta_ && dta_->isVisible());
}

bool CSearchLaunchers::IsQueueUsable() const {
    return sorvex_ && sorvex_->HasSearchDaemon();
}

// The spectrum view hands the document's current retention time to one. Any other active view
// hands the selected range to range, but only when its low end is above 0.0. A low of 0.0,
// including the defaults left untouched by GetSelectedRange, calls nothing. For example, a
// selection from 12.5 to 18.0 calls range(12.5, 18.0).
template <class One, class Range>
void CSearchLaunchers::ApplyScanRule(One one, Range range) const {
    CZarDoc* doc = CZarDoc::GetDoc();
    CZarViewWidget* active = frame_.ActiveView();
    if (!doc || !active) return;
    if (QLatin1String(active->ViewClassName()) == QLatin1String("CSpecView")) {
        one(doc->GetCurrentRetentionTime());
        return;
    }
    double low = 0.0;
    double high = 0.0;
    doc->GetSelectedRange(low, high);
    if (low > 0.0) range(low, high);
}

// Steps in order: refuse while a sheet or the dialog is shown, drop or set aside the old launcher,
// make and wire a new one, start it on the document's raw file, then apply the scan rule.
template <class Launcher>
void CSearchLaunchers::StartSearch(std::unique_ptr<Launcher>& slot, ResultKind kind) {
    if (IsSearchBusy()) return;
    CZarDoc* doc = CZarDoc::GetDoc();
    if (!doc) return;
    // A launcher whose step is over goes: a new Start is set up on the folders configured now.
    if (slot && !slot->HasRunState() && !slot->IsBusy()) slot.reset();
    // A finished launcher whose processes still run moves to setAside_. This empties the slot so a
    // fresh launcher is made below.
    if (slot && !slot->HasRunState() && slot->IsLingering()) SetAside(std::move(slot));
    // One still ending its last run is kept until that is over, and says so.
    if (slot && (slot->IsStopping() || slot->IsLingering())) {
        ZarMessageBox(slot->StillEndingText(), MB_OK);
        return;
    }
    if (!slot) {
        // Made only when the slot is empty, so each launcher gets these connections once.
        // SearchFinished opens results of this call's kind, and the queued StopEnded lets
        // CloseWhenStopped run after the launcher's own handling.
        slot = std::make_unique<Launcher>(frame_.Window(), DtaListWindow());
        connect(slot.get(), &CSearchLauncherBase::SearchFinished, this,
                [this, kind](const QString& folder) { frame_.OpenResults(kind, folder); });
        connect(slot.get(), &CSearchLauncherBase::StopEnded, this,
                &CSearchLaunchers::CloseWhenStopped, Qt::QueuedConnection);
    }
    if (CInfoBarTarget* bar = frame_.GetInfoBar()) bar->ShowPage(100);
    // Enzyme records are passed on only when the document has an enzyme table.
    if (doc->GetEnzymeTable()) slot->SetEnzymeTable(&doc->GetEnzymeTable()->GetRecords());
    // Without its results directory the launcher is ended rather than started; a lingering one is
    // then set aside.
    if (!slot->ResultsDirectoryExists()) {
        EndLauncherIn(slot);
        return;
    }
    // A failed Start drops the launcher, so the next command builds a new one.
    if (!slot->Start(doc->GetRawFilePath())) {
        slot.reset();
        frame_.UpdateCommandUI();
        return;
    }
    Launcher* launcher = slot.get();
    ApplyScanRule([launcher](double t) { launcher->SetScanFromTime(t); },
                  [launcher](double a, double b) { launcher->SetScanRangeFromTimes(a, b); });
    frame_.UpdateCommandUI();
}

void CSearchLaunchers::StartSorvexSearch() {
    StartSearch(sorvex_, ResultKind::Sorvex);
}

void CSearchLaunchers::StartPeptideMapping() {
    StartSearch(massmap_, ResultKind::Massmap);
}

// Runs on each title change. Every slot's raw file path is compared with the document's path,
// which is empty when there is no document.
void CSearchLaunchers::OnRunChanged() {
    CZarDoc* doc = CZarDoc::GetDoc();
    const QString shown = doc ? doc->GetRawFilePath() : QString();
    // A sheet set up for another run than the window shows now goes: Start never searches a run
    // the window does not show. A run under way goes on.
    const auto follow = [&](auto& slot) {
        // Leaves alone empty slots, launchers with no run state, busy ones, and those already set
        // up on the shown run.
        if (!slot || !slot->HasRunState() || slot->IsBusy() || slot->RawFilePath() == shown) return;
        frame_.SetStatusText(QStringLiteral("The %1 sheet of %2 was closed: another run is open.")
                                 .arg(slot->LauncherTraits().caption,
                                      QDir::toNativeSeparators(slot->RawFilePath())));
        EndLauncherIn(slot);
    };
    follow(sorvex_);
    follow(massmap_);
}

void CSearchLaunchers::ShowSorvexDta() {
    // While a sheet is shown the dialog is not opened, but an already visible dialog can still be
    // refreshed and raised.
    if (IsSearchBusy() && !(dta_ && dta_->isVisible())) return;
    CZarDoc* doc = CZarDoc::GetDoc();
    // Made once and kept in dta_. Later calls only reset its raw file and scan rule, then show and
    // raise it.
    if (!dta_) {
        dta_ = new CDtaCreateDialog(frame_.Window(), true);
        dta_->Create();
        connect(dta_.data(), &CDtaCreateDialog::RunEnded, this, &CSearchLaunchers::CloseWhenStopped,
                Qt::QueuedConnection);
    }
    dta_->SetRawFile(doc ? doc->GetRawFilePath() : QString(), true);
    CDtaCreateDialog* dialog = dta_.data();
    ApplyScanRule([dialog](double t) { dialog->SetScanFromTime(t); },
                  [dialog](double a, double b) { dialog->SetScanRangeFromTimes(a, b); });
    dta_->show();
    dta_->raise();
    frame_.UpdateCommandUI();
}

// Three outcomes: a lingering launcher moves aside, a busy one is retried when its stop has ended,
// and any other launcher is destroyed. Each outcome updates the command UI, except the busy case,
// which waits.
template <class Launcher>
void CSearchLaunchers::EndLauncherIn(std::unique_ptr<Launcher>& slot) {
    if (!slot) return;
    // Ending the step comes first, because it can change whether the launcher lingers or is busy
    // below.
    if (slot->HasRunState()) slot->EndStep(false);
    if (slot->IsLingering()) {
        SetAside(std::move(slot));
        frame_.UpdateCommandUI();
        return;
    }
    // A launcher still ending its run goes once that is over: the window never waits for it.
    if (slot->IsBusy()) {
        Launcher* busy = slot.get();
        connect(
            busy, &CSearchLauncherBase::StopEnded, this,
            [this, busy, &slot] {
                // Retried only while the slot still holds this launcher, so one that was replaced,
                // reset or set aside meanwhile is not ended again.
                if (slot.get() == busy) EndLauncherIn(slot);
            },
            Qt::QueuedConnection);
        return;
    }
    slot.reset();
    frame_.UpdateCommandUI();
}

void CSearchLaunchers::EndSorvexLauncher() {
    EndLauncherIn(sorvex_);
}

void CSearchLaunchers::EndMassmapLauncher() {
    EndLauncherIn(massmap_);
}

// Takes ownership through the base pointer. The queued StopEnded handler erases the launcher, and
// so destroys it, once it reports not busy; a StopEnded while still busy leaves it for a later
// signal.
void CSearchLaunchers::SetAside(std::unique_ptr<CSearchLauncherBase> launcher) {
    CSearchLauncherBase* kept = launcher.get();
    setAside_.push_back(std::move(launcher));
    connect(
        kept, &CSearchLauncherBase::StopEnded, this,
        [this, kept] {
            if (kept->IsBusy()) return;
            std::erase_if(setAside_, [kept](const auto& l) { return l.get() == kept; });
        },
        Qt::QueuedConnection);
}

// Private messages reshow or end a launcher. Registered messages carry database size and progress
// from the outside programs, and each goes only to an existing launcher that owns the posting
// child. Sorvex extraction progress and both search progress messages also require the matching
// phase.
void CSearchLaunchers::MapMessages() {
    MessageMap& m = frame_.Messages();
    // Reshowing the sheet also terminates the launcher's Dta process.
    m.on(kMsgSorvexReshowSheet, [this](const Message&) {
        if (sorvex_) {
            sorvex_->ReshowSheet();
            sorvex_->TerminateDtaProcess();
        }
        // Every handler returns 0, whether or not a launcher took the message.
        return 0;
    });
    m.on(kMsgMassmapReshowSheet, [this](const Message&) {
        if (massmap_) {
            massmap_->ReshowSheet();
            massmap_->TerminateDtaProcess();
        }
        return 0;
    });
    m.on(kMsgSorvexLauncherEnded, [this](const Message&) {
        EndSorvexLauncher();
        return 0;
    });
    m.on(kMsgMassmapLauncherEnded, [this](const Message&) {
        EndMassmapLauncher();
        return 0;
    });
    // Registered messages: only what a launcher's own child posted reaches the launcher.
    const RegisteredMessages& r = ProgramMessages();
    // The same database-size message can reach both launchers, each after its own child check.
    m.on(r.databaseSize, [this](const Message& msg) {
        if (sorvex_ && sorvex_->IsOwnChildMessage(msg))
            sorvex_->OnDatabaseSize(msg.wParam, msg.lParam);
        if (massmap_ && massmap_->IsOwnChildMessage(msg))
            massmap_->OnDatabaseSize(msg.wParam, msg.lParam);
        return 0;
    });
    m.on(r.dravelMSnProgress, [this](const Message& msg) {
        if (sorvex_ && sorvex_->IsExtracting() && sorvex_->IsOwnChildMessage(msg))
            sorvex_->OnExtractionProgress(msg.wParam, msg.lParam);
        return 0;
    });
    m.on(r.dravelMSProgress, [this](const Message& msg) {
        if (massmap_ && massmap_->IsOwnChildMessage(msg))
            massmap_->OnExtractionProgress(msg.wParam, msg.lParam);
        return 0;
    });
    // The results open once the program has ended well (SearchFinished).
    m.on(r.sorvexProgress, [this](const Message& msg) {
        if (sorvex_ && sorvex_->IsSearching() && sorvex_->IsOwnChildMessage(msg))
            sorvex_->OnSearchProgress(msg.wParam, msg.lParam);
        return 0;
    });
    m.on(r.massmapProgress, [this](const Message& msg) {
        if (massmap_ && massmap_->IsSearching() && massmap_->IsOwnChildMessage(msg))
            massmap_->OnSearchProgress(msg.wParam, msg.lParam);
        return 0;
    });
}

// The launchers object is owned by the window through its Qt parent. The sweep worker is parented
// to it and deletes itself once it ends.
void RegisterSearchLaunchers(CFrameServices& frame) {
    auto* launchers = new CSearchLaunchers(frame);
    // What the searches of a killed window left in their results folders goes, off the window's
    // thread, once no search holds those folders.
    auto* sweep = new CWindowWorker(launchers);
    QObject::connect(sweep, &CWindowWorker::ended, sweep, &QObject::deleteLater);
    sweep->Start([](WorkerTask&) { RemoveLeftSearchScratches(); });
    // The daemon library is looked for in the application's own directory.
    EnsureSorvexDaemonRegistered(QDir(QCoreApplication::applicationDirPath())
                                     .filePath(QString::fromLatin1(kSorvexDaemonLibrary)));
    // Each search command finds the launchers through Of and does nothing when the frame has none.
    RegisterFrameCommand(ID_ACTION_SORVEX_SEARCH, [](CFrameServices& f) {
        if (CSearchLaunchers* l = CSearchLaunchers::Of(f)) l->StartSorvexSearch();
    });
    RegisterFrameCommand(ID_ACTION_PEPTIDE_MAPPING, [](CFrameServices& f) {
        if (CSearchLaunchers* l = CSearchLaunchers::Of(f)) l->StartPeptideMapping();
    });
    RegisterFrameCommand(ID_ACTION_SORVEX_DTA, [](CFrameServices& f) {
        if (CSearchLaunchers* l = CSearchLaunchers::Of(f)) l->ShowSorvexDta();
    });
    RegisterFrameCommand(ID_TOOLS_SORVEX_QUEUE, [](CFrameServices&) {
        // The queue program starts independently of any launcher, and its failure text is shown as
        // returned.
        QString failure;
        if (!StartSorvexQueueProgram(&failure)) ZarMessageBox(failure, MB_OK);
    });
    // The engine's web pages on this computer; a browser tells when nothing serves them.
    RegisterFrameCommand(ID_TOOLS_SORVEX_BROWSER, [](CFrameServices& f) {
        // The address is built from scheme http, this machine's host name as host, and a fixed
        // page path; an empty host name stops before any browser opens.
        const QString name = QSysInfo::machineHostName();
        if (name.isEmpty()) {
            ZarMessageBox(QStringLiteral("Unable to determine the computer name"), MB_OK);
            return;
        }
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(name);
        url.setPath(QStringLiteral("/brisolt.html"));
        OpenUrlWithShell(url, f.Window());
    });
    // Guarded so the frame's callbacks return false instead of touching a deleted launchers
    // object.
    QPointer<CSearchLaunchers> guarded(launchers);
    frame.SetSearchState([guarded] { return guarded && guarded->IsSearchBusy(); },
                         [guarded] { return guarded && guarded->IsQueueUsable(); });
}

}  // namespace zar
