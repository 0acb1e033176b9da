/*
 * A detector-settings page that edits four axis titles for the detector type chosen in the base
 * page's combo, each title at most kMaxTitle characters. DoDataExchange moves the titles between
 * the shown defaults and the edits, and writes back only when saving succeeds. CopySame gives the
 * titles copied from one detector's defaults to another's.
 */
#include "spectrumviews/views/LabelsPage.h"

#include "platform/fileio/VXConfiguration.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zar {

CLabelsPage::CLabelsPage(CDisplaySettingsPropertySheet* sheet)
    : CDetectorSettingsPage(kTemplateId, QStringLiteral("Axes Labels"), sheet),
      chroX_(new QLineEdit(this)),
      specX_(new QLineEdit(this)),
      yRelative_(new QLineEdit(this)),
      yAbsolute_(new QLineEdit(this)) {
    // Each edit is registered under its control id in the page's control table.
    AddControl(8569, chroX_);
    AddControl(8568, specX_);
    AddControl(8566, yRelative_);
    AddControl(8567, yAbsolute_);
    auto* specLabel = new QLabel(QStringLiteral("S&pectra:"), this);
    specLabel->setBuddy(specX_);
    AddControl(8565, specLabel);
    // The spectra label and edit are kept together in spectrumControls_, a member of the base
    // page.
    spectrumControls_ = {specLabel, specX_};
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Detector Type:"), DetectorCombo());
    form->addRow(new QLabel(QStringLiteral("X axis"), this));
    form->addRow(QStringLiteral("&Chromatograms:"), chroX_);
    form->addRow(specLabel, specX_);
    form->addRow(new QLabel(QStringLiteral("Y axis"), this));
    form->addRow(QStringLiteral("&Relative Scale:"), yRelative_);
    form->addRow(QStringLiteral("&Absolute Scale:"), yAbsolute_);
    form->addRow(setSame_);
}

bool CLabelsPage::OnInitDialog() {
    CDetectorSettingsPage::OnInitDialog();
    // The limit is set on the edits themselves as well as being checked in DoDataExchange.
    for (QLineEdit* e : {chroX_, specX_, yRelative_, yAbsolute_}) e->setMaxLength(kMaxTitle);
    return true;
}

void CLabelsPage::DoDataExchange(CDataExchange& dx) {
    ExchangeDetector(dx);
    // With no defaults shown, only the detector choice is exchanged.
    CVXAxesDefaults* d = Shown();
    if (!d) return;
    // The titles go through locals. On load these fill the edits; on save the edits fill them, and
    // the setters below then store them.
    QString chroX = d->XAxisChromatograms();
    QString specX = d->XAxisSpectra();
    QString yRel = d->YAxisRelative();
    QString yAbs = d->YAxisAbsolute();
    DDX_Text(dx, chroX_, chroX, kMaxTitle);
    DDX_Text(dx, specX_, specX, kMaxTitle);
    DDX_Text(dx, yRelative_, yRel, kMaxTitle);
    DDX_Text(dx, yAbsolute_, yAbs, kMaxTitle);
    // After any failed exchange, nothing is written, so the defaults keep their earlier titles.
    if (dx.IsSaving() && !dx.Failed()) {
        d->XAxisChromatograms(chroX);
        d->XAxisSpectra(specX);
        d->YAxisRelative(yRel);
        d->YAxisAbsolute(yAbs);
    }
}

void CLabelsPage::CopySame(const CVXAxesDefaults& from, CVXAxesDefaults& to) const {
    // The spectrum title stays each detector's own.
    to.YAxisRelative(from.YAxisRelative());
    to.YAxisAbsolute(from.YAxisAbsolute());
    to.XAxisChromatograms(from.XAxisChromatograms());
}

}  // namespace zar
