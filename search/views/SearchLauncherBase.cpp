#include "search/views/SearchLauncherBase.h"

#include "search/views/RunFileReader.h"
#include "search/views/SearchNote.h"
#include "search/views/SearchProgressDlg.h"
#include "search/views/SearchPropertySheet.h"

#include "document/Settings.h"
#include "document/TextHelpers.h"
#include "document/ZarMessages.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameServices.h"
#include "frame/RangeTakers.h"
#include "platform/core/FileSave.h"
#include "platform/core/Log.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/ipc/NotifyServer.h"
#include "platform/messages/WindowWorker.h"
#include "platform/rawfile/VRawfile.h"
#include "search/PrecursorMasses.h"
#include "search/ProgramNotes.h"
#include "search/SearchScratch.h"
#include "spectrumviews/RawFileMessages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zar {

namespace {

void Beep() {
    QApplication::beep();
}

// Runs work off the window's thread, beyond the launcher: the folders it removes may hold a
// run's spectra.
void RunOffWindow(std::function<void()> work) {
    QObject* application = QCoreApplication::instance();
    if (!application) {
        work();
        return;
    }
    auto* worker = new CWindowWorker(application);
    QObject::connect(worker, &CWindowWorker::ended, worker, &QObject::deleteLater);
    worker->Start([work = std::move(work)](WorkerTask&) { work(); });
}

// The launchers of this program that live: a folder one of them holds is told by what it does
// there, not by a look through the processes.
std::vector<const CSearchLauncherBase*>& LiveLaunchers() {
    static std::vector<const CSearchLauncherBase*> launchers;
    return launchers;
}

QString ExplainOwnFolderLock(int lockFile, const QString& /*folder*/) {
    const FileIdentity lock = IdentityOfDescriptor(lockFile);
    for (const CSearchLauncherBase* launcher : LiveLaunchers())
        if (launcher->HoldsFolderLock(lock)) return launcher->FolderTakenText();
    return {};
}

// The program starts in the folder the run holds, by its descriptor, whatever stands at the
// folder's name by then; it is handed names inside it.
void StartInFolder(ProgramStart& start, int folder, const QString& path) {
    start.workingFolder = folder;
    start.workingDirectory = path;
}

// A file of this program handed to a child as a name it opens ("/dev/fd/7"): the child reads the
// very file the window wrote.
QString HandedFile(ProgramStart& start, int fd) {
    start.keepDescriptors.push_back(fd);
    return QStringLiteral("/dev/fd/%1").arg(fd);
}

// "kill 1234 1240": how the user ends the processes named.
QString KillCommand(const std::vector<RunProcess>& processes) {
    QStringList ids;
    for (const RunProcess& process : processes) ids << QString::number(process.pid);
    return QStringLiteral("kill ") + ids.join(QLatin1Char(' '));
}

}  // namespace

CSearchLauncherBase::Traits CSearchLauncherBase::Traits::Of(SearchKind kind) {
    Traits t;
    t.kind = kind;
    const bool sorvex = kind == SearchKind::Sorvex;
    t.searchName = sorvex ? "Sorvex" : "Massmap";
    t.caption = sorvex ? QStringLiteral("TurboSORVEX Search Parameters")
                       : QStringLiteral("Peptide Mapping");
    t.extractionProgram = sorvex ? GetDravelMSnProgram() : GetDravelMSProgram();
    t.extractionOptions = SplitOptionText(sorvex ? GetDravelMSnOptions() : GetDravelMSOptions());
    t.searchProgram = sorvex ? GetSorvexProgram() : GetMassmapProgram();
    t.searchOptions = SplitOptionText(sorvex ? GetSorvexOptions() : GetMassmapOptions());
    t.listName = sorvex ? "SorvexList" : "MassmapList";
    t.reshowMessage = sorvex ? kMsgSorvexReshowSheet : kMsgMassmapReshowSheet;
    t.endMessage = sorvex ? kMsgSorvexLauncherEnded : kMsgMassmapLauncherEnded;
    t.checkMsMs = sorvex;
    t.precursorMassRange = sorvex;
    t.scratchFolder = sorvex;
    t.sheetNamesFolder = sorvex;
    t.programName = sorvex ? "sorvex27" : "massmap";
    return t;
}

CSearchLauncherBase::CSearchLauncherBase(SearchKind kind, QWidget* owner, QObject* dtaListWindow)
    : CSearchLauncherBase(
          Traits::Of(kind),
          kind == SearchKind::Sorvex ? GetSorvexResultsDirectory() : GetPeptideResultsDirectory(),
          owner, dtaListWindow) {}

CSearchLauncherBase::CSearchLauncherBase(Traits traits, const QString& resultsDirectory,
                                         QWidget* owner, QObject* dtaListWindow)
    : traits_(std::move(traits)),
      owner_(owner),
      dtaListWindow_(dtaListWindow),
      child_(new CChildProcess(this)),
      remover_(new CResultFileRemover(this)),
      resultsDirectory_(PortablePath(resultsDirectory)) {
    // The folder is checked, never made the program's own.
    if (resultsDirectory_.isEmpty() || !QFileInfo(resultsDirectory_).isDir()) {
        ZarMessageBox(
            QStringLiteral(
                "Directory %1 does not exist. \nCheck ResultsDirectory registry entry\n and "
                "to see if directory exists.")
                .arg(resultsDirectory_.isEmpty() ? resultsDirectory : resultsDirectory_),
            MB_OK);
        resultsDirectoryExists_ = false;
    }
    LiveLaunchers().push_back(this);
    SetFolderLockExplainer(ExplainOwnFolderLock);
    RegisterTimeRangeTaker(this,
                           [this](double start, double end) { SetScanRangeFromTimes(start, end); });
    connect(child_, &CChildProcess::Finished, this, [this] { OnChildFinished(); });
    connect(child_, &CChildProcess::RunGone, this, [this] { OnRunGone(); });
    connect(child_, &CChildProcess::Stopped, this, [this] { MaybeEndStop(); });
    connect(remover_, &CResultFileRemover::Progress, this,
            [this](const QString& text, int percent) {
                if (progressDialog_) progressDialog_->ShowStep(text, percent);
            });
    connect(remover_, &CResultFileRemover::Ended, this,
            [this](const ResultFileRemoval& removal) { OnRemovalEnded(removal); });
    connect(child_, &CChildProcess::StopOverdue, this, [this] {
        ZarMessageBox(QStringLiteral("Couldn't terminate Veltrix_DTA!\n\nA process of the search "
                                     "(process group %1) was killed and has not ended. The "
                                     "folder stays locked, and the search's scratch files stay, "
                                     "until it has.")
                          .arg(child_->ProcessGroup()),
                      MB_OK | MB_ICONEXCLAMATION);
    });
}

