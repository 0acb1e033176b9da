/*
 * Shows and edits the axes-default record of one detector type at a time, picked in a combo, and
 * can copy the shown type's shared values onto every other type. The combo's items are indexed by
 * detector type, so a combo index and detectorShown_ are the same number. Choosing a detector
 * first saves the values on show into the old type's record, then switches detectorShown_ and
 * reloads. The records come from the owning sheet's configuration, so every call that reaches them
 * returns early when there is no sheet. Subclasses supply CopySame and choose whether the spectrum
 * controls change before or after the new values load.
 */
#include "spectrumviews/views/DetectorSettingsPage.h"

#include "platform/fileio/VXConfiguration.h"
#include "platform/fileio/VXCore.h"
#include "spectrumviews/views/DisplaySettingsPropertySheet.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace zar {

CDetectorSettingsPage::CDetectorSettingsPage(int templateId, const QString& title,
                                             CDisplaySettingsPropertySheet* sheet)
    : CPropertyPageBase(templateId, title),
      setSame_(new QPushButton(QStringLiteral("&Set same"), this)),
      sheet_(sheet),
      combo_(new QComboBox(this)) {
    AddControl(kDetectorComboId, combo_);
    AddControl(kSetSameId, setSame_);
    // activated is emitted only for a user's choice, so the setCurrentIndex calls made here never
    // re-enter OnDetectorChanged.
    connect(combo_, &QComboBox::activated, this, &CDetectorSettingsPage::OnDetectorChanged);
    connect(setSame_, &QPushButton::clicked, this, &CDetectorSettingsPage::OnSetSame);
}

bool CDetectorSettingsPage::HasSpectra(int detectorType) {
    return detectorType == kVXMSDevice || detectorType == kVXPDADevice;
}

CVXConfiguration* CDetectorSettingsPage::Configuration() const {
    return sheet_ ? &sheet_->Configuration() : nullptr;
}

CVXAxesDefaults* CDetectorSettingsPage::Shown() const {
    CVXConfiguration* c = Configuration();
    return c ? c->GetAxesDefaults(detectorShown_) : nullptr;
}

bool CDetectorSettingsPage::OnInitDialog() {
    const QSignalBlocker block(combo_);
    combo_->clear();
    // One item per type in type order, so item index equals detector type.
    for (int type = 0; type < kVXDetectorTypeCount; ++type) {
        QString name;
        TranslateDetectorTypeToString(type, name);
        combo_->addItem(name);
    }
    ShowSpectrumControls();
    return true;
}

void CDetectorSettingsPage::ExchangeDetector(CDataExchange& dx) {
    // Only on load, and only once the combo holds its items; the selection itself lives in
    // detectorShown_, not the combo.
    if (!dx.IsSaving() && combo_->count() > 0) {
        const QSignalBlocker block(combo_);
        combo_->setCurrentIndex(detectorShown_);
    }
}

void CDetectorSettingsPage::ShowSpectrumControls() {
    const bool show = HasSpectra(detectorShown_);
    for (QWidget* w : spectrumControls_) w->setVisible(show);
}

void CDetectorSettingsPage::OnDetectorChanged(int index) {
    // The values on show belong to the detector shown until now.
    if (!UpdateData(true)) {
        const QSignalBlocker block(combo_);
        combo_->setCurrentIndex(detectorShown_);
        return;
    }
    if (index < 0 || index >= kVXDetectorTypeCount) return;
    detectorShown_ = index;
    if (ShowsSpectrumControlsFirst()) ShowSpectrumControls();
    UpdateData(false);
    if (!ShowsSpectrumControlsFirst()) ShowSpectrumControls();
}

void CDetectorSettingsPage::OnSetSame() {
    if (!UpdateData(true)) return;
    CVXConfiguration* c = Configuration();
    const CVXAxesDefaults* shown = Shown();
    if (!c || !shown) return;
    // A copy, so the source stays fixed while the loop writes the other records.
    const CVXAxesDefaults from = *shown;
    for (int type = 0; type < kVXDetectorTypeCount; ++type)
        if (type != detectorShown_) CopySame(from, *c->GetAxesDefaults(type));
}

}  // namespace zar
