/*
 * Builds the dialog's numeric fields and check box in two group boxes and moves values between
 * them and the values_ record through DoDataExchange. SetParameters fills the record and pushes it
 * to the fields, and OnInitDialog gives each field its value and limits. OK pulls the fields back,
 * stores the record in the document and asks the info bar to parse its scan list again. The dialog
 * places itself beside its owner, held inside the owner's screen.
 */
#include "interpretation/views/DenovoParamsDlg.h"

#include "document/hub/ZarDoc.h"
#include "frame/FrameServices.h"
#include "frame/InfoBarTarget.h"
#include "frame/ProgramHelp.h"
#include "platform/controls/NumericEditCtrl.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace zar {

// Every control is created as a child of this dialog, so Qt deletes them with it.
CDenovoParamsDlg::CDenovoParamsDlg(QWidget* owner)
    : CDialogBase(kTemplateId, owner),
      daltons_(new CDoubleEditCtrl(this)),
      ppm_(new CDoubleEditCtrl(this)),
      threshold_(new CDoubleEditCtrl(this)),
      maxCandidates_(new CIntEditCtrl(this)),
      maxPartials_(new CIntEditCtrl(this)),
      minScore_(new CDoubleEditCtrl(this)),
      percent_(new CIntEditCtrl(this)),
      expandBox_(new QCheckBox(QStringLiteral("&Expand Partial Sequences"), this)),
      owner_(owner) {
    setObjectName(QStringLiteral("DenovoParamsDlg"));
    setWindowTitle(QStringLiteral("DeNovo Parameters"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);

    auto* precision = new QGroupBox(QStringLiteral("Mass Precision and Noise"), this);
    auto* precisionForm = new QFormLayout(precision);
    precisionForm->addRow(QStringLiteral("&Daltons:"), daltons_);
    precisionForm->addRow(QStringLiteral("&PPM:"), ppm_);
    precisionForm->addRow(QStringLiteral("&Threshold:"), threshold_);
    layout->addWidget(precision);

    auto* sequence = new QGroupBox(QStringLiteral("Sequence"), this);
    auto* sequenceForm = new QFormLayout(sequence);
    sequenceForm->addRow(QStringLiteral("&Maximum Number of Candidates:"), maxCandidates_);
    sequenceForm->addRow(QStringLiteral("Maximum &Number of Partial Sequences:"), maxPartials_);
    sequenceForm->addRow(QStringLiteral("Minimum Primary &Score:"), minScore_);
    sequenceForm->addRow(QStringLiteral("Percent of Hi&ghest Score:"), percent_);
    sequenceForm->addRow(expandBox_);
    layout->addWidget(sequence);

    QDialogButtonBox* buttons = MakeButtons(true);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Close"));
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CDenovoParamsDlg::OnHelp);
    layout->addWidget(buttons);

    // The ids tie the controls to the template ids declared in the header.
    AddControl(kDaltonsId, daltons_);
    AddControl(kPpmId, ppm_);
    AddControl(kThresholdId, threshold_);
    AddControl(kMaxCandidatesId, maxCandidates_);
    AddControl(kMaxPartialSequencesId, maxPartials_);
    AddControl(kMinPrimaryScoreId, minScore_);
    AddControl(kPercentOfHighestId, percent_);
    AddControl(kExpandId, expandBox_);
    // A click on the box pulls every field into values_ at once, not only the check state.
    connect(expandBox_, &QCheckBox::clicked, this, [this] { UpdateData(true); });
}

void CDenovoParamsDlg::Create(QWidget* owner) {
    owner_ = owner;
    // Re-parenting happens only when the owner differs, and the current window flags are kept so
    // that the dialog stays its own window.
    if (owner && parentWidget() != owner) setParent(owner, windowFlags());
    EnsureInitialized();
}

void CDenovoParamsDlg::SetParameters(double daTolerance, double minimumPrimaryScore,
                                     double ppmTolerance, double noiseThreshold,
                                     int maximumPartialSequences, int maximumCandidates,
                                     int percentOfHighestScore, int expand) {
    values_.daTolerance = daTolerance;
    values_.minimumPrimaryScore = minimumPrimaryScore;
    values_.ppmTolerance = ppmTolerance;
    values_.noiseThreshold = noiseThreshold;
    values_.maximumPartialSequences = maximumPartialSequences;
    values_.maximumCandidates = maximumCandidates;
    values_.percentOfHighestScore = percentOfHighestScore;
    values_.expandPartialSequences = expand;
    // A dialog shown before keeps its fields: they follow the values now.
    UpdateData(false);
}

