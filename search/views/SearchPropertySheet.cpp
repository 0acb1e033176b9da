/*
 * Holds the search-parameter pages in tabs above five buttons (Save, Start Search, Defaults,
 * Close, Help) and keeps the SearchParamsModel that every page reads from and writes to. Pages
 * commit their controls into the model, and the model's changes are refreshed back into the
 * controls. The launcher's calls pass through the basic page in the same way, and their values
 * land in the model. SetParts must come before EnsureSetUp, Create or any commit, because those
 * use basic_ and grids_ without checking them. Start Search commits and checks everything, takes
 * the run folder, saves the parameter file and only then starts the extraction or the search
 * through the launcher.
 */
#include "search/views/SearchPropertySheet.h"

#include "search/views/InvalidParamsDlg.h"
#include "search/views/ModificationGrids.h"
#include "search/views/SearchAdvancedPage.h"
#include "search/views/SearchBasicPage.h"
#include "search/views/SearchLauncher.h"
#include "search/views/TerminalModificationGrid.h"

#include "document/ZarMessages.h"
#include "frame/ProgramHelp.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/core/Status.h"
#include "platform/messages/Messages.h"
#include "search/ExtractionQuestions.h"
#include "search/OutsideProgram.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zar {

// The model starts from the stored settings of this kind of search; pages are added later through
// AddPage.
CSearchPropertySheet::CSearchPropertySheet(SearchKind kind, const QString& caption, QWidget* owner,
                                           CSearchLauncher* launcher, InvalidParamsPrompt* prompt)
    : QDialog(owner),
      model_(kind, SearchSettings::FromStore(kind)),
      owner_(owner),
      launcher_(launcher),
      prompt_(prompt),
      tabs_(new QTabWidget(this)) {
    setWindowTitle(caption);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // MakeButton files each button under its id, so these calls must come before the row loop and
    // the connects, which look the buttons up with Button(id).
    MakeButton(kSaveId, QStringLiteral("Sav&e"));
    MakeButton(kStartId, QStringLiteral("&Start Search"));
    MakeButton(kDefaultsId, QStringLiteral("Defau&lts"));
    MakeButton(kCloseId, QStringLiteral("&Close"));
    MakeButton(kHelpId, QStringLiteral("&Help"));
    for (int id : {kSaveId, kStartId, kDefaultsId, kCloseId, kHelpId}) row->addWidget(Button(id));
    layout->addLayout(row);
    connect(Button(kSaveId), &QPushButton::clicked, this, [this] { OnSave(); });
    connect(Button(kStartId), &QPushButton::clicked, this, [this] { OnStartSearch(); });
    connect(Button(kDefaultsId), &QPushButton::clicked, this, [this] { OnDefaults(); });
    connect(Button(kCloseId), &QPushButton::clicked, this, [this] { OnClose(); });
    connect(Button(kHelpId), &QPushButton::clicked, this, [this] { OnHelp(); });
}

CSearchPropertySheet::~CSearchPropertySheet() = default;

QPushButton* CSearchPropertySheet::MakeButton(int id, const QString& text) {
    auto* button = new QPushButton(text, this);
    buttons_.insert(id, button);
    return button;
}

// A prompt passed to the constructor is always used; otherwise one dialog prompt is made on first
// need and kept for the sheet's lifetime.
InvalidParamsPrompt& CSearchPropertySheet::Prompt() {
    if (prompt_) return *prompt_;
    if (!ownPrompt_) ownPrompt_ = std::make_unique<CInvalidParamsDlgPrompt>(this);
    return *ownPrompt_;
}

// The tab takes the page's window title as it stands when the page is added; a later change of
// title does not reach the tab.
void CSearchPropertySheet::AddPage(CSearchPageBase* page) {
    tabs_->addTab(page, page->windowTitle());
}

// Any change in either modification grid enables the Defaults button, just as MarkChanged does for
// a page.
void CSearchPropertySheet::SetParts(CSearchBasicPage* basic, CModificationGrids* grids) {
    basic_ = basic;
    grids_ = grids;
    connect(grids_, &CModificationGrids::Changed, this, [this] { SetModified(true); });
}

// The read's result is kept in readResult_, so the launcher can decide whether to show the sheet
// at all.
void CSearchPropertySheet::Initialize() {
    readResult_ = model_.ReadParamFile(Prompt());
    ShowStatus(readResult_.status);
    // Refused: the file is left as it is, and the launcher does not show the sheet on values
    // the programs would refuse.
}