CSearchLauncherBase::~CSearchLauncherBase() {
    std::erase(LiveLaunchers(), this);
    CloseChildRun();
    if (!tallyToken_.isEmpty()) CNotifyServer::Instance().CloseRun(tallyToken_);
    delete sheet_.data();
    delete progressDialog_.data();
    listFile_.Discard();
    // A launcher goes with its programs (or what they left) still running only when the program
    // itself ends without a stop: they are ended here, with every process they started, before
    // what they left goes.
    if (child_->RunLives()) child_->Terminate();
    remover_->Cancel();
    ClosePipe();
    // A process that could not be ended keeps the scratch folder: its record, let go of here,
    // has it removed by a later search or start.
    if (!child_->RunLives()) EndRunFiles();
}

QString CSearchLauncherBase::RunDirectory() const {
    if (traits_.sheetNamesFolder && sheet_) return PortablePath(sheet_->GetResultsDirectory());
    return resultsDirectory_;
}

QString CSearchLauncherBase::ProgramInFolder(const QString& folder, const QString& setting) const {
    return ResolveOutsideProgram(folder, setting);
}

void CSearchLauncherBase::PostToOwner(unsigned message, WPARAM wParam, LPARAM lParam,
                                      std::any payload) {
    if (owner_) PostMessage(owner_, message, wParam, lParam, std::move(payload));
}

QString CSearchLauncherBase::OpenChildRun() {
    CloseChildRun();
    childToken_ =
        CNotifyServer::Instance().OpenRun(owner_ ? static_cast<QObject*>(owner_.data()) : this);
    return childToken_;
}

void CSearchLauncherBase::CloseChildRun() {
    if (!childToken_.isEmpty()) CNotifyServer::Instance().CloseRun(childToken_);
    childToken_.clear();
}

bool CSearchLauncherBase::IsOwnChildMessage(const Message& message) const {
    const auto* origin = message.payloadAs<NotifyOrigin>();
    if (!origin || origin->token.isEmpty()) return false;
    return origin->token == childToken_ || origin->token == tallyToken_;
}

// ---- the raw file ----

VRawfile* CSearchLauncherBase::Reader() {
    return RunFileReader(rawFile_, ownReader_);
}

bool CSearchLauncherBase::HasMsMsData(VRawfile& reader, int first, int last) const {
    bool result = false;
    return reader.hasMSMS(first, last, result) && result;
}

bool CSearchLauncherBase::Start(const QString& rawFile) {
    rawFile_ = rawFile;
    if (rawFile_.isEmpty()) return true;
    if (rawFile_.contains(QLatin1Char(' '))) {
        ZarMessageBox(
            QStringLiteral("Cannot run %1 on files with a space in filename.\n Name of file = %2\n")
                .arg(QLatin1String(traits_.searchName), rawFile_),
            MB_OK);
        return false;
    }
    VRawfile* reader = OpenRunForMsData(rawFile_, ownReader_);
    if (!reader) return false;
    const auto [low, high, first, last] = ReadRunSpan(*reader).value_or(RunSpan{});
    firstScan_ = first;
    lastScan_ = last;
    if (traits_.checkMsMs && !HasMsMsData(*reader, first, last)) {
        ZarMessageBox(
            QStringLiteral(
                "Unable to run Sorvex Search. No MS/MSdata\navailable in scan range selected "
                "in file\n%1\n")
                .arg(rawFile_),
            MB_OK);
        return false;
    }
    delete sheet_.data();
    sheet_ = MakeSheet(prompt_);
    if (sheet_->ReadResult().refused) {
        // The user left the parameter file as it is: no sheet on values the programs refuse.
        delete sheet_.data();
        sheet_ = nullptr;
        return false;
    }
    if (enzymeRecords_) sheet_->SetEnzymeTable(*enzymeRecords_);
    sheet_->SetScanLimits(first, last, first, last);
    sheet_->SetScanRange(first, last);
    SetRunMassRange(*reader, low, high, first, last);
    sheet_->Create();
    return true;
}

void CSearchLauncherBase::SetScanFromTime(double time) {
    if (!sheet_) return;
    int scan = 1;
    VRawfile* reader = Reader();
    if (!reader || !reader->retentionTimeToScan(time, scan)) scan = 1;
    sheet_->TrackScanRange(scan, scan);
}

void CSearchLauncherBase::SetScanRangeFromTimes(double start, double end) {
    if (!sheet_) return;
    int first = 1;
    int last = kFallbackRangeLastScan;
    VRawfile* reader = Reader();
    // The .dta files are made of the MS/MS scans of the range.
    if (!reader || !reader->scanRangeForTimes(start, end, 2, first, last)) {
        first = 1;
        last = kFallbackRangeLastScan;
    }
    sheet_->TrackScanRange(first, last);
}

void CSearchLauncherBase::SetScanRange(int first, int last) {
    if (sheet_) sheet_->SetScanRange(first, last);
}

bool CSearchLauncherBase::IsMonitorVisible() const {
    return sheet_ && sheet_->isVisible();
}

void CSearchLauncherBase::ReshowSheet() {
    if (!sheet_) return;
    sheet_->show();
    sheet_->raise();
    VRawfile* reader = Reader();
    if (!reader || !reader->setCurrentController(0, 1)) {
        rawFile_.clear();
        sheet_->Button(CSearchPropertySheet::kStartId)->setEnabled(false);
        ZarMessageBox(QString::fromLatin1(kRawFileNoMSDataText), MB_OK);
        return;
    }
    RecheckRawFile(*reader);
}

