/*
 * A modeless dialog that sets up an extraction of .dta files from a run file and runs it. Fields
 * start from the settings and the run file, are checked through DoDataExchange, and are saved back
 * to the settings on OK. A run then takes the output folder's lock, may remove old result files
 * through the remover, and starts the extraction program in that folder. Progress comes back as
 * posted messages tagged with the run's token and as lines on a pipe. step_ (Idle, Removing,
 * Extracting, Stopping) decides which late signals still count, and every run ends in EndRun,
 * which releases the lock and reports.
 */
#include "search/views/DtaCreateDialog.h"

#include "search/views/DecimalsField.h"
#include "search/views/RunFileReader.h"
#include "search/views/SearchNote.h"
#include "search/views/SearchProgressDlg.h"

#include "document/Settings.h"
#include "document/TextHelpers.h"
#include "document/ZarMessages.h"
#include "frame/FrameServices.h"
#include "frame/ProgramHelp.h"
#include "frame/RangeTakers.h"
#include "frame/RegisteredMessages.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/gui/Shell.h"
#include "platform/ipc/NotifyServer.h"
#include "platform/messages/Messages.h"
#include "platform/rawfile/VRawfile.h"
#include "search/ExtractionQuestions.h"
#include "search/OutsideProgram.h"
#include "search/PrecursorMasses.h"
#include "search/SearchParamsModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <any>
#include <cerrno>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace zar {

namespace {

// The upper bound given to the precursor mass range field; its lower bound is 0.
constexpr double kMassEditLimit = 10000.0;
constexpr int kActionCount = 4;

// Registers the widget under its control id and returns it, so each member can be built and named
// inside the initializer list.
template <class T>
T* Named(T* widget, int id, CControlTable& table) {
    table.AddControl(id, widget);
    return widget;
}

}  // namespace

