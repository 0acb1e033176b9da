#pragma once
// "TurboSORVEX Dta": makes the .dta files of the current raw file without a search. The user
// sets the extraction parameters; OK saves five of them and the folder as the defaults (the
// dialog comes back with them, kept or made anew), and runs the extraction as Start Search does:
// the folder is locked (a search into it is refused, and it refuses one), the spectra its Mass
// Range leaves out and the results its removal would leave without their .dta files are asked
// about, the views over the folder close, old files go behind the progress window (Cancel leaves
// the rest, and says so), and at its end the status bar tells what was written and dropped. The
// extraction's programs end with the dialog. The main window makes it once and shows it again
// with each run and range; while Track is checked the trace view's ranges reach it. The three
// pages of the search engine's local web program are not provided: their choices stay greyed.

#include "platform/controls/DialogBase.h"
#include "platform/messages/Messages.h"

#include "document/ChildProcess.h"
#include "search/DtaCreateOptions.h"
#include "search/ExtractionPipe.h"
#include "search/FolderLock.h"
#include "search/ResultFileRemoval.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace zar {

class CSearchProgressDlg;
class CDoubleEditCtrl;
class CDoubleRangeEditCtrl;
class CIntEditCtrl;
class CIntRangeEditCtrl;
class VRawfile;

class CDtaCreateDialog : public CDialogBase {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 8703;
    static constexpr int kDirectoryId = 8704;
    static constexpr int kBrowseId = 8705;
    static constexpr int kScanLimitsId = 8706;
    static constexpr int kMassRangeId = 8707;
    static constexpr int kThresholdId = 8708;
    static constexpr int kPrecursorToleranceId = 8709;
    static constexpr int kGroupScanId = 8710;
    static constexpr int kMinGroupCountId = 8711;
    static constexpr int kMinIonCountId = 8712;
    static constexpr int kChargeStateId = 8713;
    static constexpr int kFirstActionId = 8715;  // to 8718: create only, and the three pages
    static constexpr int kDefaultsId = 8721;
    static constexpr int kTrackId = 8745;
    static constexpr int kRemoveDtaId = 8749;
    static constexpr int kHelpId = 9;

    // Defaults button values.
    static constexpr double kDefaultPrecursorTolerance = 1.4;
    static constexpr double kDefaultThreshold = 100000.0;
    static constexpr int kDefaultGroupScan = 1;
    static constexpr int kDefaultMinGroupCount = 2;
    static constexpr int kDefaultMinIonCount = 35;

    using FolderPicker = std::function<QString(QWidget* parent, const QString& title)>;

    // webActions 0 disables all four action choices.
    CDtaCreateDialog(QWidget* owner, bool webActions);
    ~CDtaCreateDialog() override;

    // Makes the modeless window.
    bool Create();
    void SetRawFile(const QString& path, bool read);
    void SetScanFromTime(double time);
    void SetScanRangeFromTimes(double start, double end);
    void SetScanRangeIfTracking(int first, int last);
    void SetFolderPicker(FolderPicker picker) { picker_ = std::move(picker); }

    void OnOK() override;
    void OnDefaults();
    void OnBrowse();
    void OnHelp();

    QString RawFile() const { return rawFile_; }
    QString ResultsDirectory() const { return resultsDirectory_; }
    // The extraction options of the values held now (after the lists set the scans and masses).
    DtaCreateOptions Options() const;

    // Old files are being removed, the extraction runs, or a stop of them is under way.
    bool IsBusy() const { return step_ != Step::Idle; }
    // Cancel: ends what runs now without waiting for it; RunEnded tells when it is over.
    void Stop();
    // The time the stopped extraction has before it is killed (tests shorten it).
    void SetStopGrace(int milliseconds) { stopGrace_ = milliseconds; }
    // How old files are removed (RemoveResultFiles); tests stop it partway.
    void SetRemovalWork(CResultFileRemover::Work work) { remover_->SetWork(std::move(work)); }
    CSearchProgressDlg* ProgressDialog() const;
    const CChildProcess& Child() const { return *child_; }
    // What the last run's extraction said it did ("643 of 850 MS/MS spectra written", ...).
    const QStringList& Summary() const { return summary_; }

