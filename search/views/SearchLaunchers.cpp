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

CSearchLaunchers*& Instance() {
    static CSearchLaunchers* instance = nullptr;
    return instance;
}

}  // namespace

CSearchLaunchers::CSearchLaunchers(CFrameServices& frame)
    : QObject(frame.Window()), frame_(frame), window_(frame.Window()) {
    Instance() = this;
    MapMessages();
    // Closing the main window while a search runs asks first.
    window_->installEventFilter(this);
}

bool CSearchLaunchers::IsSearchRunning() const {
    // A process that left a run's group and cannot be ended keeps no one from leaving: the
    // folder and its scratch folder stay recorded, for a later search or start to take back.
    const auto running = [](const CSearchLauncherBase* l) {
        return l && l->IsBusy() && !l->IsLingering();
    };
    return running(sorvex_.get()) || running(massmap_.get()) || (dta_ && dta_->IsBusy());
}

bool CSearchLaunchers::IsStopping() const {
    const auto stopping = [](const CSearchLauncherBase* l) { return l && l->IsStopping(); };
    return stopping(sorvex_.get()) || stopping(massmap_.get()) || (dta_ && dta_->IsBusy());
}

void CSearchLaunchers::CloseWhenStopped() {
    if (!closeWhenStopped_ || IsSearchRunning()) return;
    closeWhenStopped_ = false;
    window_->close();
}

bool CSearchLaunchers::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::Close || !IsSearchRunning())
        return QObject::eventFilter(watched, event);
    // Asked already: the window closes once the search has ended.
    if (closeWhenStopped_) {
        event->ignore();
        return true;
    }
    if (ZarMessageBox(QString::fromLatin1(kSearchRunningOnExitText), MB_YESNO | MB_ICONQUESTION) !=
        IDYES) {
        // The search goes on and so does the program.
        event->ignore();
        return true;
    }
    // The outside programs are ended with every process they started, and what they leave is
    // removed once they have all gone; the window stays, answering, until then.
    for (CSearchLauncherBase* l : {static_cast<CSearchLauncherBase*>(sorvex_.get()),
                                   static_cast<CSearchLauncherBase*>(massmap_.get())})
        if (l && l->IsBusy() && !l->IsStopping()) l->TerminateDtaProcess();
    if (dta_ && dta_->IsBusy()) dta_->Stop();
    if (!IsSearchRunning()) return QObject::eventFilter(watched, event);
    closeWhenStopped_ = true;
    frame_.SetStatusText(QStringLiteral("Ending the search before the program closes..."));
    event->ignore();
    return true;
}

CSearchLaunchers::~CSearchLaunchers() {
    sorvex_.reset();
    massmap_.reset();
    setAside_.clear();
    delete dta_.data();
    if (Instance() == this) Instance() = nullptr;
}

CSearchLaunchers* CSearchLaunchers::Of(const CFrameServices& frame) {
    CSearchLaunchers* launchers = Instance();
    return launchers && &launchers->frame_ == &frame ? launchers : nullptr;
}

QObject* CSearchLaunchers::DtaListWindow() const {
    return dynamic_cast<QObject*>(frame_.GetInfoBar());
}

bool CSearchLaunchers::IsSearchBusy() const {
    return (sorvex_ && sorvex_->IsMonitorVisible()) || (massmap_ && massmap_->IsMonitorVisible()) ||
           (dta_ && dta_->isVisible());
}

bool CSearchLaunchers::IsQueueUsable() const {
    return sorvex_ && sorvex_->HasSearchDaemon();
}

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

