#pragma once
// What the Sorvex and the Massmap launchers share: one run of a search of the current raw
// file. The launcher opens the parameter sheet; when the user starts the search it takes the
// folder searched once, locked and held by its descriptor (a second search into it is refused by
// name, with who holds it), writes the parameters and opens the list there (every check before
// anything is removed), removes old result files behind the progress window, starts the
// extraction program in that folder, which writes one .dta file per spectrum and names each on a
// message pipe of its own (its standard error is only text to show), collects the names into the
// list file, and then starts the search program in the folder on the very list and parameters it
// wrote (handed over by descriptor), with a scratch folder of its making. A folder swapped at the
// name after Start never moves the run. The programs report through registered messages that the
// main window hands on; the launcher drives the progress dialog and tells the main window by its
// private messages. Programs get argument lists and their folder, never a command line, and the
// program's own current folder is never changed.
//
// The programs run below a keeper of the program's own (zar-searchreaper), which holds every
// process they start. Stop and Cancel end them all, and the window never waits for them: the
// stop goes on behind it, is said once the last process of the run has gone, and names what it
// ended outside the program's process group. A program's own end, well or not, ends nothing:
// processes of the run that still live are named, and the run's folder stays locked, with its
// scratch folder, until they have gone (they are ended when the program itself ends): a search
// into it meanwhile is refused, naming them. A program that cannot start, or exits without
// reporting its end (it crashed, it exited without a word), ends its phase at once with its name
// and why, and what the folder now holds; nothing is left running or showing progress.

#include "search/views/SearchLauncher.h"
#include "search/views/SearchProgressDlg.h"
#include "search/views/SearchPropertySheet.h"

#include "search/DtaListFile.h"
#include "search/ExtractionPipe.h"
#include "search/FolderLock.h"
#include "search/OutsideProgram.h"
#include "search/ResultFileRemoval.h"
#include "search/SearchParamsModel.h"
#include "search/SearchScratch.h"

#include "document/ChildProcess.h"
#include "document/EnzymeTable.h"
#include "platform/core/FileSave.h"
#include "platform/messages/Messages.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace zar {

class InvalidParamsPrompt;
class VRawfile;

class CSearchLauncherBase : public QObject, public CSearchLauncher {
    Q_OBJECT
  public:
    ~CSearchLauncherBase() override;

    // The launcher's texts, messages and programs, by the kind of search.
    struct Traits {
        SearchKind kind;
        const char* searchName;         // "Sorvex" in the messages
        QString caption;                // of the sheet
        QString extractionProgram;      // setting: "dravel_msn.exe"
        QStringList extractionOptions;  // the options that come first
        QString searchProgram;          // setting: "sorvex27.exe"
        QStringList searchOptions;
        const char* listName;    // "SorvexList"
        unsigned reshowMessage;  // 0x408E: no .dta files to search, Cancel
        unsigned endMessage;     // 0x4094: EndStep(1)
        bool checkMsMs;          // Start refuses a range without MS/MS scans
        // The Mass Range is one of the (M+H)+ of the MS/MS precursors (else of the run's m/z).
        bool precursorMassRange;
        // The search program keeps its engine's files in a scratch folder of the launcher's.
        bool scratchFolder = false;
        // The sheet names the results folder (else it is the one of the settings).
        bool sheetNamesFolder = false;
        // The program's name in its notes for the user ("sorvex27 note: ...").
        const char* programName;
        static Traits Of(SearchKind kind);
    };

