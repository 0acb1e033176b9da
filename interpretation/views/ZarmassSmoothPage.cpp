/*
 * Builds the Smoothing and Averaging page and keeps its fields in members that the document's
 * settings are taken from. Clicking a check box reads the choices and enables only the fields that
 * box governs, and choosing a type refills the list of point counts. OnInitDialog takes the
 * document's smoothing record on its first run. DoDataExchange moves values between fields and
 * members and checks only the enabled fields, and ApplySmoothingSettings writes the result to the
 * document.
 */
#include "interpretation/views/ZarmassSmoothPage.h"

#include "interpretation/views/ZarmassPropertySheet.h"

#include "document/hub/PlotRange.h"
#include "document/hub/ZarDoc.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zar {

namespace {

const QString kNote = QStringLiteral(
    "The actual averaging and/or smoothing of the spectra will not occur until one of the action "
    "buttons on either the Calculation or Deconvolution page of this dialog is selected.");

// The type is the radio index. Type 2 offers widths 3 to 7, type 3 offers 3 to 13, and every other
// value offers 3 to 15, all odd.
QStringList PointsOffered(int type) {
    switch (type) {
        case 2:
            return {QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("7")};
        case 3:
            return {QStringLiteral("3"), QStringLiteral("5"),  QStringLiteral("7"),
                    QStringLiteral("9"), QStringLiteral("11"), QStringLiteral("13")};
        default:
            return {QStringLiteral("3"), QStringLiteral("5"),  QStringLiteral("7"),
                    QStringLiteral("9"), QStringLiteral("11"), QStringLiteral("13"),
                    QStringLiteral("15")};
    }
}

}  // namespace

CZarmassSmoothPage::CZarmassSmoothPage(CZarmassPropertySheet*)
    : CPropertyPageBase(kTemplateId, QStringLiteral("Smoothing and Averaging")),
      scans_(new CIntRangeEditCtrl(this)),
      scansLabel_(new QLabel(QStringLiteral("Sca&ns:"), this)),
      pointsCombo_(new QComboBox(this)),
      pointsLabel_(new QLabel(QStringLiteral("Number of &Points:"), this)),
      type_(new QButtonGroup(this)),
      averaging_(new QCheckBox(QStringLiteral("Enable &Averaging"), this)),
      smoothing_(new QCheckBox(QStringLiteral("&Enable Smoothing"), this)),
      track_(new QCheckBox(QStringLiteral("Trac&k"), this)) {
    scansLabel_->setBuddy(scans_);
    pointsLabel_->setBuddy(pointsCombo_);
    pointsCombo_->setEditable(true);
    AddControl(IDC_ENABLE_AVERAGING, averaging_);
    AddControl(IDC_SCANS_LABEL, scansLabel_);
    AddControl(IDC_SCANS, scans_);
    AddControl(IDC_TRACK, track_);
    AddControl(IDC_ENABLE_SMOOTHING, smoothing_);
    AddControl(IDC_POINTS, pointsCombo_);
    AddControl(IDC_POINTS_LABEL, pointsLabel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(averaging_);
    auto* scanRow = new QHBoxLayout;
    scanRow->addSpacing(16);
    scanRow->addWidget(scansLabel_);
    scanRow->addWidget(scans_, 1);
    scanRow->addWidget(track_);
    layout->addLayout(scanRow);
    layout->addSpacing(8);
    layout->addWidget(smoothing_);
    auto* types = new QGridLayout;
    const struct {
        int id;
        const char* text;
    } radios[] = {{IDC_BOXCAR, "&Boxcar"},
                  {IDC_GAUSSIAN, "&Gaussian"},
                  {IDC_ORVO, "&Orvo"},
                  {IDC_SAVITSKY_GOLAY, "&Savitsky-Golay"}};
    // The group ids 0 to 3 follow the array's order and are the smoothingType_ values that
    // DDX_Radio and PointsOffered use. The grid puts two radios in each row, in columns 1 and 2,
    // with column 0 serving as the indent.
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(radios[i].text), this);
        type_->addButton(radio, i);
        AddControl(radios[i].id, radio);
        types->addWidget(radio, i / 2, 1 + i % 2);
    }
    types->setColumnMinimumWidth(0, 16);
    layout->addLayout(types);
    auto* pointsRow = new QHBoxLayout;
    pointsRow->addSpacing(16);
    pointsRow->addWidget(pointsLabel_);
    pointsRow->addWidget(pointsCombo_);
    pointsRow->addStretch(1);
    layout->addLayout(pointsRow);
    auto* note = new QLabel(kNote, this);
    note->setWordWrap(true);
    layout->addSpacing(8);
    layout->addWidget(note);
    layout->addStretch(1);

    connect(averaging_, &QCheckBox::clicked, this, [this] {
        readChoices();
        enableControls();
    });
    connect(smoothing_, &QCheckBox::clicked, this, [this] {
        readChoices();
        enableControls();
    });
    // A new type replaces the list and selects its first width, dropping any width typed before.
    connect(type_, &QButtonGroup::idClicked, this, [this] {
        readChoices();
        fillPoints();
    });
    // Until SetScanLimits runs, the range and the limits are the defaults 1 to 1000.
    scans_->Initialize(firstScan_, lastScan_, firstScanLimit_, lastScanLimit_);
}