void CSearchLaunchers::StartSorvexSearch() {
    if (IsSearchBusy()) return;
    CZarDoc* doc = CZarDoc::GetDoc();
    if (!doc) return;
    // A launcher whose step is over goes: a new Start is set up on the folders configured now.
    if (sorvex_ && !sorvex_->HasRunState() && !sorvex_->IsBusy()) sorvex_.reset();
    if (sorvex_ && !sorvex_->HasRunState() && sorvex_->IsLingering()) SetAside(std::move(sorvex_));
    // One still ending its last run is kept until that is over, and says so.
    if (sorvex_ && (sorvex_->IsStopping() || sorvex_->IsLingering())) {
        ZarMessageBox(sorvex_->StillEndingText(), MB_OK);
        return;
    }
    if (!sorvex_) {
        sorvex_ = std::make_unique<CSorvexLauncher>(frame_.Window(), DtaListWindow());
        connect(sorvex_.get(), &CSearchLauncherBase::SearchFinished, this,
                [this](const QString& folder) { frame_.OpenResults(ResultKind::Sorvex, folder); });
        connect(sorvex_.get(), &CSearchLauncherBase::StopEnded, this,
                &CSearchLaunchers::CloseWhenStopped, Qt::QueuedConnection);
    }
    if (CInfoBarTarget* bar = frame_.GetInfoBar()) bar->ShowPage(100);
    if (doc->GetEnzymeTable()) sorvex_->SetEnzymeTable(&doc->GetEnzymeTable()->GetRecords());
    if (!sorvex_->ResultsDirectoryExists()) {
        EndSorvexLauncher();
        return;
    }
    if (!sorvex_->Start(doc->GetRawFilePath())) {
        sorvex_.reset();
        frame_.UpdateCommandUI();
        return;
    }
    CSorvexLauncher* launcher = sorvex_.get();
    ApplyScanRule([launcher](double t) { launcher->SetScanFromTime(t); },
                  [launcher](double a, double b) { launcher->SetScanRangeFromTimes(a, b); });
    frame_.UpdateCommandUI();
}

void CSearchLaunchers::StartPeptideMapping() {
    if (IsSearchBusy()) return;
    CZarDoc* doc = CZarDoc::GetDoc();
    if (!doc) return;
    // A launcher whose step is over goes: the peptide results folder is read anew.
    if (massmap_ && !massmap_->HasRunState() && !massmap_->IsBusy()) massmap_.reset();
    if (massmap_ && !massmap_->HasRunState() && massmap_->IsLingering())
        SetAside(std::move(massmap_));
    if (massmap_ && (massmap_->IsStopping() || massmap_->IsLingering())) {
        ZarMessageBox(massmap_->StillEndingText(), MB_OK);
        return;
    }
    if (!massmap_) {
        massmap_ = std::make_unique<CMassmapLauncher>(frame_.Window(), DtaListWindow());
        connect(massmap_.get(), &CSearchLauncherBase::SearchFinished, this,
                [this](const QString& folder) { frame_.OpenResults(ResultKind::Massmap, folder); });
        connect(massmap_.get(), &CSearchLauncherBase::StopEnded, this,
                &CSearchLaunchers::CloseWhenStopped, Qt::QueuedConnection);
    }
    if (CInfoBarTarget* bar = frame_.GetInfoBar()) bar->ShowPage(100);
    if (doc->GetEnzymeTable()) massmap_->SetEnzymeTable(&doc->GetEnzymeTable()->GetRecords());
    if (!massmap_->Start(doc->GetRawFilePath())) {
        massmap_.reset();
        frame_.UpdateCommandUI();
        return;
    }
    CMassmapLauncher* launcher = massmap_.get();
    ApplyScanRule([launcher](double t) { launcher->SetScanFromTime(t); },
                  [launcher](double a, double b) { launcher->SetScanRangeFromTimes(a, b); });
    frame_.UpdateCommandUI();
}

