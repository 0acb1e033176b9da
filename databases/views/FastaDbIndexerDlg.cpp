/*
 * Sets up and runs an external builder that turns a FASTA file into an indexed database. The
 * constructor builds the widgets and reads the builder's parameter file into settings_,
 * OnInitDialog shapes the modification grids and loads the controls from that file, and
 * DoDataExchange moves values between the controls and the member fields. Build (OnOK) checks the
 * files, the disk space and the enzyme, writes the parameter file, then starts the builder as a
 * child process; its output, finish and stop signals drive the status line and the closing
 * message. While builder_ is set no second build starts, and Close first asks to stop the build,
 * closing only once the builder has stopped.
 */
#include "databases/views/FastaDbIndexerDlg.h"

#include "databases/FastaReader.h"
#include "document/EnzymeTable.h"
#include "document/IndexedDatabaseHeader.h"
#include "document/Settings.h"
#include "frame/ProgramHelp.h"
#include "frame/grids/GridValidation.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Status.h"
#include "platform/grid/GridWnd.h"
#include "platform/gui/Shell.h"
#include "search/ParamFileRestore.h"
#include "search/views/ModificationGrid.h"
#include "search/views/TerminalModificationGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <cmath>

namespace zar {

namespace {

// The builder's parameter file, kept in the database folder (paramPath_ joins the two).
constexpr const char* kParamFileName = "buildix.params";
// Run from the program folder; its name also marks the prefix stripped from its error lines in
// BuilderOutcomeMessage.
constexpr const char* kBuilderName = "buildix4";
// Used when the parameter file names no sort program; only a file name is ever joined to the
// program folder.
constexpr const char* kSortProgramName = "sort.exe";
// The sort folder the default parameter file names, a folder of another system.
constexpr const char* kWindowsTempDirectory = "c:\\temp";
// The differential grid has one row per differential modification slot.
constexpr int kDiffRows = ModificationTables::kDifferentialCount;
// The limits of the range fields.
constexpr double kMassLimit = 1'000'000.0;
// Upper bound of the sequence length range, whose lower bound is 1.
constexpr double kLongestSequence = 1000.0;
// How long a builder asked to stop may take to clean up before it is killed.
constexpr int kBuilderStopWaitMs = 30000;

// Pairs a preset with the text of its context-menu entry.
struct PresetItem {
    ModificationPreset preset;
    const char* text;
};

// The context menu lists the presets in this order.
constexpr PresetItem kPresets[] = {
    {ModificationPreset::Acetylation, "Acetylation"},
    {ModificationPreset::Carboxymethylation, "Carboxymethylation"},
    {ModificationPreset::Formylation, "Formylation"},
    {ModificationPreset::Hydroxylation, "Hydroxylation"},
    {ModificationPreset::IcatReagent, "ICAT (TM) Reagent"},
    {ModificationPreset::Methylation, "Methylation"},
    {ModificationPreset::Oxidation, "Oxidation"},
    {ModificationPreset::Phosphorylation, "Phosphorylation"},
    {ModificationPreset::Sulphation, "Sulphation"},
};

// The button's id in the group is the value that checkedId() reports, and the handlers store that
// id directly as a setting (0 or 1).
QRadioButton* AddRadio(QButtonGroup* group, int value, const QString& text, QWidget* parent,
                       QBoxLayout* layout) {
    auto* radio = new QRadioButton(text, parent);
    group->addButton(radio, value);
    layout->addWidget(radio);
    return radio;
}

// A narrow "..." button that opens a file or folder picker beside its edit.
QPushButton* BrowseButton(QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setFixedWidth(32);
    return b;
}

// Two columns, residue or name and mass; stretching the last section lets the mass column take
// whatever width is left.
void SetupModificationGrid(CGXGridWnd& grid, int rows) {
    grid.SetRowCount(rows);
    grid.SetColCount(2);
    grid.SetValueRange(0, 1, QStringLiteral("Amino Acid"));
    grid.SetValueRange(0, 2, QStringLiteral("Mass"));
    grid.SetColWidth(1, 150);
    grid.horizontalHeader()->setStretchLastSection(true);
}

// A grid just tall enough for its rows.
void FitHeightToRows(CGXGridWnd& grid) {
    // Header height plus one default row height per row plus the frame on both sides; for example
    // a 24-pixel header, 4 rows of 30 and a 1-pixel frame give 24 + 120 + 2 = 146.
    grid.setFixedHeight(grid.horizontalHeader()->sizeHint().height() +
                        grid.GetRowCount() * grid.verticalHeader()->defaultSectionSize() +
                        2 * grid.frameWidth());
}

// An empty or unreadable mass cell counts as 0.0.
double CellMass(const CGXGridWnd& grid, int row) {
    double mass = 0.0;
    return ReadGridNumber(grid.GetValueRowCol(row, 2).trimmed(), mass) ? mass : 0.0;
}

// Whether the FASTA file holds at least one entry.
bool HasFastaEntries(const QString& path) {
    CFastaReader reader;
    FastaEntryStart entry;
    // False both when the file cannot be opened and when no entry start is found.
    return reader.open(path) && reader.nextEntry(entry);
}

// Whether a name the builder records as a word would hold a blank: the FASTA file by its name
// when it lies beside the description, else by its whole path.
bool NamesHoldBlanks(const QString& fastaPath, const QString& indexedPath) {
    // Only the indexed database's file name is checked for a blank, never its folder.
    const QFileInfo fasta(fastaPath);
    const QFileInfo indexed(indexedPath);
    // For example /data/db/x y.fasta beside /data/db/x.hdr records "x y.fasta" and fails, while a
    // FASTA in another folder is checked by its whole absolute path, folder blanks included.
    const QString recorded =
        fasta.absoluteDir() == indexed.absoluteDir() ? fasta.fileName() : fasta.absoluteFilePath();
    return recorded.contains(QLatin1Char(' ')) || indexed.fileName().contains(QLatin1Char(' '));
}

// The sort folder shown: the user's temporary folder, unless the file names another.
QString TempDirectoryOf(const QString& stored) {
    // The folder name is compared case-insensitively, so C:\TEMP is also replaced by the user's
    // temporary folder.
    if (stored.isEmpty() ||
        stored.compare(QLatin1String(kWindowsTempDirectory), Qt::CaseInsensitive) == 0)
        return QDir::tempPath();
    return stored;
}

}  // namespace

// The widgets are created here as children of the dialog; the Make... functions later move each
// one into its group. paramPath_ is derived from databaseDirectory_ and sortProgram_ from
// programDirectory_.
CFastaDbIndexerDlg::CFastaDbIndexerDlg(QWidget* parent, InvalidParamsPrompt* prompt)
    : CDialogBase(kTemplateId, parent),
      massRangeEdit_(new CDoubleRangeEditCtrl(this)),
      lengthRangeEdit_(new CDoubleRangeEditCtrl(this)),
      cleavageSitesEdit_(new CIntEditCtrl(this)),
      diffGrid_(new CModificationGrid(this)),
      staticGrid_(new CTerminalModificationGrid(this)),
      enzymeCombo_(new QComboBox(this)),
      tempDirEdit_(new QLineEdit(this)),
      indexedNameEdit_(new QLineEdit(this)),
      fastaNameEdit_(new QLineEdit(this)),
      duplicatesCheck_(new QCheckBox(QStringLiteral("Include &duplicate peptides"), this)),
      massTypes_(new QButtonGroup(this)),
      databaseTypes_(new QButtonGroup(this)),
      digestModes_(new QButtonGroup(this)),
      statusLabel_(new QLabel(this)),
      prompt_(prompt),
      databaseDirectory_(PortablePath(GetDatabaseDirectory())),
      paramPath_(JoinPath(databaseDirectory_, QString::fromLatin1(kParamFileName))),
      programDirectory_(PortablePath(GetProgramDirectory())),
      sortProgram_(JoinPath(programDirectory_, QString::fromLatin1(kSortProgramName))),
      tempDirectory_(TempDirectoryOf(QString())) {
    setWindowTitle(QStringLiteral("Fasta Database Indexer"));
    diffGrid_->setObjectName(QStringLiteral("DiffModificationGrid"));
    staticGrid_->setObjectName(QStringLiteral("StaticModificationGrid"));

    // Left: the files, the database and the digest. Right: the modification grids.
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(MakeFilesGroup());
    left->addWidget(MakeDatabaseGroup());
    left->addWidget(MakeDigestGroup());
    left->addStretch();
    columns->addLayout(left);
    columns->addLayout(MakeModificationColumn(), 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    // What the builder is doing while it runs.
    statusLabel_->setObjectName(QStringLiteral("BuilderStatus"));
    layout->addWidget(statusLabel_);
    layout->addWidget(MakeButtons());

    // Starting values for the range and count fields; DoDataExchange later puts the loaded
    // settings into them.
    massRangeEdit_->Initialize(settings_.lowMass, settings_.highMass, 0.0, kMassLimit);
    lengthRangeEdit_->Initialize(minLength_, maxLength_, 1.0, kLongestSequence, 0);
    // The cleavage-site count may range from 0 to kMaxCleavageSites.
    cleavageSitesEdit_->Initialize(settings_.maxCleavageSites, 0, kMaxCleavageSites);

    connect(databaseTypes_, &QButtonGroup::idClicked, this, [this] { OnDatabaseType(); });
    connect(digestModes_, &QButtonGroup::idClicked, this, [this] { OnDigestMode(); });
    // lParam packs the screen x in its low 16 bits and y in its high 16 bits; each half is read as
    // signed so that a point left of or above the primary screen comes out negative, e.g.
    // 0xFFF60064 gives x = 100, y = -10.
    messages_.on(WM_CONTEXTMENU, [this](const Message& m) {
        const auto packed = static_cast<quint32>(m.lParam);
        const QPoint pos(static_cast<qint16>(packed & 0xFFFF), static_cast<qint16>(packed >> 16));
        // wParam carries the window that asked for the menu; OnContextMenu ignores any window
        // other than the two grids.
        OnContextMenu(reinterpret_cast<CGXGridWnd*>(m.wParam), pos);
        return 0;
    });

    // Reading the file here fills settings_.staticMods before OnInitDialog counts the named static
    // rows.
    ReadParamFile();
}

// Three rows of label, edit and browse button; each row's member-function pointer is connected to
// its button's click.
QWidget* CFastaDbIndexerDlg::MakeFilesGroup() {
    auto* files = new QGroupBox(QStringLiteral("Databases"), this);
    auto* fileGrid = new QGridLayout(files);
    const struct {
        const char* label;
        QLineEdit* edit;
        int editId;
        int browseId;
        void (CFastaDbIndexerDlg::*browse)();
    } fileRows[] = {
        {"&Non-indexed:", fastaNameEdit_, kFastaNameId, kBrowseFastaId,
         &CFastaDbIndexerDlg::OnBrowseFasta},
        {"I&ndexed:", indexedNameEdit_, kIndexedNameId, kBrowseIndexedId,
         &CFastaDbIndexerDlg::OnBrowseIndexed},
        {"&Temp Directory:", tempDirEdit_, kTempDirId, kBrowseTempDirId,
         &CFastaDbIndexerDlg::OnBrowseTempDir},
    };
    int row = 0;
    for (const auto& r : fileRows) {
        auto* label = new QLabel(QString::fromLatin1(r.label), files);
        // The edits were created as children of the dialog; they move into the group box so they
        // lie within it.
        r.edit->setParent(files);
        r.edit->setMinimumWidth(260);
        // The label's mnemonic moves focus to its edit.
        label->setBuddy(r.edit);
        QPushButton* browse = BrowseButton(files);
        fileGrid->addWidget(label, row, 0);
        fileGrid->addWidget(r.edit, row, 1);
        fileGrid->addWidget(browse, row, 2);
        AddControl(r.editId, r.edit);
        AddControl(r.browseId, browse);
        connect(browse, &QPushButton::clicked, this, r.browse);
        ++row;
    }
    return files;
}

// Radio ids 0 and 1 are the stored values: Protein 0, Nucleotide 1, Average 0, Monoisotopic 1.
QWidget* CFastaDbIndexerDlg::MakeDatabaseGroup() {
    auto* types = new QGroupBox(QStringLiteral("Database"), this);
    auto* typeGrid = new QGridLayout(types);
    auto* databaseRow = new QHBoxLayout;
    AddControl(kProteinId,
               AddRadio(databaseTypes_, 0, QStringLiteral("&Protein"), types, databaseRow));
    AddControl(kNucleotideId,
               AddRadio(databaseTypes_, 1, QStringLiteral("N&ucleotide"), types, databaseRow));
    databaseRow->addStretch();
    auto* massRow = new QHBoxLayout;
    AddControl(kAverageId, AddRadio(massTypes_, 0, QStringLiteral("&Average"), types, massRow));
    AddControl(kMonoisotopicId,
               AddRadio(massTypes_, 1, QStringLiteral("&Monoisotopic"), types, massRow));
    massRow->addStretch();
    typeGrid->addWidget(new QLabel(QStringLiteral("Database Type:"), types), 0, 0);
    typeGrid->addLayout(databaseRow, 0, 1);
    typeGrid->addWidget(new QLabel(QStringLiteral("Mass Type:"), types), 1, 0);
    typeGrid->addLayout(massRow, 1, 1);
    duplicatesCheck_->setParent(types);
    typeGrid->addWidget(duplicatesCheck_, 2, 0, 1, 2);
    AddControl(kDuplicatesId, duplicatesCheck_);
    return types;
}

// The enzyme list and the two range and count fields, each with its label; the digest mode decides
// which of them are shown.
QWidget* CFastaDbIndexerDlg::MakeDigestGroup() {
    auto* digest = new QGroupBox(QStringLiteral("Digest"), this);
    auto* digestGrid = new QGridLayout(digest);
    auto* modeRow = new QHBoxLayout;
    AddControl(kNoEnzymeId,
               AddRadio(digestModes_, 0, QStringLiteral("No En&zyme"), digest, modeRow));
    AddControl(kEnzymeId, AddRadio(digestModes_, 1, QStringLiteral("&Enzyme"), digest, modeRow));
    modeRow->addStretch();
    digestGrid->addLayout(modeRow, 0, 0, 1, 2);
    // Each field under its label, the label naming it for the keyboard.
    const struct {
        const char* label;
        QWidget* field;
        int labelId;
        int fieldId;
    } fieldRows[] = {
        {"Enz&yme:", enzymeCombo_, kEnzymeLabelId, kEnzymeListId},
        {"Mass &Range:", massRangeEdit_, kMassRangeLabelId, kMassRangeId},
        {"Number of &Cleavage Sites:", cleavageSitesEdit_, kCleavageSitesLabelId, kCleavageSitesId},
        {"Sequence &Length:", lengthRangeEdit_, kLengthLabelId, kLengthRangeId},
    };
    // All labels are made first so that their indexes follow fieldRows; reordering fieldRows must
    // keep the indexes used in enzymeControls_ and lengthControls_ in step.
    std::vector<QLabel*> labels;
    for (const auto& r : fieldRows)
        labels.push_back(new QLabel(QString::fromLatin1(r.label), digest));
    int row = 1;
    for (std::size_t i = 0; i < std::size(fieldRows); ++i) {
        fieldRows[i].field->setParent(digest);
        labels[i]->setBuddy(fieldRows[i].field);
        digestGrid->addWidget(labels[i], row, 0);
        digestGrid->addWidget(fieldRows[i].field, row, 1);
        AddControl(fieldRows[i].labelId, labels[i]);
        AddControl(fieldRows[i].fieldId, fieldRows[i].field);
        ++row;
    }
    // Labels 0 to 2 belong to the enzyme mode; label 3 and the length range belong to the
    // no-enzyme mode (see ShowDigestControls).
    enzymeControls_ = {labels[0],      enzymeCombo_, labels[1],
                       massRangeEdit_, labels[2],    cleavageSitesEdit_};
    lengthControls_ = {labels[3], lengthRangeEdit_};
    return digest;
}

QBoxLayout* CFastaDbIndexerDlg::MakeModificationColumn() {
    // The grids stay children of the dialog itself so that their context menus reach it.
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Differential Modifications:"), this));
    right->addWidget(diffGrid_);
    right->addWidget(new QLabel(QStringLiteral("Static Modifications:"), this));
    // The differential grid keeps its fixed height (FitHeightToRows), so the static grid takes the
    // rest of the column.
    right->addWidget(staticGrid_, 1);
    AddControl(kDiffGridId, diffGrid_);
    AddControl(kStaticGridId, staticGrid_);
    return right;
}

// The ids 1, 2 and 9 are those given to the OK, Cancel and Help buttons.
QWidget* CFastaDbIndexerDlg::MakeButtons() {
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* build = buttons->addButton(QStringLiteral("&Build"), QDialogButtonBox::AcceptRole);
    // Kept so that a running build can disable Build and a finished or stopped one can enable it
    // again.
    buildButton_ = build;
    QPushButton* defaults =
        buttons->addButton(QStringLiteral("Defau&lts"), QDialogButtonBox::ResetRole);
    QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    AddControl(1, build);
    AddControl(2, close);
    AddControl(kDefaultsId, defaults);
    AddControl(9, help);
    // Enter starts a build.
    build->setDefault(true);
    connect(build, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, &CFastaDbIndexerDlg::OnDefaults);
    connect(help, &QPushButton::clicked, this, [this] { ShowContextHelp(this, kTemplateId); });
    return buttons;
}

CFastaDbIndexerDlg::~CFastaDbIndexerDlg() {
    // Only asks a running builder to stop; with none, or one already stopping, nothing happens.
    StopBuilder();
}

void CFastaDbIndexerDlg::SetEnzymeList(const EnzymeRecord* records) {
    // Not copied: the pointer is read again by FillEnzymeList and by WriteBuildixSettings, so the
    // records must stay valid while the dialog is used.
    enzymeRecords_ = records;
    FillEnzymeList();
}

// Slot 0 is left out, as enzyme number 0 means no enzyme; each item carries its record index, so
// with named slots 1 and 3 an enzymeNumber of 3 selects the second item.
void CFastaDbIndexerDlg::FillEnzymeList() {
    enzymeCombo_->clear();
    if (!enzymeRecords_) return;
    for (int i = 1; i < BuildixSettings::kEnzymeSlots; ++i)
        if (!enzymeRecords_[i].name.isEmpty()) enzymeCombo_->addItem(enzymeRecords_[i].name, i);
    // The item of the record; a number without one leaves no selection.
    enzymeCombo_->setCurrentIndex(enzymeCombo_->findData(settings_.enzymeNumber));
}

int CFastaDbIndexerDlg::SelectedEnzymeRecord() const {
    const int index = enzymeCombo_->currentIndex();
    // No selection gives 0, the number that SaveParamFile writes for no enzyme.
    return index < 0 ? 0 : enzymeCombo_->itemData(index).toInt();
}

QString CFastaDbIndexerDlg::InDatabaseFolder(const QString& name) const {
    // An empty or absolute name comes back unchanged; a relative one such as yeast.fasta is placed
    // in the database folder.
    if (name.isEmpty() || !QFileInfo(name).isRelative()) return name;
    return JoinPath(databaseDirectory_, name);
}

void CFastaDbIndexerDlg::ReadParamFile() {
    // A database folder that never had a build has no file yet: that is no fault. A file that is
    // there but cannot be read is told.
    if (!QFileInfo::exists(paramPath_) || !paramFile_.Open(paramPath_)) {
        // Reached also when the file exists but Open fails; only that case is reported, then
        // defaults are loaded in either case.
        if (QFileInfo::exists(paramPath_)) ShowStatus(paramFile_.LastStatus());
        paramFile_.LoadDefaults(ParamFileType::Buildix);
        return;
    }
    // Starting from settings_ lets fields the file does not hold keep their current values.
    BuildixSettings read = settings_;
    const BuildixReadResult result = ReadBuildixSettings(paramFile_, read);
    // A file without a database name is replaced through the restore prompt; its values are taken
    // only when that restore produced a file.
    if (!result.hasDatabaseName) {
        if (RestoreDefaultParamFile()) TakeParamFileValues();
        return;
    }
    TakeParamFileValues();
    // The message comes first, then the restore replaces the rejected file.
    if (result.diffOutOfRange || result.staticOutOfRange) {
        ZarMessageBox(BuildixOutOfRangeMessage(result), MB_OK);
        // The grids show what the restore put in place of the rejected file.
        if (RestoreDefaultParamFile()) TakeParamFileValues();
    }
}

// Reads into fresh defaults and keeps only the database name, the sort folder and program, and the
// modifications; LoadControls takes the other fields later.
void CFastaDbIndexerDlg::TakeParamFileValues() {
    BuildixSettings read;
    ReadBuildixSettings(paramFile_, read);
    fastaName_ = read.databaseName;
    tempDirectory_ = TempDirectoryOf(read.sortDirectory);
    // Only the stored program's file name is kept, e.g. d:/tools/sort.exe becomes the sort.exe in
    // the program folder.
    sortProgram_ = JoinPath(programDirectory_, read.sortProgram.isEmpty()
                                                   ? QString::fromLatin1(kSortProgramName)
                                                   : FileNameOf(read.sortProgram));
    // A differential mass out of range is not taken, as a static one is not.
    for (DifferentialModification& d : read.diffMods)
        if (!ModificationTables::IsMassInRange(d.mass)) d = {};
    // Each static mass that is out of range has already been left out by the reader.
    settings_.diffMods = read.diffMods;
    settings_.staticMods = read.staticMods;
}

bool CFastaDbIndexerDlg::RestoreDefaultParamFile() {
    // Without a prompt there is nothing to restore with, so false.
    if (!prompt_) return false;
    const RestoreResult restored =
        RestoreParamFile(paramFile_, ParamFileType::Buildix, programDirectory_, *prompt_);
    // True only when a default file was copied or defaults were loaded; any other outcome leaves
    // the values alone.
    return restored == RestoreResult::CopiedDefault || restored == RestoreResult::DefaultsLoaded;
}

void CFastaDbIndexerDlg::LoadControls() {
    BuildixSettings read = settings_;
    ReadBuildixSettings(paramFile_, read);
    // The grid shows only the file name, which InDatabaseFolder later places back in the database
    // folder.
    fastaName_ = FileNameOf(read.databaseName);
    indexedName_ =
        fastaName_.isEmpty() ? QString() : fastaName_ + QLatin1String(kIndexedDatabaseExtension);
    settings_.enzymeNumber = read.enzymeNumber;
    // Any value other than 1 becomes 0, so the radios always have one id to check; a nucleotide
    // database searches all reading frames.
    settings_.databaseType = read.databaseType == 1 ? 1 : 0;
    settings_.readingFrames = settings_.databaseType == 1 ? BuildixSettings::kAllReadingFrames : 0;
    settings_.massType = read.massType == 1 ? 1 : 0;
    settings_.lowMass = read.lowMass;
    settings_.highMass = read.highMass;
    settings_.maxCleavageSites = read.maxCleavageSites;
    settings_.maxDifferentialPerMod = read.maxDifferentialPerMod;
    // A file written without an enzyme opens in that mode.
    useEnzyme_ = settings_.enzymeNumber > 0 ? 1 : 0;
    // Refilled here because enzymeNumber has just changed and selects the list item.
    FillEnzymeList();
    FillGrids();
}

// The grids are shaped before LoadControls fills them, and the static grid's row count depends on
// the static names already read.
bool CFastaDbIndexerDlg::OnInitDialog() {
    SetupModificationGrid(*diffGrid_, kDiffRows);
    FitHeightToRows(*diffGrid_);
    diffGrid_->SetToolTip(
        0, 1,
        QStringLiteral("Enter an amino acid (%1)").arg(QString::fromLatin1(kResidueAlphabet)));
    diffGrid_->SetToolTip(0, 2, QStringLiteral("Enter the modification value (-57.0 to 1500.0)"));
    // staticRows_ maps grid rows to static slots: named slots 0, 2 and 5 become grid rows 1, 2 and
    // 3.
    staticRows_.clear();
    for (int i = 0; i < ModificationTables::kStaticCount; ++i)
        if (!settings_.staticMods[static_cast<std::size_t>(i)].name.isEmpty())
            staticRows_.push_back(i);
    SetupModificationGrid(*staticGrid_, static_cast<int>(staticRows_.size()));
    staticGrid_->SetToolTip(0, 2, QStringLiteral("Enter the modification value (-57.0 to 1500.0)"));
    // The static names are fixed; only their masses can be edited.
    staticGrid_->SetStyleRange(CGXRange::cols(1, 1), CGXStyle().setReadOnly(true));
    LoadControls();
    const bool loaded = CDialogBase::OnInitDialog();
    // The digest fields to show follow the digest radio that is checked.
    ShowDigestControls();
    resize(900, 640);
    return loaded;
}

// Both grids are rewritten from settings_; updates are locked while the cells are set and each
// grid is redrawn once at the end.
void CFastaDbIndexerDlg::FillGrids() {
    diffGrid_->LockUpdate(true);
    for (int r = 1; r <= kDiffRows; ++r) {
        const DifferentialModification& d = settings_.diffMods[static_cast<std::size_t>(r - 1)];
        diffGrid_->SetValueRange(r, 1, d.residues);
        // A slot with no residues and a zero mass shows both cells blank rather than a 0 mass.
        diffGrid_->SetValueRange(r, 2,
                                 d.residues.isEmpty() && d.mass == 0.0
                                     ? QString()
                                     : ModificationTables::FormatMass(d.mass));
    }
    diffGrid_->LockUpdate(false);
    staticGrid_->LockUpdate(true);
    for (std::size_t r = 0; r < staticRows_.size(); ++r) {
        const StaticModification& m =
            settings_.staticMods[static_cast<std::size_t>(staticRows_[r])];
        staticGrid_->SetValueRange(static_cast<int>(r) + 1, 1,
                                   ModificationTables::DisplayName(m.name));
        staticGrid_->SetValueRange(static_cast<int>(r) + 1, 2,
                                   ModificationTables::FormatMass(m.mass));
    }
    staticGrid_->LockUpdate(false);
    diffGrid_->Redraw();
    staticGrid_->Redraw();
}

// Each differential row is replaced whole, with trimmed residues and a mass that falls back to 0;
// for static rows only the mass changes, so their names stay.
void CFastaDbIndexerDlg::ReadGrids() {
    for (int r = 1; r <= kDiffRows; ++r)
        settings_.diffMods[static_cast<std::size_t>(r - 1)] = {
            diffGrid_->GetValueRowCol(r, 1).trimmed(), CellMass(*diffGrid_, r)};
    for (std::size_t r = 0; r < staticRows_.size(); ++r)
        settings_.staticMods[static_cast<std::size_t>(staticRows_[r])].mass =
            CellMass(*staticGrid_, static_cast<int>(r) + 1);
}

// The plain fields go both ways; the range fields and the enzyme list are handled separately
// below, by direction.
void CFastaDbIndexerDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Radio(dx, massTypes_, settings_.massType);
    DDX_Radio(dx, databaseTypes_, settings_.databaseType);
    DDX_Radio(dx, digestModes_, useEnzyme_);
    DDX_Check(dx, duplicatesCheck_, includeDuplicates_);
    DDX_Text(dx, fastaNameEdit_, fastaName_);
    DDX_Text(dx, indexedNameEdit_, indexedName_);
    DDX_Text(dx, tempDirEdit_, tempDirectory_);
    DDX_Int(dx, cleavageSitesEdit_, settings_.maxCleavageSites);
    // After a failure nothing more is read or written, and the failed control carries the message.
    if (dx.Failed()) return;
    if (!dx.IsSaving()) {
        massRangeEdit_->SetRange(settings_.lowMass, settings_.highMass);
        lengthRangeEdit_->SetRange(minLength_, maxLength_);
        enzymeCombo_->setCurrentIndex(enzymeCombo_->findData(settings_.enzymeNumber));
        return;
    }
    double low = 0.0;
    double high = 0.0;
    // The mass range must lie within 0 and kMassLimit.
    if (!massRangeEdit_->GetRange(low, high)) {
        dx.Fail(massRangeEdit_, RangeMessage(0.0, kMassLimit));
        return;
    }
    settings_.lowMass = low;
    settings_.highMass = high;
    // The length bounds must be whole numbers, so 6.5 fails with the range message.
    if (!lengthRangeEdit_->GetRange(low, high) || low != std::floor(low) ||
        high != std::floor(high)) {
        dx.Fail(lengthRangeEdit_, RangeMessage(1.0, kLongestSequence));
        return;
    }
    minLength_ = static_cast<int>(low);
    maxLength_ = static_cast<int>(high);
    // Kept in step with the database type, as in OnDatabaseType.
    settings_.readingFrames = settings_.databaseType == 1 ? BuildixSettings::kAllReadingFrames : 0;
}

void CFastaDbIndexerDlg::ShowDigestControls() {
    // Enzyme mode shows the enzyme list, mass range and cleavage sites; no-enzyme mode shows only
    // the length range.
    const bool enzyme = digestModes_->checkedId() != 0;
    for (QWidget* w : enzymeControls_) w->setVisible(enzyme);
    for (QWidget* w : lengthControls_) w->setVisible(!enzyme);
}

void CFastaDbIndexerDlg::OnDigestMode() {
    // The radio id (0 or 1) becomes the mode stored directly.
    useEnzyme_ = digestModes_->checkedId();
    ShowDigestControls();
}

void CFastaDbIndexerDlg::OnDatabaseType() {
    settings_.databaseType = databaseTypes_->checkedId();
    // Reading frames follow at once so that settings_ stays consistent without a data exchange.
    settings_.readingFrames = settings_.databaseType == 1 ? BuildixSettings::kAllReadingFrames : 0;
}

void CFastaDbIndexerDlg::SetFastaPath(const QString& path) {
    // A path of fewer than two characters keeps the old FASTA name in the edit but still clears
    // the indexed name.
    if (path.size() > 1) fastaName_ = path;
    fastaNameEdit_->setText(fastaName_);
    // The indexed name is the chosen path with the indexed extension added.
    indexedName_ = path.size() < 2 ? QString() : path + QLatin1String(kIndexedDatabaseExtension);
    indexedNameEdit_->setText(indexedName_);
}

void CFastaDbIndexerDlg::OnBrowseFasta() {
    const QString path =
        ChooseFileToOpen(this, QString(), databaseDirectory_,
                         QStringLiteral("Database Files (*.fasta)"), FilePickerOption::ReadOnly);
    if (!path.isEmpty()) SetFastaPath(path);
}

void CFastaDbIndexerDlg::OnBrowseIndexed() {
    // The indexed database need not exist yet: Build asks before it replaces one.
    const QString path = ChooseFileToSave(
        this, QString(), InDatabaseFolder(indexedNameEdit_->text()),
        QStringLiteral("Database Files (*.fasta.hdr)"), FilePickerOption::NoOverwriteQuestion);
    if (path.isEmpty()) return;
    indexedName_ = path;
    indexedNameEdit_->setText(path);
}

void CFastaDbIndexerDlg::OnBrowseTempDir() {
    const QString folder =
        ChooseFolder(this, QStringLiteral("Temp Directory"), PortablePath(tempDirEdit_->text()));
    if (folder.isEmpty()) return;
    tempDirectory_ = folder;
    tempDirEdit_->setText(folder);
}

// Resets the parameters, then writes all of them back into the controls.
void CFastaDbIndexerDlg::OnDefaults() {
    settings_.lowMass = BuildixSettings::kDefaultLowMass;
    settings_.highMass = BuildixSettings::kDefaultHighMass;
    settings_.maxCleavageSites = BuildixSettings::kDefaultCleavageSites;
    settings_.massType = 0;
    settings_.databaseType = 0;
    settings_.readingFrames = 0;
    useEnzyme_ = 1;
    // The first enzyme in the list, or record 1 when the list is empty.
    settings_.enzymeNumber = enzymeCombo_->count() > 0 ? enzymeCombo_->itemData(0).toInt() : 1;
    settings_.staticMods = BuildixSettings::BuildixStaticModifications();
    settings_.diffMods = {};
    tempDirectory_ = TempDirectoryOf(QString());
    // The length range keeps what it holds.
    double low = 0.0;
    double high = 0.0;
    // The length range is taken from its edit so that the UpdateData(false) below writes it back
    // unchanged.
    if (lengthRangeEdit_->GetRange(low, high)) {
        minLength_ = static_cast<int>(low);
        maxLength_ = static_cast<int>(high);
    }
    // The file names are taken from the edits for the same reason: UpdateData(false) would
    // otherwise overwrite what the user typed.
    fastaName_ = fastaNameEdit_->text();
    indexedName_ = indexedNameEdit_->text();
    FillGrids();
    UpdateData(false);
    ShowDigestControls();
}

// Rows 1 and 2 of the static grid take no preset, nor does a row outside the grid; the mass
// follows the mass type checked now, not the saved setting.
bool CFastaDbIndexerDlg::ApplyPreset(CGXGridWnd* grid, int row, ModificationPreset preset) {
    const bool isStatic = grid == staticGrid_;
    if (!grid || (isStatic && row <= 2) || row < 1 || row > grid->GetRowCount()) return false;
    const int massType = massTypes_->checkedId() == 1 ? 1 : 0;
    grid->SetValueRange(
        row, 2, ModificationTables::FormatMass(ModificationTables::PresetMass(preset, massType)));
    return true;
}

void CFastaDbIndexerDlg::ResetAll(CGXGridWnd* grid) {
    // Both grids are read first because FillGrids rewrites both, so edits in the grid not being
    // reset survive.
    ReadGrids();
    if (grid == staticGrid_) {
        for (StaticModification& m : settings_.staticMods) m.mass = 0.0;
    } else if (grid == diffGrid_) {
        settings_.diffMods = {};
    }
    FillGrids();
}

// Each preset entry captures the grid's current row when the menu is built; entries are disabled
// with no current cell, or on static rows 1 and 2.
QMenu* CFastaDbIndexerDlg::MakeContextMenu(CGXGridWnd* grid) {
    auto* menu = new QMenu(this);
    int row = 0;
    int col = 0;
    const bool hasRow = grid && grid->GetCurrentCell(row, col);
    for (const PresetItem& item : kPresets) {
        QAction* a = menu->addAction(QString::fromLatin1(item.text));
        a->setEnabled(hasRow && (grid != staticGrid_ || row > 2));
        const ModificationPreset preset = item.preset;
        connect(a, &QAction::triggered, this,
                [this, grid, row, preset] { ApplyPreset(grid, row, preset); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Reset All")), &QAction::triggered, this,
            [this, grid] { ResetAll(grid); });
    return menu;
}

// contextGrid_ names the grid only while the menu is open.
void CFastaDbIndexerDlg::OnContextMenu(CGXGridWnd* grid, const QPoint& globalPos) {
    if (grid != diffGrid_ && grid != staticGrid_) return;
    contextGrid_ = grid;
    int row = 0;
    int col = 0;
    // The row under the pointer becomes the current one, as the presets act on it.
    if (grid->HitTest(grid->viewport()->mapFromGlobal(globalPos), row, col) && row >= 1)
        grid->SetCurrentCell(row, 2);
    QMenu* menu = MakeContextMenu(grid);
    menu->exec(globalPos);
    // deleteLater lets the triggered action's handler finish before the menu goes.
    menu->deleteLater();
    contextGrid_ = nullptr;
}

// -1 means the free space is unknown: the volume is invalid, not ready, or reports a negative
// value.
qint64 CFastaDbIndexerDlg::FreeDiskSpace(const QString& folder) const {
    const QStorageInfo volume(folder);
    if (!volume.isValid() || !volume.isReady()) return -1;
    const qint64 free = volume.bytesAvailable();
    return free < 0 ? -1 : free;
}

// The signals are connected before Start so that none is missed; if Start fails the new process is
// destroyed and any earlier state stays as it was.
bool CFastaDbIndexerDlg::StartBuilder(const QString& program, const QStringList& arguments,
                                      const QString& workingFolder, QString& error) {
    ProgramStart start;
    start.program = program;
    start.arguments = arguments;
    start.workingDirectory = workingFolder;
    start.keepOutput = true;
    start.separateErrors = true;
    auto builder = std::make_unique<CChildProcess>();
    connect(builder.get(), &CChildProcess::OutputReceived, this,
            &CFastaDbIndexerDlg::OnBuilderOutput);
    connect(builder.get(), &CChildProcess::Finished, this,
            [this](int exitCode, bool crashed) { OnBuilderFinished(exitCode, crashed); });
    connect(builder.get(), &CChildProcess::Stopped, this, &CFastaDbIndexerDlg::OnBuilderStopped);
    if (!builder->Start(start, &error)) return false;
    builderOutput_.clear();
    builderErrors_.clear();
    // A new build never inherits a pending close from an earlier stop.
    closeWhenStopped_ = false;
    builder_ = std::move(builder);
    return true;
}

bool CFastaDbIndexerDlg::IsBuilding() const {
    return builder_ != nullptr;
}

void CFastaDbIndexerDlg::OnBuilderOutput() {
    if (!builder_) return;
    // The whole output and errors so far are kept, for the closing message.
    builderOutput_ = builder_->Output();
    builderErrors_ = builder_->Errors();
    // While stopping, the status line keeps its stopping text.
    if (builder_->IsStopping()) return;
    const QStringList lines = builderOutput_.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty()) statusLabel_->setText(lines.last().trimmed());
}

// A successful run reports the last summary line found, e.g. "Processed 120 proteins; 4500
// peptides written to x" adds "120 proteins, 4500 peptides."; with no summary line only the path
// is shown.
QString CFastaDbIndexerDlg::BuilderOutcomeMessage(const QString& indexedPath, int exitCode,
                                                  bool crashed, const QString& output,
                                                  const QString& errors) {
    if (!crashed && exitCode == 0) {
        static const QRegularExpression summary(
            QStringLiteral("Processed (\\d+) proteins; (\\d+) peptides written to "));
        QRegularExpressionMatch m;
        for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (const QRegularExpressionMatch found = summary.match(line.trimmed());
                found.hasMatch())
                m = found;
        const QString built = QStringLiteral("The indexed database is built:\n\n") + indexedPath;
        if (!m.hasMatch()) return built;
        return built +
               QStringLiteral("\n\n%1 proteins, %2 peptides.").arg(m.captured(1), m.captured(2));
    }
    QStringList reasons;
    // Each error line loses the builder's "name: " prefix; an empty result falls back to a crash
    // or exit-code text.
    for (QString line : errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        if (line.startsWith(QLatin1String(kBuilderName) + QLatin1String(": ")))
            line = line.mid(static_cast<qsizetype>(qstrlen(kBuilderName)) + 2);
        if (!line.isEmpty()) reasons << line;
    }
    if (reasons.isEmpty())
        reasons << (crashed
                        ? QStringLiteral("The database builder stopped before it finished.")
                        : QStringLiteral("The database builder ended with code %1.").arg(exitCode));
    return QStringLiteral("The indexed database was not built:\n\n") +
           reasons.join(QLatin1Char('\n'));
}

void CFastaDbIndexerDlg::OnBuilderFinished(int exitCode, bool crashed) {
    if (!builder_) return;
    // Takes any output that came just before the end.
    OnBuilderOutput();
    // A builder that could not run says why in place of its own words.
    const QString startError = builder_->StartError();
    // The runner is in its own signal: it goes once the signal is done.
    builder_.release()->deleteLater();
    // Once builder_ is empty IsBuilding is false, so Build may start again.
    buildButton_->setEnabled(true);
    statusLabel_->clear();
    const bool built = !crashed && exitCode == 0;
    ZarMessageBox(BuilderOutcomeMessage(builtPath_, exitCode, crashed, builderOutput_,
                                        startError.isEmpty() ? builderErrors_ : startError),
                  MB_OK | (built ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
}

void CFastaDbIndexerDlg::StopBuilder() {
    if (!builder_ || builder_->IsStopping()) return;
    // Asked to stop, the builder takes away the files it has made; only one that does not
    // answer in its time is killed.
    builder_->RequestStop(kBuilderStopWaitMs);
    // Build stays disabled until the stop signal arrives.
    buildButton_->setEnabled(false);
    statusLabel_->setText(QStringLiteral("Stopping the build..."));
}

void CFastaDbIndexerDlg::OnBuilderStopped() {
    if (!builder_) return;
    // Released and deleted later, as in OnBuilderFinished, because this runs inside the process's
    // own signal.
    builder_.release()->deleteLater();
    buildButton_->setEnabled(true);
    statusLabel_->clear();
    // Set by reject: the close the user asked for happens now that the builder has ended.
    if (closeWhenStopped_) {
        closeWhenStopped_ = false;
        CDialogBase::reject();
    }
}

void CFastaDbIndexerDlg::reject() {
    if (IsBuilding()) {
        // Already stopping: the dialog closes when the builder has ended.
        if (builder_->IsStopping()) return;
        // Without a Yes the dialog stays open and the build keeps running.
        if (ZarMessageBox(QStringLiteral("The indexed database is still being built.\n"
                                         "Stop the build?"),
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        closeWhenStopped_ = true;
        StopBuilder();
        return;
    }
    CDialogBase::reject();
}

bool CFastaDbIndexerDlg::SaveParamFile() {
    // Enzyme number 0 records the no-enzyme mode.
    settings_.enzymeNumber = useEnzyme_ ? SelectedEnzymeRecord() : 0;
    settings_.databaseName = fastaName_;
    settings_.sortDirectory = tempDirectory_;
    settings_.sortProgram = sortProgram_;
    // If the settings cannot be written, the default file is restored so that a usable file stays
    // in place.
    if (!WriteBuildixSettings(paramFile_, settings_, enzymeRecords_)) {
        ShowStatus(paramFile_.LastStatus());
        RestoreDefaultParamFile();
        return false;
    }
    if (paramFile_.SaveAs(paramPath_)) return true;
    ShowStatus(paramFile_.LastStatus());
    return false;
}

void CFastaDbIndexerDlg::OnOK() {
    // One build at a time.
    if (IsBuilding() || !UpdateData(true)) return;
    ReadGrids();
    // A blank indexed name is derived from the FASTA name, as SetFastaPath does.
    if (indexedName_.trimmed().isEmpty() && !fastaName_.isEmpty())
        indexedName_ = fastaName_ + QLatin1String(kIndexedDatabaseExtension);
    const QString fastaPath = InDatabaseFolder(fastaName_);
    const QString indexedPath = InDatabaseFolder(indexedName_);
    const QFileInfo fasta(fastaPath);
    if (fastaName_.isEmpty() || !fasta.isFile()) {
        ZarMessageBox(QStringLiteral("Unable to open the fasta database"), MB_OK);
        return;
    }
    if (!HasFastaEntries(fastaPath)) {
        ZarMessageBox(QStringLiteral("The fasta database holds no entries:\n\n%1").arg(fastaName_),
                      MB_OK);
        return;
    }
    if (NamesHoldBlanks(fastaPath, indexedPath)) {
        ZarMessageBox(QStringLiteral("The indexed database cannot record a name that contains "
                                     "a blank:\n\n%1")
                          .arg(fastaName_),
                      MB_OK);
        return;
    }
    if (QFileInfo::exists(indexedPath) &&
        ZarMessageBox(QStringLiteral("An indexed database already exists for \n\n") + fastaName_ +
                          QStringLiteral("\n\nDo you want to replace it?"),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // A volume that does not tell its free space does not stop the build.
    const qint64 free = FreeDiskSpace(databaseDirectory_);
    // The build needs more than kSpaceFactor times the FASTA file's size free in the database
    // folder.
    if (free >= 0 && free <= kSpaceFactor * fasta.size()) {
        ZarMessageBox(QStringLiteral("Not enough disk space to build the database.  Please "
                                     "either\nchoose another location for the new database or "
                                     "free up\nsome disk space."),
                      MB_OK);
        return;
    }
    // In enzyme mode a selected enzyme is required, since SaveParamFile records its number.
    if (useEnzyme_ && enzymeCombo_->currentIndex() < 0) {
        ZarMessageBox(
            QStringLiteral("Please select an enzyme to use when building the indexed database."),
            MB_OK);
        return;
    }
    // The parameter file is written only after every check has passed; a failed write stops the
    // build.
    if (!SaveParamFile()) return;

    // The names go as entered; the builder runs in the database folder, where InDatabaseFolder
    // also resolves relative names.
    const QStringList arguments = BuildixArguments(
        includeDuplicates_ != 0, fastaName_, indexedName_, useEnzyme_ != 0, minLength_, maxLength_);
    QString error;
    if (!StartBuilder(JoinPath(programDirectory_, QString::fromLatin1(kBuilderName)), arguments,
                      databaseDirectory_, error)) {
        ZarMessageBox(error, MB_OK);
        return;
    }
    if (IsBuilding()) {
        // The absolute path is kept for the closing message in OnBuilderFinished.
        builtPath_ = QFileInfo(indexedPath).absoluteFilePath();
        buildButton_->setEnabled(false);
        statusLabel_->setText(QStringLiteral("Building %1 ...").arg(indexedName_));
    }
}

bool CFastaDbIndexerDlg::event(QEvent* e) {
    // Events the message table handles, such as the grids' context-menu requests, go no further.
    if (messages_.handleEvent(e)) return true;
    return CDialogBase::event(e);
}

}  // namespace zar
