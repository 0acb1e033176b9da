/*
 * Collects a database path, a description, a sequence, its type and a mass choice, and appends
 * them as one entry through AddDatabaseEntry. The two radio groups decide which letters the
 * validator accepts, which mass options are enabled and when the user mass can be edited.
 * DoDataExchange moves values between the widgets and the members. OnAddEntry reports the result's
 * status and moves the focus or selection to the field the result names.
 */
#include "databases/views/UtilityAddPage.h"

#include "databases/FastaUtilities.h"
#include "document/Settings.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/Paths.h"
#include "platform/core/Status.h"
#include "platform/gui/Shell.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zar {

namespace {

// Every letter but J and U, as the protein prompt says.
constexpr const char* kProteinLetters = "ABCDEFGHIKLMNOPQRSTVWXZY";
constexpr const char* kNucleotideLetters = "ACGTUX";
const QString kProteinPrompt =
    QStringLiteral("Enter the amino acid sequence (all letters except J and U are accepted).");
const QString kNucleotidePrompt =
    QStringLiteral("Enter the nucleotide sequence (only A, C, G, T, U, and X are accepted).");
// Upper bound of the user mass edit, whose lower bound is 0.0.
constexpr double kUserMassLimit = 1e20;

// For example, "ACGTUX" becomes ^[ACGTUXacgtux]*$: either case is accepted, and an empty text is
// valid.
QRegularExpression LettersOnly(const char* letters) {
    const QString set = QString::fromLatin1(letters);
    return QRegularExpression(QStringLiteral("^[%1%2]*$").arg(set, set.toLower()));
}

}  // namespace

CUtilityAddPage::CUtilityAddPage(QWidget* parent)
    : CPropertyPageBase(kTemplateId, QStringLiteral("Add"), parent),
      userMassEdit_(new CDoubleEditCtrl(this)),
      sequenceEdit_(new QLineEdit(this)),
      databaseEdit_(new QLineEdit(this)),
      descriptionEdit_(new QLineEdit(this)),
      userMassLabel_(new QLabel(QStringLiteral("&User specified mass:"), this)),
      massOptions_(new QButtonGroup(this)),
      sequenceTypes_(new QButtonGroup(this)),
      letters_(new QRegularExpressionValidator(LettersOnly(kProteinLetters), this)),
      initialDirectory_(PortablePath(GetDatabaseDirectory())) {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setFixedWidth(32);
    auto* databaseLabel = new QLabel(QStringLiteral("&Database:"), this);
    databaseLabel->setBuddy(databaseEdit_);
    auto* descriptionLabel = new QLabel(QStringLiteral("&Enter Description: "), this);
    descriptionLabel->setBuddy(descriptionEdit_);
    top->addWidget(databaseLabel, 0, 0);
    top->addWidget(databaseEdit_, 0, 1);
    top->addWidget(browse, 0, 2);
    top->addWidget(descriptionLabel, 1, 0);
    top->addWidget(descriptionEdit_, 1, 1, 1, 2);
    layout->addLayout(top);

    auto* types = new QHBoxLayout;
    types->addWidget(new QLabel(QStringLiteral("Enter: "), this));
    auto* protein = new QRadioButton(QStringLiteral("&Protein Sequence"), this);
    auto* nucleotide = new QRadioButton(QStringLiteral("&Nucleotide/DNA Sequence"), this);
    sequenceTypes_->addButton(protein, 0);
    sequenceTypes_->addButton(nucleotide, 1);
    types->addWidget(protein);
    types->addWidget(nucleotide);
    types->addStretch();
    layout->addLayout(types);
    // The validator starts with the protein letters because sequenceType_ starts at 0.
    sequenceEdit_->setValidator(letters_);
    sequenceEdit_->setMaxLength(kSequenceEditLimit);
    layout->addWidget(sequenceEdit_);

    auto* mass = new QGroupBox(QStringLiteral("Mass"), this);
    auto* massLayout = new QGridLayout(mass);
    auto* calculated =
        new QRadioButton(QStringLiteral("Include c&alculated mass in description"), mass);
    auto* user =
        new QRadioButton(QStringLiteral("&Include user specified mass in description"), mass);
    auto* none = new QRadioButton(QStringLiteral("E&xclude mass from description"), mass);
    massOptions_->addButton(calculated, 0);
    massOptions_->addButton(user, 1);
    massOptions_->addButton(none, 2);
    // Reparented so the user mass label and edit sit inside the Mass group box.
    userMassLabel_->setParent(mass);
    userMassEdit_->setParent(mass);
    userMassLabel_->setBuddy(userMassEdit_);
    massLayout->addWidget(calculated, 0, 0, 1, 2);
    massLayout->addWidget(user, 1, 0, 1, 2);
    massLayout->addWidget(none, 2, 0, 1, 2);
    massLayout->addWidget(userMassLabel_, 3, 0);
    massLayout->addWidget(userMassEdit_, 3, 1);
    layout->addWidget(mass);

    auto* add = new QPushButton(QStringLiteral("&Add Entry"), this);
    auto* addRow = new QHBoxLayout;
    addRow->addStretch();
    addRow->addWidget(add);
    layout->addLayout(addRow);
    layout->addStretch();

    AddControl(kDatabaseId, databaseEdit_);
    AddControl(kBrowseId, browse);
    AddControl(kDescriptionId, descriptionEdit_);
    AddControl(kProteinId, protein);
    AddControl(kNucleotideId, nucleotide);
    AddControl(kSequenceId, sequenceEdit_);
    AddControl(kCalculatedMassId, calculated);
    AddControl(kUserMassLabelId, userMassLabel_);
    AddControl(kUserMassOptionId, user);
    AddControl(kNoMassId, none);
    AddControl(kUserMassId, userMassEdit_);
    AddControl(kAddEntryId, add);

    connect(add, &QPushButton::clicked, this, &CUtilityAddPage::OnAddEntry);
    connect(browse, &QPushButton::clicked, this, &CUtilityAddPage::OnBrowse);
    // Both lambdas ignore the clicked id, and the handlers read checkedId themselves.
    connect(sequenceTypes_, &QButtonGroup::idClicked, this, [this] { OnSequenceType(); });
    connect(massOptions_, &QButtonGroup::idClicked, this, [this] { OnMassOption(); });
}

