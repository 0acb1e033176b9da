/*
 * Builds the "Basic Parameters" page and keeps its controls in step with the shared model's basic
 * values. The constructor lays out an optional results-folder row (Sorvex only) above two
 * side-by-side group boxes, then watches four edits for focus loss. OnInitDialog fills the enzyme
 * list before the base setup, then sets which mass range and supplied mass show and applies the
 * sheet's enable flags. DoDataExchange copies values between controls and Model().basic in either
 * direction. Clicks and focus-out handlers write single values into the model at once; database
 * changes commit and refresh every page of the sheet around the model's own work.
 */
#include "search/views/SearchBasicPage.h"

#include "search/views/SearchLauncher.h"
#include "search/views/SearchPropertySheet.h"

#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/Log.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Status.h"
#include "platform/gui/Shell.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zar {
namespace {

// Decimal places used by both mass-range edits when they are initialized.
constexpr unsigned kMassRangeDecimals = 2;
constexpr unsigned kThresholdWidth = 24;

// The "..." button is capped at 32 pixels wide so it stays a small button beside its edit instead
// of stretching across the row.
QPushButton* BrowseButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setMaximumWidth(32);
    return button;
}

// Wide enough for the longest text the edit holds.
template <class T>
T* Sized(T* edit, const char* sample) {
    // The width comes from the font's advance for the sample text plus 12 pixels of margin; for
    // example, "00" for the charge edit gives two digit widths plus 12.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString::fromLatin1(sample)) + 12);
    return edit;
}

// The trailing stretch with factor 1 takes the spare width, so the radio pairs stay packed to the
// left of their cell.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets) row->addWidget(w);
    row->addStretch(1);
    return row;
}

}  // namespace

// Both pickers default to real dialogs; SetFolderPicker and SetFilePicker can replace them. Only
// the Sorvex page gets the results row, so resultsEdit_ stays null on Massmap.
CSearchBasicPage::CSearchBasicPage(SearchKind kind, int templateId, CSearchPropertySheet* sheet)
    : CSearchPageBase(templateId, QStringLiteral("Basic Parameters"), sheet), kind_(kind) {
    // The picker starts at the folder the page shows.
    folderPicker_ = [this](QWidget* parent, const QString& title) {
        // On Massmap there is no results edit, so the folder dialog starts from an empty path.
        return ChooseFolder(parent, title, resultsEdit_ ? resultsEdit_->text() : QString());
    };
    filePicker_ = [](QWidget* parent, const QString& start, const QString& filter) {
        return ChooseFileToOpen(parent, QString(), start, filter);
    };

    auto* layout = new QVBoxLayout(this);
    if (IsSorvex()) {
        auto* label = new QLabel(QStringLiteral("&Results Directory:"), this);
        resultsEdit_ = Control(kResultsEditId, new QLineEdit(this));
        label->setBuddy(resultsEdit_);
        auto* browse = Control(kResultsBrowseId, BrowseButton(this));
        connect(browse, &QPushButton::clicked, this, [this] { OnBrowseResults(); });
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(resultsEdit_, 1);
        row->addWidget(browse);
        layout->addLayout(row);
    }
    auto* groups = new QHBoxLayout;
    // Equal stretch factors make the generation and search groups share the width evenly.
    groups->addWidget(BuildGenerationGroup(), 1);
    groups->addWidget(BuildSearchGroup(), 1);
    layout->addLayout(groups);
    layout->addStretch(1);

    // Each pointer is cast to QWidget* so the initializer list has a single element type. A null
    // entry is skipped; indexedRange_ is created only on the Sorvex page.
    for (QWidget* edit :
         {static_cast<QWidget*>(databaseEdit_), static_cast<QWidget*>(scanEdit_),
          static_cast<QWidget*>(indexedRange_), static_cast<QWidget*>(fastaRange_)}) {
        if (edit) edit->installEventFilter(this);
    }
}