void CSearchLauncherBase::RecheckRawFile(VRawfile& reader) {
    if (!reader.setCurrentController(0, 1)) {
        rawFile_.clear();
        sheet_->EnableScanLimits(false);
        ZarMessageBox(QString::fromLatin1(kRawFileNoMSDataText), MB_OK);
        return;
    }
    const std::optional<RunSpan> span = ReadRunSpan(reader);
    if (!span) return;
    const auto [low, high, first, last] = *span;
    // The sheet takes the scans only for a range it can search.
    if (traits_.checkMsMs && !HasMsMsData(reader, first, last)) return;
    // The run the sheet was set up for keeps what the user set on it (the scans, the Mass
    // Range): shown again after a failure, the sheet searches what it shows.
    const ScanPair limits = sheet_->Model().basic.scanFileLimits;
    if (limits.first != first || limits.last != last) {
        sheet_->SetScanLimits(first, last, first, last);
        SetRunMassRange(reader, low, high, first, last);
    }
    sheet_->EnableScanLimits(true);
}

void CSearchLauncherBase::SetRunMassRange(VRawfile& reader, double low, double high, int first,
                                          int last) {
    // A search keeps a spectrum by its precursor's (M+H)+, which lies up to the charge times above
    // the run's m/z: the range starts as the precursors' own, within bounds that reach them all.
    double least = 0.0;
    double largest = 0.0;
    if (traits_.precursorMassRange && PrecursorMassSpan(reader, first, last, least, largest)) {
        const MassPair bounds = MassRangeValue::kEditBounds;
        sheet_->SetRunMassRange(least, largest, bounds.low, std::max(bounds.high, largest));
        return;
    }
    sheet_->SetRunMassRange(low, high, RoundTo001(low), RoundTo001(high));
}

int CSearchLauncherBase::SpectraOutsideMassRange(int first, int last, double low, double high,
                                                 int charge, int& total) {
    total = 0;
    if (!traits_.precursorMassRange) return -1;
    VRawfile* reader = Reader();
    if (!reader || !reader->setCurrentController(0, 1)) return -1;
    return PrecursorsOutsideMassRange(*reader, first, last, low, high, charge, total);
}

// ---- the run steps ----