bool CDenovoParamsDlg::OnInitDialog() {
    const DenovoParams& v = values_;
    // Each field gets its value from the record and the range it accepts: Daltons 0 to 10, PPM 0
    // to 1000, threshold 0 to 100, minimum score 0 to 1 and per cent 0 to 100. The list lengths
    // are held between kDenovoMinListLength and kDenovoMaxListLength.
    daltons_->Initialize(v.daTolerance, 0.0, 10.0, 6, 1, 1, 0);
    ppm_->Initialize(v.ppmTolerance, 0.0, 1000.0, 6, 1, 1, 0);
    threshold_->Initialize(v.noiseThreshold, 0.0, 100.0, 5, 1, 1, 0);
    maxCandidates_->Initialize(v.maximumCandidates, kDenovoMinListLength, kDenovoMaxListLength);
    maxPartials_->Initialize(v.maximumPartialSequences, kDenovoMinListLength, kDenovoMaxListLength);
    minScore_->Initialize(v.minimumPrimaryScore, 0.0, 1.0, 5, 2, 1, 0);
    percent_->Initialize(v.percentOfHighestScore, 0, 100);
    const bool ok = CDialogBase::OnInitDialog();
    // The size is fixed first because Placement needs the final frame size.
    adjustSize();
    PlaceBesideOwner();
    return ok;
}

void CDenovoParamsDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Double(dx, daltons_, values_.daTolerance);
    DDX_Double(dx, ppm_, values_.ppmTolerance);
    DDX_Double(dx, threshold_, values_.noiseThreshold);
    DDX_Int(dx, maxCandidates_, values_.maximumCandidates);
    DDX_Int(dx, maxPartials_, values_.maximumPartialSequences);
    DDX_Double(dx, minScore_, values_.minimumPrimaryScore);
    DDX_Int(dx, percent_, values_.percentOfHighestScore);
    DDX_Check(dx, expandBox_, values_.expandPartialSequences);
}

void CDenovoParamsDlg::showEvent(QShowEvent* event) {
    CDialogBase::showEvent(event);
    // The window manager may move a window on its first showing: it goes beside the owner again.
    if (firstShow_) {
        firstShow_ = false;
        PlaceBesideOwner();
    }
}

QPoint CDenovoParamsDlg::Placement(const QRect& owner, const QSize& size, const QRect& desktop) {
    // Example: a desktop 1920 wide, a dialog 300 wide and an owner whose right edge is 1799 give
    // min(1620, 1800) = 1620. The dialog is pulled back onto the screen rather than starting at
    // 1800.
    const int left = std::min(desktop.right() + 1 - size.width(), owner.right() + 1);
    // The top is held the same way, so a dialog taller than the room below the owner's top moves
    // up.
    const int top = std::min(desktop.bottom() + 1 - size.height(), owner.top());
    return {left, top};
}

void CDenovoParamsDlg::PlaceBesideOwner() {
    if (!owner_) return;
    const QRect owner = owner_->frameGeometry();
    QScreen* screen = owner_->screen();
    // Without a screen, the owner's own frame stands in for the desktop.
    const QRect desktop = screen ? screen->availableGeometry() : owner;
    move(Placement(owner, frameGeometry().size(), desktop));
}

void CDenovoParamsDlg::OnOK() {
    // If the fields do not pass the exchange, the dialog stays open and nothing is stored.
    if (!UpdateData(true)) return;
    // Without a document the settings are not stored, but the scan list is still parsed again.
    if (CZarDoc* doc = CZarDoc::GetDoc()) doc->SetDenovoParameters(Parameters());
    // The scans the MSn Browser handed last are loaded again with the new settings.
    CFrameServices* frame = CFrameServices::Get();
    if (frame && frame->GetInfoBar()) frame->GetInfoBar()->ParseScanList();
    // The dialog closes only after the values have been handed on.
    QDialog::accept();
}

void CDenovoParamsDlg::OnHelp() {
    ShowContextHelp(this, kTemplateId);
}

}  // namespace zar