// Lays out a three-column grid, advancing row with row++ as each line is placed. The protein-mass
// choice and charge rows exist only on the Massmap page.
QWidget* CSearchBasicPage::BuildGenerationGroup() {
    auto* group = new QGroupBox(QStringLiteral("Dta Generation"), this);
    auto* grid = new QGridLayout(group);
    int row = 0;
    generation_ = NewCheck(kGenerationCheckId, QStringLiteral("Perform DTA &Generation"), group);
    connect(generation_, &QCheckBox::clicked, this, [this] { OnGenerationClicked(); });
    grid->addWidget(generation_, row++, 0, 1, 3);

    if (!IsSorvex()) {
        // Button ids 0 and 1 become proteinMassChoice; ShowSuppliedMass shows the mass edit only
        // for choice 1 (Selected Peak).
        proteinMass_ = new QButtonGroup(this);
        auto* basePeak = NewRadio(kBasePeakId, QStringLiteral("&Base Peak/Precursor Mass"),
                                  proteinMass_, 0, group);
        auto* selected =
            NewRadio(kSelectedPeakId, QStringLiteral("Selec&ted Peak"), proteinMass_, 1, group);
        // Sized for seven digits and two decimals. Its value and limits are set later, in
        // DoDataExchange, each time the page loads from the model.
        suppliedMass_ = Control(kSuppliedMassId, Sized(new CDoubleEditCtrl(group), "0000000.00"));
        grid->addWidget(basePeak, row++, 0, 1, 3);
        grid->addWidget(selected, row, 0, 1, 2);
        grid->addWidget(suppliedMass_, row++, 2);
        // The mass stands beside its radio button, which names it.
        suppliedMass_->setAccessibleName(QStringLiteral("Selected Peak"));
        connect(proteinMass_, &QButtonGroup::idClicked, this,
                [this](int id) { OnProteinMassChoiceClicked(id); });

        auto* label = new QLabel(QStringLiteral("&Use Charge State:"), group);
        charge_ = Control(kChargeId, Sized(new CIntEditCtrl(group), "00"));
        // The charge limits come from extraction option 'C' made whole, and the edit starts at 0.
        const IntLimits charges = WholeLimits(ExtractionOptionLimit('C'));
        charge_->Initialize(0, charges.low, charges.high);
        label->setBuddy(charge_);
        grid->addWidget(label, row, 0);
        grid->addWidget(charge_, row++, 1, Qt::AlignLeft);
        // Typing only marks the page changed; the value reaches the model through DoDataExchange.
        connect(charge_, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
    }

    auto* scanLabel = new QLabel(QStringLiteral("&Scan Limits:"), group);
    scanEdit_ = Control(kScanLimitsId, Sized(new CIntRangeEditCtrl(group), "000000-000000"));
    scanLabel->setBuddy(scanEdit_);
    track_ = NewCheck(kTrackId, QStringLiteral("Trac&k"), group);
    grid->addWidget(scanLabel, row, 0);
    grid->addWidget(scanEdit_, row, 1);
    grid->addWidget(track_, row++, 2);

    auto* rangeLabel = new QLabel(QStringLiteral("Mass Range:"), group);
    fastaRange_ =
        Control(kFastaRangeId, Sized(new CDoubleRangeEditCtrl(group), "00000.00-00000.00"));
    // Both range edits share option 'B's limits and start at MassRangeValue's default pair.
    const ProgramLimit& masses = ExtractionOptionLimit('B');
    fastaRange_->Initialize(MassRangeValue::kDefaultPair.low, MassRangeValue::kDefaultPair.high,
                            masses.low, masses.high, kMassRangeDecimals);
    auto* ranges = new QVBoxLayout;
    ranges->setContentsMargins(0, 0, 0, 0);
    if (IsSorvex()) {
        indexedRange_ =
            Control(kIndexedRangeId, Sized(new CDoubleRangeEditCtrl(group), "00000.00-00000.00"));
        indexedRange_->Initialize(MassRangeValue::kDefaultPair.low,
                                  MassRangeValue::kDefaultPair.high, masses.low, masses.high,
                                  kMassRangeDecimals);
        ranges->addWidget(indexedRange_);
        // Starts hidden; ShowIndexedMassRange later swaps it with the FASTA range depending on the
        // database type.
        indexedRange_->hide();
    }
    ranges->addWidget(fastaRange_);
    // One label for the two ranges, only one of which shows.
    fastaRange_->setAccessibleName(rangeLabel->text());
    if (indexedRange_) indexedRange_->setAccessibleName(rangeLabel->text());
    grid->addWidget(rangeLabel, row, 0);
    grid->addLayout(ranges, row++, 1, 1, 2);

    auto* thresholdLabel = new QLabel(QStringLiteral("T&hreshold:"), group);
    threshold_ = Control(kThresholdId, Sized(new CDoubleEditCtrl(group), "000000000.00"));
    const ProgramLimit& threshold = ExtractionOptionLimit('E');
    threshold_->Initialize(0.0, threshold.low, threshold.high, kThresholdWidth, 2);
    thresholdLabel->setBuddy(threshold_);
    connect(threshold_, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
    grid->addWidget(thresholdLabel, row, 0);
    grid->addWidget(threshold_, row++, 1, 1, 2);

    removeDta_ = NewCheck(kRemoveDtaId, QStringLiteral("Remove an&y existing *.dta files"), group);
    grid->addWidget(removeDta_, row++, 0, 1, 3);
    // The empty last row takes the vertical slack so the fields stay at the top, and column 1
    // takes the horizontal slack.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    return group;
}

// Builds the same three-column grid for the search options. Each radio pair uses button ids 0 and
// 1, which ExchangeChoice and the click handlers store as the model's choice.
QWidget* CSearchBasicPage::BuildSearchGroup() {
    auto* group = new QGroupBox(QStringLiteral("Dta Search"), this);
    auto* grid = new QGridLayout(group);
    int row = 0;
    search_ = NewCheck(kSearchCheckId, QStringLiteral("Perform DT&A Search"), group);
    connect(search_, &QCheckBox::clicked, this, [this] { OnSearchClicked(); });
    grid->addWidget(search_, row++, 0, 1, 3);
    removeOut_ = NewCheck(kRemoveOutId, QStringLiteral("Rem&ove any existing *.out files"), group);
    grid->addWidget(removeOut_, row++, 0, 1, 3);

    databaseType_ = new QButtonGroup(this);
    auto* fasta = NewRadio(kFastaId, QStringLiteral("&Fasta"), databaseType_, 0, group);
    auto* indexed = NewRadio(kIndexedId, QStringLiteral("Inde&xed"), databaseType_, 1, group);
    connect(databaseType_, &QButtonGroup::idClicked, this,
            [this](int id) { OnDatabaseTypeClicked(id); });
    grid->addWidget(new QLabel(QStringLiteral("Database:"), group), row, 0);
    grid->addLayout(Row({fasta, indexed}), row++, 1, 1, 2);

    databaseEdit_ = Control(kDatabaseEditId, new QLineEdit(group));
    // This length also limits the text in DoDataExchange's ExchangeText call, so the edit never
    // holds more than the model accepts.
    databaseEdit_->setMaxLength(kMaxDatabaseName);
    auto* browse = Control(kDatabaseBrowseId, BrowseButton(group));
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowseDatabase(); });
    grid->addWidget(databaseEdit_, row, 0, 1, 2);
    grid->addWidget(browse, row++, 2);

    sequenceType_ = new QButtonGroup(this);
    auto* protein = NewRadio(kProteinId, QStringLiteral("&Protein"), sequenceType_, 0, group);
    auto* nucleotide =
        NewRadio(kNucleotideId, QStringLiteral("&Nucleotide"), sequenceType_, 1, group);
    connect(sequenceType_, &QButtonGroup::idClicked, this,
            [this](int id) { OnSequenceTypeClicked(id); });
    grid->addWidget(new QLabel(QStringLiteral("Sequences:"), group), row, 0);
    grid->addLayout(Row({protein, nucleotide}), row++, 1, 1, 2);

    massType_ = new QButtonGroup(this);
    auto* average = NewRadio(kAverageId, QStringLiteral("A&verage"), massType_, 0, group);
    auto* mono = NewRadio(kMonoisotopicId, QStringLiteral("&Monoisotopic"), massType_, 1, group);
    connect(massType_, &QButtonGroup::idClicked, this, [this](int id) { OnMassTypeClicked(id); });
    grid->addWidget(new QLabel(QStringLiteral("Masses:"), group), row, 0);
    grid->addLayout(Row({average, mono}), row++, 1, 1, 2);

    auto* enzymeLabel = new QLabel(QStringLiteral("&Enzyme:"), group);
    enzyme_ = Control(kEnzymeId, new QComboBox(group));
    enzymeLabel->setBuddy(enzyme_);
    grid->addWidget(enzymeLabel, row, 0);
    grid->addWidget(enzyme_, row++, 1, 1, 2);

    // Sorvex only. The edit starts at the reference number of sites and is limited by the Sorvex
    // parameter max_num_internal_cleavage_sites.
    if (IsSorvex()) {
        auto* label = new QLabel(QStringLiteral("Internal &Cleavage Sites:"), group);
        cleavageSites_ = Control(kCleavageSitesId, new CIntEditCtrl(group));
        const IntLimits sites =
            WholeLimits(SearchParamLimit("max_num_internal_cleavage_sites", ParamFileType::Sorvex));
        cleavageSites_->Initialize(BasicPageValues::kReferenceCleavageSites, sites.low, sites.high);
        label->setBuddy(cleavageSites_);
        connect(cleavageSites_, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
        grid->addWidget(label, row, 0);
        grid->addWidget(cleavageSites_, row++, 1);
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    return group;
}

// The enzyme list is filled first: when loading, DoDataExchange selects an enzyme only if the
// model's index is below the number of items.
bool CSearchBasicPage::OnInitDialog() {
    FillEnzymeList();
    CSearchPageBase::OnInitDialog();
    ShowIndexedMassRange(Model().basic.IsIndexed());
    ShowSuppliedMass();
    ApplyEnableFlags(Sheet()->EnableFlags());
    return true;
}

// dx.IsSaving() gives the direction: saving reads the controls into the model, loading writes the
// model into the controls. proteinMass_ is non-null only on Massmap, so that block runs only
// there. It also exchanges the charge, which is held in the advanced values.
void CSearchBasicPage::DoDataExchange(CDataExchange& dx) {
    BasicPageValues& b = Model().basic;
    if (resultsEdit_) ExchangeText(dx, resultsEdit_, b.resultsDirectory);
    ExchangeCheck(dx, generation_, b.performGeneration);
    ExchangeCheck(dx, search_, b.performSearch);
    ExchangeCheck(dx, removeDta_, b.removeDta);
    ExchangeCheck(dx, removeOut_, b.removeOut);
    ExchangeCheck(dx, track_, b.trackTrace);
    if (proteinMass_) {
        ExchangeChoice(dx, proteinMass_, b.proteinMassChoice);
        if (!dx.IsSaving()) {
            const ProgramLimit& mass = ExtractionOptionLimit('P');
            // The supplied-mass edit is reinitialized on every load with the model's value and
            // option 'P's limits before the exchange.
            suppliedMass_->Initialize(b.suppliedMass, mass.low, mass.high, 11, 2);
        }
        ExchangeDouble(dx, suppliedMass_, b.suppliedMass);
        ExchangeCharge(dx, charge_, Model().advanced.charge);
    }
    ExchangeScanRange(dx, scanEdit_, b.scanRange, b.scanFileLimits,
                      BasicPageValues::kDefaultScanPair);
    if (indexedRange_) ExchangeMassRange(dx, indexedRange_, b.indexedRange);
    ExchangeMassRange(dx, fastaRange_, b.fastaRange);
    ExchangeDouble(dx, threshold_, b.threshold);
    ExchangeChoice(dx, databaseType_, b.databaseType);
    ExchangeText(dx, databaseEdit_, b.databaseName, kMaxDatabaseName);
    ExchangeChoice(dx, sequenceType_, b.sequenceType);
    ExchangeChoice(dx, massType_, b.massType);
    if (dx.IsSaving()) {
        // An empty enzyme list leaves the stored index untouched instead of recording -1.
        if (enzyme_->count() > 0) b.enzymeIndex = enzyme_->currentIndex();
    } else {
        // An out-of-range index clears the selection; for example, index 5 with three enzymes
        // selects nothing.
        enzyme_->setCurrentIndex(b.enzymeIndex < enzyme_->count() ? b.enzymeIndex : -1);
    }
    if (cleavageSites_) ExchangeInt(dx, cleavageSites_, b.cleavageSites);
}

// Before the page is initialized, the first enzyme is selected. After that, the model's enzyme
// index is restored, because clearing the list discards the selection.
void CSearchBasicPage::FillEnzymeList() {
    enzyme_->clear();
    enzyme_->addItems(Model().EnzymeListNames());
    if (enzyme_->count() > 0) enzyme_->setCurrentIndex(0);
    if (IsInitialized()) {
        const int index = Model().basic.enzymeIndex;
        enzyme_->setCurrentIndex(index < enzyme_->count() ? index : -1);
    }
}

QString CSearchBasicPage::DatabaseFilter() const {
    return Model().basic.IsIndexed() ? QStringLiteral("Database Files (*.fasta.hdr)")
                                     : QStringLiteral("Database Files (*.fasta)");
}

// On Massmap there is no indexed range, so the FASTA range stays visible whatever the type.
void CSearchBasicPage::ShowIndexedMassRange(bool indexed) {
    if (indexedRange_) {
        indexedRange_->setVisible(indexed);
        fastaRange_->setVisible(!indexed);
    }
}

void CSearchBasicPage::ShowSuppliedMass() {
    if (suppliedMass_) suppliedMass_->setVisible(Model().basic.proteinMassChoice == 1);
}

// The scan edit is enabled only when both this flag and the generation flag from the last
// ApplyEnableFlags call are set. The flag is stored so ApplyEnableFlags can recompute it later.
void CSearchBasicPage::EnableScanLimits(bool enable) {
    scanLimitsEnabled_ = enable;
    scanEdit_->setEnabled(enable && flags_.generation);
}

// The flags are cached for EnableScanLimits. Controls are enabled in three sets: generation,
// search, and database-dependent settings.
void CSearchBasicPage::ApplyEnableFlags(const SearchEnableFlags& flags) {
    flags_ = flags;
    EnableIds({kTrackId, kIndexedRangeId, kFastaRangeId, kThresholdId, kRemoveDtaId, kBasePeakId,
               kSelectedPeakId, kSuppliedMassId, kChargeId},
              flags.generation);
    scanEdit_->setEnabled(scanLimitsEnabled_ && flags.generation);
    EnableIds({kDatabaseEditId, kDatabaseBrowseId, kFastaId, kIndexedId, kRemoveOutId},
              flags.search);
    EnableIds({kProteinId, kNucleotideId, kAverageId, kMonoisotopicId, kEnzymeId, kCleavageSitesId},
              flags.databaseDependent);
}

// The page is committed first so a folder the user typed is the one checked. An empty folder
// returns false without asking. A refusal also returns false. If creating the folder fails, the
// failure is shown and false is returned.
bool CSearchBasicPage::CheckResultsDirectory() {
    Commit(true);
    if (Model().ResultsDirectoryExists()) return true;
    const QString folder = Model().basic.resultsDirectory;
    if (folder.isEmpty()) return false;
    if (ZarMessageBox(QStringLiteral("The results directory \n\n") + folder +
                          QStringLiteral("\n\ndoesn't exist.  Do you want to create it?"),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    const Status made = Model().MakeResultsDirectory();
    if (made.ok()) return true;
    ShowStatus(made);
    return false;
}

// Preparing the database can change its type, so the range visibility and controls are redrawn
// afterwards. The page is marked changed whatever the model returns.
bool CSearchBasicPage::PrepareSearchDatabase() {
    const bool recorded = Model().PrepareSearchDatabase();
    ShowIndexedMassRange(Model().basic.IsIndexed());
    Refresh();
    MarkChanged();
    return recorded;
}

// For FASTA, the indexed range is hidden and the sheet's flags are reapplied so the controls the
// index had locked are enabled again. For indexed, every page is committed first, then refreshed
// after the header is read, so all pages show the header's settings.
void CSearchBasicPage::ReadIndexedDatabaseHeader() {
    if (!Model().basic.IsIndexed()) {
        ShowIndexedMassRange(false);
        Sheet()->ApplyEnableFlags();
        return;
    }
    Sheet()->CommitAll(true);
    // A header that cannot be read changes nothing on the page; the log keeps why.
    if (const Status read = Model().ReadIndexedDatabaseHeader(); !read.ok()) {
        // Only a status that carries something to tell is logged.
        if (read.tells()) LogLine(read.text);
        return;
    }
    Sheet()->RefreshAll();
}

void CSearchBasicPage::OnBrowseResults() {
    // A cancelled dialog returns an empty text, and then nothing changes.
    const QString folder = folderPicker_(this, QStringLiteral("TurboSORVEX Results Directory"));
    if (!folder.isEmpty()) OnResultsDirectoryChosen(folder);
}

void CSearchBasicPage::OnResultsDirectoryChosen(const QString& folder) {
    Model().basic.resultsDirectory = folder;
    if (resultsEdit_) resultsEdit_->setText(folder);
}

void CSearchBasicPage::OnBrowseDatabase() {
    // The dialog starts in the model's database directory, filtered by the current database type.
    const QString path =
        filePicker_(this, PortablePath(Model().basic.databaseDirectory), DatabaseFilter());
    OnDatabaseChosen(path);
}

void CSearchBasicPage::OnDatabaseChosen(const QString& path) {
    // Paths of zero or one character are ignored, which covers a cancelled dialog.
    if (path.size() <= 1) return;
    // Refused with its path and why, the choice before stays.
    if (const QString why = DatabaseFault(path); !why.isEmpty()) {
        ZarMessageBox(InvalidDatabaseText(path, why), MB_OK);
        return;
    }
    // All pages are committed before the database changes, so their entries are in the model
    // before the header read and refresh.
    Sheet()->CommitAll(true);
    Model().basic.databaseName = path;
    databaseEdit_->setText(path);
    ReadIndexedDatabaseHeader();
}

void CSearchBasicPage::OnDatabaseTypeClicked(int type) {
    // All pages are committed before the type changes; the range visibility, the page and the
    // sheet's enable flags are then redrawn for the new type.
    Sheet()->CommitAll(true);
    Model().SetDatabaseType(type);
    ShowIndexedMassRange(Model().basic.IsIndexed());
    Refresh();
    Sheet()->ApplyEnableFlags();
    if (type != 0) MarkChanged();
}

void CSearchBasicPage::OnSequenceTypeClicked(int type) {
    Model().basic.SetSequenceType(type);
    if (type != 0) MarkChanged();
}

void CSearchBasicPage::OnMassTypeClicked(int type) {
    Model().basic.massType = type;
    if (type != 0) MarkChanged();
}

// The supplied-mass edit appears or hides as soon as the choice changes.
void CSearchBasicPage::OnProteinMassChoiceClicked(int choice) {
    Model().basic.proteinMassChoice = choice;
    ShowSuppliedMass();
}

// The model is updated first, because the sheet recomputes every page's enable flags from the
// model.
void CSearchBasicPage::OnGenerationClicked() {
    Model().basic.performGeneration = generation_->isChecked();
    Sheet()->ApplyEnableFlags();
}

void CSearchBasicPage::OnSearchClicked() {
    Model().basic.performSearch = search_->isChecked();
    Sheet()->ApplyEnableFlags();
}

// Runs when the database field loses focus: all pages are committed, the model reacts and reports
// a status, which is shown, and then every page is refreshed.
void CSearchBasicPage::OnDatabaseChanged() {
    Sheet()->CommitAll(true);
    const Status status = Model().OnDatabaseChanged();
    ShowStatus(status);
    Sheet()->RefreshAll();
}

// Any id other than kIndexedRangeId selects the FASTA range; on Massmap, kIndexedRangeId finds no
// edit and returns. Empty text restores the range's default pair, parsed text replaces the model
// value, and unparsable text reports the edit's limits. When control reaches the end, the edit is
// rewritten from the model's range.
void CSearchBasicPage::OnMassRangeFocusLost(int id) {
    CDoubleRangeEditCtrl* edit = id == kIndexedRangeId ? indexedRange_ : fastaRange_;
    if (!edit) return;
    MassRangeValue& range =
        id == kIndexedRangeId ? Model().basic.indexedRange : Model().basic.fastaRange;
    MassPair pair;
    if (edit->text().trimmed().isEmpty()) {
        range.value = range.defaultPair;
        // Left for Start Search, the default is shown but not searched with on that press.
        if (QApplication::focusWidget() == Sheet()->Button(CSearchPropertySheet::kStartId))
            NoteRefilled(edit);
    } else if (edit->GetRange(pair.low, pair.high)) {
        range.value = pair;
    } else {
        CDataExchange dx(true);
        dx.Fail(edit, RangeMessage(edit->Lower(), edit->Upper()));
    }
    edit->SetRange(range.value.low, range.value.high);
}

void CSearchBasicPage::OnScanLimitsFocusLost() {
    BasicPageValues& b = Model().basic;
    // The edit's limits are reset from the scan file limits before parsing, so GetRange checks the
    // text against the current file.
    const IntLimits limits = ScanEditLimits(b.scanFileLimits);
    scanEdit_->SetLimits(limits.low, limits.high);
    ScanPair pair;
    if (scanEdit_->text().trimmed().isEmpty()) {
        b.scanRange = BasicPageValues::kDefaultScanPair;
        if (QApplication::focusWidget() == Sheet()->Button(CSearchPropertySheet::kStartId))
            NoteRefilled(scanEdit_);
    } else if (scanEdit_->GetRange(pair.first, pair.last)) {
        b.scanRange = pair;
        // Only a typed Sorvex range is passed to the launcher; a refilled default is not.
        if (IsSorvex() && Sheet()->Launcher())
            Sheet()->Launcher()->SetScanRange(pair.first, pair.last);
    } else {
        CDataExchange dx(true);
        dx.Fail(scanEdit_, RangeMessage(limits.low, limits.high));
    }
    scanEdit_->SetRange(b.scanRange.first, b.scanRange.last);
}

// Acts only on focus loss after initialization, and always returns false so the edit still
// receives the event. Each watched edit is sent to its own handler.
bool CSearchBasicPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut || !IsInitialized()) return false;
    // Focus that leaves with the window (a message box, another program) is no leaving of
    // the field.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    if (watched == databaseEdit_) {
        OnDatabaseChanged();
    } else if (watched == scanEdit_) {
        OnScanLimitsFocusLost();
    } else if (watched == indexedRange_) {
        OnMassRangeFocusLost(kIndexedRangeId);
    } else if (watched == fastaRange_) {
        OnMassRangeFocusLost(kFastaRangeId);
    }
    return false;
}

}  // namespace zar