    // The frame's side.
    void SetEnzymeTable(const CEnzymeTable::Records* records) { enzymeRecords_ = records; }
    // Opens the sheet for the raw file; false when refused.
    bool Start(const QString& rawFile);
    void SetScanFromTime(double time);
    void SetScanRangeFromTimes(double start, double end);
    bool IsMonitorVisible() const;
    void ReshowSheet();
    // Stop, Cancel, leaving the program: ends what the run does now (the removal of old files,
    // the programs with every process they started) without waiting for it; StopEnded tells when
    // it is over.
    void TerminateDtaProcess();
    // The bodies of the registered messages.
    void OnExtractionProgress(WPARAM wParam, LPARAM lParam);
    void OnSearchProgress(WPARAM wParam, LPARAM lParam);
    void OnDatabaseSize(WPARAM wParam, LPARAM lParam);
    // Whether a registered message came from a child this launcher started and still waits
    // for (a message through the channel carries its child's token).
    bool IsOwnChildMessage(const Message& message) const;

    // CSearchLauncher
    bool TakeRunFolder() override;
    void AbandonStart() override { AbandonRun(); }
    void EndStep(bool post) override;
    void DeleteOldResultFiles() override;
    void StartDtaGeneration() override;
    QString ListExistingDtaFiles() override;
    void RunSearch(const QString& listPath) override;
    void SetScanRange(int first, int last) override;
    bool HasSearchDaemon() const override { return false; }
    QString RawFilePath() const override { return rawFile_; }
    void ClearDatabaseTallyDone() override { dbTallyDone_ = false; }
    int SpectraOutsideMassRange(int first, int last, double low, double high, int charge,
                                int& total) override;
    void SetDbTallyDone(bool done) { dbTallyDone_ = done; }

    // State the frame and the checks read.
    bool IsExtracting() const { return extracting_; }
    bool IsSearching() const { return searching_; }
    // Old result files are being removed before the run's first step.
    bool IsRemovingOldFiles() const { return removing_; }
    // A stop is under way: the run's processes are ending, or the removal is winding down.
    bool IsStopping() const { return stopping_; }
    // The run's program has ended, but processes it started still live (not ended): the run's
    // scratch folder stays until they have gone.
    bool IsLingering() const {
        return !extracting_ && !searching_ && !stopping_ && !child_->IsRunning() &&
               child_->RunLives() && !child_->Leftovers().empty();
    }
    const std::vector<RunProcess>& Lingering() const { return child_->Leftovers(); }
    // Something of a run still goes on: the launcher is not let go meanwhile.
    bool IsBusy() const {
        return extracting_ || searching_ || removing_ || stopping_ || IsLingering();
    }
    // Why a new search cannot start while the last one is still being ended (or lingers).
    QString StillEndingText() const;
    // Whether this launcher holds the folder lock whose lock file is `lock` (its run, or what its
    // run left running), and why a search into that folder is refused meanwhile: what runs there,
    // or the processes the run left and how to end them.
    bool HoldsFolderLock(const FileIdentity& lock) const;
    QString FolderTakenText() const;
    // The time a stopped run's programs have before they are killed (tests shorten it).
    void SetStopGrace(int milliseconds) { stopGrace_ = milliseconds; }
    // The scratch folder of the search program that runs now; null when none.
    const SearchScratch& Scratch() const { return scratch_; }
    // How old result files are removed (RemoveResultFiles); tests stop it partway.
    void SetRemovalWork(CResultFileRemover::Work work) { remover_->SetWork(std::move(work)); }
    bool HasRunState() const { return !sheet_.isNull(); }
    bool ResultsDirectoryExists() const { return resultsDirectoryExists_; }
    bool IsDbTallyDone() const { return dbTallyDone_; }
    CSearchPropertySheet* Sheet() const { return sheet_.data(); }
    CSearchProgressDlg* ProgressDialog() const { return progressDialog_.data(); }
    QString ListPath() const { return listPath_; }
    int DtaCount() const { return dtaCount_; }
    int FilesSearched() const { return filesSearched_; }
    int FirstScan() const { return firstScan_; }
    int LastScan() const { return lastScan_; }
    // The lines of the extraction's summary of this run, as its pipe brought them.
    const QStringList& ExtractionSummary() const { return extractionSummary_; }
    // The folder of the search started last: its results are loaded when it ends.
    QString SearchedDirectory() const { return searchedDirectory_; }
    // The folder the run holds (its descriptor; -1 when none is held).
    int RunFolder() const { return folderLock_.FolderDescriptor(); }
    const CChildProcess& Child() const { return *child_; }
    const Traits& LauncherTraits() const { return traits_; }
    // Tests answer the sheet's questions about its parameter file themselves.
    void SetSheetPrompt(InvalidParamsPrompt* prompt) { prompt_ = prompt; }

