/*
 * Builds the TurboSORVEX Results page of the Configuration sheet and moves six values between the
 * stored settings, the members and the controls. The constructor reads the settings into the
 * members, OnInitDialog sets the numeric edits' ranges and the count's visibility, DoDataExchange
 * copies members to controls or back while checking the count, residue and tolerance, and
 * SaveSettings writes the settings and updates the open document. Radio and checkbox clicks write
 * their members at once; typed fields reach the members only through data exchange.
 */
#include "search/views/SorvexResultsPage.h"

#include "search/views/DecimalsField.h"

#include "document/Settings.h"
#include "document/UpdateHints.h"
#include "document/hub/ZarDoc.h"
#include "frame/grids/GridValidation.h"
#include "platform/controls/NumericEditCtrl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace zar {
namespace {

// Identifiers under which the page's controls are registered with AddControl.
constexpr int kScanNumbers = 9046;
constexpr int kRetentionTime = 9047;
constexpr int kAll = 9048;
constexpr int kLimited = 9049;
constexpr int kEntriesEdit = 9050;
constexpr int kToleranceEdit = 9062;
constexpr int kResidueEdit = 9138;
constexpr int kAutoCalculate = 9139;

// A pair of radio buttons for the values 0 and 1.
QButtonGroup* radioPair(QWidget* page, QLayout* layout, const char* first, const char* second) {
    // Button ids follow the argument order, first 0 and second 1, and these ids are the values
    // kept in the mode members.
    auto* group = new QButtonGroup(page);
    int value = 0;
    for (const char* text : {first, second}) {
        auto* button = new QRadioButton(QString::fromLatin1(text), page);
        group->addButton(button, value++);
        layout->addWidget(button);
    }
    return group;
}

// Loading checks the button whose id equals value and does nothing when no button has that id;
// saving keeps the old value while no button is checked (checkedId is -1).
void exchangeRadio(CDataExchange& dx, QButtonGroup* group, int& value) {
    if (dx.IsSaving()) {
        if (group->checkedId() >= 0) value = group->checkedId();
    } else if (QAbstractButton* button = group->button(value)) {
        button->setChecked(true);
    }
}

}  // namespace