bool CSearchLauncherBase::BeginRun() {
    // The folder is taken once, when the run starts: every later step works in it.
    if (folderLock_.IsHeld()) return true;
    const QString folder = RunDirectory();
    QString why;
    if (!folderLock_.Take(folder, &why)) {
        // Nothing was removed or started: the progress window goes with the refusal.
        CloseProgressDialog();
        ZarMessageBox(why, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    searchedDirectory_ = folder;
    if (sheet_) sheet_->Model().SetRunFolder(RunFolder(), folder);
    // The folder is this run's now: what a search whose window was killed left in it goes.
    RunOffWindow([folder] { RemoveLeftSearchScratches(folder); });
    return true;
}

bool CSearchLauncherBase::TakeRunFolder() {
    if (!RunStillShown()) return false;
    if (stopping_ || removing_ || IsLingering()) {
        ZarMessageBox(StillEndingText(), MB_OK);
        return false;
    }
    return BeginRun();
}

bool CSearchLauncherBase::RunStillShown() {
    const CZarDoc* doc = CZarDoc::GetDoc();
    if (!doc || rawFile_.isEmpty() || doc->GetRawFilePath() == rawFile_) return true;
    // The window shows another run than the sheet was set up for: nothing of that run's folder
    // is touched, and the sheet goes.
    ZarMessageBox(
        QStringLiteral("The %1 sheet was set up for the run %2; the window shows %3 "
                       "now. Nothing was started: open the sheet again on the run "
                       "shown.")
            .arg(traits_.caption, QDir::toNativeSeparators(rawFile_),
                 doc->GetRawFilePath().isEmpty() ? QStringLiteral("no run")
                                                 : QDir::toNativeSeparators(doc->GetRawFilePath())),
        MB_OK | MB_ICONEXCLAMATION);
    EndStep(true);
    return false;
}

bool CSearchLauncherBase::HoldsFolderLock(const FileIdentity& lock) const {
    return folderLock_.IsHeld() && lock.exists() &&
           IdentityOfDescriptor(folderLock_.Descriptor()) == lock;
}

QString CSearchLauncherBase::FolderTakenText() const {
    const QString folder = QDir::toNativeSeparators(folderLock_.Folder());
    if (!IsLingering())
        return QStringLiteral(
                   "The folder %1 is being searched by another search of this program: nothing "
                   "was removed or started. Wait for that search to end, or choose another "
                   "results folder.")
            .arg(folder);
    return QStringLiteral(
               "The last search in %1 has ended, but processes it started still run and keep "
               "the folder: %2. Nothing was removed or started. End them (%3) or wait for them "
               "to end, then start again; or choose another results folder.")
        .arg(folder, RunProcessesText(Lingering()), KillCommand(Lingering()));
}

QString CSearchLauncherBase::StillEndingText() const {
    if (!IsLingering())
        return QStringLiteral("The last search is still being ended: start again once it has.");
    return FolderTakenText();
}

void CSearchLauncherBase::HandDownLock(ProgramStart& start) const {
    const QString variable = QString::fromLatin1(kFolderLockVariable);
    start.environment.remove(variable);
    if (!folderLock_.IsHeld()) return;
    start.keepDescriptors.push_back(folderLock_.Descriptor());
    start.environment.insert(variable, QString::number(folderLock_.Descriptor()));
}

void CSearchLauncherBase::DeleteOldResultFiles() {
    if (!sheet_) return;
    // What the status bar says of the last search is over once a new one is asked for.
    ClearSearchNote();
    pending_ = Pending::None;
    if (stopping_ || removing_ || IsLingering()) {
        ZarMessageBox(StillEndingText(), MB_OK);
        runRefused_ = true;
        return;
    }
    // The folder is this run's alone from here on: a second search into it is refused by name.
    runRefused_ = !BeginRun();
    if (runRefused_) return;
    // Every check comes before anything is removed: the list's name too.
    if (!listFile_.IsOpen() && !OpenListFile()) {
        runRefused_ = true;
        AbandonRun();
        return;
    }
    RunBegun();
    // Only the folder this run holds.
    const QString folder = searchedDirectory_;
    QStringList suffixes;
    if (sheet_->IsDtaGenerationChecked() && sheet_->IsRemoveDtaChecked())
        suffixes << QStringLiteral(".dta");
    if (sheet_->IsDtaSearchChecked() && sheet_->IsRemoveOutChecked())
        suffixes << QStringLiteral(".out");
    if (suffixes.isEmpty()) return;
    // Results shown from that folder are going from it: their views close, whatever the run
    // does next (ends, is stopped or fails).
    if (CFrameServices* frame = CFrameServices::Get()) {
        frame->ResultsRemoved(ResultKind::Sorvex, folder);
        frame->ResultsRemoved(ResultKind::Massmap, folder);
    }
    // Only names are read here; the files go behind the progress window.
    if (CountResultFiles(RunFolder(), suffixes) == 0) return;
    removing_ = true;
    // Its button stops the removal, as the progress window's Cancel does.
    if (sheet_) sheet_->SetSearchRunning(true);
    EnsureProgressDialog(false);
    remover_->Start(RunFolder(), folder, suffixes);
}

void CSearchLauncherBase::OnRemovalEnded(const ResultFileRemoval& removal) {
    removing_ = false;
    const QString folder = remover_->Folder();
    if (!removal.error.isEmpty()) {
        ZarMessageBox(QStringLiteral("Unable to remove the old result files in\n%1\n\n%2")
                          .arg(folder, removal.error),
                      MB_OK);
        pending_ = Pending::None;
    } else if (!removal.failed.isEmpty()) {
        // Old files left in place would be searched and read with the new ones.
        ZarMessageBox(RemovalFailureText(folder, removal.failed), MB_OK);
    }
    if (removal.cancelled) {
        pending_ = Pending::None;
        ZarMessageBox(RemovalStoppedText(QStringLiteral("Start Search"), folder, removal), MB_OK);
    }
    if (stopping_) {
        MaybeEndStop();
        return;
    }
    if (pending_ == Pending::None) {
        // Nothing follows: the run is over before it began.
        AbandonRun();
        return;
    }
    RunPendingStep();
}

void CSearchLauncherBase::RunPendingStep() {
    switch (std::exchange(pending_, Pending::None)) {
        case Pending::Extraction:
            StartDtaGeneration();
            break;
        case Pending::ListAndSearch:
            if (const QString list = ListExistingDtaFiles(); list.size() > 1) RunSearch(list);
            break;
        case Pending::None:
            break;
    }
}

void CSearchLauncherBase::StartDatabaseTally() {
    if (dbTallyDone_ || !sheet_) return;
    dbTallyDone_ = true;
    ProgramStart start;
    start.program = ProgramInFolder(SearchProgramFolder(), QStringLiteral("dbtally.exe"));
    start.arguments = {PortablePath(sheet_->GetDatabasePath())};
    if (!tallyToken_.isEmpty()) CNotifyServer::Instance().CloseRun(tallyToken_);
    tallyToken_ =
        CNotifyServer::Instance().OpenRun(owner_ ? static_cast<QObject*>(owner_.data()) : this);
    start.environment = CNotifyServer::Instance().Environment(tallyToken_);
    QString failure;
    if (!CChildProcess::StartDetached(start, &failure)) ZarMessageBox(failure, MB_OK);
}

bool CSearchLauncherBase::OpenListFile() {
    // In the folder the run holds, where the search reads it.
    const QString name = QString::fromLatin1(traits_.listName);
    listPath_ = JoinPath(searchedDirectory_, name);
    if (listFile_.Open(RunFolder(), searchedDirectory_, name)) return true;
    listPath_.clear();
    TellListFileFailed();
    return false;
}

void CSearchLauncherBase::TellListFileFailed() {
    // Why, after the fixed words: a link of another user's at the list's name is named.
    const QString why = listFile_.ErrorString();
    ZarMessageBox(
        QStringLiteral(" Cannot open file needed for %1 Search \nprocessing. Unable to continue\n")
                .arg(QLatin1String(traits_.searchName)) +
            (why.isEmpty() ? QString() : QStringLiteral("\n") + why),
        MB_OK);
}

void CSearchLauncherBase::RemoveListFile() {
    listFile_.Discard();
    // Only the list this run wrote, while it is still that file: whatever another put at the
    // name stays. In the folder the run holds while it holds it.
    if (!listPath_.isEmpty() && listFile_.Written().exists()) {
        const QByteArray name = QFile::encodeName(QString::fromLatin1(traits_.listName));
        if (folderLock_.IsHeld()) {
            struct stat info {};
            const FileIdentity written = listFile_.Written();
            if (::fstatat(RunFolder(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode) && info.st_dev == written.device &&
                info.st_ino == written.inode && ::unlinkat(RunFolder(), name.constData(), 0) != 0)
                LogLine(QStringLiteral("The list %1 was not removed: %2")
                            .arg(listPath_, QString::fromLocal8Bit(std::strerror(errno))));
        } else {
            QString why;
            if (!RemoveSavedFile(listPath_, listFile_.Written(), &why)) LogLine(why);
        }
    }
    listPath_.clear();
}

void CSearchLauncherBase::BackToIdle() {
    extracting_ = false;
    searching_ = false;
    afterChild_ = AfterChild::None;
    CloseChildRun();
    ClosePipe();
    RemoveListFile();
    if (!child_->IsRunning() && !removing_) EndRunFiles();
    if (sheet_) sheet_->SetSearchRunning(false);
}

void CSearchLauncherBase::AbandonRun() {
    BackToIdle();
    CloseProgressDialog();
}

void CSearchLauncherBase::CloseProgressDialog() {
    if (progressDialog_) {
        progressDialog_->hide();
        progressDialog_->deleteLater();
    }
    progressDialog_ = nullptr;
}

void CSearchLauncherBase::OpenPipe() {
    // Read as it comes: the program never waits on its messages.
    if (pipe_.Open()) pipe_.Watch();
}

void CSearchLauncherBase::ClosePipe() {
    pipe_.Close();
}

void CSearchLauncherBase::EndRunFiles() {
    // What the run left running keeps its folder, locked, and its scratch folder: they go once
    // it has gone (OnRunGone), so that nothing it writes is taken into a later search.
    if (child_->RunLives()) return;
    ReleaseRunFolder();
    RemoveScratchLater();
}

void CSearchLauncherBase::ReleaseRunFolder() {
    if (sheet_) sheet_->Model().SetRunFolder(-1, QString());
    folderLock_.Release();
}

void CSearchLauncherBase::OnRunGone() {
    if (IsBusy()) return;
    ReleaseRunFolder();
    RemoveScratchLater();
    // A launcher kept for what its run left can go now.
    emit StopEnded();
}

void CSearchLauncherBase::RemoveScratchLater() {
    if (scratch_.IsNull()) return;
    const SearchScratch scratch = std::exchange(scratch_, SearchScratch());
    // The record goes with the folder; one that stays is swept by a later search or start.
    std::shared_ptr<CScratchRecord> record = std::move(scratchRecord_);
    RunOffWindow([scratch, record] {
        QString why;
        if (RemoveSearchScratch(scratch, &why)) {
            if (record) record->Forget();
            return;
        }
        LogLine(QStringLiteral("The search's scratch folder %1 was not removed: %2")
                    .arg(scratch.path, why));
    });
}

void CSearchLauncherBase::MaybeEndStop() {
    if (!stopping_ || child_->RunLives() || removing_) return;
    EndRunFiles();
    stopping_ = false;
    TellStopEnd();
    BackToIdle();
    if (sheet_) sheet_->Button(CSearchPropertySheet::kStartId)->setEnabled(true);
    emit StopEnded();
}

void CSearchLauncherBase::TellStopEnd() {
    const QString holds = FolderHoldsText();
    if (holds.isEmpty()) return;
    QString text =
        QStringLiteral("%1 search stopped: %2").arg(QLatin1String(traits_.searchName), holds);
    if (!child_->EndedOutside().empty())
        text += QStringLiteral(" Ended outside the search's process group: %1.")
                    .arg(RunProcessesText(child_->EndedOutside()));
    if (!child_->Unheld().empty())
        text += QStringLiteral(
                    " Killed once their parents had gone, as they could not be held: "
                    "%1.")
                    .arg(RunProcessesText(child_->Unheld()));
    ShowSearchNote(text);
}

void CSearchLauncherBase::StartDtaGeneration() {
    if (std::exchange(runRefused_, false)) {
        if (sheet_) sheet_->SetSearchRunning(false);
        return;
    }
    // It starts once the old files have gone.
    if (removing_) {
        pending_ = Pending::Extraction;
        return;
    }
    if (ListWindowExists()) PostToOwner(kMsgDtaListClear);
    if (rawFile_.isEmpty()) {
        ZarMessageBox(QStringLiteral("No Raw File.\n Cannot run %1 Search.\n")
                          .arg(QLatin1String(traits_.searchName)),
                      MB_OK);
        AbandonRun();
        return;
    }
    if (!BeginRun() || (!listFile_.IsOpen() && !OpenListFile())) {
        AbandonRun();
        return;
    }
    StartDatabaseTally();
    dtaCount_ = 0;
    extracted_ = true;
    listFailed_ = false;
    extractionSummary_.clear();
    leftovers_.clear();
    dtaBefore_ = CountResultFiles(RunFolder(), {QStringLiteral(".dta")});
    ProgramStart start;
    start.program = ProgramInFolder(ExtractionProgramFolder(), traits_.extractionProgram);
    // The .dta files go into the folder the program starts in: the one the run holds.
    start.arguments = traits_.extractionOptions + QStringList{QStringLiteral("-D.")};
    if (sheet_) start.arguments += SplitOptionText(sheet_->BuildExtractionOptions());
    start.arguments << QFileInfo(rawFile_).absoluteFilePath();
    StartInFolder(start, RunFolder(), searchedDirectory_);
    OpenPipe();
    if (!pipe_.IsOpen()) {
        StartFailed(AfterChild::Extraction, start, ChannelFailureText(start.program, errno));
        return;
    }
    // Its standard error is text to show with its output; its messages have their own pipe.
    start.keepOutput = true;
    start.reaper = SearchReaperProgram();
    start.environment = CNotifyServer::Instance().Environment(OpenChildRun());
    pipe_.HandTo(start);
    HandDownLock(start);
    QString failure;
    ++childRun_;
    unreported_ = false;
    const bool started = child_->Start(start, &failure);
    pipe_.CloseWriteEnd();
    if (!started) {
        StartFailed(AfterChild::Extraction, start, failure);
        return;
    }
    extracting_ = true;
    if (sheet_) sheet_->SetSearchRunning(true);
}

QString CSearchLauncherBase::ListExistingDtaFiles() {
    if (std::exchange(runRefused_, false)) {
        if (sheet_) sheet_->SetSearchRunning(false);
        return QString();
    }
    // They are listed once the old files have gone.
    if (removing_) {
        pending_ = Pending::ListAndSearch;
        return QString();
    }
    if (ListWindowExists()) PostToOwner(kMsgDtaListClear);
    if (rawFile_.isEmpty()) {
        ZarMessageBox(QStringLiteral("No Raw File.\n Cannot run %1 Search.\n")
                          .arg(QLatin1String(traits_.searchName)),
                      MB_OK);
        AbandonRun();
        return QString();
    }
    if (!BeginRun() || (!listFile_.IsOpen() && !OpenListFile())) {
        AbandonRun();
        return QString();
    }
    StartDatabaseTally();
    // The folder that is searched is the one listed: the one the run holds.
    dtaCount_ = 0;
    extracted_ = false;
    extractionSummary_.clear();
    leftovers_.clear();
    for (const QString& name : ExistingDtaFiles(RunFolder())) {
        listFile_.AddName(name);
        if (ListWindowExists()) PostToOwner(kMsgDtaFileName, 0, dtaCount_ + 1, name);
        ++dtaCount_;
    }
    if (!listFile_.Close()) {
        // A write that fails is the one failure said, and the run ends with it.
        AbandonRun();
        TellListFileFailed();
        ShowSheetAgain();
        return QString();
    }
    return listPath_;
}

CSearchProgressDlg* CSearchLauncherBase::EnsureProgressDialog(bool searchPhase) {
    if (progressDialog_) return progressDialog_;
    auto* dialog = new CSearchProgressDlg(owner_, traits_.reshowMessage == kMsgMassmapReshowSheet);
    if (!dialog->Create()) {
        delete dialog;
        return nullptr;
    }
    progressDialog_ = dialog;
    dialog->SetDtaRange(100);
    if (searchPhase) {
        dialog->SetDatabaseScale(100);
        dialog->SetFileCount(std::max(dtaCount_, 1));
    }
    dialog->show();
    return dialog;
}

void CSearchLauncherBase::ReadPipeMessage(long long length) {
    const CExtractionPipe::ReadResult read = pipe_.Read(length);
    switch (read.status) {
        case CExtractionPipe::Status::Empty:
            ZarMessageBox(QStringLiteral("No message in pipe."), MB_OK);
            return;
        case CExtractionPipe::Status::Failed:
            Beep();
            ZarMessageBox(QStringLiteral("ReadFile error %1").arg(read.error), MB_OK);
            return;
        case CExtractionPipe::Status::Message:
            break;
        default:
            return;
    }
    QString name;
    const CExtractionPipe::Kind kind = CExtractionPipe::KindOf(read.text, &name);
    if (kind == CExtractionPipe::Kind::Summary) {
        // What the extraction did with the run's spectra: shown as it comes and at the end.
        extractionSummary_ << name;
        if (progressDialog_) progressDialog_->SetExtractionSummary(extractionSummary_);
        return;
    }
    if (kind != CExtractionPipe::Kind::DtaName) return;
    QString buffer = QLatin1Char(' ') + name;
    listFile_.AddName(name);
    if (progressDialog_) progressDialog_->SetDtaName(buffer);
    if (ListWindowExists()) PostToOwner(kMsgDtaFileName, 0, dtaCount_ + 1, buffer);
    ++dtaCount_;
}

void CSearchLauncherBase::OnExtractionProgress(WPARAM wParam, LPARAM lParam) {
    const int count = std::max(lastScan_ - firstScan_, 1);
    CSearchProgressDlg* dialog = EnsureProgressDialog(false);
    if (wParam != 0) {
        if (dialog) dialog->SetDtaProgress(static_cast<int>((lParam - firstScan_) * 100 / count));
        return;
    }
    if (lParam != 0) {
        ReadPipeMessage(lParam);
        return;
    }
    // The extraction ended its work; what follows waits for it to exit.
    if (dialog) {
        dialog->SetDatabaseScale(100);
        dialog->SetFileCount(std::max(dtaCount_, 1));
    }
    // A list that could not be written ends the run once the program has gone, and is what is
    // said of it; nothing is told before the run's state says what follows.
    listFailed_ = !listFile_.Close();
    CloseChildRun();
    WhenChildEnded(AfterChild::Extraction);
}

void CSearchLauncherBase::WhenChildEnded(AfterChild step) {
    afterChild_ = step;
    if (!child_->IsRunning()) OnChildFinished();
}

void CSearchLauncherBase::OnChildFinished() {
    if (child_->IsRunning() || !child_->HasEnded()) return;
    if (afterChild_ == AfterChild::None) {
        // Its end not heard yet. A program reports its end before it exits, whatever happened:
        // a report still on its way counts (with the messages before it), and none by then is
        // none.
        if (awaitingReports_) return;
        awaitingReports_ = true;
        CNotifyServer::Instance().TakeWaiting();
        child_->AfterLastReports(this, [this, run = childRun_] {
            awaitingReports_ = false;
            if (run == childRun_ && afterChild_ == AfterChild::None && (extracting_ || searching_))
                EndUnreported();
        });
        return;
    }
    const AfterChild step = std::exchange(afterChild_, AfterChild::None);
    const std::vector<RunProcess>& left = child_->Leftovers();
    leftovers_.insert(leftovers_.end(), left.begin(), left.end());
    // Every process of the program has gone: what it wrote to the pipe is all there.
    if (step == AfterChild::Extraction) ClosePipe();
    const bool failed = unreported_ || child_->Crashed() || child_->ExitCode() != 0;
    if (step == AfterChild::Extraction && std::exchange(listFailed_, false)) {
        ListFailed();
    } else if (failed) {
        ChildFailed(step);
    } else if (step == AfterChild::Extraction) {
        ExtractionEnded();
    } else {
        SearchEnded();
    }
}

void CSearchLauncherBase::EndUnreported() {
    unreported_ = true;
    afterChild_ = extracting_ ? AfterChild::Extraction : AfterChild::Search;
    // What it would report from here on is dropped, and so is the list of a failed extraction.
    CloseChildRun();
    if (extracting_) listFile_.Discard();
    OnChildFinished();
}

QString CSearchLauncherBase::FolderHoldsText() const {
    const QString folder = searchedDirectory_.isEmpty() ? RunDirectory() : searchedDirectory_;
    if (folder.isEmpty()) return {};
    // Counted in the folder the run held, through its descriptor while it holds it.
    const bool held = folderLock_.IsHeld();
    const auto count = [&](const char* suffix) {
        const QStringList suffixes{QString::fromLatin1(suffix)};
        return held ? CountResultFiles(RunFolder(), suffixes) : CountResultFiles(folder, suffixes);
    };
    const int dta = count(".dta");
    return zar::FolderHoldsText(folder, dta, extracted_ ? std::max(dta - dtaBefore_, 0) : 0,
                                count(".out"));
}

QString CSearchLauncherBase::LeftoversText() const {
    if (leftovers_.empty()) return {};
    return QStringLiteral("still running, not ended: %1").arg(RunProcessesText(leftovers_));
}

void CSearchLauncherBase::ExtractionEnded() {
    extracting_ = false;
    if (sheet_ && sheet_->IsDtaSearchChecked()) {
        RunSearch(listPath_);
        return;
    }
    if (progressDialog_) progressDialog_->FileDone(-1);
    const QString left = LeftoversText();
    ShowEndStatus(left.isEmpty() ? QStringList() : QStringList{left});
    FinishRun();
    EndLauncher();
}

void CSearchLauncherBase::ShowEndStatus(const QStringList& more) {
    const QString text = (extractionSummary_ + more).join(QStringLiteral("; "));
    if (!text.isEmpty()) ShowSearchNote(text);
}

void CSearchLauncherBase::SearchEnded() {
    if (progressDialog_) progressDialog_->FileDone(-1);
    const bool opens = OpenResultsOfRun();
    // What the search program said of the run for the user (spectra no peptide can reach,
    // settings it does not use) stays in sight with the results, after what the extraction said.
    QStringList status = ReadProgramNotes(child_->Output(), traits_.programName);
    const QString told = SearchEndedWell(child_->Output(), status);
    if (const QString left = LeftoversText(); !left.isEmpty()) status << left;
    if (!opens) status << MovedFolderText();
    // What the extraction dropped stays in sight with the results.
    ShowEndStatus(status);
    FinishRun();
    if (!told.isEmpty()) ZarMessageBox(told, MB_OK | MB_ICONINFORMATION);
    EndLauncher();
}

void CSearchLauncherBase::EndLauncher() {
    // The step is over: the main window lets the launcher go, and the next search is set up by
    // a new one on the folders configured then. Posted last, after anything told, so that the
    // launcher is not let go while it still tells something.
    PostToOwner(traits_.endMessage);
}

QString CSearchLauncherBase::ProgramName(AfterChild step) const {
    QString name = QFileInfo(step == AfterChild::Extraction ? traits_.extractionProgram
                                                            : traits_.searchProgram)
                       .fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) name.chop(4);
    return name;
}

void CSearchLauncherBase::ChildFailed(AfterChild step) {
    // The run is over before it is told: no progress and no running search behind the message.
    CloseProgressDialog();
    const QString name = ProgramName(step);
    QString told = ProgramEndText(*child_, name, unreported_);
    const QString holds = FolderHoldsText();
    const QString left = LeftoversText();
    for (const QString& more : {holds, left.isEmpty() ? QString() : left + QLatin1Char('.')})
        if (!more.isEmpty()) told += QStringLiteral("\n\n") + more.at(0).toUpper() + more.mid(1);
    // The status bar says what became of the run, not the old files' removal.
    QString how = told.section(QLatin1Char('\n'), 0, 0);
    if (how.endsWith(QLatin1Char('.'))) how.chop(1);
    ShowSearchNote(QStringLiteral("%1 search failed: %2; %3")
                       .arg(QLatin1String(traits_.searchName), how, holds));
    // Results are there to look at only when the search said it searched files and wrote their
    // .out files before it failed: its reports alone are no results (the engine may write none
    // before its end).
    const bool searchedSome = step == AfterChild::Search && filesSearched_ > 0 &&
                              CountResultFiles(RunFolder(), {QStringLiteral(".out")}) > outBefore_;
    if (searchedSome) {
        if (!OpenResultsOfRun()) told += QStringLiteral("\n\n") + MovedFolderText();
        FinishRun();
    } else {
        // The sheet stays, with what was set, to be mended and started again.
        BackToIdle();
        ShowSheetAgain();
    }
    ZarMessageBox(told, MB_OK | MB_ICONEXCLAMATION);
    if (searchedSome) EndLauncher();
}

bool CSearchLauncherBase::OpenResultsOfRun() {
    // The results are read at the folder's name: only while it still leads to the folder the run
    // held, so that nothing else is read as this search's results.
    const FileIdentity named = IdentityOf(searchedDirectory_);
    if (!named.exists() || named != IdentityOfDescriptor(RunFolder())) return false;
    emit SearchFinished(searchedDirectory_);
    return true;
}

QString CSearchLauncherBase::MovedFolderText() const {
    return QStringLiteral(
               "%1 no longer leads to the folder searched (it was moved or replaced during the "
               "search): the results were written in the folder searched, and are not opened")
        .arg(QDir::toNativeSeparators(searchedDirectory_));
}

void CSearchLauncherBase::ShowSheetAgain() {
    if (!sheet_) return;
    sheet_->show();
    sheet_->raise();
}

void CSearchLauncherBase::StartFailed(AfterChild step, const ProgramStart& start,
                                      const QString& failure) {
    // Nothing of the step runs: it ends here, as a program that exits without its report does,
    // with what the folder now holds, and no progress or Stop Search is left behind.
    CloseChildRun();
    CloseProgressDialog();
    RemoveScratchLater();
    QString told = StartFailureNamingProgram(failure, start);
    const QString holds = FolderHoldsText();
    if (!holds.isEmpty()) told += QStringLiteral("\n\n") + holds.at(0).toUpper() + holds.mid(1);
    ShowSearchNote(QStringLiteral("%1 search failed: %2 cannot be started; %3")
                       .arg(QLatin1String(traits_.searchName), ProgramName(step), holds));
    BackToIdle();
    ShowSheetAgain();
    ZarMessageBox(told, MB_OK | MB_ICONEXCLAMATION);
}

void CSearchLauncherBase::ListFailed() {
    // The extraction wrote its files, but the list of them could not be written: that write is
    // the failure told, and nothing is searched.
    CloseProgressDialog();
    const QString holds = FolderHoldsText();
    ShowSearchNote(QStringLiteral("%1 search failed: the list of .dta files could not be written; "
                                  "%2")
                       .arg(QLatin1String(traits_.searchName), holds));
    BackToIdle();
    ShowSheetAgain();
    TellListFileFailed();
}

void CSearchLauncherBase::RunSearch(const QString& listPath) {
    if (dtaCount_ == 0) {
        ZarMessageBox(QStringLiteral("No dta files were generated."), MB_OK);
        PostToOwner(traits_.reshowMessage);
        return;
    }
    filesSearched_ = 0;
    if (!BeginRun()) {
        AbandonRun();
        return;
    }
    const QString directory = searchedDirectory_;
    // The parameters searched are those the sheet wrote into the folder when the search
    // started; a run begun without the sheet's Start writes them now.
    if (sheet_ && sheet_->Model().WrittenParamsDescriptor() < 0 && !sheet_->SaveParamFile(false)) {
        // The sheet told why; the step ends with nothing started and nothing left running.
        AbandonRun();
        EndStep(true);
        return;
    }
    ProgramStart start;
    start.program = ProgramInFolder(SearchProgramFolder(), traits_.searchProgram);
    start.arguments = traits_.searchOptions;
    // The queue reads the list and the parameters at their names in the folder.
    ProgramStart queued = start;
    if (listPath.size() > 1) queued.arguments << QStringLiteral("-R") + listPath;
    if (HandOver(directory, queued)) return;
    // The program reads the very list and parameters the window wrote, by descriptor, and
    // starts in the folder the run holds.
    if (listPath.size() > 1) {
        const bool ownList = listPath == listPath_ && listFile_.ReadDescriptor() >= 0;
        start.arguments << QStringLiteral("-R") +
                               (ownList ? HandedFile(start, listFile_.ReadDescriptor()) : listPath);
    }
    if (sheet_ && sheet_->Model().WrittenParamsDescriptor() >= 0)
        start.arguments << QStringLiteral("-P") +
                               HandedFile(start, sheet_->Model().WrittenParamsDescriptor());
    StartInFolder(start, RunFolder(), searchedDirectory_);
    start.keepOutput = true;
    start.reaper = SearchReaperProgram();
    start.environment = CNotifyServer::Instance().Environment(OpenChildRun());
    HandDownLock(start);
    // An engine folder the user named relative to the folder the program was started in is that
    // folder, whatever folder the search runs in.
    const QString scratchVariable = QString::fromLatin1(kSearchScratchVariable);
    if (const QString named = start.environment.value(scratchVariable);
        !named.isEmpty() && QDir::isRelativePath(named))
        start.environment.insert(
            scratchVariable, QDir::cleanPath(QDir(ProgramStartFolder()).absoluteFilePath(named)));
    // The engine's files go in a folder of the launcher's making, removed once the search's
    // processes have all gone; a folder the user names for them is theirs, and stays.
    if (traits_.scratchFolder && start.environment.value(scratchVariable).isEmpty()) {
        QString why;
        scratch_ = MakeSearchScratch(RunFolder(), directory, &why);
        if (scratch_.IsNull()) {
            StartFailed(AfterChild::Search, ProgramStart(), why);
            return;
        }
        start.environment.insert(scratchVariable, scratch_.path);
        // Recorded for as long as it is the launcher's: if the window is killed, the next
        // search into the folder or the next start removes it once no search holds the folder.
        scratchRecord_ = std::make_shared<CScratchRecord>();
        if (!scratchRecord_->Keep(scratch_, &why))
            LogLine(QStringLiteral("The scratch folder %1 cannot be recorded (%2): if the window "
                                   "is killed, it stays")
                        .arg(scratch_.path, why));
    }
    outBefore_ = CountResultFiles(RunFolder(), {QStringLiteral(".out")});
    QString failure;
    ++childRun_;
    unreported_ = false;
    if (!child_->Start(start, &failure)) {
        StartFailed(AfterChild::Search, start, failure);
        return;
    }
    extracting_ = false;
    searching_ = true;
    if (sheet_) sheet_->SetSearchRunning(true);
}

void CSearchLauncherBase::OnSearchProgress(WPARAM wParam, LPARAM lParam) {
    const int code = static_cast<int>(lParam & 0xFFFF);
    CSearchProgressDlg* dialog = EnsureProgressDialog(true);
    const int low = static_cast<int>(wParam & 0xFFFF);
    const int high = static_cast<int>((wParam >> 16) & 0xFFFF);
    switch (code) {
        case 2:
            if (dialog) {
                dialog->SetSearchFile(low - 1);
                dialog->SetDatabaseProgress(high);
            }
            break;
        case 3:
            if (dialog) dialog->FileDone(high);
            PostToOwner(kMsgDtaSearchTime, static_cast<WPARAM>(high), filesSearched_ + 1);
            ++filesSearched_;
            break;
        case 0:
            // The search ended its work; how it exits decides what follows.
            CloseChildRun();
            WhenChildEnded(AfterChild::Search);
            break;
        default:
            break;
    }
}

void CSearchLauncherBase::OnDatabaseSize(WPARAM wParam, LPARAM lParam) {
    if (sheet_) sheet_->SetDatabaseSize(static_cast<int>(lParam));
    if (wParam == 0 && progressDialog_) {
        progressDialog_->SetDatabaseScale(100);
        progressDialog_->SetFileCount(std::max(dtaCount_, 1));
    }
}

void CSearchLauncherBase::FinishRun() {
    extracting_ = false;
    searching_ = false;
    RemoveListFile();
    ClosePipe();
    if (!child_->IsRunning()) EndRunFiles();
    // Gone from the screen at once, also behind a message that follows.
    for (QWidget* window :
         {static_cast<QWidget*>(sheet_.data()), static_cast<QWidget*>(progressDialog_.data())}) {
        if (!window) continue;
        window->hide();
        window->deleteLater();
    }
    sheet_ = nullptr;
    progressDialog_ = nullptr;
}

void CSearchLauncherBase::TerminateDtaProcess() {
    // Nothing more of this run is heard, started or shown; what runs is ended behind the window.
    pending_ = Pending::None;
    runRefused_ = false;
    afterChild_ = AfterChild::None;
    extracting_ = false;
    searching_ = false;
    CloseChildRun();
    CloseProgressDialog();
    if (child_->RequestStop(stopGrace_)) stopping_ = true;
    if (removing_) {
        remover_->Cancel();
        stopping_ = true;
    }
    if (sheet_) {
        sheet_->SetSearchRunning(false);
        // Started again only once the folder is free.
        sheet_->Button(CSearchPropertySheet::kStartId)->setEnabled(!stopping_);
    }
    if (stopping_) return;
    BackToIdle();
    if (sheet_) sheet_->Button(CSearchPropertySheet::kStartId)->setEnabled(true);
    emit StopEnded();
}

void CSearchLauncherBase::EndStep(bool post) {
    // The sheet may be the caller: it goes once control is back in the event loop.
    if (sheet_) {
        sheet_->hide();
        sheet_->deleteLater();
    }
    sheet_ = nullptr;
    RemoveListFile();
    if (!IsBusy()) EndRunFiles();
    if (post) PostToOwner(traits_.endMessage);
}

}  // namespace zar
