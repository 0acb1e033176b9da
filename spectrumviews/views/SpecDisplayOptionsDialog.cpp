/*
 * Edits one spectrum display record: the plotting style (three radio buttons), whether labels are
 * shown, the label threshold, an optional label offset, rotation, and whether the settings go to
 * all plots. On load, DoDataExchange copies the record into the public members and from there into
 * the controls. On save it copies the controls back and writes the record only if the exchange did
 * not fail. OnOffset enables or disables the offset edit to follow its check box.
 * ApplySpecDisplayOptions is called after OK and copies the result out to the current record and,
 * when asked, to every user result.
 */
#include "spectrumviews/views/SpecDisplayOptionsDialog.h"

#include "frame/ProgramHelp.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/fileio/VXResults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zar {

CSpecDisplayOptionsDialog::CSpecDisplayOptionsDialog(QWidget* parent)
    : CDialogBase(kTemplateId, parent),
      threshold_(new CDoubleEditCtrl(this)),
      offset_(new CDoubleEditCtrl(this)),
      styleGroup_(new QButtonGroup(this)),
      offsetBox_(new QCheckBox(QStringLiteral("&Offset"), this)),
      rotatedBox_(new QCheckBox(QStringLiteral("&Rotated"), this)),
      showLabelsBox_(new QCheckBox(QStringLiteral("Show &labels"), this)),
      applyAllBox_(new QCheckBox(QStringLiteral("Apply to all plots"), this)) {
    setWindowTitle(QStringLiteral("Spectrum Display Options"));
    threshold_->Initialize(0.0, 0.0, 100.0, kThresholdChars, 2);
    offset_->Initialize(0.0, 0.0, 5.0, kOffsetChars, 1);
    AddControl(kThresholdId, threshold_);
    AddControl(kOffsetEditId, offset_);
    AddControl(kOffsetId, offsetBox_);
    AddControl(kRotatedId, rotatedBox_);
    AddControl(kShowLabelsId, showLabelsBox_);
    AddControl(kApplyToAllId, applyAllBox_);

    auto* styleBox = new QGroupBox(QStringLiteral("Style"), this);
    auto* styleLayout = new QVBoxLayout(styleBox);
    const char* styles[] = {"&Automatic", "&Point-to-point", "&Stick"};
    for (int k = 0; k < 3; ++k) {
        auto* b = new QRadioButton(QString::fromLatin1(styles[k]), styleBox);
        styleGroup_->addButton(b, k);
        // The style button ids in the group are the style values 0, 1 and 2, and their control ids
        // run from 8583 to 8585.
        AddControl(kStyleId + k, b);
        styleLayout->addWidget(b);
    }
    auto* labelBox = new QGroupBox(QStringLiteral("Labels"), this);
    auto* labelLayout = new QFormLayout(labelBox);
    labelLayout->addRow(showLabelsBox_);
    labelLayout->addRow(QStringLiteral("&Threshold (%):"), threshold_);
    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(offsetBox_);
    offsetRow->addWidget(offset_);
    labelLayout->addRow(offsetRow);
    labelLayout->addRow(rotatedBox_);
    // clicked fires only on user interaction, so changing the check box from code does not reach
    // OnOffset.
    connect(offsetBox_, &QCheckBox::clicked, this, &CSpecDisplayOptionsDialog::OnOffset);

    auto* groups = new QHBoxLayout;
    groups->addWidget(styleBox);
    groups->addWidget(labelBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(applyAllBox_);
    QDialogButtonBox* buttons = MakeButtons(true);
    // Help opens the context help of this dialog's template id.
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ShowContextHelp(this, kTemplateId); });
    layout->addWidget(buttons);
}

bool CSpecDisplayOptionsDialog::OnInitDialog() {
    // The length limits are set before the base initialisation runs. The offset edit's enabled
    // state is set after it, from offsetLabels as it then stands.
    threshold_->setMaxLength(kThresholdChars);
    offset_->setMaxLength(kOffsetChars);
    const bool ok = CDialogBase::OnInitDialog();
    offset_->setEnabled(offsetLabels != 0);
    return ok;
}

void CSpecDisplayOptionsDialog::DoDataExchange(CDataExchange& dx) {
    // On load the record is the source, so values placed in the public members before DoModal are
    // overwritten by those in display.
    if (!dx.IsSaving()) {
        showLabels = display.showLabels;
        offsetLabels = display.offsetLabels;
        labelOffset = display.labelOffset;
        style = display.style;
        rotated = display.rotateLabels;
        threshold = display.labelThreshold;
    }
    // The float labelOffset is widened to a double for DDX_Double and narrowed back on a
    // successful save.
    double offset = labelOffset;
    DDX_Check(dx, offsetBox_, offsetLabels);
    DDX_Double(dx, offset_, offset);
    DDX_Radio(dx, styleGroup_, style);
    DDX_Check(dx, rotatedBox_, rotated);
    DDX_Check(dx, showLabelsBox_, showLabels);
    DDX_Double(dx, threshold_, threshold);
    DDX_Check(dx, applyAllBox_, applyToAll);
    // If validation failed, display is left unchanged, even though some public members may already
    // hold values read from the controls.
    if (dx.IsSaving() && !dx.Failed()) {
        labelOffset = static_cast<float>(offset);
        display.showLabels = showLabels;
        display.offsetLabels = offsetLabels;
        display.labelOffset = labelOffset;
        display.style = style;
        display.rotateLabels = rotated;
        display.labelThreshold = threshold;
    }
}

void CSpecDisplayOptionsDialog::OnOffset() {
    // The check box is read through a save, which also writes display. The reload then copies
    // display back into the controls, so they stay consistent. A failed validation leaves the
    // edit's enabled state unchanged.
    if (!UpdateData(true)) return;
    offset_->setEnabled(offsetLabels != 0);
    UpdateData(false);
}

void ApplySpecDisplayOptions(const CSpecDisplayOptionsDialog& dialog, CVXSpecDisplay& current,
                             CVXResults* results) {
    // The current record is always replaced, whether or not "Apply to all plots" is checked.
    current.copy_object(dialog.display);
    if (!dialog.applyToAll || !results) return;
    const CVXSpecDisplay& d = dialog.display;
    // Only style and the five label settings are copied to each user result; their other display
    // fields are kept.
    for (CVXUserResult& u : results->userResults) {
        u.specDisplay.style = d.style;
        u.specDisplay.showLabels = d.showLabels;
        u.specDisplay.labelThreshold = d.labelThreshold;
        u.specDisplay.offsetLabels = d.offsetLabels;
        u.specDisplay.rotateLabels = d.rotateLabels;
        u.specDisplay.labelOffset = d.labelOffset;
    }
}

}  // namespace zar