CSorvexResultsPage::CSorvexResultsPage(QWidget* sheet)
    : CPropertyPageBase(9045, QStringLiteral("TurboSORVEX Results"), sheet),
      entriesEdit_(new CIntEditCtrl(this)),
      residueEdit_(new QLineEdit(this)),
      toleranceEdit_(new CDoubleEditCtrl(this)),
      autoBox_(new QCheckBox(QStringLiteral("Auto-calculate &XPRESS ratios"), this)) {
    // The stored settings replace the header defaults, so the page opens with the last saved
    // choices.
    xpressResidue_ = GetXpressResidue();
    xpressTolerance_ = GetXpressTolerance();
    summaryMode_ = GetSummaryDisplayMode();
    consensusMode_ = GetConsensusDisplayMode();
    consensusEntries_ = GetConsensusDisplayEntries();
    xpressAuto_ = GetXpressAutoCalculate();

    auto* layout = new QVBoxLayout(this);
    auto* summary = new QGroupBox(QStringLiteral("Summary Table"), this);
    auto* summaryRow = new QHBoxLayout(summary);
    summaryRow->addWidget(new QLabel(QStringLiteral("Display:"), summary));
    summaryGroup_ = radioPair(this, summaryRow, "&Scan numbers", "&Retention time");
    summaryRow->addStretch(1);
    layout->addWidget(summary);

    auto* consensus = new QGroupBox(QStringLiteral("Consensus Table"), this);
    auto* consensusBox = new QVBoxLayout(consensus);
    consensusBox->addWidget(new QLabel(QStringLiteral("Default entries displayed:"), consensus));
    // The row has no parent here; addLayout below makes it part of the group box.
    auto* consensusRow = new QHBoxLayout;
    consensusGroup_ = radioPair(this, consensusRow, "&All", "&Limited number");
    // The count has no label of its own: its messages name it by the group's text.
    entriesEdit_->setAccessibleName(QStringLiteral("Default entries displayed"));
    consensusRow->addWidget(entriesEdit_);
    consensusRow->addStretch(1);
    consensusBox->addLayout(consensusRow);
    layout->addWidget(consensus);

    auto* xpress = new QGroupBox(QStringLiteral("XPRESS"), this);
    auto* xpressForm = new QFormLayout(xpress);
    xpressForm->addRow(QStringLiteral("A&mino Acid Residue:"), residueEdit_);
    xpressForm->addRow(QStringLiteral("&Mass tolerance:"), toleranceEdit_);
    xpressForm->addRow(autoBox_);
    layout->addWidget(xpress);
    layout->addStretch(1);

    AddControl(kScanNumbers, summaryGroup_->button(0));
    AddControl(kRetentionTime, summaryGroup_->button(1));
    AddControl(kAll, consensusGroup_->button(0));
    AddControl(kLimited, consensusGroup_->button(1));
    AddControl(kEntriesEdit, entriesEdit_);
    AddControl(kResidueEdit, residueEdit_);
    AddControl(kToleranceEdit, toleranceEdit_);
    AddControl(kAutoCalculate, autoBox_);
    // All three edits get the width of seven zero digits plus 12 pixels, room for the largest
    // count, 10000.
    entriesEdit_->setMaximumWidth(
        entriesEdit_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    residueEdit_->setMaximumWidth(entriesEdit_->maximumWidth());
    toleranceEdit_->setMaximumWidth(entriesEdit_->maximumWidth());
    // The consensus buttons get their own slots because they also show or hide the count; the
    // summary choice and the checkbox only write their members.
    connect(consensusGroup_->button(0), &QAbstractButton::clicked, this,
            &CSorvexResultsPage::OnConsensusAll);
    connect(consensusGroup_->button(1), &QAbstractButton::clicked, this,
            &CSorvexResultsPage::OnConsensusLimited);
    connect(summaryGroup_, &QButtonGroup::idClicked, this, [this](int id) { summaryMode_ = id; });
    connect(autoBox_, &QCheckBox::clicked, this, [this](bool on) { xpressAuto_ = on ? 1 : 0; });
}

bool CSorvexResultsPage::OnInitDialog() {
    // Ranges come from the class limits: tolerance 0 to 25, entries 1 to 10000.
    toleranceEdit_->Initialize(xpressTolerance_, kMinTolerance, kMaxTolerance, 11,
                               kToleranceDecimals);
    KeepTypedDecimals(*toleranceEdit_);
    entriesEdit_->Initialize(consensusEntries_, kMinEntries, kMaxEntries);
    // With All chosen the count starts hidden, as the click slots keep it afterwards.
    entriesEdit_->setVisible(consensusMode_ == 1);
    return true;
}

void CSorvexResultsPage::DoDataExchange(CDataExchange& dx) {
    // The choices are exchanged first, so when saving the count's test below sees the consensus
    // mode just read from the buttons.
    exchangeRadio(dx, summaryGroup_, summaryMode_);
    exchangeRadio(dx, consensusGroup_, consensusMode_);
    // The count is a field only while a limited number is chosen: with All it is hidden and
    // keeps its value.
    if (!dx.IsSaving() || consensusMode_ == 1) DDX_Int(dx, entriesEdit_, consensusEntries_);
    // XPRESS labels one residue: anything but its letter would make it find nothing.
    if (!dx.IsSaving())
        DDX_Text(dx, residueEdit_, xpressResidue_);
    else if (!dx.Failed() && !TakeResidueLetter(residueEdit_->text(), xpressResidue_))
        dx.Fail(residueEdit_, ResidueLetterMessage());
    ExchangeHeldDouble(dx, toleranceEdit_, xpressTolerance_);
    DDX_Check(dx, autoBox_, xpressAuto_);
}

// A click takes the choice only: the typed fields are checked on OK, not on every click.
void CSorvexResultsPage::OnConsensusAll() {
    // The count keeps its last value, ready for when Limited number is chosen again.
    consensusMode_ = 0;
    entriesEdit_->hide();
}

void CSorvexResultsPage::OnConsensusLimited() {
    consensusMode_ = 1;
    entriesEdit_->show();
}

void CSorvexResultsPage::SaveSettings() {
    // Copies the controls into the members before any of them is written to the settings.
    UpdateData(true);
    SetSummaryDisplayMode(summaryMode_);
    SetConsensusDisplayMode(consensusMode_);
    SetConsensusDisplayEntries(consensusEntries_);
    // Without an open document only the stored settings change.
    CZarDoc* doc = CZarDoc::GetDoc();
    if (doc) {
        // Snapshot of the six display values of the summary and massmap options; the two
        // std::array snapshots compare element by element to detect a change.
        const auto shown = [doc] {
            const ResultsDisplayOptions& o = doc->SummaryOptions();
            const ResultsDisplayOptions& m = doc->MassmapOptions();
            return std::array{o.showTimes, o.filterMode, o.consensusRowLimit,
                              m.showTimes, m.filterMode, m.consensusRowLimit};
        };
        const auto before = shown();
        doc->SetDisplayFlags(summaryMode_, consensusMode_, consensusEntries_);
        // The result tables show scans or times and their entries as chosen now, not at their
        // next sort: each is filled again as its Display Options do it.
        if (shown() != before)
            for (long hint : {kHintSummaryLayout, kHintMassmapLayout, kHintMultiConsensusLayout})
                doc->UpdateAllViews(nullptr, hint);
    }
    // The XPRESS values are stored after the display flags and before the document installs them.
    SetXpressAutoCalculate(xpressAuto_);
    SetXpressResidue(xpressResidue_);
    SetXpressTolerance(xpressTolerance_);
    // Later XPRESS calculations take the new residue and tolerance.
    if (doc) doc->InstallXpressSettings();
}

}  // namespace zar
