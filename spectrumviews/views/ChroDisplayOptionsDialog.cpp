/*
 * Builds the trace-label options dialog in code: a threshold edit, five label check boxes in a
 * group, and an apply-to-all box. DoDataExchange maps each control one to one onto a public
 * member. OnInitDialog hides the signal-to-noise box when the caller set offerSignalToNoise to 0.
 */
#include "spectrumviews/views/ChroDisplayOptionsDialog.h"

#include "frame/ProgramHelp.h"
#include "platform/controls/NumericEditCtrl.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace zar {

CChroDisplayOptionsDialog::CChroDisplayOptionsDialog(QWidget* parent)
    : CDialogBase(kTemplateId, parent),
      threshold_(new CDoubleEditCtrl(this)),
      basePeak_(new QCheckBox(QStringLiteral("&Base peak"), this)),
      flags_(new QCheckBox(QStringLiteral("&Flags"), this)),
      retentionTime_(new QCheckBox(QStringLiteral("&Retention time"), this)),
      signalToNoise_(new QCheckBox(QStringLiteral("Signal to &noise"), this)),
      scanNumber_(new QCheckBox(QStringLiteral("&Scan number"), this)),
      applyAll_(new QCheckBox(QStringLiteral("&Apply to all plots"), this)),
      group_(new QGroupBox(QStringLiteral("Label with"), this)) {
    setWindowTitle(QStringLiteral("Display Options"));
    // The threshold is a percentage, limited to 0 to 100 and to kThresholdChars (6) characters
    // both by the edit's range and by its maximum length.
    threshold_->Initialize(0.0, 0.0, 100.0, kThresholdChars, 2);
    threshold_->setMaxLength(kThresholdChars);
    AddControl(8520, threshold_);
    AddControl(8516, basePeak_);
    AddControl(8518, flags_);
    AddControl(8514, retentionTime_);
    AddControl(8517, signalToNoise_);
    AddControl(8515, scanNumber_);
    AddControl(8519, applyAll_);
    AddControl(8551, group_);
    auto* boxes = new QVBoxLayout(group_);
    // The group lists the boxes in this order, not in the order of the members or their ids.
    for (QCheckBox* b : {retentionTime_, scanNumber_, basePeak_, signalToNoise_, flags_})
        boxes->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Label &Threshold (%):"), threshold_);
    layout->addLayout(form);
    layout->addWidget(applyAll_);
    QDialogButtonBox* buttons = MakeButtons(true);
    // Help opens the context help for kTemplateId, the same id the dialog base receives.
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ShowContextHelp(this, kTemplateId); });
    layout->addWidget(buttons);
}

bool CChroDisplayOptionsDialog::OnInitDialog() {
    // Without the signal-to-noise choice the group closes up; the layout moves the rest.
    signalToNoise_->setVisible(offerSignalToNoise != 0);
    // Visibility is set before the base initialisation runs.
    return CDialogBase::OnInitDialog();
}

void CChroDisplayOptionsDialog::DoDataExchange(CDataExchange& dx) {
    // The hidden signal-to-noise box is still exchanged. The user cannot click it, so
    // labelSignalToNoise returns as the caller set it.
    DDX_Double(dx, threshold_, labelThreshold);
    DDX_Check(dx, basePeak_, labelBasePeak);
    DDX_Check(dx, flags_, labelFlags);
    DDX_Check(dx, retentionTime_, labelRetentionTime);
    // DDX_Check maps each int member to its box, 0 for unchecked.
    DDX_Check(dx, signalToNoise_, labelSignalToNoise);
    DDX_Check(dx, scanNumber_, labelScanNumber);
    DDX_Check(dx, applyAll_, applyToAll);
}

}  // namespace zar