int CSearchPropertySheet::GetPageCount() const {
    return tabs_->count();
}

CSearchPageBase* CSearchPropertySheet::GetPage(int index) const {
    return static_cast<CSearchPageBase*>(tabs_->widget(index));
}

int CSearchPropertySheet::GetActiveIndex() const {
    return tabs_->currentIndex();
}

// An out-of-range index is ignored; a page's controls are filled only when it is first activated.
void CSearchPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= tabs_->count()) return;
    tabs_->setCurrentIndex(index);
    GetPage(index)->EnsureInitialized();
}

// Only the first page is set up here; the other pages are set up when their tabs are first chosen.
void CSearchPropertySheet::Create() {
    EnsureSetUp();
    SetActivePage(0);
    show();
}

// Both Create and showEvent call this, and the guard makes it run only once, whichever comes
// first.
void CSearchPropertySheet::EnsureSetUp() {
    if (setUp_) return;
    setUp_ = true;
    // Return in a field must neither start a search nor press a page's browse button.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
    // The pages' values are loaded before the basic page fills its controls, so that it shows the
    // loaded values rather than blanks.
    model_.LoadPages();
    basic_->EnsureInitialized();
    // Defaults starts enabled only when the loaded values differ from the defaults.
    SetModified(!model_.IsAtDefaults());
    basic_->ReadIndexedDatabaseHeader();
    // The enable flags are taken from the model after the basic page has read the indexed
    // database's header.
    ApplyEnableFlags();
    adjustSize();
    PlaceBesideOwner();
}

// The sheet is placed a second time after the first show, because its frame size is only known
// once it is visible.
void CSearchPropertySheet::showEvent(QShowEvent* event) {
    EnsureSetUp();
    QDialog::showEvent(event);
    if (!shownOnce_) {
        // The window's frame is known once it is shown.
        shownOnce_ = true;
        PlaceBesideOwner();
    }
}

// The sheet goes to the right of the owner's frame, top-aligned, and is pushed back inside the
// available screen area. Example: owner right edge 1799, sheet 500 wide, screen 0..1919. x starts
// at 1800, but 2300 exceeds 1920, so x becomes 1420. The final max against left and top keeps the
// top-left corner on screen when the sheet is larger than the screen.
void CSearchPropertySheet::PlaceBesideOwner() {
    if (!owner_) return;
    const QRect ownerFrame = owner_->frameGeometry();
    QScreen* screen = owner_->screen() ? owner_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect desktop = screen->availableGeometry();
    // Before the first show only the client size is known, so that size is used instead of the
    // frame's.
    const QSize size = isVisible() ? frameGeometry().size() : this->size();
    int x = ownerFrame.right() + 1;
    int y = ownerFrame.top();
    if (x + size.width() > desktop.right() + 1) x = desktop.right() + 1 - size.width();
    if (y + size.height() > desktop.bottom() + 1) y = desktop.bottom() + 1 - size.height();
    move(std::max(x, desktop.left()), std::max(y, desktop.top()));
}

void CSearchPropertySheet::SetEnzymeTable(const CEnzymeTable::Records& records) {
    // The model is given the address of records; the enzyme list is then refilled from the new
    // table.
    model_.SetEnzymeTable(&records);
    basic_->FillEnzymeList();
}

// Stops at the first page that fails and switches to its tab. The grids are read only after every
// page has committed.
bool CSearchPropertySheet::CommitAll(bool quiet) {
    for (int i = 0; i < GetPageCount(); ++i) {
        if (!GetPage(i)->Commit(quiet)) {
            tabs_->setCurrentIndex(i);
            return false;
        }
    }
    grids_->ReadGrids();
    return true;
}

void CSearchPropertySheet::RefreshAll() {
    for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->Refresh();
    grids_->RefreshGrids();
    // The indexed mass range is shown only when the model's database is indexed, and the controls
    // are re-enabled to match.
    basic_->ShowIndexedMassRange(model_.basic.IsIndexed());
    ApplyEnableFlags();
}

SearchEnableFlags CSearchPropertySheet::EnableFlags() const {
    SearchEnableFlags flags;
    flags.generation = model_.basic.performGeneration;
    flags.search = model_.basic.performSearch;
    // The database-dependent controls are enabled only for a search whose database is not indexed.
    // With generation only, or with an indexed database, they stay disabled.
    flags.databaseDependent = model_.basic.performSearch && !model_.basic.IsIndexed();
    return flags;
}