bool CZarmassSmoothPage::OnInitDialog() {
    // Runs once per page; later calls only reload the fields. A negative stored type, such as a
    // disabled record holds, becomes 0 so that a radio is checked and the points list can be
    // filled.
    if (!initialised_) {
        initialised_ = true;
        scans_->Initialize(firstScan_, lastScan_, firstScanLimit_, lastScanLimit_);
        if (const CZarDoc* doc = CZarDoc::GetDoc()) {
            const SmoothingRecord& record = doc->GetSmoothing();
            points_ = record.points;
            smoothingType_ = record.type;
            smoothingEnabled_ = record.enabled;
        }
        if (smoothingType_ < 0) smoothingType_ = 0;
        fillPoints();
        if (points_ > 0) pointsCombo_->setCurrentText(QString::number(points_));
    }
    // Copies members into the fields, then sets enabling from the boxes just loaded.
    UpdateData(false);
    enableControls();
    return true;
}

void CZarmassSmoothPage::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, averaging_, averagingEnabled_);
    DDX_Check(dx, smoothing_, smoothingEnabled_);
    DDX_Check(dx, track_, trackOn_);
    DDX_Radio(dx, type_, smoothingType_);
    if (dx.Failed()) return;
    // Loading sets the points text only for a positive count and otherwise leaves the combo's own
    // selection.
    if (!dx.IsSaving()) {
        if (points_ > 0) pointsCombo_->setCurrentText(QString::number(points_));
        return;
    }
    // A field is checked only while its box makes it count (a disabled field cannot be mended).
    if (averagingEnabled_) DDX_IntRange(dx, scans_, firstScan_, lastScan_);
    // Points are checked only with smoothing on, and only after the scan range has passed.
    if (!smoothingEnabled_ || dx.Failed()) return;
    long long points = 0;
    // The trimmed text must parse as an integer within the kMinSmoothingPoints to
    // kMaxSmoothingPoints bounds. Otherwise the exchange fails on the combo with the range
    // message, and points_ keeps its earlier value.
    if (!ParseInt(pointsCombo_->currentText().trimmed(), points) || points < kMinSmoothingPoints ||
        points > kMaxSmoothingPoints)
        dx.Fail(pointsCombo_, NumberRangeMessage(kMinSmoothingPoints, kMaxSmoothingPoints));
    else
        points_ = static_cast<int>(points);
}

// Flags are stored as 0 or 1, and the type stays as it was when no radio is checked.
void CZarmassSmoothPage::readChoices() {
    averagingEnabled_ = averaging_->isChecked() ? 1 : 0;
    smoothingEnabled_ = smoothing_->isChecked() ? 1 : 0;
    trackOn_ = track_->isChecked() ? 1 : 0;
    if (type_->checkedButton()) smoothingType_ = type_->checkedId();
}

void CZarmassSmoothPage::enableControls() {
    const bool averaging = averaging_->isChecked();
    scansLabel_->setEnabled(averaging);
    scans_->setEnabled(averaging);
    track_->setEnabled(averaging);
    const bool smoothing = smoothing_->isChecked();
    for (QAbstractButton* b : type_->buttons()) b->setEnabled(smoothing);
    pointsLabel_->setEnabled(smoothing);
    pointsCombo_->setEnabled(smoothing);
}

// points_ takes the first entry, which is 3 for every type.
void CZarmassSmoothPage::fillPoints() {
    pointsCombo_->clear();
    pointsCombo_->addItems(PointsOffered(smoothingType_));
    pointsCombo_->setCurrentIndex(0);
    points_ = pointsCombo_->currentText().toInt();
}

// The whole run becomes both the limits and the chosen range.
void CZarmassSmoothPage::SetScanLimits(int first, int last) {
    firstScanLimit_ = firstScan_ = first;
    lastScanLimit_ = lastScan_ = last;
    scans_->Initialize(firstScan_, lastScan_, firstScanLimit_, lastScanLimit_);
}

void CZarmassSmoothPage::SetScanRange(int first, int last) {
    // Tests the Track box itself, not trackOn_. The limits stay put; only the chosen range moves.
    if (!track_->isChecked()) return;
    firstScan_ = first;
    lastScan_ = last;
    scans_->Initialize(firstScan_, lastScan_, firstScanLimit_, lastScanLimit_);
}

bool CZarmassSmoothPage::ApplySmoothingSettings() {
    // A failing field stores nothing, and with no document the call still reports success.
    if (!UpdateData(true)) return false;
    CZarDoc* doc = CZarDoc::GetDoc();
    if (!doc) return true;
    // Without averaging the selection is (0, 0), which the source-spectrum pane does not count as
    // a range, since it needs last > first.
    if (averagingEnabled_)
        doc->SetSelection(firstScan_, lastScan_);
    else
        doc->SetSelection(0, 0);
    SmoothingRecord& record = doc->GetSmoothing();
    // With smoothing off, or no valid type, the record gets enabled 0, type -1 and points 0, and
    // OnInitDialog maps that type back to 0.
    if (smoothingEnabled_ && smoothingType_ >= 0) {
        record.enabled = 1;
        record.type = smoothingType_;
        record.points = points_;
    } else {
        record.enabled = 0;
        record.type = -1;
        record.points = 0;
    }
    return true;
}

}  // namespace zar