// Values start from the saved settings; the edits get their limits only in OnInitDialog, from the
// extraction program's own option limits.
CDtaCreateDialog::CDtaCreateDialog(QWidget* owner, bool webActions)
    : CDialogBase(kTemplateId, owner),
      massRangeEdit_(Named(new CDoubleRangeEditCtrl(this), kMassRangeId, *this)),
      scanLimitsEdit_(Named(new CIntRangeEditCtrl(this), kScanLimitsId, *this)),
      precursorToleranceEdit_(Named(new CDoubleEditCtrl(this), kPrecursorToleranceId, *this)),
      thresholdEdit_(Named(new CDoubleEditCtrl(this), kThresholdId, *this)),
      groupScanEdit_(Named(new CIntEditCtrl(this), kGroupScanId, *this)),
      minGroupCountEdit_(Named(new CIntEditCtrl(this), kMinGroupCountId, *this)),
      minIonCountEdit_(Named(new CIntEditCtrl(this), kMinIonCountId, *this)),
      chargeStateEdit_(Named(new CIntEditCtrl(this), kChargeStateId, *this)),
      directoryEdit_(Named(new QLineEdit(this), kDirectoryId, *this)),
      actions_(new QButtonGroup(this)),
      trackBox_(Named(new QCheckBox(QStringLiteral("&Track"), this), kTrackId, *this)),
      removeDtaBox_(Named(new QCheckBox(QStringLiteral("Remove any existing *.dta files"), this),
                          kRemoveDtaId, *this)),
      owner_(owner),
      webActions_(webActions),
      threshold_(GetDtaThreshold()),
      groupScan_(GetDtaGroupScan()),
      minIonCount_(GetDtaMinIonCount()),
      minGroupCount_(GetDtaMinGroupCount()),
      precursorTolerance_(GetDtaPrecursorTolerance()),
      resultsDirectory_(GetSorvexResultsDirectory()),
      child_(new CChildProcess(this)),
      remover_(new CResultFileRemover(this)) {
    setObjectName(QStringLiteral("DtaCreateDialog"));
    setModal(false);
    // The picker starts at the output folder the dialog shows.
    picker_ = [this](QWidget* parent, const QString& title) {
        return ChooseFolder(parent, title, resultsDirectory_);
    };

    auto* layout = new QVBoxLayout(this);
    auto* directoryRow = new QHBoxLayout;
    auto* browse = Named(new QPushButton(QStringLiteral("..."), this), kBrowseId, *this);
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, &CDtaCreateDialog::OnBrowse);
    auto* directoryLabel = new QLabel(QStringLiteral("&Directory:"), this);
    directoryLabel->setBuddy(directoryEdit_);
    directoryRow->addWidget(directoryLabel);
    directoryRow->addWidget(directoryEdit_, 1);
    directoryRow->addWidget(browse);
    layout->addLayout(directoryRow);

    auto* ranges = new QGroupBox(QStringLiteral("Ranges"), this);
    auto* rangeForm = new QFormLayout(ranges);
    rangeForm->addRow(QStringLiteral("Scan &Limits:"), scanLimitsEdit_);
    rangeForm->addRow(QStringLiteral("Precursor Mass &Range:"), massRangeEdit_);
    rangeForm->addRow(QString(), trackBox_);
    layout->addWidget(ranges);

    auto* values = new QGroupBox(QStringLiteral("Tolerance && Limits"), this);
    auto* form = new QFormLayout(values);
    form->addRow(QStringLiteral("&Precursor Mass:"), precursorToleranceEdit_);
    form->addRow(QStringLiteral("T&hreshold:"), thresholdEdit_);
    form->addRow(QStringLiteral("&Group Scan:"), groupScanEdit_);
    form->addRow(QStringLiteral("Minimum Group &Count:"), minGroupCountEdit_);
    form->addRow(QStringLiteral("Minimum &Ion Count:"), minIonCountEdit_);
    form->addRow(QStringLiteral("&Use Charge State:"), chargeStateEdit_);
    layout->addWidget(values);

    auto* actionBox = new QGroupBox(QStringLiteral("Action"), this);
    auto* actionLayout = new QVBoxLayout(actionBox);
    // Each radio's id in actions_ is its index 0 to 3, which is the value DDX_Radio exchanges with
    // action_.
    const char* const actionTexts[kActionCount] = {"Create Dta files &only", "&Wisplet Ions",
                                                   "&View Dta", "Run &SORVEX"};
    for (int i = 0; i < kActionCount; ++i) {
        auto* radio = Named(new QRadioButton(QString::fromLatin1(actionTexts[i]), actionBox),
                            kFirstActionId + i, *this);
        actions_->addButton(radio, i);
        actionLayout->addWidget(radio);
    }
    layout->addWidget(actionBox);
    layout->addWidget(removeDtaBox_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* defaults = Named(new QPushButton(QStringLiteral("&Defaults"), this), kDefaultsId, *this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    auto* help = Named(new QPushButton(QStringLiteral("&Help"), this), kHelpId, *this);
    // None of these becomes the default button on focus, so Enter in a field presses none of them.
    for (QPushButton* b : {ok, defaults, close, help}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(defaults, &QPushButton::clicked, this, &CDtaCreateDialog::OnDefaults);
    // Close only hides: the values, and any run still going, stay with the dialog.
    connect(close, &QPushButton::clicked, this, [this] { hide(); });
    connect(help, &QPushButton::clicked, this, &CDtaCreateDialog::OnHelp);

    // A time range picked elsewhere reaches the scan field only while Track is checked
    // (SetScanRangeIfTracking).
    RegisterTimeRangeTaker(this,
                           [this](double start, double end) { SetScanRangeFromTimes(start, end); });
    connect(child_, &CChildProcess::Finished, this, [this] { OnChildEnded(); });
    // Reached after Stop asked the child to end; step_ is then Stopping, so EndRun reports the run
    // as cancelled.
    connect(child_, &CChildProcess::Stopped, this, [this] { EndRun(QString()); });
    connect(remover_, &CResultFileRemover::Progress, this,
            [this](const QString& text, int percent) {
                if (progress_) progress_->ShowStep(text, percent);
            });
    connect(remover_, &CResultFileRemover::Ended, this,
            [this](const ResultFileRemoval& removal) { OnRemovalEnded(removal); });
}

// Closes the notify run, cancels any removal and deletes the progress window; a child still alive
// is terminated rather than left running without its dialog.
CDtaCreateDialog::~CDtaCreateDialog() {
    if (!token_.isEmpty()) CNotifyServer::Instance().CloseRun(token_);
    remover_->Cancel();
    delete progress_.data();
    // Going with the program: an extraction still running (or what it left) ends here, with all
    // it started.
    if (child_->RunLives()) child_->Terminate();
}

bool CDtaCreateDialog::Create() {
    EnsureInitialized();
    return true;
}

bool CDtaCreateDialog::OnInitDialog() {
    setWindowTitle(QStringLiteral("TurboSORVEX Dta"));
    // The extraction program's own limits: a value a field takes, the program takes.
    const ProgramLimit& precursor = ExtractionOptionLimit('M');
    const ProgramLimit& threshold = ExtractionOptionLimit('E');
    // As many decimals as the store keeps: a tolerance of 0.004 shows and runs as 0.004.
    precursorToleranceEdit_->Initialize(precursorTolerance_, precursor.low, precursor.high, 11,
                                        kToleranceDecimals);
    KeepTypedDecimals(*precursorToleranceEdit_);
    // The threshold is shown with no decimals.
    thresholdEdit_->Initialize(threshold_, threshold.low, threshold.high, 11, 0);
    // The values are copied into the tuples; only each edit's initial value and its whole-number
    // limits for that option letter are set here.
    for (auto [edit, value, letter] : {std::tuple{groupScanEdit_, groupScan_, 'S'},
                                       std::tuple{minGroupCountEdit_, minGroupCount_, 'G'},
                                       std::tuple{minIonCountEdit_, minIonCount_, 'I'},
                                       std::tuple{chargeStateEdit_, chargeState_, 'C'}}) {
        const IntLimits limits = WholeLimits(ExtractionOptionLimit(letter));
        edit->Initialize(value, limits.low, limits.high);
    }
    // The local web program of the search engine is not provided: its pages stay greyed.
    for (int i = 0; i < kActionCount; ++i) actions_->button(i)->setEnabled(webActions_ && i == 0);
    directoryEdit_->setText(resultsDirectory_);
    // When the run file is read, the range fields are rebuilt from it and RefreshControls pushes
    // every value; otherwise the values alone are pushed.
    if (ReadRawFileInfo())
        RefreshControls();
    else
        UpdateData(false);
    return true;
}

// The plain fields are exchanged first; a failure among them stops before the ranges are read.
// Loading pushes a range only when one is held, since an empty range field means none.
void CDtaCreateDialog::DoDataExchange(CDataExchange& dx) {
    ExchangeHeldDouble(dx, precursorToleranceEdit_, precursorTolerance_);
    ExchangeHeldDouble(dx, thresholdEdit_, threshold_);
    DDX_Int(dx, groupScanEdit_, groupScan_);
    DDX_Int(dx, minGroupCountEdit_, minGroupCount_);
    DDX_Int(dx, minIonCountEdit_, minIonCount_);
    DDX_Int(dx, chargeStateEdit_, chargeState_);
    DDX_Radio(dx, actions_, action_);
    DDX_Check(dx, trackBox_, track_);
    DDX_Check(dx, removeDtaBox_, removeDta_);
    if (dx.Failed()) return;
    if (!dx.IsSaving()) {
        if (haveScanRange_) scanLimitsEdit_->SetRange(scanRangeFirst_, scanRangeLast_);
        if (haveMassRange_) massRangeEdit_->SetRange(massRangeLow_, massRangeHigh_);
        return;
    }
    // A blank scan field drops the held range, so Options falls back to firstScan_..lastScan_.
    // Text that does not parse fails the exchange with the field's bounds, and the mass range is
    // then not read.
    if (scanLimitsEdit_->text().trimmed().isEmpty()) {
        haveScanRange_ = false;
    } else if (scanLimitsEdit_->GetRange(scanRangeFirst_, scanRangeLast_)) {
        haveScanRange_ = true;
    } else {
        dx.Fail(scanLimitsEdit_, RangeMessage(scanLimitsEdit_->Lower(), scanLimitsEdit_->Upper()));
        return;
    }
    if (massRangeEdit_->text().trimmed().isEmpty()) {
        haveMassRange_ = false;
    } else if (massRangeEdit_->GetRange(massRangeLow_, massRangeHigh_)) {
        haveMassRange_ = true;
    } else {
        dx.Fail(massRangeEdit_, RangeMessage(massRangeEdit_->Lower(), massRangeEdit_->Upper()));
    }
}

void CDtaCreateDialog::RefreshControls() {
    UpdateData(false);
    directoryEdit_->setText(resultsDirectory_);
}

// With read false only the path is kept; the fields change on the next read.
void CDtaCreateDialog::SetRawFile(const QString& path, bool read) {
    rawFile_ = path;
    if (read && ReadRawFileInfo()) RefreshControls();
}

bool CDtaCreateDialog::ReadRawFileInfo() {
    // No file or no reader leaves every range value as it was and returns false.
    if (rawFile_.isEmpty()) return false;
    VRawfile* reader = OpenRunForMsData(rawFile_, ownReader_);
    if (!reader) return false;
    const std::optional<RunSpan> span = ReadRunSpan(*reader);
    // Without a span the four values are those of a default-made RunSpan, but they are still
    // written to the fields below.
    auto [low, high, first, last] = span.value_or(RunSpan{});
    if (span) {
        // The range is one of precursor (M+H)+, as the search sheet's: the run's precursors at
        // their charges, which keeps every spectrum, rather than the run's m/z.
        PrecursorMassSpan(*reader, first, last, low, high);
    }
    // The current value and the field's limit get the same rounded mass, so the shown range is the
    // run's whole span.
    lowMass_ = lowMassLimit_ = RoundTo001(low);
    highMass_ = highMassLimit_ = RoundTo001(high);
    firstScan_ = first;
    lastScan_ = last;
    haveScanRange_ = true;
    scanRangeFirst_ = first;
    scanRangeLast_ = last;
    haveMassRange_ = true;
    massRangeLow_ = lowMass_;
    massRangeHigh_ = highMass_;
    // The scan field is bounded by the run's own first and last scan; the mass field by 0 and
    // kMassEditLimit.
    scanLimitsEdit_->Initialize(first, last, first, last);
    massRangeEdit_->Initialize(lowMass_, highMass_, 0.0, kMassEditLimit);
    return true;
}

void CDtaCreateDialog::SetScanFromTime(double time) {
    // A time with no scan, or no reader, gives scan 1; the range set is that one scan.
    int scan = 1;
    VRawfile* reader = RunFileReader(rawFile_, ownReader_);
    if (!reader || !reader->retentionTimeToScan(time, scan)) scan = 1;
    SetScanRangeIfTracking(scan, scan);
}

void CDtaCreateDialog::SetScanRangeFromTimes(double start, double end) {
    int first = 1;
    int last = kFallbackRangeLastScan;
    VRawfile* reader = RunFileReader(rawFile_, ownReader_);
    // The .dta files are made of the MS/MS scans of the range.
    if (!reader || !reader->scanRangeForTimes(start, end, 2, first, last)) {
        first = 1;
        last = kFallbackRangeLastScan;
    }
    SetScanRangeIfTracking(first, last);
}

void CDtaCreateDialog::SetScanRangeIfTracking(int first, int last) {
    // An unchecked Track box ignores the picked range entirely, values and field alike.
    if (!trackBox_->isChecked()) return;
    firstScan_ = first;
    lastScan_ = last;
    haveScanRange_ = true;
    scanRangeFirst_ = first;
    // A last scan below 1 shrinks the held range to its first scan, e.g. (40, 0) gives 40..40,
    // while lastScan_ keeps the 0.
    scanRangeLast_ = last < 1 ? first : last;
    scanLimitsEdit_->SetRange(scanRangeFirst_, scanRangeLast_);
}

void CDtaCreateDialog::OnDefaults() {
    precursorTolerance_ = kDefaultPrecursorTolerance;
    threshold_ = kDefaultThreshold;
    groupScan_ = kDefaultGroupScan;
    minIonCount_ = kDefaultMinIonCount;
    minGroupCount_ = kDefaultMinGroupCount;
    lowMass_ = 300.0;
    highMass_ = 4000.0;
    firstScan_ = 1;
    lastScan_ = 100;
    rawFile_.clear();
    // The results folder returns to the setting, and with rawFile_ cleared OK refuses to run until
    // a file is set again.
    resultsDirectory_ = GetSorvexResultsDirectory();
    RefreshControls();
}

void CDtaCreateDialog::OnBrowse() {
    const QString folder =
        picker_ ? picker_(this, QStringLiteral("Select Output Directory")) : QString();
    // A cancelled picker returns an empty name and leaves the folder as it was.
    if (folder.isEmpty()) return;
    resultsDirectory_ = folder;
    directoryEdit_->setText(folder);
}

void CDtaCreateDialog::OnHelp() {
    ShowContextHelp(this, kTemplateId);
}

DtaCreateOptions CDtaCreateDialog::Options() const {
    DtaCreateOptions o;
    // A held range wins; otherwise the run's span as last read or set is used.
    o.firstScan = haveScanRange_ ? scanRangeFirst_ : firstScan_;
    o.lastScan = haveScanRange_ ? scanRangeLast_ : lastScan_;
    o.threshold = threshold_;
    o.chargeState = chargeState_;
    o.precursorTolerance = precursorTolerance_;
    o.groupScan = groupScan_;
    o.minIonCount = minIonCount_;
    o.minGroupCount = minGroupCount_;
    o.lowMass = haveMassRange_ ? massRangeLow_ : lowMass_;
    o.highMass = haveMassRange_ ? massRangeHigh_ : highMass_;
    return o;
}

bool CDtaCreateDialog::CheckDirectory(const QString& directory) {
    if (directory.isEmpty()) {
        ZarMessageBox(QStringLiteral("No valid directory name provided"), MB_OK);
        return false;
    }
    // A folder name with a space is refused outright, as is a run file with one in OnOK.
    if (directory.contains(QLatin1Char(' '))) {
        ZarMessageBox(QStringLiteral("Cannot use directories\n\n%1\n\nwith a space in the name.\n")
                          .arg(directory),
                      MB_OK);
        return false;
    }
    const QString folder = PortablePath(directory);
    if (QFileInfo(folder).isDir()) return true;
    if (ZarMessageBox(
            QStringLiteral(
                "The directory name supplied\n\n%1\n\ndoes not exist. Do you want to create it?")
                .arg(directory),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // mkpath also makes any missing parent folders.
    if (QDir().mkpath(folder)) return true;
    ZarMessageBox(QStringLiteral("Unable to create the directory"), MB_OK);
    return false;
}

void CDtaCreateDialog::OnOK() {
    // A field that fails keeps the dialog open with nothing saved.
    if (!UpdateData(true)) return;
    hide();
    // The values are saved before the folder and file checks, so they persist even when the run is
    // then refused.
    SetDtaGroupScan(groupScan_);
    SetDtaMinGroupCount(minGroupCount_);
    SetDtaMinIonCount(minIonCount_);
    SetDtaPrecursorTolerance(precursorTolerance_);
    SetDtaThreshold(threshold_);
    const QString directory = directoryEdit_->text();
    if (!CheckDirectory(directory)) return;
    // The dialog comes back in the folder it extracted to; the program's results folder is the
    // Configuration's and the search sheet's, and stays theirs.
    resultsDirectory_ = directory;
    if (rawFile_.isEmpty()) {
        ZarMessageBox(QStringLiteral("No valid analysis file name provided"), MB_OK);
        return;
    }
    if (rawFile_.contains(QLatin1Char(' '))) {
        ZarMessageBox(
            QStringLiteral("Cannot use files\n\n%1\n\nwith a space in the name.\n").arg(rawFile_),
            MB_OK);
        return;
    }
    StartRun(PortablePath(directory));
}

CSearchProgressDlg* CDtaCreateDialog::ProgressDialog() const {
    return progress_.data();
}

bool CDtaCreateDialog::ConfirmMassRange() {
    VRawfile* reader = RunFileReader(rawFile_, ownReader_);
    // With no reader or no controller nothing is asked and the run goes on.
    if (!reader || !reader->setCurrentController(0, 1)) return true;
    int total = 0;
    const int outside = PrecursorsOutsideMassRange(
        *reader, runOptions_.firstScan, runOptions_.lastScan, runOptions_.lowMass,
        runOptions_.highMass, runOptions_.chargeState, total);
    // E.g. 12 of 500 precursors outside the range asks whether to go on without them; No ends the
    // run before anything is removed.
    if (outside <= 0) return true;
    return ZarMessageBox(
               MassRangeLeavesOutText(runOptions_.lowMass, runOptions_.highMass, outside, total,
                                      QStringLiteral("Make the .dta files without them?")),
               MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CDtaCreateDialog::StartRun(const QString& directory) {
    // One run at a time: a second OK while one runs is refused and names the folder in use.
    if (IsBusy()) {
        ZarMessageBox(QStringLiteral("The .dta files of the last OK are still being made in\n%1\n\n"
                                     "Wait for them, or Cancel them in the progress window.")
                          .arg(QDir::toNativeSeparators(runFolder_)),
                      MB_OK);
        return false;
    }
    // The folder is this run's alone: a search into it is refused, and so is this run while
    // one searches it.
    QString why;
    // Taken before anything else is asked; every refusal from here on must release it again, as
    // the one below does.
    if (!lock_.Take(directory, &why)) {
        ZarMessageBox(why, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    runFolder_ = directory;
    runOptions_ = Options();
    QStringList suffixes;
    keptOutFiles_ = false;
    bool asked = ConfirmMassRange();
    if (asked && removeDta_) {
        suffixes << QStringLiteral(".dta");
        // .out files are counted only when .dta removal is chosen. Yes removes them too, No keeps
        // them and marks them to be reported after the run, and Cancel abandons the run.
        const int outFiles = CountResultFiles(lock_.FolderDescriptor(), {QStringLiteral(".out")});
        if (outFiles > 0) {
            const int answer = ZarMessageBox(OutFilesLeftText(directory, outFiles),
                                             MB_YESNOCANCEL | MB_ICONQUESTION);
            asked = answer != IDCANCEL;
            if (answer == IDYES) suffixes << QStringLiteral(".out");
            keptOutFiles_ = answer == IDNO;
        }
    }
    if (!asked) {
        lock_.Release();
        return false;
    }
    summary_.clear();
    removed_.clear();
    written_ = 0;
    // What the status bar said of the last run is over.
    ClearSearchNote();
    // The progress window appears before removal or extraction begins, so both report into it.
    ShowProgressDialog();
    if (suffixes.isEmpty()) {
        StartExtraction();
        return true;
    }
    // Results shown from the folder are going from it: their views close.
    if (CFrameServices* frame = CFrameServices::Get()) {
        frame->ResultsRemoved(ResultKind::Sorvex, directory);
        frame->ResultsRemoved(ResultKind::Massmap, directory);
    }
    StartRemoval(suffixes);
    return true;
}

void CDtaCreateDialog::ShowProgressDialog() {
    // Any earlier progress window is deleted first; a single one is held at a time.
    delete progress_.data();
    auto* dialog = new CSearchProgressDlg(owner_, false);
    dialog->Create();
    dialog->setWindowTitle(QStringLiteral("TurboSORVEX Dta Progress"));
    dialog->ShowExtractionOnly();
    // Cancel in the progress window goes to Stop, which acts according to step_.
    dialog->SetCancelHandler([this] { Stop(); });
    dialog->show();
    progress_ = dialog;
}

void CDtaCreateDialog::StartRemoval(const QStringList& suffixes) {
    step_ = Step::Removing;
    // Works through the held folder's descriptor; the folder name is passed alongside it.
    remover_->Start(lock_.FolderDescriptor(), runFolder_, suffixes);
}

void CDtaCreateDialog::OnRemovalEnded(const ResultFileRemoval& removal) {
    // A removal error ends the run; files that could not be removed are reported and the run goes
    // on; a cancel, or a Stop during removal, ends it with no failure.
    if (removal.removed > 0)
        removed_ << QStringLiteral("%1 old files removed").arg(removal.removed);
    if (!removal.error.isEmpty()) {
        EndRun(QStringLiteral("Unable to remove the old result files in\n%1\n\n%2")
                   .arg(runFolder_, removal.error));
        return;
    }
    if (!removal.failed.isEmpty())
        ZarMessageBox(RemovalFailureText(runFolder_, removal.failed), MB_OK);
    if (removal.cancelled || step_ == Step::Stopping) {
        const QString told = removal.cancelled ? RemovalStoppedText(QStringLiteral("Create Dta"),
                                                                    runFolder_, removal)
                                               : QString();
        // Set even when the remover itself reported the cancel, so EndRun writes the cancelled
        // note.
        step_ = Step::Stopping;
        EndRun(QString());
        if (!told.isEmpty()) ZarMessageBox(told, MB_OK);
        return;
    }
    StartExtraction();
}

void CDtaCreateDialog::StartExtraction() {
    ProgramStart start;
    start.program = ResolveOutsideProgram(ExtractionProgramFolder(), GetDravelMSnProgram());
    // Order: the extra option text, then "-D.", the run's options, and last the run file's
    // absolute path, since the program's working folder is not the caller's.
    start.arguments = SplitOptionText(extractOptions_);
    // It writes into the folder it starts in: the one this run holds, whatever stands at its
    // name by then.
    start.arguments << QStringLiteral("-D.");
    start.arguments += runOptions_.Arguments();
    start.arguments << QFileInfo(rawFile_).absoluteFilePath();
    // The program starts in the held folder's descriptor; the name is given alongside it.
    start.workingFolder = lock_.FolderDescriptor();
    start.workingDirectory = runFolder_;
    // The program tells this dialog, by a channel of its own, what it writes and drops.
    // Nothing runs when a start fails: the run ends at once, saying what the folder holds.
    const auto holds = [this] {
        return FolderHoldsText(
            runFolder_, CountResultFiles(lock_.FolderDescriptor(), {QStringLiteral(".dta")}), -1,
            CountResultFiles(lock_.FolderDescriptor(), {QStringLiteral(".out")}));
    };
    // The pipe must open before a token is taken or a child started; failing that, the run ends
    // telling what the folder already holds.
    if (!pipe_.Open()) {
        EndRun(ChannelFailureText(start.program, errno) + QStringLiteral("\n\n") + holds());
        return;
    }
    pipe_.Watch();
    // Messages posted under any other token are ignored in event().
    token_ = CNotifyServer::Instance().OpenRun(this);
    start.environment = CNotifyServer::Instance().Environment(token_);
    pipe_.HandTo(start);
    start.keepOutput = true;
    start.reaper = SearchReaperProgram();
    // The lock's descriptor stays open in the child.
    start.keepDescriptors.push_back(lock_.Descriptor());
    endHeard_ = false;
    // Lets a deferred callback tell whether it still belongs to the current child.
    ++childRun_;
    step_ = Step::Extracting;
    // The Dta list shows what this extraction writes, as a search's own extraction does.
    PostMessage(owner_, kMsgDtaListClear);
    QString failure;
    const bool started = child_->Start(start, &failure);
    // Closed in this process whether or not the start succeeded, so only the child's copy keeps
    // the pipe open.
    pipe_.CloseWriteEnd();
    if (!started)
        EndRun(StartFailureNamingProgram(failure, start) + QStringLiteral("\n\n") + holds());
}

bool CDtaCreateDialog::event(QEvent* e) {
    // Every message event is consumed here, also those from other runs or steps.
    if (e->type() != MessageEvent::eventType()) return CDialogBase::event(e);
    auto* message = static_cast<MessageEvent*>(e);
    const auto* origin = std::any_cast<NotifyOrigin>(&message->payload());
    // Only what this run's program posts.
    if (origin && !origin->token.isEmpty() && origin->token == token_ &&
        step_ == Step::Extracting && message->message() == ProgramMessages().dravelMSnProgress)
        OnExtractionProgress(message->wParam(), message->lParam());
    return true;
}

void CDtaCreateDialog::OnExtractionProgress(WPARAM wParam, LPARAM lParam) {
    if (wParam != 0) {
        // Progress is the scan's place in the range, e.g. scans 100..300 with scan 200 gives
        // (200-100)*100/200 = 50; the minimum of 1 keeps a one-scan range from dividing by zero.
        const int count = std::max(runOptions_.lastScan - runOptions_.firstScan, 1);
        if (progress_)
            progress_->SetDtaProgress(
                static_cast<int>((lParam - runOptions_.firstScan) * 100 / count));
        return;
    }
    // wParam 0 with lParam 0 is the end report; any other lParam names a pipe message to read.
    if (lParam == 0) {
        // Its end: how it exits decides what is told.
        endHeard_ = true;
        CNotifyServer::Instance().CloseRun(std::exchange(token_, QString()));
        // When the child already exited the run ends now; otherwise its Finished signal leads back
        // to OnChildEnded.
        if (!child_->IsRunning()) OnChildEnded();
        return;
    }
    const CExtractionPipe::ReadResult read = pipe_.Read(lParam);
    if (read.status != CExtractionPipe::Status::Message) return;
    QString rest;
    switch (CExtractionPipe::KindOf(read.text, &rest)) {
        case CExtractionPipe::Kind::DtaName: {
            ++written_;
            // The name is shown and posted with a leading space; written_ gives its position in
            // the owner's list.
            QString shown = QLatin1Char(' ') + rest;
            if (progress_) progress_->SetDtaName(shown);
            PostMessage(owner_, kMsgDtaFileName, 0, written_, shown);
            break;
        }
        case CExtractionPipe::Kind::Summary:
            summary_ << rest;
            if (progress_) progress_->SetExtractionSummary(summary_);
            break;
        case CExtractionPipe::Kind::Other:
            break;
    }
}

void CDtaCreateDialog::OnChildEnded() {
    // Only a finished child of an extraction still in progress counts; it is called both from
    // Finished and from the end report.
    if (step_ != Step::Extracting || child_->IsRunning() || !child_->HasEnded()) return;
    if (!endHeard_) {
        // A program reports its end before it exits, whatever happened: a report still on its
        // way counts (with the names before it), and none by then is none.
        if (awaitingReports_) return;
        // Keeps a single wait for late reports pending, however often Finished and end reports
        // arrive.
        awaitingReports_ = true;
        CNotifyServer::Instance().TakeWaiting();
        child_->AfterLastReports(this, [this, run = childRun_] {
            awaitingReports_ = false;
            // The child or the step may have changed while waiting; only the same run, still
            // unreported, ends as unreported.
            if (run == childRun_ && step_ == Step::Extracting && !endHeard_) EndExtraction(true);
        });
        return;
    }
    EndExtraction(false);
}

void CDtaCreateDialog::EndExtraction(bool unreported) {
    const QString name = QStringLiteral("dravel_msn");
    pipe_.Close();
    // A run fails when no end report came, the program crashed, or it exited with a non-zero code.
    const bool failed = unreported || child_->Crashed() || child_->ExitCode() != 0;
    EndRun(failed ? ProgramEndText(*child_, name, unreported) : QString());
}

void CDtaCreateDialog::Stop() {
    switch (step_) {
        case Step::Removing:
            step_ = Step::Stopping;
            remover_->Cancel();
            break;
        case Step::Extracting:
            if (!token_.isEmpty()) CNotifyServer::Instance().CloseRun(std::exchange(token_, {}));
            step_ = Step::Stopping;
            // When no stop request could be made the run ends now; otherwise the Stopped signal
            // ends it.
            if (!child_->RequestStop(stopGrace_)) EndRun(QString());
            break;
        case Step::Idle:
        case Step::Stopping:
            break;
    }
}

void CDtaCreateDialog::EndRun(const QString& failure) {
    // Read before step_ goes back to Idle, to tell a cancelled run from one that finished.
    const bool stopped = step_ == Step::Stopping;
    step_ = Step::Idle;
    if (!token_.isEmpty()) CNotifyServer::Instance().CloseRun(std::exchange(token_, {}));
    pipe_.Close();
    lock_.Release();
    if (progress_) {
        progress_->hide();
        // deleteLater, since EndRun can run from the progress window's own cancel handler.
        progress_->deleteLater();
    }
    progress_ = nullptr;
    // What was written and dropped stays in sight, as after a search.
    QStringList told = removed_;
    if (stopped)
        told << QStringLiteral("Create Dta cancelled: %1 .dta files written").arg(written_);
    told += summary_;
    if (!child_->Leftovers().empty())
        told << QStringLiteral("still running, not ended: %1")
                    .arg(RunProcessesText(child_->Leftovers()));
    // The results kept without their spectra are counted, once the new .dta files are there.
    if (std::exchange(keptOutFiles_, false)) {
        const QString left = OutFilesWithoutDtaText(OutFilesWithoutDta(runFolder_));
        if (!left.isEmpty()) told << left;
    }
    if (!told.isEmpty())
        ShowSearchNote(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(runFolder_),
                                                    told.join(QStringLiteral("; "))));
    if (!failure.isEmpty()) ZarMessageBox(failure, MB_OK | MB_ICONEXCLAMATION);
    // Emitted last, after the note and any message box.
    emit RunEnded();
}

}  // namespace zar
