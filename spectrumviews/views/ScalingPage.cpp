/*
 * Builds the page that sets the y-axis scaling of chromatograms and of spectra for one detector
 * type at a time. Each axis gets a pair of radio buttons whose ids in their button group are the
 * scale type values themselves, so the checked id is the stored value. DoDataExchange first lets
 * the base page exchange the detector choice, and only then moves the two scale types of the
 * record that choice shows. CopySame copies exactly those two fields when settings are carried
 * from one detector type to another.
 */
#include "spectrumviews/views/ScalingPage.h"

#include "platform/fileio/VXConfiguration.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zar {

namespace {

// The buttons take kVXScaleRelative and kVXScaleAbsolute as their group ids, which lets DDX_Radio
// read and write the scale type field directly. The two control ids register the buttons with the
// page under those numbers. The box is parented to the page and returned for the caller to lay
// out.
QGroupBox* ScaleGroup(CPropertyPageBase* page, QButtonGroup* group, const char* title,
                      int relativeId, const char* relative, int absoluteId, const char* absolute) {
    auto* box = new QGroupBox(QString::fromLatin1(title), page);
    auto* layout = new QHBoxLayout(box);
    auto* r = new QRadioButton(QString::fromLatin1(relative), box);
    auto* a = new QRadioButton(QString::fromLatin1(absolute), box);
    group->addButton(r, kVXScaleRelative);
    group->addButton(a, kVXScaleAbsolute);
    page->AddControl(relativeId, r);
    page->AddControl(absoluteId, a);
    layout->addWidget(r);
    layout->addWidget(a);
    return box;
}

}  // namespace

CScalingPage::CScalingPage(CDisplaySettingsPropertySheet* sheet)
    : CDetectorSettingsPage(kTemplateId, QStringLiteral("Axes Scaling"), sheet),
      chro_(new QButtonGroup(this)),
      spec_(new QButtonGroup(this)) {
    QGroupBox* chroGroup = ScaleGroup(this, chro_, "Chromatograms y-axis scaling", 8563,
                                      "&Relative", 8564, "&Absolute");
    QGroupBox* specGroup =
        ScaleGroup(this, spec_, "Spectra y-axis scaling", 8577, "R&elative", 8578, "A&bsolute");
    // Only the spectrum group is kept, registered under its own control id, and made the single
    // entry of spectrumControls_. The chromatogram group is in none of these.
    specGroup_ = specGroup;
    AddControl(8580, specGroup);
    spectrumControls_ = {specGroup};
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Detector Type:"), DetectorCombo());
    layout->addLayout(form);
    layout->addWidget(chroGroup);
    layout->addWidget(specGroup);
    // setSame_ is not created here and must already exist when the constructor body runs.
    layout->addWidget(setSame_, 0, Qt::AlignLeft);
    layout->addStretch();
}

void CScalingPage::DoDataExchange(CDataExchange& dx) {
    ExchangeDetector(dx);
    // With no record for the chosen detector type, only the detector choice is exchanged and the
    // radio buttons keep whatever they showed.
    CVXAxesDefaults* d = Shown();
    if (!d) return;
    DDX_Radio(dx, chro_, d->chroYScaleType);
    DDX_Radio(dx, spec_, d->specYScaleType);
}

// Only the two scale types are copied; every other field of the target record stays as it was.
void CScalingPage::CopySame(const CVXAxesDefaults& from, CVXAxesDefaults& to) const {
    to.chroYScaleType = from.chroYScaleType;
    to.specYScaleType = from.specYScaleType;
}

}  // namespace zar