  signals:
    // A run that OK started is over, however it ended.
    void RunEnded();

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void reject() override { hide(); }
    // The extraction's registered messages, through its own channel.
    bool event(QEvent* e) override;

  private:
    enum class Step { Idle, Removing, Extracting, Stopping };

    bool ReadRawFileInfo();
    void RefreshControls();
    bool CheckDirectory(const QString& directory);
    // Locks the folder, asks what must be asked, and starts the run; false when it did not.
    bool StartRun(const QString& directory);
    bool ConfirmMassRange();
    void StartRemoval(const QStringList& suffixes);
    void OnRemovalEnded(const ResultFileRemoval& removal);
    void StartExtraction();
    void OnExtractionProgress(WPARAM wParam, LPARAM lParam);
    void OnChildEnded();
    // The extraction has ended, with its report or (unreported) without one by the time its
    // last reports were taken in.
    void EndExtraction(bool unreported);
    // The run is over: its lock, its pipe and its window go, and what it did is told.
    void EndRun(const QString& failure);
    void ShowProgressDialog();

    CDoubleRangeEditCtrl* massRangeEdit_;
    CIntRangeEditCtrl* scanLimitsEdit_;
    CDoubleEditCtrl* precursorToleranceEdit_;
    CDoubleEditCtrl* thresholdEdit_;
    CIntEditCtrl* groupScanEdit_;
    CIntEditCtrl* minGroupCountEdit_;
    CIntEditCtrl* minIonCountEdit_;
    CIntEditCtrl* chargeStateEdit_;
    QLineEdit* directoryEdit_;
    QButtonGroup* actions_;
    QCheckBox* trackBox_;
    QCheckBox* removeDtaBox_;
    QWidget* owner_;
    bool webActions_;
    FolderPicker picker_;
    std::unique_ptr<VRawfile> ownReader_;

    double threshold_;
    int groupScan_;
    int minIonCount_;
    int minGroupCount_;
    int chargeState_ = 0;
    int action_ = 0;
    double precursorTolerance_;
    int track_ = 1;
    int removeDta_ = 1;
    QString rawFile_;
    QString resultsDirectory_;
    QString extractOptions_ = QStringLiteral("-Z -V");
    double lowMass_ = 700.0;
    double highMass_ = 3500.0;
    double lowMassLimit_ = 700.0;
    double highMassLimit_ = 3500.0;
    int firstScan_ = 1;
    int lastScan_ = 100;
    // The range lists of the two range edits: one entry each, or none.
    bool haveScanRange_ = false;
    int scanRangeFirst_ = 0;
    int scanRangeLast_ = 0;
    bool haveMassRange_ = false;
    double massRangeLow_ = 0.0;
    double massRangeHigh_ = 0.0;

    // The run OK started.
    Step step_ = Step::Idle;
    QString runFolder_;
    DtaCreateOptions runOptions_;
    CFolderLock lock_;
    CChildProcess* child_;
    CExtractionPipe pipe_;
    QString token_;
    bool endHeard_ = false;
    // Each start of the program: a decision waiting for the reports of an earlier one is dropped.
    int childRun_ = 0;
    bool awaitingReports_ = false;
    CResultFileRemover* remover_;
    QPointer<CSearchProgressDlg> progress_;
    QStringList summary_;
    QStringList removed_;  // what the removal of old files did, told at the end
    // The user kept the .out files the removal of the .dta files leaves without them.
    bool keptOutFiles_ = false;
    int written_ = 0;
    int stopGrace_ = CChildProcess::kStopGraceMilliseconds;
};

}  // namespace zar