void CSearchPropertySheet::ApplyEnableFlags() {
    const SearchEnableFlags flags = EnableFlags();
    for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->ApplyEnableFlags(flags);
    grids_->EnableGrids(flags.databaseDependent);
}

void CSearchPropertySheet::SetModified(bool changed) {
    Button(kDefaultsId)->setEnabled(changed);
}

bool CSearchPropertySheet::IsAtDefaults() {
    // Values typed but not yet committed still count in the comparison with the defaults. The
    // commit's result is ignored.
    CommitAll(true);
    return model_.IsAtDefaults();
}

QString CSearchPropertySheet::BuildExtractionOptions() {
    CommitAll(true);
    // The options are kept in options_, which WriteOptionSummary then uses.
    options_ = model_.BuildExtractionOptions();
    WriteOptionSummary();
    return options_;
}

bool CSearchPropertySheet::SaveParamFile(bool starting) {
    if (!CommitAll(false)) return false;
    // When starting, the button already reads Stop before the write. If the write fails, the
    // caller turns it back.
    if (starting) SetSearchRunning(true);
    if (model_.SaveParamFile(&lastSaveFailure_, starting)) return true;
    const Status& why = model_.SaveStatus();
    ShowStatus(why);
    return false;
}

QWidget* CSearchPropertySheet::FieldOf(const QString& key) const {
    // Maps the key of a program's refusal to the control that holds its value. Keys starting with
    // add_ go to the static grid and diff_search_options goes to the differential grid. Keys in
    // the table are looked up on each page, and any other key gives null. "-F" and "-L" both point
    // to the scan limits, and "-B" and "-T" to the FASTA range.
    static const QHash<QString, int> kFields = {
        {QStringLiteral("peptide_mass_tolerance"), CSearchAdvancedPage::kPeptideId},
        {QStringLiteral("fragment_ion_tolerance"), CSearchAdvancedPage::kFragmentId},
        {QStringLiteral("num_results"), CSearchAdvancedPage::kResultsScoredId},
        {QStringLiteral("num_output_lines"), CSearchAdvancedPage::kOutputLinesId},
        {QStringLiteral("max_num_internal_cleavage_sites"), CSearchBasicPage::kCleavageSitesId},
        {QStringLiteral("enzyme_number"), CSearchBasicPage::kEnzymeId},
        {QStringLiteral("-F"), CSearchBasicPage::kScanLimitsId},
        {QStringLiteral("-L"), CSearchBasicPage::kScanLimitsId},
        {QStringLiteral("-E"), CSearchBasicPage::kThresholdId},
        {QStringLiteral("-B"), CSearchBasicPage::kFastaRangeId},
        {QStringLiteral("-T"), CSearchBasicPage::kFastaRangeId},
        {QStringLiteral("-P"), CSearchBasicPage::kSuppliedMassId},
        {QStringLiteral("-M"), CSearchAdvancedPage::kPrecursorId},
        {QStringLiteral("-S"), CSearchAdvancedPage::kGroupScanId},
        {QStringLiteral("-G"), CSearchAdvancedPage::kMinGroupCountId},
        {QStringLiteral("-I"), CSearchAdvancedPage::kMinIonCountId},
        {QStringLiteral("-C"), CSearchAdvancedPage::kChargeId},
    };
    if (key.startsWith(QLatin1String("add_")) || key == QLatin1String("diff_search_options")) {
        return key.startsWith(QLatin1String("add_")) ? static_cast<QWidget*>(grids_->StaticGrid())
                                                     : grids_->DifferentialGrid();
    }
    // kFields.value returns 0 for a key that is not in the table, and the loop below is skipped.
    const int id = kFields.value(key, 0);
    if (id == 0) return nullptr;
    // The ids are the sheet's own: each lives on one of its pages.
    for (int i = 0; i < GetPageCount(); ++i) {
        if (QWidget* field = GetPage(i)->GetDlgItem(id)) return field;
    }
    return nullptr;
}

void CSearchPropertySheet::TellRefusal(const ProgramRefusal& refusal, const QString& program) {
    CDataExchange dx(true);
    QWidget* field = FieldOf(refusal.key);
    const QString typed = field ? TypedText(field) : QString();
    // The short message quotes what the user typed. It is used only when the field has text and
    // the reason does not begin with ':'. Otherwise the message names the parameter file and gives
    // the refusal's full text.
    if (!typed.isEmpty() && !refusal.reason.startsWith(QLatin1Char(':'))) {
        dx.Fail(
            field,
            QStringLiteral("the %1 does not take %2: it %3.").arg(program, typed, refusal.reason));
        return;
    }
    const QString file = QString::fromLatin1(InfoOf(model_.FileType()).fileName);
    dx.Fail(field, QStringLiteral("The %1 does not take this value of %2:\n\n%3")
                       .arg(program, file, refusal.Text()));
}

