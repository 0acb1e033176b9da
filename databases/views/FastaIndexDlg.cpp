/*
 * Builds a dialog whose controls are registered under the ids of the header, with DoDataExchange
 * moving the radio choices and the name between the controls and the fields. OnOK turns the name
 * into a full path, asks before an existing index is replaced, and hands the build to worker_. The
 * worker's status, progress and done messages come back through event and messages_ to the label,
 * the bar and EndBuild. building_ with the worker's busy state keeps OK disabled and Close shown
 * as Cancel until EndBuild runs.
 */
#include "databases/views/FastaIndexDlg.h"

#include "databases/FastaIndexBuilder.h"
#include "databases/FastaIndexRecord.h"
#include "document/Settings.h"
#include "frame/ProgramHelp.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/gui/Shell.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <any>

namespace zar {

namespace {

// The button's id in the group is the value the choice stands for: protein 0 and nucleotide 1,
// average 0 and monoisotopic 1, which OnOK compares with 1.
QRadioButton* AddIndexRadio(QButtonGroup* group, int value, const QString& text, QWidget* parent,
                            QLayout* layout) {
    auto* radio = new QRadioButton(text, parent);
    group->addButton(radio, value);
    layout->addWidget(radio);
    return radio;
}

}  // namespace

CFastaIndexDlg::CFastaIndexDlg(QWidget* parent)
    : CDialogBase(kTemplateId, parent),
      databaseDirectory_(PortablePath(GetDatabaseDirectory())),
      progress_(new QProgressBar(this)),
      status_(new QLabel(this)),
      databaseEdit_(new QLineEdit(this)),
      massTypes_(new QButtonGroup(this)),
      databaseTypes_(new QButtonGroup(this)),
      worker_(this) {
    setWindowTitle(QStringLiteral("Fasta Index"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Index Parameters"), this);
    auto* grid = new QGridLayout(group);
    auto* nameLabel = new QLabel(QStringLiteral("&Fasta database:"), group);
    nameLabel->setBuddy(databaseEdit_);
    // The edit was made with the dialog as parent and is moved into the group box that lays it
    // out.
    databaseEdit_->setParent(group);
    databaseEdit_->setMinimumWidth(320);
    auto* browse = new QPushButton(QStringLiteral("..."), group);
    browse->setFixedWidth(32);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(databaseEdit_, 0, 1);
    grid->addWidget(browse, 0, 2);

    grid->addWidget(new QLabel(QStringLiteral("Database Type:"), group), 1, 0);
    auto* types = new QHBoxLayout;
    QRadioButton* protein =
        AddIndexRadio(databaseTypes_, 0, QStringLiteral("&Protein"), group, types);
    QRadioButton* nucleotide =
        AddIndexRadio(databaseTypes_, 1, QStringLiteral("N&ucleotide"), group, types);
    types->addStretch();
    grid->addLayout(types, 1, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Mass Type:"), group), 2, 0);
    auto* masses = new QHBoxLayout;
    QRadioButton* average = AddIndexRadio(massTypes_, 0, QStringLiteral("&Average"), group, masses);
    QRadioButton* mono =
        AddIndexRadio(massTypes_, 1, QStringLiteral("&Monoisotopic"), group, masses);
    masses->addStretch();
    grid->addLayout(masses, 2, 1, 1, 2);
    layout->addWidget(group);

    // Room for two lines with word wrap, so a longer status text wraps instead of widening the
    // dialog.
    status_->setMinimumHeight(status_->fontMetrics().height() * 2);
    status_->setWordWrap(true);
    layout->addWidget(status_);
    layout->addWidget(progress_);

    QDialogButtonBox* buttons = MakeButtons(true);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    close_ = buttons->button(QDialogButtonBox::Cancel);
    ok_->setText(QStringLiteral("&OK"));
    close_->setText(QStringLiteral("&Close"));
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
    layout->addWidget(buttons);

    // The ids registered here are the ones the tooltips below are set on.
    AddControl(kProgressId, progress_);
    AddControl(kStatusId, status_);
    AddControl(kDatabaseNameId, databaseEdit_);
    AddControl(kBrowseId, browse);
    AddControl(kProteinId, protein);
    AddControl(kNucleotideId, nucleotide);
    AddControl(kAverageId, average);
    AddControl(kMonoisotopicId, mono);
    SetToolTipText(kDatabaseNameId, QStringLiteral("The name of the fasta database."));
    SetToolTipText(kAverageId,
                   QStringLiteral("Use average mass values when interpreting the sequences"));
    SetToolTipText(kProteinId, QStringLiteral("The database is a protein database"));

    connect(browse, &QPushButton::clicked, this, &CFastaIndexDlg::OnBrowse);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ShowContextHelp(this, kTemplateId); });

    // A status message whose payload is not a QString leaves the label as it was.
    messages_.on(dbmsg::StatusTextMessage(), [this](const Message& m) {
        if (const QString* text = m.payloadAs<QString>()) status_->setText(*text);
        return 0;
    });
    messages_.on(dbmsg::ProgressMessage(), [this](const Message& m) {
        // The percentage is clamped to the bar's range of 0 to 100 set in OnInitDialog: 130 shows
        // as 100, -5 as 0.
        progress_->setValue(std::clamp(static_cast<int>(m.wParam), 0, 100));
        return 0;
    });
    messages_.on(dbmsg::WorkDoneMessage(), [this](const Message&) {
        // The worker's done message returns the dialog to its idle state.
        EndBuild();
        return 0;
    });
}

CFastaIndexDlg::~CFastaIndexDlg() {
    // The worker is asked to stop and then joined, so no build runs on while the dialog's members
    // are destroyed.
    worker_.cancel();
    worker_.wait();
}

bool CFastaIndexDlg::OnInitDialog() {
    // Each time the dialog opens, the status and the bar start empty.
    status_->clear();
    progress_->setRange(0, 100);
    progress_->setValue(0);
    return CDialogBase::OnInitDialog();
}

void CFastaIndexDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Radio(dx, massTypes_, massType_);
    DDX_Radio(dx, databaseTypes_, databaseType_);
    DDX_Text(dx, databaseEdit_, databaseName_);
}

void CFastaIndexDlg::SetDatabaseName(const QString& path) {
    // An empty or one-character path keeps the stored name; the edit shows databaseName_ either
    // way.
    if (path.size() > 1) databaseName_ = path;
    databaseEdit_->setText(databaseName_);
}

void CFastaIndexDlg::OnBrowse() {
    const QString path =
        ChooseFileToOpen(this, QString(), databaseDirectory_,
                         QStringLiteral("Database Files (*.fasta)"), FilePickerOption::ReadOnly);
    // An empty path, as when the picker is cancelled, changes nothing.
    if (!path.isEmpty()) SetDatabaseName(path);
}

void CFastaIndexDlg::OnOK() {
    // UpdateData(true) reads the controls into the fields; a running build or a failed read leaves
    // everything as it is.
    if (IsBuilding() || !UpdateData(true)) return;
    // A name typed without a folder is taken in the database folder.
    if (!databaseName_.isEmpty() && QFileInfo(databaseName_).isRelative())
        databaseName_ = JoinPath(databaseDirectory_, databaseName_);
    // The index path is derived from the full database path, after the folder was joined.
    indexName_ = FastaIndexPathFor(databaseName_);
    // The index is replaced only when the user agrees.
    if (QFileInfo::exists(indexName_) &&
        ZarMessageBox(ReplaceIndexQuestion(databaseName_), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // When the worker does not start, the dialog's state and buttons stay unchanged.
    if (!worker_.startIndexBuild(databaseName_, databaseType_ == 1, massType_ == 1)) return;
    // building_ keeps IsBuilding true until EndBuild, even once the worker is no longer busy.
    building_ = true;
    ok_->setEnabled(false);
    close_->setText(QStringLiteral("&Cancel"));
    status_->clear();
    progress_->setValue(0);
}

void CFastaIndexDlg::EndBuild() {
    // The worker is joined before OK is enabled again, so a new build cannot start while the old
    // one is still ending.
    worker_.wait();
    building_ = false;
    ok_->setEnabled(true);
    close_->setText(QStringLiteral("&Close"));
}

void CFastaIndexDlg::WaitForBuild() {
    worker_.wait();
    // Delivering the posted events runs the worker's pending messages now, among them the done
    // message that calls EndBuild.
    QCoreApplication::sendPostedEvents(this);
}

void CFastaIndexDlg::reject() {
    if (IsBuilding()) {
        worker_.cancel();
        WaitForBuild();
        // Close pressed during a build cancels the build and keeps the dialog open.
        if (sender() && sender() == close_->parent()) return;
    }
    CDialogBase::reject();
}

bool CFastaIndexDlg::event(QEvent* e) {
    // Messages posted by the worker are handled here; every other event goes to the base class.
    if (messages_.handleEvent(e)) return true;
    return CDialogBase::event(e);
}

}  // namespace zar
