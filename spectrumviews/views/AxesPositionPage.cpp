/*
 * Builds the Axes Positions property page: a left and a right group, each with an Automatic/Custom
 * radio pair and a spacing edit. DoDataExchange moves the four values between the controls, the
 * public members and the sheet's axesPositions configuration. A mode click reads the controls back
 * at once, and each spacing edit is enabled only while its side is in Custom mode.
 */
#include "spectrumviews/views/AxesPositionPage.h"

#include "platform/controls/NumericEditCtrl.h"
#include "platform/fileio/VXConfiguration.h"
#include "spectrumviews/views/DisplaySettingsPropertySheet.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zar {

namespace {

// Automatic gets button id 0 and Custom id 1, so the group's checked id is the side's mode value
// directly. Any click in the group runs OnModeClicked.
QGroupBox* SideGroup(CAxesPositionPage* page, QButtonGroup* group, CDoubleEditCtrl* edit,
                     const char* title, int automaticId, const char* automatic, int customId,
                     const char* custom, int editId) {
    auto* box = new QGroupBox(QString::fromLatin1(title), page);
    auto* layout = new QGridLayout(box);
    auto* a = new QRadioButton(QString::fromLatin1(automatic), box);
    auto* c = new QRadioButton(QString::fromLatin1(custom), box);
    group->addButton(a, 0);
    group->addButton(c, 1);
    page->AddControl(automaticId, a);
    page->AddControl(customId, c);
    page->AddControl(editId, edit);
    layout->addWidget(a, 0, 0);
    layout->addWidget(c, 1, 0);
    layout->addWidget(edit, 1, 1);
    QObject::connect(group, &QButtonGroup::idClicked, page, [page](int) { page->OnModeClicked(); });
    return box;
}

}  // namespace

CAxesPositionPage::CAxesPositionPage(CDisplaySettingsPropertySheet* sheet)
    : CPropertyPageBase(kTemplateId, QStringLiteral("Axes Positions")),
      sheet_(sheet),
      leftGroup_(new QButtonGroup(this)),
      rightGroup_(new QButtonGroup(this)),
      left_(new CDoubleEditCtrl(this)),
      right_(new CDoubleEditCtrl(this)) {
    // The edits start from the member spacings (6 and 12 unless changed) and accept 0 to
    // kMaxSpacing (50).
    left_->Initialize(leftSpacing, 0.0, kMaxSpacing, kSpacingChars, 1);
    right_->Initialize(rightSpacing, 0.0, kMaxSpacing, kSpacingChars, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        SideGroup(this, leftGroup_, left_, "Left axis", 8571, "&Automatic", 8572, "&Custom", 8573));
    layout->addWidget(SideGroup(this, rightGroup_, right_, "Right axis", 8574, "Au&tomatic", 8575,
                                "Cu&stom", 8576));
    layout->addStretch();
}

bool CAxesPositionPage::OnInitDialog() {
    left_->setMaxLength(kSpacingChars);
    right_->setMaxLength(kSpacingChars);
    // Loads the controls, from the sheet's configuration when there is a sheet.
    UpdateData(false);
    enableEdits();
    return true;
}

void CAxesPositionPage::enableEdits() {
    left_->setEnabled(leftMode != 0);
    right_->setEnabled(rightMode != 0);
}

void CAxesPositionPage::OnModeClicked() {
    // Reading the controls first makes leftMode and rightMode reflect the click before enableEdits
    // uses them. It also writes the values to the configuration if the exchange succeeds.
    UpdateData(true);
    enableEdits();
}

void CAxesPositionPage::DoDataExchange(CDataExchange& dx) {
    // Without a sheet the members alone carry the values in and out.
    CVXAxesPositions* p = sheet_ ? &sheet_->Configuration().axesPositions : nullptr;
    // When loading, the configuration is copied into the members first, so the controls show the
    // configuration and not the member defaults.
    if (p && !dx.IsSaving()) {
        leftMode = p->leftMode;
        rightMode = p->rightMode;
        leftSpacing = p->leftSpacing;
        rightSpacing = p->rightSpacing;
    }
    DDX_Radio(dx, leftGroup_, leftMode);
    DDX_Radio(dx, rightGroup_, rightMode);
    DDX_Double(dx, left_, leftSpacing);
    DDX_Double(dx, right_, rightSpacing);
    // The configuration is written only when no exchange step failed, so a spacing the edit
    // rejects leaves every stored value unchanged.
    if (p && dx.IsSaving() && !dx.Failed()) {
        p->leftMode = leftMode;
        p->rightMode = rightMode;
        p->leftSpacing = leftSpacing;
        p->rightSpacing = rightSpacing;
    }
    // After a load, the edits follow the loaded modes.
    if (!dx.IsSaving()) enableEdits();
}

}  // namespace zar