bool CUtilityAddPage::OnInitDialog() {
    // The user mass is bounded from 0.0 to kUserMassLimit, and it stays disabled until the user
    // option is chosen.
    userMassEdit_->Initialize(userMass_, 0.0, kUserMassLimit, 13, 2);
    userMassLabel_->setEnabled(false);
    userMassEdit_->setEnabled(false);
    sequenceEdit_->setPlaceholderText(kProteinPrompt);
    sequenceEdit_->setToolTip(kProteinPrompt);
    return true;
}

void CUtilityAddPage::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, databaseEdit_, databasePath_);
    DDX_Text(dx, descriptionEdit_, description_);
    DDX_Text(dx, sequenceEdit_, sequence_);
    DDX_Radio(dx, massOptions_, massOption_);
    DDX_Radio(dx, sequenceTypes_, sequenceType_);
    // The user's mass counts only when it is the chosen one.
    if (!dx.IsSaving() || massOption_ == 1) DDX_Double(dx, userMassEdit_, userMass_);
}

void CUtilityAddPage::OnSequenceType() {
    // Both groups are read here because a click arrives before any UpdateData.
    massOption_ = massOptions_->checkedId();
    sequenceType_ = sequenceTypes_->checkedId();
    const bool protein = sequenceType_ == 0;
    // A nucleotide entry can only take the calculated mass, so options 1 and 2 are disabled for
    // it.
    massOptions_->button(1)->setEnabled(protein);
    massOptions_->button(2)->setEnabled(protein);
    // The mass edit is enabled only for a protein with option 1; switching to nucleotide disables
    // it even when option 1 is checked.
    const bool userMass = protein && massOption_ == 1;
    userMassLabel_->setEnabled(userMass);
    userMassEdit_->setEnabled(userMass);
    letters_->setRegularExpression(LettersOnly(protein ? kProteinLetters : kNucleotideLetters));
    const QString& prompt = protein ? kProteinPrompt : kNucleotidePrompt;
    sequenceEdit_->setPlaceholderText(prompt);
    sequenceEdit_->setToolTip(prompt);
}

void CUtilityAddPage::OnMassOption() {
    massOption_ = massOptions_->checkedId();
    userMassLabel_->setEnabled(massOption_ == 1);
    userMassEdit_->setEnabled(massOption_ == 1);
}

void CUtilityAddPage::OnBrowse() {
    const QString path =
        ChooseFileToOpen(this, QStringLiteral("Browse for Database"), initialDirectory_,
                         QStringLiteral("Database Files (*.fasta)"), FilePickerOption::ReadOnly);
    // Cancelling the picker returns an empty path and leaves the field as it was.
    if (path.isEmpty()) return;
    // Both the member and the edit are set, so the next UpdateData(true) reads back the same path.
    databasePath_ = path;
    databaseEdit_->setText(path);
}

void CUtilityAddPage::OnAddEntry() {
    // A failed exchange adds nothing.
    if (!UpdateData(true)) return;
    AddEntryRequest request;
    request.databasePath = databasePath_;
    request.description = description_;
    request.sequence = sequence_;
    request.nucleotide = sequenceType_ == 1;
    // Passed on as 0 for calculated, 1 for the user's mass and 2 for none.
    request.massOption = massOption_;
    request.userMass = userMass_;
    const AddEntryResult result = AddDatabaseEntry(request);
    ShowStatus(result.status);
    if (result.field == AddEntryResult::Field::Description) descriptionEdit_->setFocus();
    if (result.field == AddEntryResult::Field::Sequence) sequenceEdit_->setFocus();
    // Selects the single character at fault: badIndex 4 selects the fifth letter.
    if (result.badIndex >= 0) sequenceEdit_->setSelection(result.badIndex, 1);
}

}  // namespace zar