  signals:
    // The search program ended, having searched: its results are in the folder.
    void SearchFinished(const QString& folder);
    // A stop is over (or a run whose processes lingered is): no process of the run is left.
    void StopEnded();

  protected:
    // The launcher of a kind of search, on the results folder the settings name now.
    CSearchLauncherBase(SearchKind kind, QWidget* owner, QObject* dtaListWindow);

    virtual CSearchPropertySheet* MakeSheet(InvalidParamsPrompt* prompt) = 0;
    // Where the .dta files are made and searched, as the sheet names it when the run starts.
    QString RunDirectory() const;
    // Called by RunSearch once the parameters are saved: true when the search was handed over
    // (to the queue) instead of being started here.
    virtual bool HandOver(const QString& /*directory*/, const ProgramStart& /*search*/) {
        return false;
    }
    // The run's folder is locked for it and its first step begins: what the sheet chose for it
    // may be kept for the next.
    virtual void RunBegun() {}
    // The run is over: flags down, list gone, sheet and dialog deleted.
    void FinishRun();
    // The run ends here with nothing running, the sheet kept to start again.
    void AbandonRun();
    // Then the main window is told to let the launcher go (last, after anything told).
    void EndLauncher();
    // The search program ended well, its results opening; output: what it wrote, whose notes
    // for the user (ReadProgramNotes) are in status already. What it returns is told once the run
    // is over; what it adds to status goes to the status bar after what the extraction said. The
    // sheet is still there when it is asked.
    virtual QString SearchEndedWell(const QString& /*output*/, QStringList& /*status*/) {
        return {};
    }

    QWidget* Owner() const { return owner_.data(); }
    // The status bar at the end of a run: what the extraction said, then more.
    void ShowEndStatus(const QStringList& more);

  private:
    CSearchLauncherBase(Traits traits, const QString& resultsDirectory, QWidget* owner,
                        QObject* dtaListWindow);

    // What waits for the child's end: a child reports its end before it exits, and how it
    // exited decides what follows.
    enum class AfterChild { None, Extraction, Search };
    void WhenChildEnded(AfterChild step);
    void OnChildFinished();
    // The program has ended without reporting its end: its phase ends here as a failure.
    void EndUnreported();
    // "<folder> now holds 3 .dta files (all new) and no .out files."
    QString FolderHoldsText() const;
    // What the program left running at its end, for the end's note; empty when nothing.
    QString LeftoversText() const;
    void ExtractionEnded();
    void SearchEnded();
    // The child ended with an error: its own words and its exit status are told.
    void ChildFailed(AfterChild step);
    // The step's program (start) could not be started (failure: why): the step ends at once.
    void StartFailed(AfterChild step, const ProgramStart& start, const QString& failure);
    // The list of the extraction's files could not be written: that is what is told.
    void ListFailed();
    // After a failure the user can mend: the sheet, as it was set.
    void ShowSheetAgain();
    // Tells that the run's results are to be opened (SearchFinished), only while the folder's
    // name still leads to the folder the run held; false otherwise (MovedFolderText says why).
    bool OpenResultsOfRun();
    QString MovedFolderText() const;
    // The sheet was set up for the run the window shows; when it shows another, the sheet goes
    // and false.
    bool RunStillShown();
    QString ProgramName(AfterChild step) const;