bool CSearchPropertySheet::CheckExtractionLimits() {
    // The check runs only when extraction is on. It builds the options from the model as it
    // stands, without committing first, and only the first refusal is told.
    if (!model_.basic.performGeneration) return true;
    const std::vector<ProgramRefusal> refused =
        CheckExtractionOptions(SplitOptionText(model_.BuildExtractionOptions()));
    if (refused.empty()) return true;
    TellRefusal(refused.front(), QStringLiteral("extraction program"));
    return false;
}

bool CSearchPropertySheet::ConfirmMassRange() {
    // Without a launcher, or without extraction, there are no spectra to count, so the start goes
    // ahead.
    if (!launcher_ || !model_.basic.performGeneration) return true;
    const ScanPair scans = model_.basic.scanRange;
    const MassPair range = model_.SearchMassRange();
    int total = 0;
    const int outside = launcher_->SpectraOutsideMassRange(
        scans.first, scans.last, range.low, range.high, model_.advanced.charge, total);
    if (outside <= 0) return true;
    const QString question = MassRangeLeavesOutText(
        range.low, range.high, outside, total, QStringLiteral("Start the search without them?"));
    // Any answer other than Yes stops the start.
    return ZarMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CSearchPropertySheet::SetSearchRunning(bool running) {
    running_ = running;
    Button(kStartId)->setText(running ? QStringLiteral("&Stop Search")
                                      : QStringLiteral("&Start Search"));
    // Close is disabled while a search runs; OnClose also refuses to close in that state.
    Button(kCloseId)->setEnabled(!running);
}

void CSearchPropertySheet::SetScanLimits(int first, int last, int low, int high) {
    // A quiet commit comes first, so values typed on the basic page are not lost when Refresh
    // rewrites its controls with the model's.
    basic_->Commit(true);
    model_.SetScanLimits(first, last, low, high);
    basic_->Refresh();
}

void CSearchPropertySheet::SetScanRange(int first, int last) {
    basic_->Commit(true);
    model_.basic.scanRange = {first, last};
    basic_->Refresh();
}

void CSearchPropertySheet::EnableScanLimits(bool enable) {
    basic_->EnableScanLimits(enable);
}

void CSearchPropertySheet::TrackScanRange(int first, int last) {
    basic_->Commit(true);
    model_.TrackScanRange(first, last);
    basic_->Refresh();
    // Start Search is disabled while the raw file's path contains a space. With no launcher, it
    // stays enabled.
    Button(kStartId)->setEnabled(!launcher_ ||
                                 !launcher_->RawFilePath().contains(QLatin1Char(' ')));
}

void CSearchPropertySheet::SetIndexedMassRange(double low, double high, double boundLow,
                                               double boundHigh) {
    basic_->Commit(true);
    model_.SetIndexedMassRange(low, high, boundLow, boundHigh);
    basic_->Refresh();
}

void CSearchPropertySheet::SetFastaMassRange(double low, double high, double boundLow,
                                             double boundHigh) {
    basic_->Commit(true);
    model_.SetFastaMassRange(low, high, boundLow, boundHigh);
    basic_->Refresh();
}

void CSearchPropertySheet::SetRunMassRange(double low, double high, double boundLow,
                                           double boundHigh) {
    basic_->Commit(true);
    model_.SetRunMassRange(low, high, boundLow, boundHigh);
    basic_->Refresh();
}

void CSearchPropertySheet::SetFastaMassRangeAndRefresh(double low, double lowBound, double high,
                                                       double highBound) {
    basic_->Commit(true);
    model_.SetFastaMassRangeAndRefresh(low, lowBound, high, highBound);
    basic_->Refresh();
}

void CSearchPropertySheet::SetDatabaseSize(int count) {
    model_.SetDatabaseSize(count);
}

void CSearchPropertySheet::SetDifferentialModification(int index, const QString& residues,
                                                       double mass) {
    grids_->SetDifferentialModification(index, residues, mass);
}

void CSearchPropertySheet::SetStaticModification(int index, double mass) {
    grids_->SetStaticModification(index, mass);
}

void CSearchPropertySheet::OnSave() {
    if (!CheckBeforeSave()) return;
    SaveParamFile(false);
    // A range refilled by this save is in sight: the next Start Search may use it.
    for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->TakeRefilled();
}

void CSearchPropertySheet::OnStartSearch() {
    // While a search runs the button stops it, whatever the pages hold.
    if (running_) {
        OnStopSearch();
        return;
    }
    // The running check comes first, so that Stop works even when the pages hold invalid values.
    if (!CheckBeforeSave() || !CommitAll(false)) return;
    // An emptied range got its default back on this press: it is shown, not searched with yet.
    for (int i = 0; i < GetPageCount(); ++i) {
        // Only the first page with a refilled field is reported. Its mark is taken, so pressing
        // Start again goes ahead with the refilled range.
        if (QWidget* field = GetPage(i)->TakeRefilled()) {
            CDataExchange dx(true);
            dx.Fail(field, QStringLiteral("The field was empty: it holds its default, %1, again. "
                                          "Press Start Search to search with it, or type the "
                                          "range to search.")
                               .arg(TypedText(field)));
            return;
        }
    }
    const BasicPageValues& b = model_.basic;
    if (!b.performGeneration && !b.performSearch) {
        ZarMessageBox(NeitherMessage(), MB_OK);
        return;
    }
    // The results folder is recorded before the database checks, so it is set even when the start
    // stops there.
    startedResults_ = b.resultsDirectory;
    // The database is named with its path and why it is none; without one, where one goes.
    const Status database = model_.DatabaseStatus();
    if (b.databaseName.isEmpty()) {
        ShowStatus(database);
        return;
    }
    if (database.tells()) {
        OnInvalidDatabase(database);
        return;
    }
    // A value the programs would refuse is told before anything is removed or started.
    if (!CheckExtractionLimits()) return;
    // So are the spectra of this run that the Mass Range leaves out.
    if (!ConfirmMassRange()) return;
    // The search takes its folder now, once: its parameters are written there, and every later
    // step works in that folder.
    if (launcher_ && !launcher_->TakeRunFolder()) return;
    // SaveParamFile(true) has already set the running state. On failure it is undone here and the
    // launcher abandons the start.
    if (!SaveParamFile(true)) {
        SetSearchRunning(false);
        if (launcher_) launcher_->AbandonStart();
        // A refused value, an entry missing or a write that failed leaves the sheet as it was,
        // to try again; the file is never replaced behind the pages' back.
        if (lastSaveFailure_ == SearchParamsModel::SaveFailure::Refused)
            TellRefusal(model_.Refusals().front(), QStringLiteral("search program"));
        return;
    }
    // Once the file is written, the owner is told, the queue program starts and the database is
    // prepared. If the preparation succeeds, the launcher's database tally is cleared.
    if (owner_) PostMessage(owner_, kMsgSheetIgnored, 1, 0);
    StartQueueProgram();
    if (basic_->PrepareSearchDatabase() && launcher_) launcher_->ClearDatabaseTallyDone();
    if (!launcher_) return;
    launcher_->DeleteOldResultFiles();
    // With extraction on, the launcher starts it. Otherwise the launcher lists existing .dta
    // files, and only a returned path longer than one character starts the search.
    if (model_.basic.performGeneration) {
        launcher_->StartDtaGeneration();
        return;
    }
    const QString listPath = launcher_->ListExistingDtaFiles();
    if (listPath.size() > 1) launcher_->RunSearch(listPath);
}

void CSearchPropertySheet::OnStopSearch() {
    // The button returns to Start before the owner gets the stop message.
    SetSearchRunning(false);
    if (owner_) PostMessage(owner_, StopMessage(), 0, 0);
}

void CSearchPropertySheet::OnDefaults() {
    // The model takes its defaults, then every page and both grids are refreshed, and Defaults is
    // disabled until the next change.
    model_.ApplyDefaults();
    RefreshAll();
    SetModified(false);
}

void CSearchPropertySheet::OnClose() {
    if (running_) return;
    hide();
    // The step ends with the sheet, and the main window lets the launcher go: the next one is
    // made on the folders configured then.
    if (launcher_) launcher_->EndStep(true);
}

void CSearchPropertySheet::OnHelp() {
    ShowContextHelp(this, HelpContext());
}

void CSearchPropertySheet::closeEvent(QCloseEvent* event) {
    // The launcher owns the sheet: closing the window ends the launcher's step.
    event->ignore();
    OnClose();
}

void CSearchPropertySheet::reject() {
    // Escape goes through the same path as the Close button, so it does nothing while a search
    // runs.
    OnClose();
}

}  // namespace zar