void CSearchLaunchers::ShowSorvexDta() {
    if (IsSearchBusy() && !(dta_ && dta_->isVisible())) return;
    CZarDoc* doc = CZarDoc::GetDoc();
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

void CSearchLaunchers::EndSorvexLauncher() {
    if (!sorvex_) return;
    if (sorvex_->HasRunState()) sorvex_->EndStep(false);
    if (sorvex_->IsLingering()) {
        SetAside(std::move(sorvex_));
        frame_.UpdateCommandUI();
        return;
    }
    // A launcher still ending its run goes once that is over: the window never waits for it.
    if (sorvex_->IsBusy()) {
        connect(sorvex_.get(), &CSearchLauncherBase::StopEnded, this,
                &CSearchLaunchers::EndSorvexLauncher,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        return;
    }
    sorvex_.reset();
    frame_.UpdateCommandUI();
}

void CSearchLaunchers::EndMassmapLauncher() {
    if (!massmap_) return;
    if (massmap_->HasRunState()) massmap_->EndStep(false);
    if (massmap_->IsLingering()) {
        SetAside(std::move(massmap_));
        frame_.UpdateCommandUI();
        return;
    }
    if (massmap_->IsBusy()) {
        connect(massmap_.get(), &CSearchLauncherBase::StopEnded, this,
                &CSearchLaunchers::EndMassmapLauncher,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        return;
    }
    massmap_.reset();
    frame_.UpdateCommandUI();
}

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

void CSearchLaunchers::MapMessages() {
    MessageMap& m = frame_.Messages();
    m.on(kMsgSorvexReshowSheet, [this](const Message&) {
        if (sorvex_) {
            sorvex_->ReshowSheet();
            sorvex_->TerminateDtaProcess();
        }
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
    m.on(r.databaseSize, [this](const Message& msg) {
        if (sorvex_ && sorvex_->IsOwnChildMessage(msg))
            sorvex_->OnDatabaseSize(msg.wParam, msg.lParam);
        if (massmap_ && massmap_->IsOwnChildMessage(msg))
            massmap_->OnDatabaseSize(msg.wParam, msg.lParam);
        return 0;
    });
    m.on(r.dravelMSnProgress, [this](const Message& msg) {
        if (sorvex_ && sorvex_->IsExtracting() && sorvex_->IsOwnChildMessage(msg))
            sorvex_->OnDravelMSnProgress(msg.wParam, msg.lParam);
        return 0;
    });
    m.on(r.dravelMSProgress, [this](const Message& msg) {
        if (massmap_ && massmap_->IsOwnChildMessage(msg))
            massmap_->OnDravelMSProgress(msg.wParam, msg.lParam);
        return 0;
    });
    m.on(r.sorvexProgress, [this](const Message& msg) {
        // The results open once the program has ended well (SearchFinished).
        if (!sorvex_ || !sorvex_->IsSearching() || !sorvex_->IsOwnChildMessage(msg)) return 0;
        sorvex_->OnSorvexProgress(msg.wParam, msg.lParam);
        return 0;
    });
    m.on(r.massmapProgress, [this](const Message& msg) {
        if (!massmap_ || !massmap_->IsSearching() || !massmap_->IsOwnChildMessage(msg)) return 0;
        massmap_->OnMassmapProgress(msg.wParam, msg.lParam);
        return 0;
    });
}

void RegisterSearchLaunchers(CFrameServices& frame) {
    auto* launchers = new CSearchLaunchers(frame);
    // What the searches of a killed window left in their results folders goes, off the window's
    // thread, once no search holds those folders.
    auto* sweep = new CWindowWorker(launchers);
    QObject::connect(sweep, &CWindowWorker::ended, sweep, &QObject::deleteLater);
    sweep->Start([](WorkerTask&) { RemoveLeftSearchScratches(); });
    EnsureSorvexDaemonRegistered(QDir(QCoreApplication::applicationDirPath())
                                     .filePath(QString::fromLatin1(kSorvexDaemonLibrary)));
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
        QString failure;
        if (!StartSorvexQueueProgram(&failure)) ZarMessageBox(failure, MB_OK);
    });
    // The engine's web pages on this computer; a browser tells when nothing serves them.
    RegisterFrameCommand(ID_TOOLS_SORVEX_BROWSER, [](CFrameServices& f) {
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
    QPointer<CSearchLaunchers> guarded(launchers);
    frame.SetSearchState([guarded] { return guarded && guarded->IsSearchBusy(); },
                         [guarded] { return guarded && guarded->IsQueueUsable(); });
}

}  // namespace zar