    // The document's reader when it has the run open, else one of the launcher's own.
    VRawfile* Reader();
    bool HasMsMsData(VRawfile& reader, int first, int last) const;
    void RecheckRawFile(VRawfile& reader);
    // The sheet's Mass Range for the run of m/z low..high and scans first..last.
    void SetRunMassRange(VRawfile& reader, double low, double high, int first, int last);
    CSearchProgressDlg* EnsureProgressDialog(bool searchPhase);
    void ReadPipeMessage(long long length);
    // The run's folder is locked for it; false when it is refused (told).
    bool BeginRun();
    // The run's programs hold its lock too, so that it stays as long as one of them lives.
    void HandDownLock(ProgramStart& start) const;
    void OnRemovalEnded(const ResultFileRemoval& removal);
    // The step that waited for the removal of old files.
    void RunPendingStep();
    void OpenPipe();
    void ClosePipe();
    void MaybeEndStop();
    // The end of a stop: what the folder holds now goes to the status bar.
    void TellStopEnd();
    // The run's folder and lock go, and its scratch folder, once no process of the run is left.
    void EndRunFiles();
    void ReleaseRunFolder();
    // The last process the run's program left has gone.
    void OnRunGone();
    void RemoveScratchLater();
    void StartDatabaseTally();
    bool OpenListFile();
    // Tells that the list file could not be written, and why.
    void TellListFileFailed();
    void RemoveListFile();
    void PostToOwner(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0, std::any payload = {});
    bool ListWindowExists() const { return !dtaListWindow_.isNull(); }
    // A new token for a child; the old one is dropped.
    QString OpenChildRun();
    void CloseChildRun();
    void BackToIdle();
    void CloseProgressDialog();
    QString ProgramInFolder(const QString& folder, const QString& setting) const;

    Traits traits_;
    QPointer<CSearchPropertySheet> sheet_;
    QPointer<CSearchProgressDlg> progressDialog_;
    QPointer<QWidget> owner_;
    QPointer<QObject> dtaListWindow_;
    CChildProcess* child_;
    CExtractionPipe pipe_;
    CFolderLock folderLock_;
    SearchScratch scratch_;
    std::shared_ptr<CScratchRecord> scratchRecord_;
    // The .dta files of the run were made by it (not listed from the folder).
    bool extracted_ = false;
    enum class Pending { None, Extraction, ListAndSearch };
    Pending pending_ = Pending::None;
    bool removing_ = false;
    bool stopping_ = false;
    bool runRefused_ = false;
    CResultFileRemover* remover_;
    int stopGrace_ = CChildProcess::kStopGraceMilliseconds;
    CDtaListFile listFile_;
    QString rawFile_;
    bool extracting_ = false;
    bool dbTallyDone_ = true;
    bool resultsDirectoryExists_ = true;
    bool searching_ = false;
    const CEnzymeTable::Records* enzymeRecords_ = nullptr;
    QString resultsDirectory_;  // the registry's, portable
    QString listPath_;
    QString searchedDirectory_;
    int firstScan_ = 1;
    int lastScan_ = 100;
    int filesSearched_ = 0;
    int dtaCount_ = 0;
    QStringList extractionSummary_;
    QString childToken_;
    AfterChild afterChild_ = AfterChild::None;
    // Each start of a program: a decision waiting for the reports of an earlier one is dropped.
    int childRun_ = 0;
    bool awaitingReports_ = false;
    // The program ended without reporting its end.
    bool unreported_ = false;
    // The .dta files in the folder when the extraction started: the rest are new.
    int dtaBefore_ = 0;
    // The .out files in the folder when the search started: more are results of it.
    int outBefore_ = 0;
    // The extraction's list could not be written: the run ends once the program has gone.
    bool listFailed_ = false;
    // What the run's programs left running at their ends (not ended).
    std::vector<RunProcess> leftovers_;
    QString tallyToken_;
    std::unique_ptr<VRawfile> ownReader_;
    InvalidParamsPrompt* prompt_ = nullptr;
};

}  // namespace zar
